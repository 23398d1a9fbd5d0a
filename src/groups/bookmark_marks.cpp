/*
 * Holds one replaceable finder pointer and turns its answer into one bit of the entry, leaving the
 * other attribute bits alone.
 */
#include "groups/bookmark_marks.h"

#include "dictionary/japa.h"
#include "foundation/seams.h"
#include "settings/qn_profile.h"

namespace {

constexpr uint8_t kAttrMark = 0x20;

TBookmarkFinder* g_finder = nullptr;

}  // namespace

QARN_SEAM("SetBookmarkFinder", [] { return g_finder == nullptr; });

TBookmarkFinder* SetBookmarkFinder(TBookmarkFinder* finder) {
    TBookmarkFinder* old = g_finder;
    g_finder = finder;
    return old;
}

void MarkBookmarkedEntry(const char16_t* word, Japa& entry) {
    // A null word counts as not bookmarked, so the clearing branch still applies.
    if (g_finder && word && g_finder->Find(word)) {
        entry.attribute |= kAttrMark;
    } else if (!AppProfile().GetOldMem()) {
        entry.attribute &= static_cast<uint8_t>(~kAttrMark);
    }
}

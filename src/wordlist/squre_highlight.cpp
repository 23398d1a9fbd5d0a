// The page's highlight commands (170-173 colours, 175-178 bold, underline,
// italic, strike-out, 179 remove): marker-pen marks on a selection in the
// current line's translation or example, kept in the highlight words of
// the dictionary whose own text holds the selected text. The marks show
// when the entry is read again (the group applies them).
//
// Threads: GUI thread only.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "dictionary/find_str.h"
#include "dictionary/qarn.h"
#include "history/bookmark_man.h"
#include "render/squ_font.h"
#include "settings/qn_profile.h"
#include "wordlist/mouse_capture.h"
#include "wordlist/squre.h"

namespace {

// Ties a selection to one dictionary, headword and text position, then adds, removes or tests a
// mark there. Both commands and both Can... queries start with MapHighlight, which fills a
// HighlightTarget or refuses, so a query and its command judge the same spot. After a successful
// change the selection is dropped and the entry is read again, keeping its attribute.
struct ColorTag {
    int id;
    const char16_t* setting;
    int fallback;
};
constexpr ColorTag kColorTags[] = {
    {170, u"ColorRed", 0xF08080},
    {171, u"ColorBlue", 0x00E0E0},
    {172, u"ColorGreen", 0x00E000},
    {173, u"ColorYellow", 0xE8E800},
};

// The occurrence of `word` in `text` nearest to `near`, -1 when none.
int NearestOccurrence(std::u16string_view text, std::u16string_view word, int near) {
    int best = -1;
    for (size_t at = text.find(word); at != std::u16string_view::npos; at = text.find(word, at + 1)) {
        const int p = static_cast<int>(at);
        // The strict comparison keeps the earlier occurrence on a tie: with `near` 5 and matches
        // at 2 and 8, both are 3 away and 2 stays. Searching on from at + 1 also finds overlapping
        // matches.
        if (best < 0 || std::abs(p - near) < std::abs(best - near)) best = p;
    }
    return best;
}

}  // namespace

__tnstrW Squre::HighlightTag(int id) {
    for (const ColorTag& c : kColorTags) {
        if (c.id != id) continue;
        const int rgb = AppProfile().ReadInteger(u"Highlight", c.setting, c.fallback);
        char hex[16];
        // The mask leaves 24 bits, so the result is six digits even for a negative setting: -1
        // gives ffffff and 0x00E0E0 gives 00e0e0.
        std::snprintf(hex, sizeof hex, "%06x", static_cast<unsigned>(rgb) & 0xFFFFFFu);
        __tnstrW tag(u"span style=\"background-color:#");
        tag.tnstrAppend(__tnstrW(hex, true).c_str());
        tag.tnstrAppend(u"\"");
        return tag;
    }
    switch (id) {
    case 175: return __tnstrW(u"b");
    case 176: return __tnstrW(u"u");
    case 177: return __tnstrW(u"i");
    case 178: return __tnstrW(u"s");
    // An id without a tag, such as 179, gives an empty string, which AddHighlight refuses.
    default: return {};
    }
}

bool Squre::MapHighlight(HighlightTarget& target) {
    if (!capture || !group || !capture->ValidSelection() || capture->item != cursor || !IsPoolLine(cursor))
        return false;
    const int part = capture->part;
    if (part != kSquItemTrans && part != kSquItemExample) return false;
    target.word = GetSelectionString();
    if (target.word.IsEmpty()) return false;
    target.kind = part == kSquItemTrans ? HighlightDic::kTranslation : HighlightDic::kExample;
    target.key = __tnstrW(pool.Word(top + cursor));
    // A selection dragged backwards has its end before its anchor. The smaller offset is just a
    // hint for NearestOccurrence; the position kept is the one found in the dictionary's own text.
    const int start = std::min(capture->anchor, capture->end);
    // The first dictionary of the group whose own text holds the selection.
    for (int i = 0; i < group->Count(); ++i) {
        Qarn* d = group->Dic(i);
        Japa own;
        if (!d || d->FindWord(target.key.c_str(), &own) != 1) continue;
        const __tnstrW& text = target.kind == HighlightDic::kTranslation ? own.translation : own.example;
        const int pos = NearestOccurrence(text.view(), target.word.view(), start);
        if (pos < 0) continue;
        target.dic = d;
        target.pos = pos;
        return true;
    }
    return false;
}

void Squre::ReloadCurrentEntry() {
    Japa* entry = EntryOf(top + cursor);
    if (!entry || !group) return;
    Japa fresh;
    if (group->FindExact(pool.Word(top + cursor), &fresh, DicSet::All()) != 1) return;
    // The attribute carries the level and the mark bit, so the entry's present value is put into
    // the fresh record before Assign overwrites it.
    fresh.attribute = entry->attribute;
    entry->Assign(fresh);
    RefreshLine(top + cursor);
}

bool Squre::AddHighlight(const char16_t* tag) {
    HighlightTarget target;
    if (!tag || !*tag || !MapHighlight(target)) return false;
    // GetHLDic can give null until a highlight store exists, so creation must succeed before
    // AddMark is reached.
    if (!target.dic->CreateHLDic()) return false;
    if (!target.dic->GetHLDic()->AddMark(target.key.c_str(), target.kind, target.pos, tag, target.word.c_str()))
        return false;
    if (AppProfile().ReadInteger(u"Highlight", u"AddBookmark", 1)) {
        const __tnstrW shown = GetDisplayWord(target.key.c_str());
        // A word already bookmarked is left as it is.
        if (!BookmarkMan().Find(shown)) BookmarkMan().SetBookmark(shown, true);
    }
    // The selection's offsets belong to the old text, so it goes before the reload. A failed
    // AddMark returns earlier and leaves the selection in place.
    CancelCapture();
    ReloadCurrentEntry();
    return true;
}

bool Squre::CanAddHighlight() {
    HighlightTarget target;
    if (!MapHighlight(target)) return false;
    HighlightDic* hl = target.dic->GetHLDic();
    // With no highlight store yet nothing can be marked, so adding is possible.
    return !hl || !hl->IsMarked(target.key.c_str(), target.kind, target.pos, static_cast<int>(target.word.Length()));
}

bool Squre::RemoveHighlight() {
    HighlightTarget target;
    if (!MapHighlight(target) || !target.dic->GetHLDic()) return false;
    if (!target.dic->GetHLDic()->RemoveMarks(target.key.c_str(), target.kind, target.pos, static_cast<int>(target.word.Length())))
        return false;
    CancelCapture();
    ReloadCurrentEntry();
    return true;
}

bool Squre::CanRemoveHighlight() {
    HighlightTarget target;
    if (!MapHighlight(target) || !target.dic->GetHLDic()) return false;
    return target.dic->GetHLDic()->IsMarked(target.key.c_str(), target.kind, target.pos, static_cast<int>(target.word.Length()));
}

/*
 * Falls back to a fixed answer while a hook is not installed: the built-in suggestion service, a
 * null history source, false from the opener and 0 for the flags. Each setter swaps a plain
 * pointer and returns the previous one, so a caller can put it back later.
 */
#include "wordlist/squ_search_services.h"

#include "foundation/seams.h"

namespace {

TSuggestService g_defaultSuggest;
TSuggestService* g_suggest = &g_defaultSuggest;
TWordHistorySource* g_history = nullptr;
SquOpenFileFn g_opener = nullptr;
SquFlagsFn g_popupFlags = nullptr;

}  // namespace

QARN_SEAM("SetSuggestService", [] { return g_suggest == &g_defaultSuggest; });
QARN_SEAM("SetWordHistorySource", [] { return g_history == nullptr; });
QARN_SEAM("SetSquOpenResultFile", [] { return g_opener == nullptr; });
QARN_SEAM("SetSquPopupSearchFlags", [] { return g_popupFlags == nullptr; });

TSuggestService* SuggestService() { return g_suggest; }

TSuggestService* SetSuggestService(TSuggestService* service) {
    TSuggestService* old = g_suggest;
    // Null selects the built-in object, so g_suggest is never null and callers need no check.
    g_suggest = service ? service : &g_defaultSuggest;
    return old;
}

TWordHistorySource* WordHistorySource() { return g_history; }

TWordHistorySource* SetWordHistorySource(TWordHistorySource* source) {
    TWordHistorySource* old = g_history;
    g_history = source;
    return old;
}

SquOpenFileFn SetSquOpenResultFile(SquOpenFileFn opener) {
    SquOpenFileFn old = g_opener;
    g_opener = opener;
    return old;
}

// A missing opener, a null path and a failed opening all give the same false.
bool SquOpenResultFile(QObject* owner, const char16_t* path) { return g_opener && path && g_opener(owner, path); }

SquFlagsFn SetSquPopupSearchFlags(SquFlagsFn flags) {
    SquFlagsFn old = g_popupFlags;
    g_popupFlags = flags;
    return old;
}

uint32_t SquPopupSearchFlags() { return g_popupFlags ? g_popupFlags() : 0; }

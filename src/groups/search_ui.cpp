/*
 * Turns the slots of a search dialog into mode bits, a search text and a chain of regular
 * expressions. A first pass over the slots counts the filled ones and settles whether expressions
 * are needed; a second prepares each pattern and gives it a link. Both passes must skip the same
 * slots, since the first pass's bounds and count steer the second.
 */
#include "groups/search_ui.h"

#include "foundation/debug_trace.h"
#include "foundation/text_utils.h"
#include "groups/srch_stat.h"

namespace {

bool Negates(int verb) { return verb >= SearchPatternSlot::kLacks && verb <= SearchPatternSlot::kLacksAtEnd; }

// The regular-expression text of one pattern (escaped when `literal`): the
// word boundary around it, then the verb's anchor.
__tnstrW PreparePattern(const __tnstrW& pattern, int verb, bool wordBoundary, bool literal) {
    __tnstrW text;
    if (literal) {
        EscapeRegex(pattern.c_str(), text);
    } else {
        text = pattern;
    }
    std::u16string shaped(text.view());
    if (wordBoundary) shaped = u"\\b" + shaped + u"\\b";
    // The negated verbs follow the plain ones in the same order, so the remainder gives both the
    // same anchor; Negates supplies the difference. Literal "cat" with kLacksAtStart (4) and a
    // word boundary becomes ^\bcat\b.
    const int anchor = verb % 3;  // 1 begins with, 2 ends with
    if (anchor == 1) shaped = u"^" + shaped;
    if (anchor == 2) shaped += u"$";
    return __tnstrW(std::u16string_view(shaped));
}

}  // namespace

void TSearchUI::BuildSearchParameters(const SearchWordSettings& settings, uint32_t initialMode,
                                      const SearchPatternSlot* slots, int count, Regs& chain, bool regular,
                                      const int* slotParts, uint32_t* outMode, __tnstrW* outText) {
    uint32_t mode = initialMode;
    if (!settings.dist) mode |= kSearchIgnoreCase;

    int filled = 0;
    int first = -1;
    int last = -1;
    for (int i = 0; i < count; ++i) {
        if (!slots[i].list || !*slots[i].list->Newest()) continue;
        ++filled;
        if (first < 0) first = i;
        last = i;
    }
    const bool regExpMode =
        regular || (first >= 0 && (slots[first].verb != 0 || slots[first].wordBoundary)) || filled > 1;
    if (regExpMode) mode |= kSearchRegExp;
    if (settings.fuzzy) mode |= kSearchFuzzy;
    if (outText) outText->Clear();

    // New links go behind whatever the chain already holds, while the first pattern uses the head
    // itself.
    Regs* tail = &chain;
    while (tail->Next()) tail = tail->Next();
    for (int i = first; i >= 0 && i <= last; ++i) {
        const SearchPatternSlot& slot = slots[i];
        if (!slot.list || !*slot.list->Newest()) continue;
        // A copy, so that PrepareFuzzy does not rewrite the pattern in the history list.
        __tnstrW pattern(slot.list->Newest());
        if (settings.fuzzy) PrepareFuzzy(pattern);
        Regs* link = &chain;
        if (i == first) {
            if (outText) *outText = pattern;
        } else {
            tail->SetNext(std::make_unique<Regs>());
            tail = tail->Next();
            link = tail;
        }
        const uint32_t slotMode = slotParts ? ItemBitsToMode(slotParts[i]) : 0;
        if (regExpMode) {
            if (TBregonig* expression = link->NewExpression()) {
                link->SetIgnoreCase(true, false);
                link->negate = Negates(slot.verb);
                link->connector = slot.orFlag;
                expression->SetPattern(PreparePattern(pattern, slot.verb, slot.wordBoundary, !regular).c_str());
                if (slotParts) expression->fieldId = static_cast<int>(slotMode);
            }
        } else {
            // Reached with a single filled slot only, because a second one forces
            // regular-expression mode.
            link->SetIgnoreCase(false, false);
        }
        // The mode gathers the parts of all filled slots, while fieldId keeps each link's own.
        mode |= slotMode;
        DebugTrace("%s: %08X %d%d %s", "TSearchUI::BuildSearchParameters", mode, slot.wordBoundary ? 1 : 0, slot.verb,
                   pattern.ToUtf8().c_str());
    }
    if (slotParts && (regular || (filled > 1 && !slots[last].orFlag))) mode |= kSearchFieldPerLink;
    // Also reached when every slot is empty: the mode then holds just the general flags, and the
    // text is empty.
    if (outMode) *outMode = mode;
}

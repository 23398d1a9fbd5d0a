/*
 * Builds a matcher from one of a search state's two conditions and tests texts with it. The
 * constructor picks the pattern, flags and expression; Prepare loads and compiles the expression,
 * so it belongs before a Match that uses one. Both Match methods pass their text through Subject,
 * then ask either the expression or the finder. Positions refer to what Subject answered, so while
 * normalising they count units of the normalised copy.
 */
#include "wordlist/search_common.h"

#include <algorithm>

#include "dictionary/find_str.h"
#include "foundation/message_box.h"
#include "foundation/message_texts.h"
#include "groups/srch_stat.h"
#include "langproc/langproc.h"

namespace {

constexpr uint32_t kMsgNoRegExp = 0x100002B6;
// The first of a run of texts: ShowSearchError adds the error code, so code 3 shows text
// 0x100002BA.
constexpr uint32_t kMsgRegExpError = 0x100002B7;
constexpr uint32_t kMsgSearchCaption = 0x100002E8;

}  // namespace

SearchCommonStruct::SearchCommonStruct(const SrchStat& state, TLangProc* processor, bool second) {
    const __tnstrW& text = second ? state.text2 : state.text;
    const uint32_t mode = second ? state.mode2 : state.mode;
    regExp = second ? state.regExp2.get() : state.regExp.get();
    pattern = text.c_str();
    ignoreCase = (mode & kSearchIgnoreCase) != 0;
    useRegExp = regExp != nullptr;
    normalise = (mode & kSearchFuzzy) != 0;
    patternLength = static_cast<int>(text.Length());
    // Normalising needs both the mode bit and a processor. Otherwise the flag is cleared below,
    // which keeps Subject from calling through a null langProc. The pattern goes through the same
    // NormalizeForSearch as the texts, or the two would not compare alike.
    if (processor && normalise) {
        langProc = processor;
        langProc->AddRef();
        normPattern = text;
        if (char16_t* buffer = normPattern.data()) {
            char16_t* end = langProc->NormalizeForSearch(buffer);
            if (end) patternLength = static_cast<int>(end - buffer);
        }
        pattern = normPattern.c_str();
    } else {
        normalise = false;
    }
    MakeFinder();
}

SearchCommonStruct::~SearchCommonStruct() {
    if (langProc) langProc->Release();
}

void SearchCommonStruct::MakeFinder() {
    finder = std::make_unique<mtFindStr>(pattern, ignoreCase);
}

void SearchCommonStruct::SetPattern(const char16_t* text, bool ignore_case) {
    // The copy lets the caller's text go away after the call; null counts as empty.
    normPattern = text ? text : u"";
    pattern = normPattern.c_str();
    patternLength = static_cast<int>(normPattern.Length());
    ignoreCase = ignore_case;
    MakeFinder();
}

int SearchCommonStruct::Prepare(bool compile) {
    // Loading has to come before compiling, and a failure of either leaves its code in errorCode
    // for ShowSearchError.
    if (compile && regExp) {
        if (!regExp->IsLoaded() && !regExp->Load()) {
            errorCode = regExp->GetError();
            return kNoRegExp;
        }
        if (!regExp->CompileChain()) {
            errorCode = regExp->GetError();
            return kCompileError;
        }
    }
    patternLength = static_cast<int>(__tnstrW::StrLen(pattern));
    return kReady;
}

const char16_t* SearchCommonStruct::Subject(const char16_t* text, size_t* length) {
    if (!normalise || !text) return text;
    // On entry *length says how many units to copy; it changes only when NormalizeForSearch
    // answers an end.
    normText.tnstrAssign(text, *length);
    char16_t* buffer = normText.data();
    if (!buffer) return text;
    if (char16_t* end = langProc->NormalizeForSearch(buffer)) *length = static_cast<size_t>(end - buffer);
    return buffer;
}

bool SearchCommonStruct::FindFrom(const char16_t* subject, size_t length, size_t from, int* at) const {
    // A `from` at or past the length is a miss, so an empty subject never matches. The answer
    // counts from the start of the subject, not from `from`: with length 5 and from 2, a hit two
    // units into the rest gives 4.
    if (!subject || !finder || !finder->pattern() || from >= length) return false;
    const char16_t* start = subject + from;
    const size_t rest = length - from;
    const char16_t* hit = ignoreCase ? finder->FindI(start, rest) : finder->Find(start, rest);
    // A one-unit pattern scans to the NUL; a hit past the end is no hit.
    if (!hit || hit >= subject + length) return false;
    *at = static_cast<int>(hit - subject);
    return true;
}

QarnRegExp* SearchCommonStruct::ExpressionFor(int key) const {
    if (!regExp) return nullptr;
    return key == 0 ? regExp : QarnRegExp::FindFieldNode(regExp, key);
}

bool SearchCommonStruct::Match(const char16_t* text, int key) {
    if (!text) return false;
    size_t length = __tnstrW::StrLen(text);
    const char16_t* subject = Subject(text, &length);
    if (useRegExp) {
        matches.Clear();
        QarnRegExp* expression = ExpressionFor(key);
        if (!expression) return false;
        expression->Match(subject, length, &matches, key);
        if (matches.Count() == 0) return false;
        matchPos = matches.Item(0)->start;
        matchValue2 = matches.Item(0)->length;
        return true;
    }
    int at = 0;
    if (!FindFrom(subject, length, 0, &at)) return false;
    matchPos = at;
    return true;
}

bool SearchCommonStruct::Match(std::u16string_view line, int start, int* offset, int* length) {
    if (start < 0 || static_cast<size_t>(start) > line.size()) return false;
    // The view need not end in a NUL, so a terminated copy is made for Subject.
    const __tnstrW copy(line);
    size_t size = line.size();
    const char16_t* subject = Subject(copy.c_str(), &size);
    if (static_cast<size_t>(start) >= size) return false;
    if (useRegExp) {
        if (!regExp) return false;
        RegexHitList hits;
        // The expression gets only the text from `start` on, so its hits already count from there;
        // the plain path has to subtract `start` itself.
        const __tnstrW rest(std::u16string_view(subject + start, size - static_cast<size_t>(start)));
        regExp->Match(rest.c_str(), size - static_cast<size_t>(start), &hits, 0);
        if (hits.Count() == 0) return false;
        const RegexHit* first = hits.Item(0);
        // The hit with the smallest start wins whatever the list's order; on a tie the earlier
        // entry stays.
        for (int i = 1; i < hits.Count(); ++i)
            if (hits.Item(i)->start < first->start) first = hits.Item(i);
        *offset = first->start;
        *length = first->length;
        return true;
    }
    int at = 0;
    // Without normalisation, line "abcabc", pattern "abc" and start 1 give at 3 and offset 2.
    if (!FindFrom(subject, size, static_cast<size_t>(start), &at)) return false;
    *offset = at - start;
    *length = 0;
    return true;
}

bool ShowSearchError(void* owner, int result, int code) {
    uint32_t text;
    if (result == SearchCommonStruct::kNoRegExp)
        text = kMsgNoRegExp;
    else if (result == SearchCommonStruct::kCompileError)
        text = kMsgRegExpError + static_cast<uint32_t>(code);
    else
        return false;
    ShowMessageBox(owner, GetResText(text), GetResText(kMsgSearchCaption), kMbOk | kMbIconError);
    return true;
}

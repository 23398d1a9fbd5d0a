/*
 * Finds word runs and sentence ends in UTF-16 text by walking it unit by unit. GetWordRange and
 * GetWordSpan share one path: WalkToEnd locates the word at a position and the starts of the two
 * before it, then ExtendRange lengthens the range by further words. They differ in how they treat
 * '.' and in which positions they accept. IsSentenceEndAt makes the sentence decision for both
 * ExtendRange and FindSentenceEnd, and asks EndsWithAbbreviation only about a period in front of a
 * space.
 */
#include "langproc/langproc_base.h"

#include "langproc/word_char.h"

namespace {

const char16_t kStopWords[] = u"a;an;at;be;for;in;of;off;on;the;to;with";

struct Abbreviation {
    const char16_t* text;
    // Units to compare in front of the last period: 3 for "U.S." covers "U.S", 2 for "St." covers
    // "St".
    int before_period;
};
const Abbreviation kAbbreviations[] = {{u"U.S.", 3}, {u"U.K.", 3}, {u"St.", 2}};

bool IsAsciiAlnumUnit(char16_t c) {
    return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
}

int CharSize(const char16_t* p) {
    return (p[0] >= 0xD800 && p[0] <= 0xDBFF && p[1] >= 0xDC00 && p[1] <= 0xDFFF) ? 2 : 1;
}

struct WordWalk {
    int start = -1;  // start of the current word
    int prev = -1;   // start of the word before it
    int prev2 = -1;  // start of the word before that
    int end = -1;    // first separator after pos that ends a word, or the text's end
};

// Walks from the first word unit up to the first separator after `pos` that
// follows a word unit; separators at or before `pos` only mark gaps.
WordWalk WalkToEnd(const char16_t* text, int pos) {
    // In "ab cd ef" with pos 4 the space at 2 only marks a gap, 'c' moves start to 3 and prev to
    // 0, and the space at 5 ends the walk, so end is 5.
    WordWalk w;
    int i = 0;
    while (text[i] && !IsWordChar(text[i])) ++i;
    w.start = i;
    bool in_word = text[i] != 0;
    for (; text[i]; ++i) {
        if (IsWordChar(text[i])) {
            if (!in_word) {
                w.prev2 = w.prev;
                w.prev = w.start;
                w.start = i;
                in_word = true;
            }
        } else {
            if (i > pos && in_word) break;
            in_word = false;
        }
    }
    w.end = i;
    return w;
}

// Grows the range from `from` by `count` words; with `sentence` a sentence
// end is taken in and ends the walk, else (list view) any '.' stops before
// itself. Answers the new end.
int ExtendRange(const char16_t* text, int from, int count, bool sentence, bool whole_chars) {
    // When `from` is the separator right behind a word, that word counts as the first: in "ab cd
    // ef" from 2, count 1 answers 2 and count 2 answers 5.
    bool prev_word = from > 0 && IsWordChar(text[from - 1]);
    int k = from;
    while (text[k]) {
        char16_t c = text[k];
        if (sentence) {
            if (IsSentenceEndAt(text, k)) return k + 1;
        } else if (c == u'.') {
            return k;
        }
        bool word = IsWordChar(c);
        if (!word && prev_word && --count <= 0) return k;
        prev_word = word;
        k += whole_chars ? CharSize(text + k) : 1;
    }
    return k;
}

int TextLength(const char16_t* text) {
    int n = 0;
    while (text[n]) ++n;
    return n;
}

}  // namespace

bool EndsWithAbbreviation(const char16_t* period, const char16_t* text_start) {
    if (!period || !text_start) return false;
    for (const Abbreviation& a : kAbbreviations) {
        // Keeps the comparison from reading in front of text_start.
        if (period - text_start < a.before_period) continue;
        if (CompareNoCaseNW(period - a.before_period, a.text, static_cast<size_t>(a.before_period)) == 0) return true;
    }
    return false;
}

bool IsSentenceEndAt(const char16_t* text, int index) {
    char16_t c = text[index];
    if (c == u'!' || c == u'?') return true;
    if (c != u'.') return false;
    char16_t next = text[index + 1];
    if (IsAsciiAlnumUnit(next) || next == u'-' || next == u',') return false;
    // A NUL also leaves here, so text[index + 2] is read only behind a space. "3.5" was refused
    // above; "End. Next" ends a sentence, "approx. ten" does not.
    if (next != u' ') return true;
    if (EndsWithAbbreviation(text + index, text)) return false;
    char16_t after = text[index + 2];
    return !(after >= u'a' && after <= u'z');
}

bool IsSingleWord(const char16_t* text) {
    if (!text) return false;
    const char16_t* p = text;
    while (*p && !IsWordChar(*p)) ++p;
    if (!*p) return false;
    while (*p && IsWordChar(*p)) ++p;
    while (*p && !IsWordChar(*p)) ++p;
    return *p == 0;
}

bool TLangProcBase::GetWordRange(const char16_t* text, int pos, int* start, int* end, int* context, bool extend,
                                 int count, bool allow_non_word) {
    if (!text || pos < 0 || pos >= TextLength(text)) return false;
    char16_t c = text[pos];
    if (!allow_non_word && !IsWordChar(c)) return false;
    if (c == u'\r' || c == u'\n' || (text[pos + 1] == 0 && c < 0x20)) return false;
    WordWalk w = WalkToEnd(text, pos);
    if (!allow_non_word && w.start > pos) return false;
    int e = w.end;
    if (extend) e = ExtendRange(text, e, count, true, true);
    if (start) *start = w.start;
    if (end) *end = e;
    // *start and *end are already written when an empty range answers false; *context is not.
    if (w.start == e) return false;
    if (context) *context = w.prev2 >= 0 ? w.prev2 : w.prev >= 0 ? w.prev : w.start;
    return true;
}

bool TLangProcBase::GetWordSpan(const char16_t* text, int pos, int* start, int* end, bool extend, int count) {
    if (!text || pos < 0 || pos >= TextLength(text) || !IsWordChar(text[pos])) return false;
    WordWalk w = WalkToEnd(text, pos);
    int e = w.end;
    if (extend) e = ExtendRange(text, e, count, false, false);
    if (start) *start = w.start;
    if (end) *end = e;
    return true;
}

int TLangProcBase::FindSentenceEnd(const char16_t* text, int limit, bool last) {
    if (!text) return -1;
    int found = -1;
    for (int i = 0; i < limit && text[i]; i += CharSize(text + i)) {
        // The test may look past `limit`: a '.' at limit - 1 is judged by the units behind it.
        if (IsSentenceEndAt(text, i)) {
            if (!last) return i;
            found = i;
        }
    }
    return found;
}

const char16_t* TLangProcBase::GetStopWords() { return kStopWords; }

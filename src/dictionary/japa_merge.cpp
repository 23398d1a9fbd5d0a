/*
 * Merges one entry into another: translations, pronunciations, examples, attribute and objects,
 * each as the merge flags ask. Texts are either joined with a given separator or, when that is
 * null, split into WordAttr items, gathered in a WordArray that drops duplicates, and written back
 * by JoinWordList. Labels inside a translation can be turned into a level, pronunciations or file
 * links on the way. Japa::Merge drives all this, and its order matters: pronunciations collected
 * from the translation are added in the later pronunciation step.
 */
#include "dictionary/japa_merge.h"

#include <atomic>
#include <new>
#include <vector>

#include "dictionary/japa.h"
#include "dictionary/jlink.h"
#include "dictionary/jlink_file.h"
#include "foundation/pron_table.h"
#include "foundation/text_utils.h"

namespace {


// The two-dot leader, the ellipsis and the full-width tilde. Parse skips them at the start of an
// item, and NormaliseSeparators folds them into the tilde.
bool IsMark(char16_t c) { return c == 0x2025 || c == 0x2026 || c == 0xFF5E; }

// Each unit is read only after the one before it matched, so the test does not run past the NUL.
bool StartsSlash(const char16_t* p) { return p[0] == u' ' && p[1] == u'/' && p[2] == u' '; }

std::u16string View(const char16_t* s) { return s ? std::u16string(s) : std::u16string(); }

void AssignText(__tnstrW& target, const std::u16string& text) {
    if (text.empty()) target.Clear();
    else target.AssignWideString(text);
}

// One outermost bracketed part of a text: [open, close] are the bracket
// positions (close is the end of the text for a part left open).
struct Part {
    size_t open = 0;
    size_t close = 0;
    bool leading = false;  // no word character before it
};

// The word characters (outside brackets) and the outermost parts of a text.
void ScanParts(const std::u16string& text, std::u16string* word, std::vector<Part>* parts) {
    // Brackets are counted and not paired by shape, so any closing bracket ends any opening one.
    // With round brackets, "a(b(c)d)e" gives the word "ae" and one part with open 1 and close 7;
    // the inner pair belongs to that part.
    int depth = 0;
    bool seen_word = false;
    Part current;
    for (size_t i = 0; i < text.size(); ++i) {
        char16_t c = text[i];
        if (IsOpenBracket(c)) {
            if (depth++ == 0) {
                current.open = i;
                // `current` is reused for each part, so both fields are set anew at the opening
                // bracket.
                current.leading = !seen_word;
            }
            continue;
        }
        if (depth > 0) {
            if (IsCloseBracket(c) && --depth == 0) {
                current.close = i;
                parts->push_back(current);
            }
            continue;
        }
        seen_word = true;
        if (word) word->push_back(c);
    }
}

// A part is skipped when its inner text occurs anywhere in `out`, whatever the brackets: after
// "(noun)", a part "[noun]" adds nothing. Empty brackets are skipped too, since an empty text is
// always found.
void AppendBracketPart(std::u16string& out, const std::u16string& text, const Part& part) {
    std::u16string inside = text.substr(part.open + 1, part.close - part.open - 1);
    if (out.find(inside) != std::u16string::npos) return;
    out.append(text, part.open, part.close - part.open + 1);
}

bool IsPronEnd(char16_t c) { return c == u',' || c == 0xFF64 || c == 0xFF61 || c == 0x3001 || c == 0xFF0C; }
// Unlike IsPronEnd it leaves out U+FF61, the half-width full stop, which therefore stays part of a
// file name.
bool IsSoundEnd(char16_t c) { return c == u',' || c == 0xFF64 || c == 0x3001 || c == 0xFF0C; }

// A pronunciation label at `at`: "【発音", an optional "!" or "！", "】";
// answers the position after it or npos.
size_t MatchPronLabel(const std::u16string& s, size_t at) {
    static const std::u16string kHead = u"【発音";
    // `at` must not lie past the end of `s`, or compare throws; FindPronLabel passes positions
    // that find returned.
    if (s.compare(at, kHead.size(), kHead) != 0) return std::u16string::npos;
    size_t i = at + kHead.size();
    if (i < s.size() && (s[i] == u'!' || s[i] == u'！')) ++i;
    if (i < s.size() && s[i] == u'】') return i + 1;
    return std::u16string::npos;
}

size_t FindPronLabel(const std::u16string& s, size_t from, size_t* label_end) {
    // Tries each opening bracket in turn, so labels of other sorts are stepped over. *label_end is
    // written on a match alone.
    for (size_t at = s.find(u'【', from); at != std::u16string::npos; at = s.find(u'【', at + 1)) {
        size_t end = MatchPronLabel(s, at);
        if (end != std::u16string::npos) {
            *label_end = end;
            return at;
        }
    }
    return std::u16string::npos;
}

// The pronunciations written after the labels of `s`, joined with ','.
std::u16string CollectPronunciations(const std::u16string& s, const PronTable& table) {
    std::u16string collected;
    size_t label_end = 0;
    size_t from = 0;
    while (FindPronLabel(s, from, &label_end) != std::u16string::npos) {
        std::u16string part;
        bool after_put_comma = false;
        size_t i = label_end;
        while (i < s.size()) {
            char16_t c = s[i];
            if (c == 0) break;
            if (IsPronEnd(c)) {
                ++i;
                break;
            }
            // Both the wide space and "《" put a comma between pronunciations. The flag keeps a run
            // of spaces from giving several, and the empty test keeps a comma from coming first.
            // The space is then dropped, while "《" goes on as text.
            if (c == 0x3000 || c == 0x300A) {
                if (!part.empty() && !after_put_comma) {
                    part.push_back(u',');
                    after_put_comma = true;
                }
                if (c == 0x3000) {
                    ++i;
                    continue;
                }
            } else if (IsWideOpenBracket(c)) {
                break;
            }
            const char16_t* end = nullptr;
            const char16_t* replacement = table.FindPrefixValue(s.c_str() + i, &end);
            // A match of no length is treated as no match, otherwise `i` would not advance and the
            // loop would not end.
            if (replacement && end > s.c_str() + i) {
                part.append(replacement);
                i = static_cast<size_t>(end - s.c_str());
            } else {
                part.push_back(c);
                ++i;
            }
            after_put_comma = false;
        }
        // Removes the comma that a wide space at the end has left.
        if (!part.empty() && part.back() == u',') part.pop_back();
        if (!part.empty()) {
            if (!collected.empty()) collected.push_back(u',');
            collected += part;
        }
        from = i > label_end ? i : label_end;
    }
    return collected;
}

// Removes each pronunciation label with its text. The text ends as the
// collection ends it (an ASCII comma included), so that what follows a
// pronunciation is never removed with it.
void RemovePronLabels(std::u16string& s) {
    size_t label_end = 0;
    size_t from = 0;
    size_t at;
    while ((at = FindPronLabel(s, from, &label_end)) != std::u16string::npos) {
        size_t i = label_end;
        while (i < s.size()) {
            char16_t c = s[i];
            if (IsPronEnd(c)) {
                ++i;
                break;
            }
            // "《" does not end the text here, just as CollectPronunciations reads on past it.
            if (IsWideOpenBracket(c) && c != 0x300A) break;
            ++i;
        }
        s.erase(at, i - at);
        // The erase pulled the following text to `at`, so the search goes on there; "x【発音】ab,y"
        // becomes "xy".
        from = at;
    }
}

// Finds the sound-file labels of `source`; makes one file link a name and,
// when `buffer` is given, removes label, name and ending from it.
void TakeSoundLinks(const std::u16string& source, std::u16string* buffer, Japa& target, DicOwner* dictionary) {
    // Links are made from `source`, while the removal works on `buffer`, which Merge may have
    // joined and folded, so the positions differ and each text is searched for itself.
    static const std::u16string kLabel = u"【音声】";
    for (size_t at = source.find(kLabel); at != std::u16string::npos; at = source.find(kLabel, at + 1)) {
        size_t i = at + kLabel.size();
        while (i < source.size() && (source[i] == u' ' || source[i] == 0x3000)) ++i;
        size_t name_start = i;
        while (i < source.size() && source[i] != 0 && !IsSoundEnd(source[i]) && !IsWideOpenBracket(source[i])) ++i;
        // A label without a name makes no link.
        if (i == name_start) continue;
        std::u16string name = source.substr(name_start, i - name_start);
        uint32_t id = dictionary ? dictionary->IncModifyCount() : 0;
        // The list takes the new link over. If memory fails, that one link is left out.
        if (JLink* link = new (std::nothrow) JLFile(dictionary, name.c_str(), id)) target.objects.Add(link);
    }
    if (!buffer) return;
    // Searching again from `at` is right because the erase has moved the rest there, and each
    // round takes out at least the label, so the loop ends.
    for (size_t at = buffer->find(kLabel); at != std::u16string::npos; at = buffer->find(kLabel, at)) {
        size_t i = at + kLabel.size();
        while (i < buffer->size() && ((*buffer)[i] == u' ' || (*buffer)[i] == 0x3000)) ++i;
        while (i < buffer->size() && !IsSoundEnd((*buffer)[i]) && !IsWideOpenBracket((*buffer)[i])) ++i;
        // One ending goes with the name, so that removing a label from a list does not leave two
        // separators side by side.
        if (i < buffer->size() && IsSoundEnd((*buffer)[i])) ++i;
        buffer->erase(at, i - at);
    }
}

// The level label "【レベル】" and its digits: the level (at most 15) or -1;
// with `remove`, the label, its digits and one following separator go.
int TakeLevelLabel(std::u16string& s, bool remove) {
    // The first label followed by a digit decides, and labels without digits are passed over and
    // stay in the text. For "【レベル】12" the answer is 12, and for 40 it is 15.
    static const std::u16string kLabel = u"【レベル】";
    for (size_t at = s.find(kLabel); at != std::u16string::npos; at = s.find(kLabel, at + 1)) {
        size_t i = at + kLabel.size();
        uint32_t value = 0;
        size_t digits = 0;
        while (i < s.size() && s[i] >= u'0' && s[i] <= u'9') {
            // Digits stop counting once the value has reached 1000, so it cannot pass 9999 and a
            // long row of digits cannot overflow. All digits are still consumed, so they are
            // removed with the label.
            if (value < 1000) value = value * 10 + (s[i] - u'0');
            ++i;
            ++digits;
        }
        if (digits == 0) continue;
        if (remove) {
            // Takes one separator along, so that the text does not start with it or hold two in a
            // row.
            if (i < s.size() && s[i] != 0 && IsSeparatorChar(s[i])) ++i;
            s.erase(at, i - at);
        }
        return value > 15 ? 15 : static_cast<int>(value);
    }
    return -1;
}

void RemoveAnnotations(std::u16string& s) {
    for (const char16_t* marker : {u"【＠】", u"【@】"}) {
        RemoveMarkedParts(s.data(), marker, nullptr, true);
        // RemoveMarkedParts edits the characters in place, so the string's size has to be set
        // again from the NUL.
        s.resize(SafeStrLen(s.c_str()));
    }
}

}  // namespace


void WordAttr::Reset() {
    Clear();
    unused = 0;
    separator = 0;
    word.Clear();
    full.Clear();
    bracket_count = 0;
}

// Reads one item and answers where the next call must go on, or null when no item is left. It
// stops at the delimiter without consuming it, and the next item takes that as its separator:
// "a,b" gives "a", then "b" with the separator ','.
const char16_t* WordAttr::Parse(const char16_t* text) {
    const char16_t* p = text;
    for (;;) {
        Reset();
        if (!p || !*p) return nullptr;
        while (*p == u' ') {
            if (StartsSlash(p)) {
                p += 3;
                if (!*p) return nullptr;
                separator = kSlashSeparator;
                // Everything after " / " is one item, whatever delimiters it holds, and the answer
                // is the end of the text, so the next call returns null.
                word = p;
                return p + SafeStrLen(p);
            }
            ++p;
        }
        if (IsDelimiterChar(*p) && *p) separator = *p++;
        while (IsMark(*p)) ++p;
        if (!*p) return nullptr;

        const char16_t* start = p;
        std::u16string w;
        int depth = 0;
        int opened = 0;
        int32_t open_at = 0;
        while (*p) {
            char16_t c = *p;
            // Delimiters inside brackets do not end an item.
            if (depth == 0 && (IsDelimiterChar(c) || StartsSlash(p))) break;
            if (IsOpenBracket(c)) {
                if (depth++ == 0) {
                    // Positions count from the start of the item, and brackets are left out: in
                    // "ab(cd)" the part starts at 3 and has length 5 - 3 = 2.
                    open_at = static_cast<int32_t>(p - start) + 1;
                    ++opened;
                }
            } else if (depth > 0) {
                if (IsCloseBracket(c) && --depth == 0) {
                    BrLoc* loc = new BrLoc{open_at, static_cast<int32_t>(p - start) - open_at};
                    // A nonzero answer means the list did not take the object, so it is freed
                    // here.
                    if (Add(loc) != 0) delete loc;
                }
            } else {
                w.push_back(c);
                // Updated at word characters, so it counts the parts opened before the last of
                // them. For "(a)b(c)" it is 1.
                bracket_count = opened;
            }
            ++p;
        }
        full.AssignWideString(std::u16string_view(start, static_cast<size_t>(p - start)));
        // A part left open runs to the end of the text; the item is then
        // taken as written so that no text is dropped.
        if (depth > 0) w = full.ToWideString();
        if (!w.empty()) word.AssignWideString(w);
        // An item with neither word nor bracketed part is skipped and the loop reads on, so "a,,b"
        // yields two items.
        if (!w.empty() || Count() > 0) return p;
    }
}

// Splits without regard to brackets or spaces. Kind 1 means " / ", any other value is the
// separating character itself. At the end it answers a pointer to the NUL and not null, so that
// the last item is still delivered; the next call then returns null.
const char16_t* WordAttr::SplitAt(const char16_t* text, int kind) {
    Reset();
    if (!text || !*text) return nullptr;
    const char16_t* p = text;
    while (*p && !(kind == 1 ? StartsSlash(p) : *p == static_cast<char16_t>(kind))) ++p;
    if (p > text) word.AssignWideString(std::u16string_view(text, static_cast<size_t>(p - text)));
    separator = kind == 1 ? kSlashSeparator : kind;
    if (!*p) return p;
    return p + (kind == 1 ? 3 : 1);
}

// Joins the bracketed parts of two spellings around the word of the second, so callers pass texts
// whose words are equal. The leading parts of both come first, then the word, then the other
// parts: "(a)run(b)" and "run[c]" give "(a)run(b)[c]". A part that stood inside the word moves
// behind it.
std::u16string CombineBracketParts(const char16_t* e_text, const char16_t* n_text) {
    std::u16string e = View(e_text), n = View(n_text);
    std::u16string n_word;
    std::vector<Part> e_parts, n_parts;
    ScanParts(e, nullptr, &e_parts);
    ScanParts(n, &n_word, &n_parts);
    std::u16string out;
    for (const Part& p : e_parts)
        if (p.leading) AppendBracketPart(out, e, p);
    for (const Part& p : n_parts)
        if (p.leading) AppendBracketPart(out, n, p);
    out += n_word;
    for (const Part& p : e_parts)
        if (!p.leading) AppendBracketPart(out, e, p);
    for (const Part& p : n_parts)
        if (!p.leading) AppendBracketPart(out, n, p);
    return out;
}

bool BracketPartStartsWith(const char16_t* text, const char16_t* word) {
    std::u16string t = View(text), w = View(word);
    // An empty word would match the start of any part.
    if (w.empty()) return false;
    std::vector<Part> parts;
    ScanParts(t, nullptr, &parts);
    for (const Part& p : parts)
        if (t.compare(p.open + 1, w.size(), w) == 0 && p.close - p.open - 1 >= w.size()) return true;
    return false;
}

// Takes ownership in each case: the item is stored, or deleted as a duplicate, so the caller must
// not use it afterwards. The tests run for one stored item after another, and the first that
// matches decides.
void WordArray::Add(WordAttr* item) {
    // True for an item written without brackets; only such a word may be dropped because a
    // bracketed part already holds it.
    bool plain = item->separator != WordAttr::kSlashSeparator && TextEquals(item->full.c_str(), item->word.c_str());
    for (WordAttr* e : *this) {
        if (!e->full.IsEmpty() && !item->full.IsEmpty() && TextEquals(e->full.c_str(), item->full.c_str())) {
            delete item;
            return;
        }
        if (e->HasWord() && item->HasWord() && TextEquals(e->word.c_str(), item->word.c_str())) {
            // The same word with other brackets is not added twice. The stored item keeps its
            // place and separator and receives the brackets of both.
            e->full.AssignWideString(CombineBracketParts(e->JoinText(), item->JoinText()));
            delete item;
            return;
        }
        // With "run(go)" in the list, a new plain "go" adds nothing. The part need only start with
        // the word, so "run(going)" has the same effect.
        if (plain && item->HasWord() && BracketPartStartsWith(e->JoinText(), item->word.c_str())) {
            delete item;
            return;
        }
    }
    if (FlexObjectArray<WordAttr>::Add(item) != 0) delete item;
}

// Simpler than Add: words are compared and brackets are not combined. It owns the item in the same
// way, and items without a word, such as those between two adjacent separators, are deleted.
void WordArray::AddUnique(WordAttr* item) {
    if (!item->HasWord()) {
        delete item;
        return;
    }
    for (WordAttr* e : *this) {
        if (TextEquals(e->word.c_str(), item->word.c_str())) {
            delete item;
            return;
        }
    }
    if (FlexObjectArray<WordAttr>::Add(item) != 0) delete item;
}

void WordArray::ParseInto(const char16_t* text) {
    // A lone "?" marks a missing translation and gives no items.
    if (!text || !*text || TextEquals(text, u"?")) return;
    const char16_t* p = text;
    for (;;) {
        auto* item = new WordAttr;
        p = item->Parse(p);
        if (!p) {
            delete item;
            return;
        }
        Add(item);
    }
}

int JoinWordList(std::u16string& out, const WordArray& list, size_t limit) {
    out.clear();
    bool first = true;
    // Items after " / " are written in a second pass, behind all others. Parse takes everything
    // behind " / " as one item, so an ordinary word placed there would no longer be found as a
    // word at the next merge.
    for (int pass = 0; pass < 2; ++pass) {
        for (WordAttr* item : list) {
            bool slash = item->separator == WordAttr::kSlashSeparator;
            if (slash != (pass == 1)) continue;
            std::u16string separator;
            if (slash) {
                if (!out.empty()) separator = u" / ";
            } else if (!first) {
                // Each item brings the separator that stood before it in its own text, or a comma
                // if it had none. The first item is written without one.
                separator.push_back(item->separator ? static_cast<char16_t>(item->separator) : u',');
            }
            std::u16string_view text(item->JoinText());
            // Stops at the first item that does not fit, so no item is cut in the middle. `out`
            // keeps what was joined so far, and 1 reports the loss.
            if (out.size() + separator.size() + text.size() > limit) return 1;
            out += separator;
            out += text;
            first = false;
        }
    }
    return 0;
}

// With both flags "a◆●b" becomes "a,b", because a run of separators folds into one comma. With
// kMergeDiamondsAsComma alone each sign becomes its own comma, giving "a,,b". A null input gives
// an empty text.
std::u16string NormaliseSeparators(const char16_t* in, uint32_t flags) {
    std::u16string out;
    bool in_run = false;
    for (const char16_t* p = in; p && *p; ++p) {
        char16_t c = *p;
        bool diamond = (flags & kMergeDiamondsAsComma) && (c == 0x25C6 || c == 0x25CF);
        if ((flags & kMergeFoldSeparators) && (diamond || IsSeparatorChar(c))) {
            if (!in_run) out.push_back(u',');
            in_run = true;
            continue;
        }
        in_run = false;
        if (diamond) out.push_back(u',');
        else if ((flags & kMergeFoldSeparators) && IsMark(c)) out.push_back(0xFF5E);
        else out.push_back(c);
    }
    return out;
}

std::u16string NormaliseSeparatorsAscii(const char16_t* in) {
    std::u16string out = NormaliseSeparators(in, kMergeFoldSeparators);
    for (char16_t& c : out)
        if (c == 0xFF5E) c = u'~';
    return out;
}

int MergeWordLists(std::u16string& buffer, const char16_t* source, size_t limit, uint32_t flags) {
    // Must be noted before the buffer is rewritten, as ParseInto drops the "?".
    bool question = buffer == u"?" || TextEquals(source, u"?");
    bool fold = flags & (kMergeFoldSeparators | kMergeDiamondsAsComma);
    if (fold) buffer = NormaliseSeparators(buffer.c_str(), flags);
    WordArray list;
    // The existing text is parsed first, so its words keep their places and the new ones follow.
    list.ParseInto(buffer.c_str());
    if (fold) {
        std::u16string folded = NormaliseSeparators(source, flags);
        list.ParseInto(folded.c_str());
    } else {
        list.ParseInto(source);
    }
    int result = JoinWordList(buffer, list, limit);
    // Puts the "?" back when neither side had a real word: "?" with "go" gives "go", and "?" with
    // "?" stays "?".
    if (buffer.empty() && question) buffer = u"?";
    return result;
}

int MergeSimpleLists(std::u16string& buffer, const char16_t* source, size_t limit, uint32_t flags, int kind) {
    bool fold = flags & (kMergeFoldSeparators | kMergeDiamondsAsComma);
    // Works on copies, because JoinWordList clears `buffer` before writing the result into it.
    // With kind 44, the comma, "a,b" and "b,c" give "a,b,c".
    std::u16string target = fold ? NormaliseSeparators(buffer.c_str(), flags) : buffer;
    std::u16string added = fold ? NormaliseSeparators(source, flags) : View(source);
    WordArray list;
    for (const std::u16string* text : {&target, &added}) {
        const char16_t* p = text->c_str();
        for (;;) {
            auto* item = new WordAttr;
            p = item->SplitAt(p, kind);
            if (!p) {
                delete item;
                break;
            }
            list.AddUnique(item);
        }
    }
    return JoinWordList(buffer, list, limit);
}

int MergeSimpleLists(__tnstrW& target, const char16_t* source, size_t limit, uint32_t flags, int kind) {
    std::u16string buffer = target.ToWideString();
    int result = MergeSimpleLists(buffer, source, limit, flags, kind);
    // Stored even when the limit was hit, so the target then holds the items that fitted.
    AssignText(target, buffer);
    return result;
}

int Japa::Merge(const Japa& source, const char16_t* separator, DicOwner* dictionary, uint32_t flags,
                const PronTable* table) {
    // Running out of memory is answered with -1. The steps before it are not undone, so the entry
    // may be partly merged.
    try {
        const uint32_t F = flags;
        const bool fold = F & (kMergeFoldSeparators | kMergeDiamondsAsComma);
        // A copy, because a level label found in the text may replace the level bits below.
        uint8_t A = source.attribute;
        int result = 0;
        std::u16string collected;

        auto take_marks_and_level = [&] {
            if (F & (kMergeMark1 | kMergeMark2)) attribute |= A & 0x60;
            // Level bits are combined with OR, so they may be taken only while the entry has no
            // level; 2 and 5 would otherwise give 7.
            if ((F & kMergeLevel) && (attribute & 0x0F) == 0) attribute |= A & 0x0F;
        };

        // The translation can be passed over unless it is to be merged or searched for a level
        // label.
        if (!(F & kMergeTranslation) && !((F & kMergeLevel) && (F & kMergeLevelLabel))) {
            take_marks_and_level();
        } else if ((F & 0xFFFF) == 0 && translation.IsEmpty()) {
            // With no option in the low 16 bits and nothing to merge with, the text is taken as it
            // stands, without being split into items.
            if (!source.translation.IsEmpty()) translation = source.translation;
            take_marks_and_level();
        } else {
            std::u16string buffer;
            const bool merge_text = F & kMergeTranslation;
            if (!merge_text) {
                // This copy is searched for the level label and not stored, so the translation
                // stays as it is.
                buffer = source.translation.ToWideString();
            } else {
                buffer = translation.ToWideString();
                if (!source.translation.IsEmpty()) {
                    // A given separator, even an empty one, means plain joining, with neither a
                    // check for duplicates nor a limit. Null asks for the word list merge.
                    if (separator) {
                        // A "?" gives way to the real text instead of being joined with it.
                        if (buffer == u"?") buffer.clear();
                        if (!buffer.empty() && *separator) buffer += separator;
                        if (fold) buffer += NormaliseSeparators(source.translation.c_str(), F);
                        else buffer += source.translation.c_str();
                    } else {
                        result += MergeWordLists(buffer, source.translation.c_str(), kMergeTranslationLimit, F);
                    }
                }
            }
            if (F & kMergeLevelLabel) {
                int level = TakeLevelLabel(buffer, merge_text);
                // The label overrides the source's level and leaves its upper bits: 0x23 with the
                // label 7 becomes 0x27.
                if (level >= 0) A = static_cast<uint8_t>((A & 0xF0) | level);
            }
            if (F & kMergeLevel) {
                // An entry with a level keeps it and gains the upper bits: 0x03 merged with 0x27
                // gives 0x23.
                if (attribute & 0x0F) attribute |= A & 0xF0;
                else attribute |= A;
            }
            // Labels are read from the source as written, since folding may have changed the
            // separators in `buffer`.
            std::u16string source_text = source.translation.ToWideString();
            if ((F & kMergePronLabels) && table) {
                collected = CollectPronunciations(source_text, *table);
                if (merge_text) RemovePronLabels(buffer);
            }
            if (F & kMergeSoundLinks) TakeSoundLinks(source_text, merge_text ? &buffer : nullptr, *this, dictionary);
            if (merge_text && (F & kMergeDropAnnotations)) RemoveAnnotations(buffer);
            // Stored last, after the labels and annotations have been taken out of the buffer.
            if (merge_text) AssignText(translation, buffer);
        }

        if (F & kMergePronunciation) {
            // Direct assignment is possible when no option asks for labels or folding; otherwise
            // the collected pronunciations could be missed.
            if (!(F & (kMergePronLabels | kMergeDiamondsAsComma | kMergeFoldSeparators)) && pronunciation.IsEmpty()) {
                if (!source.pronunciation.IsEmpty()) pronunciation = source.pronunciation;
            } else if (!separator) {
                // 44 is the comma. The source's own pronunciation is added before those collected
                // from its labels, and repeated ones are dropped.
                result += MergeSimpleLists(pronunciation, source.pronunciation.c_str(), kMergePronunciationLimit, 0, 44);
                result += MergeSimpleLists(pronunciation, collected.c_str(), kMergePronunciationLimit, 0, 44);
            } else {
                if (!collected.empty()) AppendWithSeparator(pronunciation, separator, collected.c_str());
                if (!source.pronunciation.IsEmpty())
                    AppendWithSeparator(pronunciation, separator, source.pronunciation.c_str());
            }
        }

        if (F & kMergeExample) {
            // Tested before anything is joined: the example stays as it was, and the result says
            // that text was left out.
            if (example.Length() + 1 + source.example.Length() >= kMergeTranslationLimit) {
                result = 1;
            } else if (!fold && example.IsEmpty()) {
                if (!source.example.IsEmpty()) example = source.example;
            } else if (!source.example.IsEmpty()) {
                if (!separator) {
                    // Kind 1 splits at " / ", so each example counts as one item and its commas do
                    // not divide it.
                    result += MergeSimpleLists(example, source.example.c_str(), kMergeExampleLimit, F, 1);
                } else if (!fold) {
                    // The example is not empty here, as the branch above took that case, so the
                    // separator cannot end up in front.
                    std::u16string joined = example.ToWideString();
                    joined += separator;
                    joined += source.example.c_str();
                    AssignText(example, joined);
                } else {
                    std::u16string joined = example.ToWideString();
                    // With folding, " / " is used in place of the given separator. An empty
                    // example does get this far, hence the test.
                    if (!joined.empty()) joined += u" / ";
                    joined += NormaliseSeparators(source.example.c_str(), F);
                    AssignText(example, joined);
                }
            }
        }

        if (F & kMergeObjects) {
            for (int i = 0; i < source.objects.Count(); ++i)
                if (JLink* clone = source.objects.Get(i)->CloneFor(dictionary)) objects.Add(clone);
        }
        // Several steps may each have added 1, and the caller sees a plain 1.
        return result ? 1 : 0;
    } catch (const std::bad_alloc&) {
        return -1;
    }
}

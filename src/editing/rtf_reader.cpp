/*
 * Turns RTF bytes into a document in one forward pass. Run tells braces, control words and text
 * bytes apart; a stack of Group holds the state that ends with its brace: format, fallback count
 * and destination. Text bytes gather in pending_, and FlushBytes decodes them with the code page,
 * format and paragraph of that moment, so it has to run before any of these changes. Beyond notes
 * the first thing that the document cannot keep, while reading goes on.
 */
#include "editing/rtf_reader.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "foundation/codepage.h"

namespace {

constexpr size_t kMaxDepth = 512;
constexpr size_t kMaxColours = 4096;
// A longer word is cut to this length for comparison only; the reader still moves past all of its
// letters.
constexpr size_t kMaxWordLength = 32;
// The largest int32_t, so the cast before Word keeps the value, and the next step of param * 10
// stays far inside int64_t.
constexpr int64_t kParamLimit = 0x7FFFFFFF;

enum class Dest { Body, Skip, Fonts, Colours };

// Copied from the enclosing group at "{" and thrown away at "}", which is how formatting ends with
// its group.
struct Group {
    RtfCharFormat format;
    int uc = 1;
    Dest dest = Dest::Body;
    bool ignorable = false;  // "\*" seen: an unknown destination is skipped
};

// Destinations whose content is not text of the document; skipping one
// leaves something out.
constexpr std::string_view kSkipped[] = {
    "annotation", "atnauthor", "atnid", "author", "bkmkend", "bkmkstart", "buptim", "colorschememapping",
    "comment", "creatim", "datastore", "docvar", "doccomm", "fldinst", "filetbl", "footer", "footerf",
    "footerl", "footerr", "footnote", "ftncn", "ftnsep", "ftnsepc", "header", "headerf", "headerl",
    "headerr", "info", "keywords", "latentstyles", "listoverridetable", "listtable", "nonshppict",
    "object", "operator", "pict", "pntext", "pntxta", "pntxtb", "printim", "private", "revtbl", "revtim",
    "rsidtbl", "rxe", "shp", "shpinst", "stylesheet", "subject", "tc", "template", "themedata", "title",
    "txe", "userprops", "xe", "xmlnstbl"};

// Words that change nothing the document keeps: document settings, the
// language tags, the character-set and direction switches of text runs,
// and the resets.
constexpr std::string_view kQuiet[] = {"ansi", "dbch", "deflang", "deflangfe", "hich", "lang", "langfe",
                                       "langfenp", "langnp", "loch", "ltrch", "ltrpar", "nouicompat",
                                       "pard", "rtf", "viewkind"};

struct Special {
    std::string_view word;
    char16_t unit;
};
constexpr Special kSpecials[] = {{"line", 0x2028},   {"tab", u'\t'},      {"emdash", 0x2014},
                                 {"endash", 0x2013}, {"bullet", 0x2022},  {"lquote", 0x2018},
                                 {"rquote", 0x2019}, {"ldblquote", 0x201C}, {"rdblquote", 0x201D}};

template <size_t N>
bool Among(const std::string_view (&list)[N], std::string_view word) {
    return std::find(std::begin(list), std::end(list), word) != std::end(list);
}

bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Good for one Run: the result is moved out at the end and the position is not reset.
class Reader {
public:
    explicit Reader(std::string_view bytes) : in_(bytes) {}

    RtfReadResult Run() {
        if (in_.substr(0, 5) != "{\\rtf") return std::move(result_);
        // The opening brace has only been looked at; the loop reads it again, and OpenGroup then
        // pushes the outermost group.
        result_.ok = true;
        while (pos_ < in_.size()) {
            char c = in_[pos_];
            if (c == '{') {
                ++pos_;
                OpenGroup();
            } else if (c == '}') {
                ++pos_;
                if (!CloseGroup()) break;  // the outermost group ended
            } else if (c == '\\') {
                ++pos_;
                Control();
            } else if (c == '\r' || c == '\n') {
                // Raw line breaks only wrap the file and are not text; paragraphs come from \par.
                ++pos_;
            } else {
                ++pos_;
                Byte(static_cast<uint8_t>(c));
            }
        }
        // Matters when the input ends inside a group: the last text is still pending then and the
        // stack is not empty.
        FlushBytes();
        return std::move(result_);
    }

private:
    Group& Top() { return stack_.back(); }
    // The test for an empty stack is also what lets callers use Top() once this has answered
    // false.
    bool Skipping() const { return overflow_ > 0 || stack_.empty() || stack_.back().dest == Dest::Skip; }
    RtfParagraph& Paragraph() { return result_.document.paragraphs.back(); }

    void Beyond(std::string_view what) {
        if (result_.beyond_subset) return;
        result_.beyond_subset = true;
        result_.first_beyond = std::string(what);
    }

    void OpenGroup() {
        FlushBytes();
        skip_ = 0;
        // Groups too deep are counted instead of pushed. With 512 open, the next "{" makes
        // overflow_ 1 and its "}" brings it back to 0, so the stack still matches the braces.
        if (overflow_ > 0 || stack_.size() >= kMaxDepth) {
            ++overflow_;
            Beyond("{");
            return;
        }
        Group g = stack_.empty() ? Group{} : Top();
        // "\*" speaks only of the group it stands in; inherited, it would make nested groups skip
        // at their first word.
        g.ignorable = false;
        stack_.push_back(g);
    }

    bool CloseGroup() {
        // Before the pop, because the text belongs to the format of the group that is closing.
        FlushBytes();
        skip_ = 0;
        if (overflow_ > 0) {
            --overflow_;
            return true;
        }
        if (!stack_.empty()) stack_.pop_back();
        return !stack_.empty();
    }

    void Control() {
        if (pos_ >= in_.size()) return;
        char c = in_[pos_];
        if (IsAsciiLetter(c)) {
            size_t start = pos_;
            while (pos_ < in_.size() && IsAsciiLetter(in_[pos_])) ++pos_;
            std::string_view word = in_.substr(start, std::min(pos_ - start, kMaxWordLength));
            bool has_param = false;
            int64_t param = 0;
            // A '-' belongs to the number only with a digit behind it; in "\b-x" it stays text.
            bool negative = pos_ + 1 < in_.size() && in_[pos_] == '-' && IsDigit(in_[pos_ + 1]);
            if (negative) ++pos_;
            while (pos_ < in_.size() && IsDigit(in_[pos_])) {
                has_param = true;
                param = std::min(param * 10 + (in_[pos_] - '0'), kParamLimit);
                ++pos_;
            }
            if (negative) param = -param;
            // One space ends the control word and is swallowed; a second one is text.
            if (pos_ < in_.size() && in_[pos_] == ' ') ++pos_;
            // Handled here and not in Word, which returns early in skipped groups: the raw data
            // may hold braces and has to be jumped over there too. A missing or negative length
            // jumps nothing, and one that is too large stops at the end of the input.
            if (word == "bin") {
                FlushBytes();
                size_t n = static_cast<size_t>(std::max<int64_t>(param, 0));
                pos_ += std::min(n, in_.size() - pos_);
                Beyond(word);
                return;
            }
            Word(word, has_param, static_cast<int32_t>(param));
            return;
        }
        ++pos_;
        if (c == '\'') {
            // "\'e9" gives 14 and 9, so 0xE9. If either digit is bad, nothing after the quote is
            // consumed and those bytes are read as ordinary input.
            int hi = pos_ < in_.size() ? HexValue(in_[pos_]) : -1;
            int lo = pos_ + 1 < in_.size() ? HexValue(in_[pos_ + 1]) : -1;
            if (hi < 0 || lo < 0) {
                Beyond("'");
                return;
            }
            pos_ += 2;
            Byte(static_cast<uint8_t>(hi << 4 | lo));
            return;
        }
        Symbol(c);
    }

    void Symbol(char c) {
        if (Skipping()) return;
        if (c == '*') {
            Top().ignorable = true;
            return;
        }
        if (skip_ > 0) {
            --skip_;
            return;
        }
        switch (c) {
            case '\\':
            case '{':
            // Goes through Byte, so that it joins the text gathered so far in its order.
            case '}': Byte(static_cast<uint8_t>(c)); break;
            case '~': AddUnit(0x00A0); break;
            case '_': AddUnit(0x2011); break;
            case '\r':
            // A backslash right before a line break means the same as \par.
            case '\n': Word("par", false, 0); break;
            default: Beyond(std::string(1, c));
        }
    }

    // A text byte (raw or \'hh).
    void Byte(uint8_t b) {
        if (Skipping()) return;
        // In the colour table only ';' counts, as the end of an entry; the bytes of a font table
        // are dropped just below.
        if (Top().dest == Dest::Colours) {
            if (b == ';') EndColour();
            return;
        }
        if (Top().dest != Dest::Body) return;
        if (skip_ > 0) {
            --skip_;
            return;
        }
        // Kept as bytes because one character may need two of them, written apart: in CP932
        // "\'82\'a0" is the single character U+3042.
        pending_ += static_cast<char>(b);
    }

    void AddUnit(char16_t unit) {
        // Earlier bytes have to enter the paragraph before this unit, or the order of the text
        // would change.
        FlushBytes();
        Paragraph().Append(std::u16string_view(&unit, 1), Top().format);
    }

    // The bytes gathered so far as text in the file's code page.
    void FlushBytes() {
        if (pending_.empty()) return;
        int n = static_cast<int>(pending_.size());
        // The first call only measures and the second converts. If either fails, the text becomes
        // one U+FFFD for each byte, so its place stays visible.
        int units = MultiByteToWide(code_page_, pending_.data(), n, nullptr, 0);
        std::u16string text(static_cast<size_t>(std::max(units, 0)), u'\0');
        if (units <= 0 || MultiByteToWide(code_page_, pending_.data(), n, text.data(), units) != units) {
            text.assign(pending_.size(), 0xFFFD);
        }
        pending_.clear();
        if (!stack_.empty()) Paragraph().Append(text, Top().format);
    }

    void EndColour() {
        if (colours_.size() >= kMaxColours) return;
        // An entry without any component stays unset, meaning automatic: ";\red255\green0\blue0;"
        // gives an unset entry 0 and 0x000000FF as entry 1.
        if (colour_set_)
            colours_.push_back(static_cast<uint32_t>(rgb_[0] | rgb_[1] << 8 | rgb_[2] << 16));
        else
            colours_.push_back(std::nullopt);
        rgb_ = {0, 0, 0};
        colour_set_ = false;
    }

    std::optional<uint32_t> Colour(bool has_param, int32_t index) const {
        // Index 0, a missing number and an index past the table all mean automatic. The table has
        // to be read before the text that uses it, since the colour is looked up at once.
        if (!has_param || index <= 0 || static_cast<size_t>(index) >= colours_.size()) return std::nullopt;
        return colours_[static_cast<size_t>(index)];
    }

    // A property that the editor shows in its own font is kept out quietly
    // while one value holds for the whole text.
    void Uniform(std::optional<int32_t>& seen, std::string_view word, int32_t value) {
        // The first value becomes the reference: \fs20 twice stays quiet, a later \fs28 is
        // reported.
        if (!seen) seen = value;
        else if (*seen != value) Beyond(word);
    }

    // The order of the tests matters: skipped groups first, then the words that switch the
    // destination, then the two tables with their own meaning of words, and only then formatting
    // of body text.
    void Word(std::string_view word, bool has_param, int32_t param) {
        if (Skipping()) return;
        Group& g = Top();
        if (word == "fonttbl") {
            FlushBytes();
            g.dest = Dest::Fonts;
            return;
        }
        if (word == "colortbl") {
            FlushBytes();
            g.dest = Dest::Colours;
            return;
        }
        // Nested groups inherit this destination, so the \f numbers that define fonts do not reach
        // Uniform as if they were used in text.
        if (g.dest == Dest::Fonts) return;
        if (g.dest == Dest::Colours) {
            int v = std::clamp<int32_t>(param, 0, 255);
            if (word == "red") rgb_[0] = v;
            else if (word == "green") rgb_[1] = v;
            else if (word == "blue") rgb_[2] = v;
            else return;
            colour_set_ = true;
            return;
        }
        // Has to come before the next test, which would report the word: the name of the writing
        // program is no loss to the document.
        if (word == "generator" && g.ignorable) {
            g.dest = Dest::Skip;
            return;
        }
        // After "\*" any word that got this far skips its group, known or not.
        if (g.ignorable || Among(kSkipped, word)) {
            FlushBytes();
            g.dest = Dest::Skip;
            Beyond(word);
            return;
        }
        skip_ = 0;
        // The text so far belongs to the old format, paragraph and code page, and the branches
        // below change these.
        FlushBytes();
        RtfCharFormat& f = g.format;
        // \b and \b1 switch on, \b0 switches off.
        const bool on = !has_param || param != 0;
        if (word == "par") {
            result_.document.paragraphs.emplace_back();
        } else if (word == "u") {
            if (has_param) {
                // The number is signed 16-bit in RTF, and the mask restores the unit: -10179
                // becomes 0xD83D. A character outside the BMP comes as two such words, whose
                // halves Append joins in one run when the format is the same.
                AddUnit(static_cast<char16_t>(param & 0xFFFF));
                skip_ = g.uc;
            }
        } else if (word == "uc") {
            g.uc = has_param ? std::clamp<int32_t>(param, 0, 16) : 1;
        } else if (word == "b") {
            f.bold = on;
        } else if (word == "i") {
            f.italic = on;
        } else if (word == "strike") {
            f.strike = on;
        } else if (word == "ul") {
            f.underline = on;
        } else if (word == "ulnone") {
            // Has to stand before the test for the prefix "ul", which would turn the underline on.
            f.underline = false;
        } else if (word.size() > 2 && word.substr(0, 2) == "ul") {
            // Dotted, double, wave... underlines stay underlines; their kind
            // (and an underline colour, "ulc") is lost.
            if (word != "ulc") f.underline = true;
            Beyond(word);
        } else if (word == "cf") {
            f.text_colour = Colour(has_param, param);
        } else if (word == "highlight" || word == "cb") {
            f.back_colour = Colour(has_param, param);
        } else if (word == "plain") {
            // Resets the character format only; the group's fallback count stays.
            f = RtfCharFormat{};
        } else if (word == "ansicpg") {
            // An unknown code page leaves the current one in force and is reported, as the text
            // may then decode wrongly.
            if (has_param && param > 0 && IsCodePageAvailable(static_cast<unsigned>(param)))
                code_page_ = static_cast<unsigned>(param);
            else
                Beyond(word);
        } else if (word == "deff") {
            default_font_ = param;
        } else if (word == "f") {
            // A bare \f means the default font, so \deff has to be read before it.
            Uniform(font_, word, has_param ? param : default_font_);
        } else if (word == "fs") {
            Uniform(size_, word, has_param ? param : 24);
        } else if (word == "field") {
            Beyond(word);  // the field's result stays as text
        } else if (word == "fldrslt") {
        } else if (const Special* s = std::find_if(std::begin(kSpecials), std::end(kSpecials),
                                                   [&](const Special& sp) { return sp.word == word; });
                   s != std::end(kSpecials)) {
            AddUnit(s->unit);
        } else if (!Among(kQuiet, word)) {
            // Only the word is reported; the text of its group is still read as body text.
            Beyond(word);
        }
    }

    std::string_view in_;
    size_t pos_ = 0;
    std::vector<Group> stack_;
    size_t overflow_ = 0;     // groups opened beyond kMaxDepth, skipped
    std::string pending_;     // text bytes not yet decoded
    int skip_ = 0;            // fallback characters still to drop after \u
    unsigned code_page_ = kCp932;
    int32_t default_font_ = 0;
    std::optional<int32_t> font_;
    std::optional<int32_t> size_;
    // Indexed by \cf, \highlight and \cb; unset entries keep their place so that later indexes
    // stay right.
    std::vector<std::optional<uint32_t>> colours_;
    // Components of the entry being read; EndColour clears them together with colour_set_ for the
    // next one.
    std::array<int, 3> rgb_{0, 0, 0};
    bool colour_set_ = false;
    RtfReadResult result_;
};

}  // namespace

RtfReadResult ReadRtf(std::string_view bytes) { return Reader(bytes).Run(); }

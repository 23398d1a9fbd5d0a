// The oracle of the book-driver tests: an independent reader of EPWING and
// EB books (Debian's libeb) that answers, on stdout, the commands it reads
// from stdin, one a line, in UTF-8:
//   info                   "count N", "title I TEXT" per subbook, "code C"
//                          (libeb's character code: 1 latin, 2 JIS)
//   sub I                  selects subbook I ("ok" or "error")
//   exact WORD / word WORD "hits N", then "H HEADING TEXT HEADLINE" per hit
//                          (positions as (page - 1) * 2048 + offset, at most
//                          20 hits for a prefix search)
//   text POS               "T TEXT", the entry's text
//   fonts                  "narrow START END" / "wide START END" (or "none"),
//                          then "G CODE HEX" per 16-dot glyph
// Texts are written with these tags, the normalisation the tests compare
// against: a reference's start as "<", its end as ">", a line end as "\n"
// (written as the two characters \ and n), a gaiji as nothing when the
// subbook has that font, as "[XXXX]" when it has none.
#include <eb/eb.h>
#include <eb/error.h>
#include <eb/font.h>
#include <eb/text.h>
#include <iconv.h>

#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>

namespace {

// Commands run one at a time against a single open book, and each answer ends with a line holding
// just a dot, so the caller knows when to stop reading. main binds the book, notes its character
// code and installs the hooks before the first command. A sub command has to come before searches,
// texts and fonts, since it selects the subbook they work on and refreshes the font flags the
// gaiji hook consults. Text flows from ReadAt through libeb, which calls the hooks at control
// codes, and is converted to UTF-8 at the end.
EB_Book g_book;
// Set once in main, before any conversion; it picks the book's character set in both directions.
bool g_latin = false;
// This flag and the next belong to the selected subbook: the sub command sets them and HookFont
// reads them.
bool g_has_narrow = false;
bool g_has_wide = false;

// Never fails outright: without a converter for the pair the input comes back unchanged, and a
// byte that cannot be converted becomes a question mark.
std::string Convert(const char* from, const char* to, const std::string& in) {
    iconv_t cd = iconv_open(to, from);
    if (cd == iconv_t(-1)) return in;
    // Room for the worst growth: a two-byte EUC-JP character becomes three bytes of UTF-8, and 2 *
    // 4 + 16 gives it 24.
    std::string out(in.size() * 4 + 16, '\0');
    char* src = const_cast<char*>(in.data());
    char* dst = out.data();
    size_t in_left = in.size(), out_left = out.size();
    while (in_left > 0) {
        // On an error iconv leaves the pointers and counts at the offending byte, so what came
        // before it is kept and the loop resumes one byte later.
        if (iconv(cd, &src, &in_left, &dst, &out_left) == size_t(-1)) {
            ++src;
            --in_left;
            *dst++ = '?';
            --out_left;
        }
    }
    iconv_close(cd);
    // out_left is the part never written; cutting it off removes the zeros the buffer was filled
    // with.
    out.resize(out.size() - out_left);
    return out;
}

std::string ToUtf8(const std::string& s) { return Convert(g_latin ? "ISO-8859-1" : "EUC-JP", "UTF-8", s); }
std::string FromUtf8(const std::string& s) { return Convert("UTF-8", g_latin ? "ISO-8859-1" : "EUC-JP", s); }

// Appends to the text libeb is building, so the tag lands where the code stood. Tags are ASCII and
// pass through ToUtf8 unchanged.
EB_Error_Code WriteTag(EB_Book* book, const char* tag) { return eb_write_text_string(book, tag); }

EB_Error_Code HookNewline(EB_Book* book, EB_Appendix*, void*, EB_Hook_Code, int, const unsigned int*) {
    // A real line end would break the answer, which must stay on one line of stdout.
    return WriteTag(book, "\\n");
}
EB_Error_Code HookBeginRef(EB_Book* book, EB_Appendix*, void*, EB_Hook_Code, int, const unsigned int*) {
    return WriteTag(book, "<");
}
EB_Error_Code HookEndRef(EB_Book* book, EB_Appendix*, void*, EB_Hook_Code, int, const unsigned int*) {
    return WriteTag(book, ">");
}
// Serves both kinds of font and tells them apart by the hook code. argv[0] is the gaiji's code, so
// 0xA121 without a wide font gives "[A121]".
EB_Error_Code HookFont(EB_Book* book, EB_Appendix*, void*, EB_Hook_Code code, int, const unsigned int* argv) {
    bool has = code == EB_HOOK_NARROW_FONT ? g_has_narrow : g_has_wide;
    if (has) return EB_SUCCESS;
    char tag[16];
    snprintf(tag, sizeof tag, "[%04X]", argv[0]);
    return WriteTag(book, tag);
}
EB_Error_Code HookNothing(EB_Book*, EB_Appendix*, void*, EB_Hook_Code, int, const unsigned int*) {
    return EB_SUCCESS;
}

EB_Hookset g_hooks;

// The hookset must be initialised before hooks are added, and the EB_HOOK_NULL entry marks the end
// of the table.
void SetHooks() {
    eb_initialize_hookset(&g_hooks);
    const EB_Hook hooks[] = {
        {EB_HOOK_NEWLINE, HookNewline},         {EB_HOOK_BEGIN_REFERENCE, HookBeginRef},
        {EB_HOOK_END_REFERENCE, HookEndRef},    {EB_HOOK_NARROW_FONT, HookFont},
        {EB_HOOK_WIDE_FONT, HookFont},          {EB_HOOK_BEGIN_KEYWORD, HookNothing},
        {EB_HOOK_END_KEYWORD, HookNothing},     {EB_HOOK_NULL, nullptr},
    };
    eb_set_hooks(&g_hooks, hooks);
}

// Pages count from 1, so page 3 with offset 10 is 2 * 2048 + 10 = 4106. The cast comes before the
// multiplication, which is therefore done in 64 bits.
int64_t Pos(const EB_Position& p) { return int64_t(p.page - 1) * 2048 + p.offset; }

// Undoes Pos first: 4106 gives page 4106 / 2048 + 1 = 3 and offset 10. A position that cannot be
// sought gives an empty string, and a read that fails midway gives what was gathered until then.
std::string ReadAt(int64_t pos, bool heading) {
    EB_Position p;
    p.page = int(pos / 2048) + 1;
    p.offset = int(pos % 2048);
    if (eb_seek_text(&g_book, &p) != EB_SUCCESS) return "";
    std::string text;
    char buf[8192];
    // Bounds the loop should libeb never report the end of the text; each round adds at most one
    // buffer.
    for (int guard = 0; guard < 4096; ++guard) {
        ssize_t len = 0;
        EB_Error_Code e = heading ? eb_read_heading(&g_book, nullptr, &g_hooks, nullptr, sizeof buf - 1, buf, &len)
                                  : eb_read_text(&g_book, nullptr, &g_hooks, nullptr, sizeof buf - 1, buf, &len);
        if (e != EB_SUCCESS || len <= 0) break;
        text.append(buf, size_t(len));
        if (eb_is_text_stopped(&g_book)) break;
    }
    // Converted after the pieces are joined, so a character split between two reads would still be
    // whole here.
    return ToUtf8(text);
}

// The hits are collected in a string because their number is printed first. For a prefix search
// that number is capped too: 50 matches are reported as "hits 20". A failed search is reported as
// no hits.
void Search(const std::string& word, bool exact) {
    std::string key = FromUtf8(word);
    EB_Error_Code e = exact ? eb_search_exactword(&g_book, key.c_str()) : eb_search_word(&g_book, key.c_str());
    if (e != EB_SUCCESS) {
        std::cout << "hits 0\n";
        return;
    }
    EB_Hit hits[64];
    int count = 0;
    std::string out;
    int total = 0;
    for (;;) {
        // An exact search asks for further batches of 64 until one comes back empty.
        if (eb_hit_list(&g_book, 64, hits, &count) != EB_SUCCESS || count == 0) break;
        for (int i = 0; i < count && (exact || total < 20); ++i, ++total) {
            out += "H " + std::to_string(Pos(hits[i].heading)) + " " + std::to_string(Pos(hits[i].text)) + " " +
                   ReadAt(Pos(hits[i].heading), true) + "\n";
        }
        if (!exact && total >= 20) break;
    }
    std::cout << "hits " << total << "\n" << out;
}

void Fonts() {
    // The 16-dot size has to be selected before libeb can answer for either font.
    if (eb_set_font(&g_book, EB_FONT_16) != EB_SUCCESS) {
        std::cout << "narrow none\nwide none\n";
        return;
    }
    for (int wide = 0; wide < 2; ++wide) {
        int start = 0, end = 0;
        EB_Error_Code e = wide ? eb_wide_font_start(&g_book, &start) : eb_narrow_font_start(&g_book, &start);
        if (e == EB_SUCCESS) e = wide ? eb_wide_font_end(&g_book, &end) : eb_narrow_font_end(&g_book, &end);
        const char* name = wide ? "wide" : "narrow";
        if (e != EB_SUCCESS) {
            std::cout << name << " none\n";
            continue;
        }
        std::cout << name << " " << start << " " << end << "\n";
        for (int c = start; c <= end;) {
            // Sized for a wide glyph, the larger of the two kinds, so it also holds a narrow one.
            char bitmap[EB_SIZE_WIDE_FONT_16];
            int size = wide ? EB_SIZE_WIDE_FONT_16 : EB_SIZE_NARROW_FONT_16;
            e = wide ? eb_wide_font_character_bitmap(&g_book, c, bitmap)
                     : eb_narrow_font_character_bitmap(&g_book, c, bitmap);
            if (e == EB_SUCCESS) {
                std::cout << "G " << c << " ";
                // The cast to uint8_t prevents sign extension: a byte FF held in a signed char
                // would otherwise print as ffffffff. The glyph's code before it is in decimal,
                // 41249 for 0xA121.
                for (int i = 0; i < size; ++i) printf("%02x", unsigned(uint8_t(bitmap[i]))), fflush(stdout);
                std::cout << "\n";
            }
            int next = 0;
            // libeb advances c itself to the next character code, because codes are not
            // consecutive across rows. Its error after the last character ends the loop.
            if ((wide ? eb_forward_wide_font_character(&g_book, 1, &c) : eb_forward_narrow_font_character(&g_book, 1, &c)) !=
                EB_SUCCESS)
                break;
            (void)next;
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: eb_oracle BOOK-FOLDER < commands\n");
        return 2;
    }
    eb_initialize_library();
    eb_initialize_book(&g_book);
    if (eb_bind(&g_book, argv[1]) != EB_SUCCESS) {
        fprintf(stderr, "eb_oracle: cannot bind %s\n", argv[1]);
        return 1;
    }
    EB_Character_Code code;
    eb_character_code(&g_book, &code);
    g_latin = code == EB_CHARCODE_ISO8859_1;
    SetHooks();
    std::string line;
    while (std::getline(std::cin, line)) {
        // Without a space, find gives npos and the whole line is the command. With one, the rest
        // stays together: "exact two words" searches for "two words".
        std::string cmd = line.substr(0, line.find(' '));
        std::string arg = line.size() > cmd.size() ? line.substr(cmd.size() + 1) : std::string();
        if (cmd == "info") {
            EB_Subbook_Code list[EB_MAX_SUBBOOKS];
            int n = 0;
            eb_subbook_list(&g_book, list, &n);
            std::cout << "count " << n << "\n";
            for (int i = 0; i < n; ++i) {
                char title[EB_MAX_TITLE_LENGTH + 1] = {};
                eb_subbook_title2(&g_book, list[i], title);
                std::cout << "title " << i << " " << ToUtf8(title) << "\n";
            }
            std::cout << "code " << code << "\n";
        } else if (cmd == "sub") {
            bool ok = eb_set_subbook(&g_book, std::stoi(arg)) == EB_SUCCESS;
            int start;
            // Cleared first, so a subbook that cannot be selected or has no 16-dot font leaves
            // both flags false.
            g_has_narrow = g_has_wide = false;
            if (ok && eb_set_font(&g_book, EB_FONT_16) == EB_SUCCESS) {
                g_has_narrow = eb_narrow_font_start(&g_book, &start) == EB_SUCCESS;
                g_has_wide = eb_wide_font_start(&g_book, &start) == EB_SUCCESS;
            }
            std::cout << (ok ? "ok" : "error") << "\n";
        } else if (cmd == "exact" || cmd == "word") {
            Search(arg, cmd == "exact");
        } else if (cmd == "text") {
            std::cout << "T " << ReadAt(std::stoll(arg), false) << "\n";
        } else if (cmd == "fonts") {
            Fonts();
        }
        // Written after unknown commands as well. std::endl flushes, without which a caller
        // waiting on a pipe could wait for ever.
        std::cout << "." << std::endl;
    }
    eb_finalize_book(&g_book);
    eb_finalize_library();
    return 0;
}

// The byte filter of the search inside linked files never passes over a
// file whose decoding holds the text: checked against the code converter
// itself on texts in every code it reads, on the characters with two codes,
// and on random texts.
#include <gtest/gtest.h>
#include <iconv.h>

#include <random>
#include <string>
#include <vector>

#include "dictionary/linked_text_prefilter.h"
#include "dictionary/record_cursor.h"
#include "foundation/code_converter.h"

namespace {

std::string Encode(const std::u16string& text, const char* code) {
    iconv_t cd = iconv_open(code, "UTF-16LE");
    EXPECT_NE(cd, reinterpret_cast<iconv_t>(-1)) << code;
    std::string in;
    for (char16_t u : text) {
        in += static_cast<char>(u & 0xFF);
        in += static_cast<char>(u >> 8);
    }
    std::string out(in.size() * 4 + 16, '\0');
    char* ip = in.data();
    char* op = out.data();
    size_t in_left = in.size(), out_left = out.size();
    iconv(cd, &ip, &in_left, &op, &out_left);
    iconv(cd, nullptr, nullptr, &op, &out_left);
    iconv_close(cd);
    out.resize(out.size() - out_left);
    return out;
}

int Collect(const char16_t* line, int length, TNkf* nkf) {
    static_cast<std::u16string*>(nkf->context)->append(line, static_cast<size_t>(length)).push_back(u'\n');
    return 0;
}

// What the search sees: the lines the code converter decodes.
std::u16string Decoded(const std::string& bytes) {
    TNkf nkf(__tnstrW(QARN_BIN_DIR "/nkfu.dll", true).c_str());
    std::u16string all;
    nkf.context = &all;
    EXPECT_TRUE(nkf.ConvertBuffer(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), &Collect));
    return all;
}

struct Filter {
    explicit Filter(const std::u16string& text) {
        EXPECT_TRUE(cursor.Init(text.c_str(), kSelectFileContents, nullptr, nullptr));
        usable = filter.Build(cursor);
    }
    bool MayHold(const std::string& bytes) const {
        return filter.MayHold(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    }
    AllSearchParam cursor;
    LinkedTextPrefilter filter;
    bool usable = false;
};

TEST(LinkedTextPrefilter, PassesEveryFileWhoseDecodingHoldsTheText) {
    struct Case {
        const char* name;
        std::u16string text;
        std::string bytes;
    } cases[] = {
        {"utf8", u"検索語", "前の行\n" + Encode(u"ここに検索語がある", "UTF-8")},
        {"sjis", u"検索語", Encode(u"ここに検索語がある。日本語の文章です。", "CP932")},
        {"euc", u"検索語", Encode(u"ここに検索語がある。日本語の文章です。", "EUC-JP-MS")},
        {"utf16be", u"検索語", Encode(u"line one\nここに検索語がある。 text of the file\n", "UTF-16BE")},
        // Forms with a NUL byte are looked for only where the bytes hold one.
        {"utf16le_latin", u"needle", Encode(u"the needle of the file", "UTF-16LE")},
        {"latin", u"café", Encode(u"un café noir", "CP1252")},
        // ≒ has two codes in CP932 (0x81E0 and the NEC row 0x8790).
        {"sjis_nec_row", u"≒x",
         "\x87\x90x " + Encode(u"日本語の文章です。これは試験のための行です。辞書の項目から開くファイルです。", "CP932")},
        // A NUL is dropped from the line: its neighbours meet.
        {"nul", u"needle", std::string("a longer line of text with the nee\0dle inside\n", 46)},
        // ISO-2022-JP switches codes with ESC.
        {"iso2022", u"検索", Encode(u"ここに検索がある", "ISO-2022-JP")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Filter f(c.text);
        ASSERT_TRUE(f.usable);
        ASSERT_NE(Decoded(c.bytes).find(c.text), std::u16string::npos) << "the fixture does not hold the text";
        EXPECT_TRUE(f.MayHold(c.bytes));
    }
    // And it does skip what holds nothing.
    Filter f(u"検索語");
    EXPECT_FALSE(f.MayHold(Encode(u"まったく別の文章です", "CP932")));
    EXPECT_FALSE(f.MayHold("plain ascii text\n"));
}

TEST(LinkedTextPrefilter, ServesOnlyThePlainCaseSensitiveTest) {
    AllSearchParam cursor;
    LinkedTextPrefilter filter;
    ASSERT_TRUE(cursor.Init(u"Needle", kSelectFileContents | 0x800, nullptr, nullptr));
    EXPECT_FALSE(filter.Build(cursor));
    EXPECT_TRUE(filter.MayHold(reinterpret_cast<const uint8_t*>("x"), 1));
    for (const char16_t* text : {u"a\nb", u"\uFFFD", u"\xD800"}) {
        ASSERT_TRUE(cursor.Init(text, kSelectFileContents, nullptr, nullptr));
        EXPECT_FALSE(filter.Build(cursor));
    }
}

TEST(LinkedTextPrefilter, NeverSkipsARandomTextThatHoldsIt) {
    std::mt19937 random(7);
    const std::u16string alphabet = u"ab検索語日本≒①Ⅰ¬é ";
    const char* const codes[] = {"UTF-8", "CP932", "EUC-JP-MS", "UTF-16LE", "UTF-16BE", "CP1252"};
    int held = 0;
    for (int round = 0; round < 300; ++round) {
        std::u16string text;
        for (int i = 0, n = 1 + static_cast<int>(random() % 3); i < n; ++i) text += alphabet[random() % alphabet.size()];
        std::u16string body;
        for (int i = 0, n = 20 + static_cast<int>(random() % 60); i < n; ++i) body += alphabet[random() % alphabet.size()];
        const std::string bytes = Encode(body, codes[random() % 6]);
        Filter f(text);
        if (!f.usable) continue;
        const bool holds = Decoded(bytes).find(text) != std::u16string::npos;
        held += holds;
        if (holds) {
            EXPECT_TRUE(f.MayHold(bytes)) << round;
        }
    }
    EXPECT_GT(held, 20);
}

}  // namespace

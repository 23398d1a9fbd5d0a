/*
 * Tests the RTF reader and writer against each other and against hand-written input. Documents
 * built in memory are written, read back and compared as whole values, while fixed inputs are
 * compared by their text and by a compact description of their runs. The reader gives two separate
 * answers: whether the input is RTF at all, and whether it holds something beyond the supported
 * subset, in which case the rest of the text is still read. The last test feeds it cut, deeply
 * nested and randomly changed input, and requires that whatever it reads can be written and read
 * again unchanged.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "editing/rtf_reader.h"
#include "editing/rtf_writer.h"

namespace {

// Colours hold red in the lowest byte, as the expected values below show: red 255 reads as 0000FF,
// and red 1, green 2, blue 3 as 030201. A missing colour means the automatic one.
RtfCharFormat Format(bool b, bool i, bool u, bool s, std::optional<uint32_t> fg = {}, std::optional<uint32_t> bg = {}) {
    RtfCharFormat f;
    f.bold = b;
    f.italic = i;
    f.underline = u;
    f.strike = s;
    f.text_colour = fg;
    f.back_colour = bg;
    return f;
}

// The formats of a read document, one letter per run: text:BIUS+fg/bg.
std::string Describe(const RtfDocument& doc) {
    std::string out;
    for (size_t p = 0; p < doc.paragraphs.size(); ++p) {
        // Paragraphs are joined by " | " and an empty one adds nothing, so text ending in a
        // paragraph mark ends in " | ".
        if (p > 0) out += " | ";
        for (const RtfRun& r : doc.paragraphs[p].runs) {
            std::string text;
            // Each code unit beyond ASCII becomes one '#', which keeps the expected strings plain:
            // a bold red "ab" gives "[ab:B fg0000FF]", two kanji give "[##:]".
            for (char16_t c : r.text) text += c < 0x80 ? static_cast<char>(c) : '#';
            out += "[" + text + ":";
            if (r.format.bold) out += 'B';
            if (r.format.italic) out += 'I';
            if (r.format.underline) out += 'U';
            if (r.format.strike) out += 'S';
            char colours[40] = "";
            if (r.format.text_colour) std::snprintf(colours, sizeof colours, " fg%06X", *r.format.text_colour);
            out += colours;
            // Cleared so that a run with a text colour but no background does not print the text
            // colour twice.
            colours[0] = 0;
            if (r.format.back_colour) std::snprintf(colours, sizeof colours, " bg%06X", *r.format.back_colour);
            out += colours;
            out += "]";
        }
    }
    return out;
}

TEST(Rtf, WhatTheWriterWritesReadsBackEqual) {
    RtfDocument doc;
    doc.paragraphs.resize(4);
    doc.paragraphs[0].Append(u"日本語の", Format(false, false, false, false));
    doc.paragraphs[0].Append(u"太字", Format(true, false, false, false));
    doc.paragraphs[0].Append(u"斜体", Format(false, true, false, false));
    doc.paragraphs[1].Append(u"under", Format(false, false, true, false, 0x0000FF));
    doc.paragraphs[1].Append(u"strike", Format(false, false, false, true, std::nullopt, 0x00FFFF));
    doc.paragraphs[1].Append(u"all", Format(true, true, true, true, 0x123456, 0x00FFFF));
    // paragraph 2 stays empty
    doc.paragraphs[3].Append(u"{braces} \\back\\ tab\there\u2028line 😀 \u00e9", Format(false, false, false, false));
    std::string rtf = WriteRtf(doc);
    // The first character outside printable ASCII, TAB, CR and LF fails the check, so the Japanese
    // text and the emoji must have been written as escapes.
    EXPECT_EQ(rtf.find_first_not_of("\r\n\t !\"#$%&'()*+,-./0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_`"
                                    "abcdefghijklmnopqrstuvwxyz{|}~"),
              std::string::npos)
        << "RTF is 7-bit text";
    RtfReadResult read = ReadRtf(rtf);
    ASSERT_TRUE(read.ok);
    EXPECT_FALSE(read.beyond_subset) << read.first_beyond;
    EXPECT_EQ(read.document, doc) << Describe(read.document) << "\n" << rtf;
    // Writing the read document again must give the same bytes, so neither direction may lose or
    // reorder anything.
    EXPECT_EQ(WriteRtf(read.document), rtf);
}

struct ReadCase {
    const char* name;
    const char* rtf;
    const char16_t* text;  // paragraphs joined by LF
    const char* formats;   // Describe(), or nullptr to skip
    const char* beyond;    // first word beyond the subset, "" for none
};

class ReadRtfCases : public ::testing::TestWithParam<ReadCase> {};

TEST_P(ReadRtfCases, TextFormatsAndWhatWasLeftOut) {
    const ReadCase& c = GetParam();
    RtfReadResult read = ReadRtf(c.rtf);
    // Input beyond the subset is still accepted; it only sets the flag and names the first word
    // that was not supported.
    ASSERT_TRUE(read.ok);
    EXPECT_EQ(read.document.Text(), std::u16string(c.text));
    if (c.formats) {
        EXPECT_EQ(Describe(read.document), c.formats);
    }
    // The expected flag is derived from the word: an empty word means that nothing was left out.
    EXPECT_EQ(read.beyond_subset, c.beyond[0] != 0);
    EXPECT_EQ(read.first_beyond, c.beyond);
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, ReadRtfCases,
    ::testing::Values(
        // As the editor of the older edition wrote its files: one font and
        // one size throughout, language tags, a generator note.
        ReadCase{"OlderEditorFile",
                 "{\\rtf1\\ansi\\ansicpg932\\deff0\\deflang1033\\deflangfe1041{\\fonttbl{\\f0\\fnil\\fcharset128 "
                 "\\'82\\'6c\\'82\\'72 \\'96\\'be\\'92\\'a9;}}\r\n{\\colortbl ;\\red255\\green0\\blue0;}\r\n"
                 "{\\*\\generator Msftedit 5.41.21.2510;}\\viewkind4\\uc1\\pard\\lang1041\\f0\\fs18 "
                 "\\'93\\'fa\\'96\\'7b\\b\\'8c\\'ea\\b0\\cf1 red\\cf0\\par\r\n\\highlight1 x\\highlight0\\par\r\n}",
                 u"日本語red\nx\n", "[##:][#:B][red: fg0000FF] | [x: bg0000FF] | ", ""},
        ReadCase{"TrailByteAsAsciiCharacter", "{\\rtf1\\ansi \\'83A\\'83C}", u"アイ", nullptr, ""},
        ReadCase{"UnicodeWithFallbacks", "{\\rtf1\\uc1\\u12354?\\uc2\\u12356\\'82\\'a2{\\uc0\\u-10179\\u-8704}z}",
                 u"あい😀z", nullptr, ""},
        ReadCase{"EscapedSymbols", "{\\rtf1 a\\\\b\\{c\\}\\~d\\tab e\\line f}", u"a\\b{c}\u00a0d\te\u2028f", nullptr, ""},
        ReadCase{"PlainResetsAndColourIndexOutOfRangeIsAuto",
                 "{\\rtf1{\\colortbl;\\red1\\green2\\blue3;}\\b\\i\\cf1 a\\plain b\\cf9 c\\ul d\\ulnone e}",
                 u"abcde", "[a:BI fg030201][bc:][d:U][e:]", ""},
        ReadCase{"GroupsScopeTheFormat", "{\\rtf1 a{\\b b{\\i c}d}e}", u"abcde", "[a:][b:B][c:BI][d:B][e:]", ""},
        ReadCase{"OtherCodePage", "{\\rtf1\\ansi\\ansicpg1252 caf\\'e9}", u"caf\u00e9", nullptr, ""},
        ReadCase{"TwoSizesAreFormatting", "{\\rtf1\\fs20 a\\fs28 b}", u"ab", nullptr, "fs"},
        ReadCase{"PictureSkipped", "{\\rtf1 a{\\pict\\pngblip 89504e47}b}", u"ab", nullptr, "pict"},
        ReadCase{"ParagraphFormatting", "{\\rtf1\\pard\\qc centred\\par}", u"centred\n", nullptr, "qc"},
        ReadCase{"UnknownIgnorableDestination", "{\\rtf1 a{\\*\\mystery hidden}b}", u"ab", nullptr, "mystery"},
        ReadCase{"FieldKeepsItsResult",
                 "{\\rtf1{\\field{\\*\\fldinst HYPERLINK \"http://x\"}{\\fldrslt link}}}", u"link", nullptr, "field"},
        ReadCase{"OtherUnderlinesStayUnderlined", "{\\rtf1\\uldb a}", u"a", "[a:U]", "uldb"},
        ReadCase{"BinaryDataSkippedByLength", "{\\rtf1 a\\bin3 }}}b}", u"ab", nullptr, "bin"},
        ReadCase{"TextAfterTheDocumentIgnored", "{\\rtf1 a}b\\par c", u"a", nullptr, ""}),
    [](const ::testing::TestParamInfo<ReadCase>& info) { return std::string(info.param.name); });

TEST(Rtf, NotRtfIsRefused) {
    EXPECT_FALSE(ReadRtf("plain text").ok);
    EXPECT_FALSE(ReadRtf("").ok);
    // A header cut short is refused, whereas input cut anywhere after a full header is accepted,
    // as the next test shows.
    EXPECT_FALSE(ReadRtf("{\\rt").ok);
}

TEST(Rtf, HostileInputEndsWithoutHarm) {
    // 200000 nested groups are far more than the reader follows. The "b" behind them must still
    // arrive, so the skipped groups have to be counted to their matching ends.
    std::string deep = "{\\rtf1 a" + std::string(200000, '{') + "x" + std::string(200000, '}') + "b}";
    RtfReadResult r = ReadRtf(deep);
    EXPECT_TRUE(r.beyond_subset);
    EXPECT_EQ(r.first_beyond, "{");
    EXPECT_EQ(r.document.Text(), u"ab");  // the part nested too deep is left out

    // Inputs that stop inside an escape, a number or a group, and numbers too large for 32 bits.
    // Each must still give a document with at least one paragraph.
    for (const char* cut : {"{\\rtf1 \\'8", "{\\rtf1 \\'", "{\\rtf1 \\", "{\\rtf1 \\u-", "{\\rtf1 \\bin99999999999 ab",
                            "{\\rtf1 {\\colortbl\\red999999999999;", "{\\rtf1 \\'83"}) {
        RtfReadResult t = ReadRtf(cut);
        EXPECT_TRUE(t.ok) << cut;
        EXPECT_FALSE(t.document.paragraphs.empty()) << cut;
    }

    // Mutations of a file with every feature: nothing read past the end,
    // nothing left hanging (ASan and UBSan watch this test).
    RtfDocument doc;
    doc.paragraphs.resize(2);
    doc.paragraphs[0].Append(u"日本 bold", Format(true, false, false, false, 0xFF));
    doc.paragraphs[1].Append(u"x{y}\\z", Format(false, true, true, true, std::nullopt, 0xFF00));
    const std::string base = WriteRtf(doc) + "{\\pict\\bin4 abcd}{\\*\\x\\'ff}\\u-1?\\uc5\\'82";
    // The fixed seed makes a failing round repeatable.
    std::mt19937 random(26);
    for (int round = 0; round < 3000; ++round) {
        std::string m = base;
        int edits = 1 + static_cast<int>(random() % 8);
        for (int e = 0; e < edits; ++e) {
            // The first five bytes, the header "{\rtf", are never touched, which is why every
            // mutated input must still be accepted below.
            size_t at = 5 + random() % (m.size() - 5);
            switch (random() % 3) {
                case 0: m[at] = static_cast<char>(random() % 256); break;
                case 1: m.erase(at, 1 + random() % 4); break;
                // The inserted characters are the ones that steer the reader: braces, backslash,
                // quote, digits, minus, u and semicolon. The list has 17 of them, matching the
                // modulus.
                default: m.insert(at, 1, "{}\\'0123456789-u;"[random() % 17]); break;
            }
            // At least six bytes must remain, or the remainder taken for the next position would
            // divide by zero.
            if (m.size() < 6) m = base;
        }
        RtfReadResult t = ReadRtf(m);
        ASSERT_TRUE(t.ok);
        ASSERT_FALSE(t.document.paragraphs.empty());
        // The mutated text itself need not survive, but the document read from it must be one the
        // writer can express in full.
        RtfReadResult again = ReadRtf(WriteRtf(t.document));
        ASSERT_EQ(again.document, t.document) << m;
    }
}

}  // namespace

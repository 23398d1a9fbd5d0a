// Gaiji conversion tables: the ".tbl" lines a user writes, and the lines
// the writer makes in each format, with the code-page tables generated
// beside the driver.
#include <gtest/gtest.h>

#include <fstream>

#include "engine/driver_globals.h"
#include "engine/gaiji_font.h"
#include "engine/gaiji_table.h"
#include "yovu_test_util.h"

using namespace yovu;
using namespace yovu_test;

namespace {

// Feeds one text to two converters, so a test can see which of the two fonts a line reached.
class Tables : public ::testing::Test {
protected:
    // The folder is global state, and one Writer test points it at a path that does not exist, so
    // it is set afresh before each test.
    void SetUp() override { Globals().folder = std::string(QARN_BIN_DIR) + "/"; }
    // Loads `text` into the wide and narrow tables of two fonts from 0xA121.
    void Load(const std::string& text) {
        // The unnamed stream closes at the end of this statement, so the text is written out
        // before Load reads it.
        std::ofstream(dir_.Path() + "t.tbl", std::ios::binary) << text;
        std::u16string path = U16(dir_.Path() + "t.tbl");
        // A121 to A17E is 0x7E - 0x21 + 1 = 94 codes, one full row. The last argument picks the
        // wide or the narrow font. A failed ASSERT leaves only this helper, not the test.
        ASSERT_EQ(wide_.Load(path, 0xA121, 0xA17E, 94, true), 1);
        ASSERT_EQ(narrow_.Load(path, 0xA121, 0xA17E, 94, false), 1);
    }
    std::u16string Wide(uint16_t code) const { return wide_.Find(code) ? *wide_.Find(code) : u"<none>"; }
    std::u16string Narrow(uint16_t code) const { return narrow_.Find(code) ? *narrow_.Find(code) : u"<none>"; }

    TempDir dir_;
    GaijiConverter wide_, narrow_;
};

TEST_F(Tables, LinesForBothFontsOrOne) {
    // A plain code goes to both fonts, a Z code to the wide one. Hexadecimal units follow a colon,
    // the text itself an equals sign. The B121 line does not make the load fail.
    Load("# a comment\nA121=(1)\nZA122:2460\nh a123 = x\nA124:41 E9\nA125=\nA126:\nA127=old\nA127=new\nB121=out of range\n");
    EXPECT_EQ(Wide(0xA121), u"(1)");
    EXPECT_EQ(Narrow(0xA121), u"(1)");
    EXPECT_EQ(Wide(0xA122), u"\u2460");
    EXPECT_EQ(Narrow(0xA122), u"<none>");
    EXPECT_EQ(Narrow(0xA123), u"<none>");   // a code followed by a space is no line
    EXPECT_EQ(Wide(0xA124), u"Aé");
    EXPECT_EQ(Wide(0xA125), u"");            // vanishes from plain text
    EXPECT_EQ(Wide(0xA126), u"<none>");
    EXPECT_EQ(Wide(0xA127), u"new");
    EXPECT_EQ(wide_.headerEncoding, 0);
}

TEST_F(Tables, AListKeepsAtMost39UnitsAndTheHeaderIsReadInAnyCase) {
    std::string list = "A121:";
    for (int i = 0; i < 45; ++i) list += " 41";
    Load(":ENCODING=UTF8\n" + list + "\n");
    EXPECT_EQ(Wide(0xA121), std::u16string(39, u'A'));
    EXPECT_EQ(wide_.headerEncoding, 4);
}

TEST_F(Tables, AMissingFileLeavesTheTableEmpty) {
    EXPECT_EQ(wide_.Load(u"/nonexistent.tbl", 0xA121, 0xA17E, 94, true), 0);
    EXPECT_EQ(wide_.count, 0u);
    // After the failed load, Set refuses even a code inside the range that was asked for.
    EXPECT_EQ(wide_.Set(0xA121, u"x"), 0);
}

TEST(GlyphCodes, CountNinetyFourToARow) {
    EXPECT_EQ(EPWGaiji::GlyphCode(0xA121, 0), 0xA121);
    EXPECT_EQ(EPWGaiji::GlyphCode(0xA121, 93), 0xA17E);
    EXPECT_EQ(EPWGaiji::GlyphCode(0xA121, 94), 0xA221);
    // 199 = 2 * 94 + 11: two rows after A1 is A3, and 0x21 + 11 is 0x2C.
    EXPECT_EQ(EPWGaiji::GlyphCode(0xA121, 199), 0xA32C);
}

class Writer : public ::testing::Test {
protected:
    void SetUp() override {
        Globals().folder = std::string(QARN_BIN_DIR) + "/";
        font_.width = 16;
        font_.height = 16;
        font_.first = 0xA121;
        font_.count = 2;
        font_.bytesPerRow = 2;
        // Set refuses codes on a table that has no range, so both tables get one here.
        table_.Reset(0xA121, 0xA17E, 94);
        other_.Reset(0xA121, 0xA17E, 94);
    }
    std::string Save(bool pictures, bool hex, bool extended, int* answer = nullptr) {
        std::string out;
        int a = SaveGaijiTable(font_, nullptr, out, table_, other_, true, pictures, hex, extended);
        if (answer) *answer = a;
        return out;
    }
    EPWGaiji font_;
    GaijiConverter table_, other_;
};

TEST_F(Writer, ACodePageTextIsWrittenWithEquals) {
    table_.Set(0xA121, u"\u2460");   // in CP932, not in CP1252
    // A glyph without text still gets its line, commented out.
    EXPECT_EQ(Save(false, false, false), "A121=" + Sjis("①") + "\r\n\r\n# A122=\r\n\r\n");
}

TEST_F(Writer, ATextNoCodePageHoldsNeedsTheExtendedFormat) {
    table_.Set(0xA121, u"\u0100");   // in neither code page
    int answer = -1;
    Save(false, false, false, &answer);
    EXPECT_EQ(answer, 0);
    EXPECT_EQ(Save(false, false, true), ":encoding=utf16\r\nA121:0100\r\n\r\n# A122=\r\n\r\n");
    // Hexadecimal output can carry the unit without the extended format, and then has no encoding
    // header.
    EXPECT_EQ(Save(false, true, false), "A121:0100\r\n\r\n# A122=\r\n\r\n");
    bool missing = false;
    EXPECT_EQ(NeedsExtendedFormat(font_, table_, &missing), 1);
    EXPECT_FALSE(missing);
    table_.Set(0xA121, u"é");
    EXPECT_EQ(NeedsExtendedFormat(font_, table_, &missing), 0);
    EXPECT_EQ(Save(false, true, false), "A121:E9\r\n\r\n# A122=\r\n\r\n");
}

TEST_F(Writer, TheOtherFontsDifferentTextGetsAPrefixAndPicturesShowTheGlyph) {
    table_.Set(0xA121, u"x");
    other_.Set(0xA121, u"y");
    std::vector<std::vector<uint8_t>> glyphs(2, std::vector<uint8_t>(32, 0));
    // The top bit of the first byte is the top left pixel, so the first row prints as "# ", one
    // star, 15 spaces and CR LF: 20 characters.
    glyphs[0][0] = 0x80;
    std::string out;
    ASSERT_EQ(SaveGaijiTable(font_, &glyphs, out, table_, other_, true, true, false, false), 1);
    EXPECT_EQ(out.substr(0, 20), "# *               \r\n");
    // The Z keeps the line to the wide font; a plain A121 would also give the narrow one x in
    // place of its y.
    EXPECT_NE(out.find("ZA121=x\r\n"), std::string::npos);
}

TEST_F(Writer, TwoHundredGlyphsEndAtA32C) {
    font_.count = 200;
    // 282 is three rows of 94, enough to reach row A3.
    table_.Reset(0xA121, EPWGaiji::GlyphCode(0xA121, 199), 282);
    std::string out = Save(false, false, false);
    EXPECT_NE(out.rfind("# A32C=\r\n\r\n"), std::string::npos);
    EXPECT_EQ(out.size() - out.rfind("# A32C=\r\n\r\n"), strlen("# A32C=\r\n\r\n"));
}

TEST_F(Writer, WithoutCodePagesTheExtendedFormatWritesUnits) {
    Globals().folder = "/nonexistent/";
    table_.Set(0xA121, u"\u2460");
    bool missing = false;
    // CP932 holds U+2460, but without its table that cannot be found out, so the extended format
    // is asked for and the flag tells why.
    EXPECT_EQ(NeedsExtendedFormat(font_, table_, &missing), 1);
    EXPECT_TRUE(missing);
    EXPECT_EQ(Save(false, false, true), ":encoding=utf16\r\nA121:2460\r\n\r\n# A122=\r\n\r\n");
    int answer = -1;
    Save(false, false, false, &answer);
    EXPECT_EQ(answer, 0);
}

}  // namespace

/*
 * Checks which type code a dictionary file gets from its name, native header and content, and
 * which text format object is then made for it. A table of small files drives one parameterized
 * test, which writes each row's bytes to disk and compares the code returned. Separate tests cover
 * a missing file, a native header with an odd type bit, and the choice between a tested and a
 * requested format.
 */
#include <gtest/gtest.h>

#include <memory>

#include "conversion/file_types.h"
#include "conversion_test_util.h"
#include "dictionary/dic_header.h"

namespace {

struct TypeCase {
    const char* name;
    // The name counts as much as the bytes: "abc\tdef" is kTypeEpwing as "CATALOGS" but
    // kFormatKelm12 as "catalog.txt".
    const char* file;
    std::string bytes;
    int type;
};

// Only the header's kSize bytes are returned, with no index or data after them. UpdateCheck comes
// last so that the check covers the version just set.
std::string NativeHeader(uint16_t version) {
    DicHeader header;
    header.MakeNew(DicHeader::kTypeKeyCoding, 0x10000);
    header.Set16(DicHeader::kVersion, version);
    header.UpdateCheck();
    return std::string(reinterpret_cast<const char*>(header.bytes()), DicHeader::kSize);
}

// Neighbouring rows differ by little to pin down a rule: one character after 名詞 turns
// kTypeWordList into kFormatKelm12.
const TypeCase kTypes[] = {
    {"CsvByExtension", "x.CSV", "anything \x01 at all", kFormatCsv},
    {"TsvByExtension", "x.tsv", "", kFormatTsv},
    {"XmlByExtension", "x.Xml", "", kFormatXml},
    {"ConfigByExtension", "x.qni", "", kTypeConfig},
    {"Native", "x.dic", NativeHeader(DicHeader::kCurrentVersion), kFormatQarn},
    {"OneLineSingleLine", "x.txt", "a /// b", kFormatExtText},
    {"OneLineTwoLines", "x.txt", "a /// b\nc /// d\n", kFormatExtText},
    {"PartOfSpeech", "x.txt", "w\tx:名詞\nv\ty\n", kTypeWordList},
    {"PartOfSpeechWithMore", "x.txt", "w\tx:名詞だ\nv\ty\n", kFormatKelm12},
    {"LevelListDigits", "x.txt", "1\tword\n2\tother\n", kTypeLevelList},
    {"TsvContent", "x.txt", "a\tb\tc\nd\te\tf\n", kFormatTsv},
    {"CsvOneGoodRecord", "x.txt", "\"a\",\"b\"\n", kFormatCsv},
    {"CsvEmptyTranslation", "x.txt", "\"a\",\"\"\n", kFormatKelm12},
    {"Marked", "x.txt", "■a : b\n", kFormatFeng},
    {"Catalog", "CATALOGS", "abc\tdef", kTypeEpwing},
    {"CatalogWithExtension", "catalog.txt", "abc\tdef", kFormatKelm12},
    {"PlainText", "x.txt", "hello\nworld\n", kFormatKelm12},
    {"ControlCharacters", "x.bin", std::string("ab\x01\x02", 4), kTypeUnknown},
};

class DicFileType : public ::testing::TestWithParam<TypeCase> {};

TEST_P(DicFileType, DecidesByExtensionHeaderAndLines) {
    const TypeCase& c = GetParam();
    // A new folder for each row, since many rows share the name x.txt.
    TempFolder folder;
    WriteBytes(folder.File(c.file), c.bytes);
    EXPECT_EQ(GetDicFileType(folder.File16(c.file).c_str()), c.type);
}

// The row's name becomes part of the test name, so it must be unique and free of spaces and
// punctuation.
INSTANTIATE_TEST_SUITE_P(Files, DicFileType, ::testing::ValuesIn(kTypes),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DicFileTypeEx, MissingFileAndUnsupportedNativeType) {
    TempFolder folder;
    // Starts at a value neither call yields, so the -1 proves that the call wrote it.
    int second = 5;
    EXPECT_EQ(GetDicFileTypeEx(folder.File16("none.txt").c_str(), &second), kTypeUnreadable);
    EXPECT_EQ(second, -1);
    DicHeader header;
    header.MakeNew(0, 0x10000);
    header.SetTypeFlags(DicHeader::kTypeKeyCoding | 0x02);  // a type bit no dictionary object understands
    header.UpdateCheck();
    WriteBytes(folder.File("odd.dic"), std::string(reinterpret_cast<const char*>(header.bytes()), DicHeader::kSize));
    EXPECT_EQ(GetDicFileTypeEx(folder.File16("odd.dic").c_str(), &second), kTypeUnknown);
    EXPECT_EQ(second, 0);
}

// plain.txt has the bytes of the PlainText row, so it tests as kFormatKelm12 and the requested
// type is taken; list.csv tests as CSV and overrides the request. With a null path the request
// alone decides, and kFormatXml yields no object.
TEST(NewTextFormat, TestedTypeWinsExceptOverPlainText) {
    TempFolder folder;
    WriteBytes(folder.File("plain.txt"), "hello\nworld\n");
    WriteBytes(folder.File("list.csv"), "\"a\",\"b\"\n");
    std::unique_ptr<Dictionary> a(NewTextFormat(folder.File16("plain.txt").c_str(), kFormatExtText));
    ASSERT_TRUE(a);
    EXPECT_EQ(a->Format(), kFormatExtText);
    EXPECT_EQ(a->options & 1, 1u);
    std::unique_ptr<Dictionary> b(NewTextFormat(folder.File16("list.csv").c_str(), kFormatExtText));
    ASSERT_TRUE(b);
    EXPECT_EQ(b->Format(), kFormatCsv);
    EXPECT_EQ(NewTextFormat(nullptr, kFormatXml), nullptr);
    std::unique_ptr<Dictionary> c(NewTextFormat(nullptr, kFormatExtText2));
    ASSERT_TRUE(c);
    EXPECT_EQ(c->Format(), kFormatExtText2);
}

}  // namespace

// The book reader: catalogs and layouts, titles, the default index, the
// byte stream over split files, and books whose numbers lie: every one
// gives an error or the text so far, never a crash, an over-read or a hang.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "engine/index_search.h"
#include "reader_fixture.h"

using namespace yovu;
using namespace yovu_test;

namespace {

// A path that can't be opened yields an empty string rather than a failure, so a wrong path shows
// only in what the caller does with the bytes.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}
// Replaces the whole file. The temporary stream is closed at the end of the statement, so a reader
// opened next finds all the bytes on disk.
void Write(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

// Both books go into one folder, and their titles tell which catalog the reader took. The name
// asked for is CATALOG, yet 一, the title of the epwing book, must come back.
TEST(Catalog, CatalogsIsReadBeforeCatalog) {
    TempDir dir;
    WBook epwing = OneEntry(Jis("本"));
    epwing.title = Jis("一");
    WBook eb = OneEntry(Jis("本"));
    eb.layout = WLayout::kEB;
    eb.title = Jis("二");
    WriteBook(eb, dir.Path());
    WriteBook(epwing, dir.Path());
    EPWing reader;
    std::u16string title;
    ASSERT_TRUE(reader.GetDocumentTitle(U16(dir.Path() + "CATALOG"), 0, title));
    EXPECT_EQ(U8(title), "一");
    // No file called x was written: the name serves only to give the folder. Neither the EB flag
    // nor the single-subbook flag may be set, which shows that opening takes the same catalog as
    // the title query did.
    ASSERT_TRUE(reader.OpenDocument(U16(dir.Path() + "x"), 0, u""));
    EXPECT_EQ(reader.flags & (kBookEB | kBookSingle), 0u);
}

TEST(Catalog, NamesAreFoundInAnyCaseAndWithAVersionSuffix) {
    TempDir dir;
    WrittenBook w = WriteBook(OneEntry(Jis("本")), dir.Path());
    ASSERT_EQ(rename((dir.Path() + "CATALOGS").c_str(), (dir.Path() + "catalogs;1").c_str()), 0);
    // The text file is renamed before its folder, because this path still goes through DATA. With
    // the two renames swapped, this one would fail.
    ASSERT_EQ(rename((dir.Path() + "SUB1/DATA/HONMON").c_str(), (dir.Path() + "SUB1/DATA/honmon;1").c_str()), 0);
    ASSERT_EQ(rename((dir.Path() + "SUB1/DATA").c_str(), (dir.Path() + "SUB1/data").c_str()), 0);
    EPWing reader;
    EXPECT_TRUE(reader.OpenDocument(U16(dir.Path() + "catalogs"), 0, u"")) << reader.error;
}

// The title is in the book's own bytes and `text` is the UTF-8 expected back, so one case checks
// both the choice of character set and the decoding.
struct TitleCase {
    std::string title;
    bool latin;
    const char* text;
};
class Title : public ::testing::TestWithParam<TitleCase> {};
TEST_P(Title, DecidesTheCharacterSet) {
    // The entry's text is the same for every case, so the title is the only thing that can change
    // what Latin() answers.
    WBook b = OneEntry("x");
    b.title = GetParam().title;
    OpenBook book(b);
    ASSERT_TRUE(book.ok);
    EXPECT_EQ(book.reader->Latin(), GetParam().latin);
    std::u16string title;
    ASSERT_TRUE(book.reader->GetDocumentTitle(U16(book.written.catalog), 0, title));
    EXPECT_EQ(U8(title), GetParam().text);
}
// The third title ends in two full-width spaces. They must come back too: the title is not
// trimmed.
INSTANTIATE_TEST_SUITE_P(Titles, Title,
                         ::testing::Values(TitleCase{"English Dictionary", true, "English Dictionary"},
                                           TitleCase{Jis("かなの本"), false, "かなの本"},
                                           TitleCase{Jis("辞書") + Jis("　　"), false, "辞書　　"}));

// Subbook numbers count from 0, so in a book of one subbook 1 is the first number out of range.
// The fresh reader must end with no file open, for which Tell() answers -1.
TEST(OpenDocument, ASubbookNumberEqualToTheCountFailsWithNoFileOpen) {
    OpenBook book(OneEntry("x"));
    EPWing reader;
    EXPECT_FALSE(reader.OpenDocument(U16(book.written.catalog), 1, u""));
    EXPECT_EQ(reader.error, kErrSubbookRange);
    EXPECT_FALSE(reader.IsOpen());
    EXPECT_EQ(reader.Tell(), -1);
}

TEST(OpenDocument, WithoutWordIndexFailsWithError4) {
    WBook b = OneEntry("x");
    // The reader doesn't accept 0x70 as its word index, and without one the whole open fails. The
    // text file must not stay open after that.
    b.indexId = 0x70;
    OpenBook book(b);
    EXPECT_FALSE(book.ok);
    EXPECT_EQ(book.reader->error, kErrNoWordIndex);
    EXPECT_FALSE(book.reader->IsOpen());
}

TEST(OpenDocument, TakesIndex90WhenThereIsNo91) {
    WBook b = OneEntry(Jis("本文"));
    b.indexId = 0x90;
    OpenBook book(b);
    ASSERT_TRUE(book.ok);
    EXPECT_EQ(book.reader->DefaultIndexId(), 0x90);
}

TEST(Stream, PagesStartAtOneAndAMissingTextFileIsError3) {
    OpenBook book(OneEntry(Jis("本文")));
    ASSERT_TRUE(book.ok);
    EXPECT_FALSE(book.reader->SeekPage(0));
    // Page n starts at byte (n - 1) * 2048, so page 2 lands on 2048 and page 0 has no place at
    // all.
    EXPECT_TRUE(book.reader->SeekPage(2));
    EXPECT_EQ(book.reader->Tell(), 2048);
    EXPECT_EQ(BcdValue(0x2345), 2345);
    // Each hex digit stands for one decimal digit. The A in 0x23A5 is above 9, so the value is
    // refused with -1 instead of being carried into the next digit.
    EXPECT_EQ(BcdValue(0x23A5), -1);
    // BCD 0001 2345 0678: page 12345, offset 678.
    std::string bcd = BcdPosition((12345 - 1) * 2048 + 678);
    // The length is given because the literal starts with a zero byte, at which a plain C string
    // would end.
    EXPECT_EQ(bcd, std::string("\x00\x01\x23\x45\x06\x78", 6));
    // The catalog stays and only the text file goes, so the second reader gets past the catalog
    // and fails at the text.
    ASSERT_EQ(remove((book.dir.Path() + "SUB1/DATA/HONMON").c_str()), 0);
    EPWing again;
    EXPECT_FALSE(again.OpenDocument(U16(book.written.catalog), 0, u""));
    EXPECT_EQ(again.error, kErrTextFile);
}

TEST(SplitLayout, AReadRunsOnIntoTheNextFile) {
    WBook b;
    b.layout = WLayout::kSplit;
    b.title = Jis("分割");
    b.firstTextAddress = 2048 - 6;   // the entry starts in "START" and ends in "index/KANA.IDX"
    // Six characters of two bytes make 12 bytes. Starting at 2042, the first three characters fill
    // START to its end and the other three come from the next file.
    b.entries.push_back({{Jis("あ")}, Jis("あ"), Jis("一二三四五六")});
    OpenBook book(b);
    ASSERT_TRUE(book.ok) << book.reader->error;
    EXPECT_EQ(book.reader->flags & (kBookSingle | kBookSplit), kBookSingle | kBookSplit);
    EXPECT_EQ(book.Text(0), "一二三四五六");
    // Positions count over the files as over one stream: 2042, plus 12 bytes of text, plus two
    // more that the decoder reads before it stops, gives 2056.
    EXPECT_EQ(book.reader->Tell(), 2048 - 6 + 12 + 2);
    // START is exactly one page long, which proves that the entry really crossed a file boundary.
    EXPECT_EQ(ReadFile(book.dir.Path() + "START").size(), 2048u);
}

// Books whose numbers lie, made by damaging one field of a good image.
struct Damage {
    // It becomes the last part of the test's name, so it must be unique and hold only letters,
    // digits and underscores.
    const char* name;
    int64_t offset;      // byte of the text file; negative counts from the root page
    // Values with zero bytes in them are built with an explicit length, or they would be cut at
    // the first zero.
    std::string bytes;
};

// A good book of the given words and its text file's image, to be damaged
// and written back.
struct DamagedBook {
    TempDir dir;
    WrittenBook written;
    std::string path;
    std::string image;
    // Stays 0 when the undamaged book can't be opened. Tests must check it before use, since (0 -
    // 1) * 2048 would give a negative offset.
    int64_t rootPage = 0;

    explicit DamagedBook(std::initializer_list<const char*> words) {
        WBook b;
        b.title = Jis("壊れた辞書");
        for (const char* w : words) b.entries.push_back({{Jis(w)}, Jis(w), Jis(w) + "\x1F\x0A" + Jis("本文")});
        written = WriteBook(b, dir.Path());
        path = dir.Path() + "SUB1/DATA/HONMON";
        image = ReadFile(path);
        EPWing probe;
        // The root page is asked of the reader while the image is still good, because a damaged
        // book may refuse to open.
        if (probe.OpenDocument(U16(written.catalog), 0, u"")) rootPage = probe.DefaultIndexPage();
    }
    // Changes to `image` reach the disk only here, so call it after the damage and before a reader
    // opens the book.
    void Save() const { Write(path, image); }
};

class BadBook : public ::testing::TestWithParam<Damage> {};

TEST_P(BadBook, GivesAnErrorOrTheTextSoFar) {
    DamagedBook book({"あ", "い", "う"});
    ASSERT_GT(book.rootPage, 0);
    int64_t root = (book.rootPage - 1) * 2048;
    // A negative offset counts from 1, since 0 already means the start of the file: -1 is the root
    // page's first byte and -3 its third.
    int64_t at = GetParam().offset >= 0 ? GetParam().offset : root + (-GetParam().offset - 1);
    // As many bytes are replaced as are put in, so the rest of the image keeps its place and only
    // the chosen field lies.
    book.image.replace(size_t(at), GetParam().bytes.size(), GetParam().bytes);
    book.Save();
    EPWing reader;
    if (!reader.OpenDocument(U16(book.written.catalog), 0, u"")) return;   // refused: fine
    HitList hits(8);
    IndexSearch(reader, Sjis("い").c_str(), &hits.data);
    EBSearchInfo state{};
    // The first call gives the key and later calls pass null to go on from `state`. A walk that
    // never ended would show as a hang here.
    for (bool more = IncSearch(reader, &state, Sjis("あ").c_str(), &hits.data); more;)
        more = IncSearch(reader, &state, nullptr, &hits.data);
    // The same state serves the next walk, so what this one holds is released first.
    ReleaseSearchState(&state);
    for (bool more = AllSearch(reader, &state, nullptr, true); more;) more = AllSearch(reader, &state, nullptr, false);
    ReleaseSearchState(&state);
    // These positions may come from damaged leaves and point anywhere. The result of Seek is left
    // unchecked on purpose of the loop: decoding must return from whatever place it starts at.
    for (int64_t position : hits.Positions()) {
        std::u16string text;
        reader.Seek(position);
        DecodeRequest q;
        q.text = &text;
        DecodeBookText(reader, q);
    }
    // No result is compared. The test passes by getting here, with every loop ended.
    SUCCEED();
}

// Offsets from 2048 * 3 fall in page 4, a leaf in this book: its id is at 0, its count at 2 and
// its first entry at 4. The last case skips that entry's length byte and two key bytes, so it
// overwrites the text position at 6144 + 7 = 6151.
INSTANTIATE_TEST_SUITE_P(
    Fields, BadBook,
    ::testing::Values(Damage{"IndexTableCount", 0, "\xFF\xFF"},
                      Damage{"IndexPageBeyondTheFile", 18, "\x7F\xFF\xFF\xFF"},
                      Damage{"IndexTableOfMultiSearchLoops", 16, std::string("\xFF\x00\x00\x00\x00\x01", 6)},
                      Damage{"RootCountHuge", -3, "\xFF\xFF"},
                      Damage{"RootKeyLengthHuge", -2, "\xFF"},
                      Damage{"RootNamesItself", -1, std::string("\x00\x00", 2)},
                      Damage{"LeafCountHuge", 2048 * 3 + 2, "\xFF\xFF"},
                      Damage{"LeafKeyLengthBeyondThePage", 2048 * 3 + 4, "\xFF"},
                      Damage{"LeafIdUnknown", 2048 * 3, "\x13"},
                      Damage{"GroupLeafRunsOnToTheEnd", 2048 * 3, "\x90"},
                      Damage{"TextPositionPage0", 2048 * 3 + 4 + 1 + 2, std::string("\x00\x00\x00\x00", 4)}),
    [](const ::testing::TestParamInfo<Damage>& info) { return info.param.name; });

TEST(BadBook, ARootThatNamesItselfEndsTheSearches) {
    DamagedBook book({"あ", "い"});
    ASSERT_GT(book.rootPage, 0);
    size_t root = size_t((book.rootPage - 1) * 2048);
    // The root's second byte is the key length of its entries. The child page follows the 4 header
    // bytes and the key, in four bytes with the high one first; with a key length of 2 it would
    // lie in bytes 6 to 9.
    int key_length = uint8_t(book.image[root + 1]);
    // The root's entry points back at the root.
    for (int i = 0; i < 4; ++i) book.image[root + 4 + size_t(key_length) + size_t(i)] = char(book.rootPage >> (24 - 8 * i));
    book.Save();
    EPWing reader;
    // The open must succeed, as the loop lies below the root and only a search going down the
    // index can meet it.
    ASSERT_TRUE(reader.OpenDocument(U16(book.written.catalog), 0, u""));
    EBSearchInfo state{};
    // The descent has to give up instead of reading the root again and again, so the first call
    // already reports no hit.
    EXPECT_FALSE(IncSearch(reader, &state, Sjis("い").c_str(), nullptr));
    EXPECT_FALSE(AllSearch(reader, &state, nullptr, true));
    HitList hits(4);
    IndexSearch(reader, Sjis("い").c_str(), &hits.data);
    EXPECT_EQ(hits.data.count, 0);
}

}  // namespace

// The built-in utilities: a native dictionary written out as text, and the
// reversed dictionary built from its translation items; a target in use is
// refused and the source is only read.
#include "dic_settings_ui/settings_fixture.h"
#include "groups/ui/dic_utilities.h"
#include "history/bookmark_man.h"

namespace {

// Each test has Source() build and close a three-word native dictionary in the fixture's folder,
// then passes its path to a BuiltInDicUtilities call, where 0 means success. The outcome is
// checked from outside: by reopening the output, by comparing file bytes before and after, or by
// asking the word book.
class DicUtilitiesTest : public SettingsTest {
protected:
    std::u16string Source() {
        const std::u16string path = Utf8ToU16(folder_ + "/ej.dic");
        Qarn q;
        EXPECT_EQ(q.Create(path.c_str(), u"", 0, DicHeader::kTypeKeyCoding, -1), 0);
        // りんご stands under two headwords and 林檎 shares one entry with it, so both splitting at the
        // comma and merging of equal items get exercised.
        for (auto [word, translation] : {std::pair{u"apple", u"りんご, 林檎"}, std::pair{u"ringo", u"りんご"},
                                         std::pair{u"pear", u"梨"}}) {
            Japa e;
            e.translation = translation;
            EXPECT_EQ(q.Record(word, &e, true), 0);
        }
        q.Close();
        return path;
    }
};

TEST_F(DicUtilitiesTest, TheReversedDictionaryListsEachItemWithItsHeadwords) {
    auto source = Source();
    const std::string before = Read(source);
    const std::u16string target = Utf8ToU16(folder_ + "/je.dic");
    ASSERT_EQ(BuiltInDicUtilities::MakeReversed(source.c_str(), target.c_str()), 0);
    EXPECT_EQ(Read(source), before);
    Qarn q;
    ASSERT_EQ(q.Open(target.c_str(), QarnBase::kReadOnly), 0);
    // Four items come in, but りんご occurs twice, which leaves three records: りんご, 林檎 and 梨.
    EXPECT_EQ(q.header()->RecordCount(), 3u);
    Japa e;
    ASSERT_EQ(q.FindWord(u"りんご", &e), 1);
    EXPECT_EQ(e.translation.ToWideString(), u"apple, ringo");
    ASSERT_EQ(q.FindWord(u"林檎", &e), 1);
    EXPECT_EQ(e.translation.ToWideString(), u"apple");
    q.Close();

    // A target in use is not replaced.
    int error = 0;
    Qarn* open = CreateQarn(target.c_str(), nullptr, nullptr, nullptr, 0, nullptr, &error, 0, -1);
    ASSERT_NE(open, nullptr);
    // Taken while the target is already open, so the comparison at the end covers just the refused
    // call and the closing.
    const std::string made = Read(target);
    EXPECT_EQ(BuiltInDicUtilities::MakeReversed(source.c_str(), target.c_str()), 17);
    open->Close();
    open->Release();
    EXPECT_EQ(Read(target), made);
}

TEST_F(DicUtilitiesTest, ConvertingWritesTheWordsAsText) {
    auto source = Source();
    const std::u16string text = Utf8ToU16(folder_ + "/ej.txt");
    ASSERT_EQ(BuiltInDicUtilities::ConvertToText(source.c_str(), text.c_str()), 0);
    const std::string written = Read(text);
    for (const char* word : {"apple", "pear", "ringo"}) EXPECT_NE(written.find(word), std::string::npos) << word;
    // A missing source must fail without emptying the text file left by the first conversion.
    EXPECT_NE(BuiltInDicUtilities::ConvertToText(Utf8ToU16(folder_ + "/none.dic").c_str(), text.c_str()), 0);
    EXPECT_EQ(Read(text), written);
}

TEST_F(DicUtilitiesTest, MarkedWordsGoToTheWordBookOnce) {
    auto source = Source();
    {
        Qarn q;
        ASSERT_EQ(q.Open(source.c_str(), QarnBase::kReadWrite), 0);
        ASSERT_EQ(q.SetAttr(u"pear", 0x20), 1);
        q.Close();
    }
    // MarkedWordsToBook is given no manager, so the shared one is pointed at the test's folder
    // beforehand.
    BookmarkMan().SetFileName(Utf8ToU16(folder_ + "/Bookmark.txt").c_str());
    BookmarkMan().Load();
    int count = 0;
    ASSERT_EQ(BuiltInDicUtilities::MarkedWordsToBook(source.c_str(), &count), 0);
    EXPECT_EQ(count, 1);
    EXPECT_TRUE(BookmarkMan().Contains(u"pear"));
    EXPECT_FALSE(BookmarkMan().Contains(u"apple"));
    // The count covers words newly added: pear is still marked but already in the book, hence 0.
    ASSERT_EQ(BuiltInDicUtilities::MarkedWordsToBook(source.c_str(), &count), 0);
    EXPECT_EQ(count, 0);
    // Saved: a fresh manager reads it back.
    TBookmarkMan reread;
    reread.SetFileName(Utf8ToU16(folder_ + "/Bookmark.txt").c_str());
    ASSERT_TRUE(reread.Load());
    EXPECT_TRUE(reread.Contains(u"pear"));
}

}  // namespace

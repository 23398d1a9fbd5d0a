// Highlight words over real dictionaries and real highlight files: the tags
// put around marked words, the marks kept in the file in order, the colour
// commands on a selection of the list (pixels), and the file's life: marks
// kept when the last user closes, and two dictionaries of one file name in
// different folders keeping their own marks.
#include <QFile>

#include <filesystem>
#include <fstream>

#include "dictionary/japa.h"
#include "dictionary/qarn.h"
#include "history/bookmark_man.h"
#include "foundation/path_utils.h"
#include "foundation/text_ifile.h"
#include "foundation/text_utils.h"
#include "render/hl_dic.h"
#include "settings/qn_profile.h"
#include "wordlist/mouse_capture.h"
#include "wordlist_ui/page_fixture.h"

namespace {

// Checks highlight marks from the tag builder up to the page. A mark list is first applied to a
// bare entry, then marks are added, found and removed on dictionaries opened from disk, through
// the mark object or through page commands. The fixture points the shared working path at a test
// folder, where the mark files appear, and puts the old path back at the end. Several tests close
// the group and open it again, because only marks read back from the file prove that they were
// kept.
struct TagCase {
    const char16_t* translation;
    const char16_t* example;
    const char16_t* list;
    bool span;
    const char16_t* want_translation;
    const char16_t* want_example;
};

TEST(TagBuilderTest, MarksBecomeTagsAroundTheirWords) {
    // Tabs part the marks of a list, and bars part the kind, offset, tag and word of a mark. In
    // "one two one" a mark at 5 is 5 away from the "one" at 0 but 3 away from the one at 8, so the
    // second gets the tag.
    const TagCase cases[] = {
        {u"a word here", u"", u"j|2|b&u|word", false, u"a <b><u>word</b></u> here", u""},
        {u"red x", u"", u"j|0|font bgcolor=\"#ff0000\"|red", false, u"<font bgcolor=\"#ff0000\">red</font> x", u""},
        {u"red x", u"", u"j|0|font bgcolor=\"#ff0000\"|red", true,
         u"<span style=\"background-color: #ff0000\">red</span> x", u""},
        // The example was edited after the mark: the nearest "one" wins.
        {u"one", u"one two one", u"x|5|i|one", false, u"one", u"one two <i>one</i>"},
        // Both fields, in one list; the kind letter alone counts.
        {u"ab cd", u"ef", u"jay|3|b|cd\tx|0|u|ef", false, u"ab <b>cd</b>", u"<u>ef</u>"},
        // A word no longer there, too few separators, an unknown kind.
        {u"plain", u"text", u"j|0|b|gone\tj|1|b\tq|0|b|plain", false, u"plain", u"text"},
    };
    for (const TagCase& c : cases) {
        // A new object for each case keeps the span mode of one from reaching the next. No mark
        // file is opened: Apply works from the list it is given.
        HLDic hl;
        hl.SetSpanMode(c.span);
        Japa entry;
        entry.translation = c.translation;
        entry.example = c.example;
        hl.Apply(entry, c.list);
        EXPECT_EQ(entry.translation.view(), std::u16string_view(c.want_translation)) << U16ToUtf8(c.list);
        EXPECT_EQ(entry.example.view(), std::u16string_view(c.want_example)) << U16ToUtf8(c.list);
    }
}

// Returns the lines joined, each ended by a newline even if the file's last line has none. A file
// that cannot be opened gives the same empty text as an empty file.
std::u16string FileText(const std::u16string& path) {
    TIFile file;
    std::u16string all, line;
    if (file.Open(path.c_str()) != 0) return all;
    while (file.ReadLine(line) >= 0) all += line + u"\n";
    file.Close();
    return all;
}

class HighlightTest : public PageTest {
protected:
    void MakeGroup() override {
        // Saved before the change below, since the setting belongs to the shared profile and
        // TearDown has to put it back.
        previousWorking_ = AppProfile().GetWorkingPathSetting();
        working_ = Utf8ToU16(folder_ + "/work");
        std::filesystem::create_directories(U16ToUtf8(working_.c_str()));
        // Set before the dictionary opens, because its mark file is looked for in the working
        // folder.
        AppProfile().SetWorkingPath(working_.c_str());
        first_ = MakeDic("one", u"second word", u"a word in the example");
        ASSERT_EQ(page_->group->Open(-1, first_.c_str(), nullptr, nullptr, nullptr, 0x30, nullptr), 0);
    }

    void SetUp() override {
        PageTest::SetUp();
        // A failed ASSERT only leaves the function it stands in, so SetUp must ask before it fills
        // a list from a group that may not have opened.
        if (HasFatalFailure()) return;
        Fill(u"alpha", -1);
    }

    void TearDown() override {
        // The page is torn down while the working path still names the test folder; the user's
        // setting returns only afterwards.
        PageTest::TearDown();
        AppProfile().SetWorkingPath(previousWorking_.c_str());
    }

    // words.dic in its own folder: alpha and beta.
    std::u16string MakeDic(const char* sub, const char16_t* beta, const char16_t* example) {
        std::filesystem::create_directories(folder_ + "/" + sub);
        // The file name is the same for each sub folder, which lets two dictionaries compete for
        // one mark file name. The checks are EXPECTs because ASSERT cannot be used in a function
        // that returns a value.
        const std::u16string path = Utf8ToU16(folder_ + "/" + sub + "/words.dic");
        Qarn q;
        EXPECT_EQ(q.Create(path.c_str(), u"W", 0, DicHeader::kTypeKeyCoding, 0), 0) << q.error();
        q.Close();
        EXPECT_EQ(q.Open(path.c_str(), QarnBase::kReadWrite), 0) << q.error();
        Japa a, b;
        a.translation = u"first";
        b.translation = beta;
        b.example = example;
        EXPECT_EQ(q.Record(u"alpha", &a, true), 0);
        EXPECT_EQ(q.Record(u"beta", &b, true), 0);
        q.Close();
        return path;
    }

    static __tnstrW IdOf(Qarn* d) { return BytesToHex(d->header()->Identifier(), 8); }
    static HLDic* Marks(Qarn* d) { return static_cast<HLDic*>(d->GetHLDic()); }
    // Gives "(none)" both for a dictionary without a mark file and for a headword without marks.
    static std::u16string List(Qarn* d, const char16_t* key) {
        Japa e;
        if (!Marks(d) || !Marks(d)->Find(key, e)) return u"(none)";
        return e.translation.ToWideString();
    }
    // Built from the file name alone, without the dictionary's folder, so words.dic in "one" and
    // in "two" both lead here.
    std::u16string BarePath() const { return working_ + u"/words.dic.hl"; }

    // Selects `from`..`to` of the translation of beta, the current line.
    void SelectInBeta(int from, int to) {
        // The cursor counts lines from the top of the view, while IndexOf counts from the start of
        // the list.
        page_->SetCursor(IndexOf(u"beta") - page_->top, false);
        TMouseCapture* capture = page_->Capture();
        capture->item = page_->cursor;
        capture->part = kSquItemTrans;
        // Offsets into the shown text, with the end excluded: 7 to 11 selects "word" in "second
        // word".
        capture->anchor = from;
        capture->end = to;
    }

    __tnstrW previousWorking_;
    std::u16string working_, first_;
};

TEST_F(HighlightTest, MarksAreKeptInOrderAndFrameUnmarkedEntries) {
    Qarn* d = page_->group->Dic(0);
    EXPECT_EQ(d->GetHLDic(), nullptr);  // no file yet
    ASSERT_TRUE(d->CreateHLDic());
    // The reserved "! !" entry names the owning dictionary by its identifier, 8 bytes written as
    // 16 hex digits.
    EXPECT_EQ(FileText(BarePath()), u"! ! /// " + IdOf(d).ToWideString() + u"\n");
    EXPECT_EQ(IdOf(d).Length(), 16u);

    HLDic* hl = Marks(d);
    EXPECT_TRUE(hl->AddMark(u"beta", 1, 7, u"b", u"word"));
    // Field 1 is the translation, stored as "j"; field 2 is the example, stored as "x".
    EXPECT_EQ(List(d, u"beta"), u"j|7|b|word");
    EXPECT_TRUE(hl->AddMark(u"beta", 2, 2, u"i", u"word"));
    EXPECT_TRUE(hl->AddMark(u"beta", 1, 0, u"i", u"second"));
    EXPECT_TRUE(hl->AddMark(u"beta", 1, 7, u"u", u"word"));  // same place: replaced
    // The marks were added at 7, 2 and 0, yet the list is ordered by field and then by offset.
    EXPECT_EQ(List(d, u"beta"), u"j|0|i|second\tj|7|u|word\tx|2|i|word");
    // The reserved key cannot be marked, which protects the owner line of the file.
    EXPECT_FALSE(hl->AddMark(u"! !", 1, 0, u"b", u"x"));
    EXPECT_FALSE(hl->IsMarked(u"! !", 1, 0, 5));

    __tnstrW tag, word;
    // One character at 8 lies inside "word", which covers 7 to 10, so touching part of a marked
    // word finds its mark.
    EXPECT_TRUE(hl->FindMark(u"beta", 1, 8, 1, &tag, &word));
    EXPECT_EQ(tag.view(), u"u");
    EXPECT_FALSE(hl->IsMarked(u"beta", 1, 12, 3));  // after "word"
    // Eleven characters from 0 cover "second" and "word", so both translation marks go and the
    // example keeps its own.
    EXPECT_TRUE(hl->RemoveMarks(u"beta", 1, 0, 11));
    EXPECT_EQ(List(d, u"beta"), u"x|2|i|word");
    // A length of 0 still removes the mark, because position 3 lies inside "word" at 2 to 5 of the
    // example.
    EXPECT_TRUE(hl->RemoveMarks(u"beta", 2, 3, 0));
    EXPECT_EQ(List(d, u"beta"), u"(none)");  // the last mark took the entry with it

    // A file written by hand: head and tail frame what has no marks; a
    // marked entry gets its tags instead.
    const std::string id = IdOf(d).ToUtf8();
    page_->ResetList();
    page_->group->CloseAll();
    {
        // Written only once the group is closed, and the block closes the stream before the group
        // opens again. The first line must carry this dictionary's identifier, or the file would
        // count as another dictionary's.
        std::ofstream out(U16ToUtf8(BarePath().c_str()), std::ios::trunc);
        out << "! ! /// " << id << "\n! !~head /// [\n! !~tail /// ]\nbeta /// j|7|b|word\n";
    }
    ASSERT_EQ(page_->group->Open(-1, first_.c_str(), nullptr, nullptr, nullptr, 0x30, nullptr), 0);
    Japa shown;
    ASSERT_EQ(page_->group->FindExact(u"alpha", &shown, DicSet::All()), 1);
    EXPECT_EQ(shown.translation.view(), u"[first]");
    ASSERT_EQ(page_->group->FindExact(u"beta", &shown, DicSet::All()), 1);
    EXPECT_EQ(shown.translation.view(), u"second <b>word</b>");
}

TEST_F(HighlightTest, ColourCommandMarksTheSelectionAndTheListShowsIt) {
    // Taken before the command, to prove that the colour is not on the page already.
    const QImage before = Picture();
    SelectInBeta(7, 11);
    EXPECT_TRUE(page_->CanAddHighlight());
    EXPECT_FALSE(page_->CanRemoveHighlight());
    page_->Command(170);
    Flush();
    Qarn* d = page_->group->Dic(0);
    ASSERT_NE(d->GetHLDic(), nullptr);
    EXPECT_EQ(List(d, u"beta"), u"j|7|span style=\"background-color:#f08080\"|word");
    // The colour command also bookmarks the headword.
    EXPECT_TRUE(BookmarkMan().Find(u"beta"));

    const QImage after = Picture();
    after.save(QString::fromStdString(std::string(QARN_TEST_OUTPUT_DIR) + "/highlight_red.png"));
    int red = 0, redBefore = 0;
    for (int y = 0; y < after.height(); ++y)
        for (int x = 0; x < after.width(); ++x) {
            // The mask drops the alpha byte, and only exact matches of the marking colour are
            // counted.
            red += (after.pixel(x, y) & 0xFFFFFF) == 0xF08080;
            redBefore += (before.pixel(x, y) & 0xFFFFFF) == 0xF08080;
        }
    EXPECT_EQ(redBefore, 0);
    EXPECT_GT(red, 40);

    const std::u16string shown(page_->GetAreaText(IndexOf(u"beta") - page_->top, kSquItemTrans));
    // The shown text contains the tags, so "word" now starts later than 7. If it is not found,
    // npos becomes -1 and the sum 0, which the next check rejects.
    const int at = static_cast<int>(shown.find(u">word<")) + 1;
    ASSERT_GT(at, 7) << U16ToUtf8(shown.c_str());
    // A single letter inside the marked word is enough to offer removal, and the command then
    // removes the whole mark.
    SelectInBeta(at + 1, at + 2);
    EXPECT_FALSE(page_->CanAddHighlight());
    EXPECT_TRUE(page_->CanRemoveHighlight());
    page_->Command(179);
    EXPECT_EQ(List(d, u"beta"), u"(none)");
    page_->Command(162);  // not a highlight command: nothing happens
    EXPECT_EQ(List(d, u"beta"), u"(none)");
}

TEST_F(HighlightTest, LastCloseKeepsTheMarksInTheFileAndDeletesOnlyTheTemporaryCopy) {
    Qarn* d = page_->group->Dic(0);
    ASSERT_TRUE(d->CreateHLDic());
    ASSERT_TRUE(Marks(d)->AddMark(u"beta", 1, 7, u"b", u"word"));
    // The temporary native copy of the mark file; it exists while the marks are in use and must be
    // gone after the last close.
    const __tnstrW native = MakeConvertedDicName(BarePath().c_str());
    EXPECT_TRUE(FileExists(native.c_str()));
    page_->ResetList();
    page_->group->CloseAll();

    EXPECT_FALSE(FileExists(native.c_str()));
    const std::u16string text = FileText(BarePath());
    EXPECT_NE(text.find(u"beta /// j|7|b|word"), std::u16string::npos) << U16ToUtf8(text.c_str());

    ASSERT_EQ(page_->group->Open(-1, first_.c_str(), nullptr, nullptr, nullptr, 0x30, nullptr), 0);
    d = page_->group->Dic(0);
    ASSERT_NE(d->GetHLDic(), nullptr);
    EXPECT_EQ(List(d, u"beta"), u"j|7|b|word");
}

TEST_F(HighlightTest, SameFileNameInAnotherFolderKeepsItsOwnMarks) {
    Qarn* d1 = page_->group->Dic(0);
    ASSERT_TRUE(d1->CreateHLDic());
    // The two dictionaries get different marks, "second" at 0 and "word" at 6, so a list that
    // reaches the wrong one is recognised at once.
    ASSERT_TRUE(Marks(d1)->AddMark(u"beta", 1, 0, u"b", u"second"));

    const std::u16string second = MakeDic("two", u"other word", u"");
    int error = 0;
    // Opened outside the page's group, so the test has to close and release it itself; CloseAll
    // does not reach it.
    Qarn* d2 = CreateQarn(second.c_str(), nullptr, nullptr, nullptr, 0x30, nullptr, &error, 0, -1);
    ASSERT_NE(d2, nullptr) << error;
    ASSERT_NE(IdOf(d1).view(), IdOf(d2).view());
    EXPECT_EQ(d2->GetHLDic(), nullptr);  // the file there names the first dictionary
    ASSERT_TRUE(d2->CreateHLDic());
    EXPECT_EQ(List(d2, u"beta"), u"(none)");
    ASSERT_TRUE(Marks(d2)->AddMark(u"beta", 1, 6, u"i", u"word"));
    d2->Close();
    d2->Release();
    page_->ResetList();
    page_->group->CloseAll();

    // The second dictionary's mark must not have landed in the file that belongs to the first.
    EXPECT_EQ(FileText(BarePath()).find(u"j|6|i|word"), std::u16string::npos);
    ASSERT_EQ(page_->group->Open(-1, first_.c_str(), nullptr, nullptr, nullptr, 0x30, nullptr), 0);
    EXPECT_EQ(List(page_->group->Dic(0), u"beta"), u"j|0|b|second");
    d2 = CreateQarn(second.c_str(), nullptr, nullptr, nullptr, 0x30, nullptr, &error, 0, -1);
    ASSERT_NE(d2, nullptr);
    // With the plain name taken by another dictionary, the identifier becomes part of the file
    // name.
    const std::u16string ownPath = working_ + u"/words.dic." + IdOf(d2).ToWideString() + u".hl";
    EXPECT_NE(FileText(ownPath).find(u"beta /// j|6|i|word"), std::u16string::npos);
    EXPECT_EQ(List(d2, u"beta"), u"j|6|i|word");
    d2->Close();
    d2->Release();
}

}  // namespace

namespace {

// A text dictionary is served through a temporary native copy whose header,
// identifier included, is made anew with each copy: its marks must outlive
// a new copy.
TEST_F(HighlightTest, TextDictionaryKeepsItsMarksAcrossNewTemporaryCopies) {
    const std::u16string text = Utf8ToU16(folder_ + "/one/plain.txt");
    {
        std::ofstream out(U16ToUtf8(text.c_str()));
        out << "gamma /// third word\ndelta /// fourth\n";
    }
    // The lambda returns a value and so can only EXPECT; the callers stop on null with their own
    // ASSERT.
    auto open = [&] {
        int error = 0;
        Qarn* d = CreateQarn(text.c_str(), nullptr, nullptr, nullptr, 0x30, nullptr, &error, 0, -1);
        EXPECT_NE(d, nullptr) << error;
        return d;
    };
    Qarn* d = open();
    ASSERT_NE(d, nullptr);
    ASSERT_TRUE(d->CreateHLDic());
    ASSERT_TRUE(Marks(d)->AddMark(u"gamma", 1, 6, u"b", u"word"));
    // For a text dictionary this names the temporary copy, not plain.txt. It is put in a string of
    // its own before the dictionary is released.
    const __tnstrW copy(d->GetFileName());
    d->Close();
    d->Release();
    // With the old copy gone, the next open has to build a new one. Removing a file that no longer
    // exists is not an error here.
    std::filesystem::remove(U16ToUtf8(copy.c_str()));

    d = open();
    ASSERT_NE(d, nullptr);
    // "word" starts at 6 in "third word"; finding the mark again shows that it does not depend on
    // the identifier of the deleted copy.
    EXPECT_EQ(List(d, u"gamma"), u"j|6|b|word");
    d->Close();
    d->Release();
}

}  // namespace

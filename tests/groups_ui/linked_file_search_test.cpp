// A search set up in the extended dialog over the contents of linked files,
// from the dialog through TMainSearch to the page interface and, with the
// mode and text the page receives, through the real group search.
#include <QComboBox>
#include <QPushButton>
#include <QTest>

#include "dictionary/jlink_file.h"
#include "foundation/code_converter.h"
#include "groups/multi_qarn.h"
#include "groups/ui/search_dialogs_ui.h"
#include "groups_ui_env.h"

namespace {

// The page as the search commands see it: it keeps what it was asked.
struct RecordingPage : TSquareSearchIF {
    int Search(const char16_t* text, uint32_t mode, const DicSet&, std::unique_ptr<QarnRegExp>, SrchOut* out, int,
               int, int) override {
        this->text = text;
        this->mode = mode;
        output = out != nullptr;
        return 1;
    }
    void StartSpecialSearch(const char16_t*) override {}
    std::u16string text;
    uint32_t mode = 0;
    bool output = false;
};

// Runs the real TMainSearch code from dialog to page, with the recording page as its view; the
// output and fuzzy overrides do nothing.
struct Commands : TMainSearch {
    Commands(TSearchDialogs* dialogs, SearchWordSettings* settings) : TMainSearch(dialogs, settings) {}
    TSquareSearchIF* GetView() override { return &page; }
    void SearchWithOutput(SrchOut*, QWidget*, bool) override {}
    void PrepareFuzzy(__tnstrW&) override {}
    RecordingPage page;
};

// Both words get the same translation, and "needle" stands in note.txt alone, which is linked to
// "beta". A hit on "beta" therefore has to come from reading the linked file, and "alpha" shows
// that entries without the link are left out.
class LinkedFileSearchTest : public GroupsUiTest {
protected:
    void SetUp() override {
        GroupsUiTest::SetUp();
        RegisterFileObjectMakers();
        oldNkf_ = NkfLibraryName();
        // The library name is shared state, so the old value is taken first and TearDown puts it
        // back.
        NkfLibraryName() = __tnstrW(QARN_BIN_DIR "/nkfu.dll", true);
        std::filesystem::create_directories(folder_ + "/links");
        std::ofstream(folder_ + "/links/note.txt") << "a haystack with one needle in it\n";
        path_ = Utf8ToU16(folder_ + "/linked.dic");
        Qarn q;
        ASSERT_EQ(q.Create(path_.c_str(), u"T", 0, DicHeader::kTypeKeyCoding, -1), 0) << q.error();
        q.Close();
        ASSERT_EQ(q.Open(path_.c_str(), QarnBase::kReadWrite), 0) << q.error();
        for (const char16_t* w : {u"alpha", u"beta"}) {
            Japa e;
            e.translation = u"plain words";
            // The link holds the bare file name; the file lies in the folder "links", whose name
            // the test passes to the group's Open.
            if (std::u16string_view(w) == u"beta") e.objects.Add(new JLFile(&q, u"note.txt", q.IncModifyCount()));
            ASSERT_EQ(q.Record(w, &e, true), 0) << q.error();
        }
        q.Close();
    }
    void TearDown() override {
        NkfLibraryName() = oldNkf_;
        for (uint8_t kind : {1, 2, 5}) RegisterLinkMaker(kind, nullptr);
        GroupsUiTest::TearDown();
    }
    std::u16string path_;
    __tnstrW oldNkf_;
};

TEST_F(LinkedFileSearchTest, TheExtendedDialogsLinkedFilePartFindsTextOnlyTheFileHolds) {
    MultiQarn group;
    ASSERT_EQ(group.Open(-1, path_.c_str(), nullptr, nullptr, u"links", 0, nullptr), 0);
    // The lambda holds a reference to the group, so the group must be declared first and outlive
    // the dialogs.
    TQarnSearchDialogs dialogs([&group] { return &group; });
    SearchWordSettings settings;
    Commands commands(&dialogs, &settings);
    ScopedDialogRunner runner(Showing([](QDialog* d) {
        d->findChild<QComboBox*>("cbPattern1")->setEditText("needle");
        d->findChild<QComboBox*>("cbPart1")->setCurrentIndex(4);
        EXPECT_EQ(d->findChild<QComboBox*>("cbPart1")->currentText(), QString::fromUtf16(u"リンクファイル"));
        QTest::mouseClick(d->findChild<QPushButton*>("btnOk"), Qt::LeftButton);
        return -1;
    }));
    EXPECT_EQ(commands.FullTextSearch(nullptr, 0, nullptr), 1);
    EXPECT_EQ(commands.page.text, u"needle");
    // Bit 0x800 is masked out, so the check holds with or without it; the remaining bits must be
    // exactly 0x2000000.
    EXPECT_EQ(commands.page.mode & ~0x800u, 0x2000000u) << std::hex << commands.page.mode;
    EXPECT_FALSE(commands.page.output) << "the screen target makes no sink";
    EXPECT_EQ(settings.parts[0], kItemLinkedFiles);
    EXPECT_EQ(AppProfile().ReadInteger(u"Search", u"ItemSel0", -1), kItemLinkedFiles);

    std::unique_ptr<TMultiAllSearchParam> state(group.NewSearchParam());
    ASSERT_EQ(group.InitSearch(commands.page.text.c_str(), commands.page.mode, nullptr, state.get()), 0);
    std::vector<std::u16string> hits;
    // A step returns 1 with a hit in `word`, another non-negative value when there is nothing to
    // collect yet, and -2 at the end; other negative values fail the test. The bound keeps a
    // search that never reports its end from hanging the run.
    for (int step = 0; step < 100000; ++step) {
        __tnstrW word;
        const int r = group.NextSearchStep(&word, nullptr, DicSet::All(), state.get());
        if (r == -2) break;
        ASSERT_GE(r, 0);
        if (r == 1) hits.emplace_back(word.view());
    }
    EXPECT_EQ(hits, std::vector<std::u16string>{u"beta"});
}

}  // namespace

// The list's entry commands over a page of two real dictionaries: the copy
// forms and the clipboard, the box modes, the font steps, deleting one
// entry (dictionary choice, question, history), the memory and modified
// marks against the bookmarks, and the level.
#include <QClipboard>
#include <QFile>
#include <QGuiApplication>

#include "foundation/clipboard.h"
#include "foundation/message_box.h"
#include "foundation/ui/window_helpers.h"
#include "foundation/template_text.h"
#include "history/bookmark_man.h"
#include "history/custom_history.h"
#include "render/draw4_params.h"
#include "settings/qn_profile.h"
#include "settings/reg_key.h"
#include "wordlist/edit_obj_list.h"
#include "wordlist/mouse_capture.h"
#include "wordlist/squ_entry_services.h"
#include "wordlist/ui/batch_del_word_dialog.h"
#include "wordlist_ui/page_fixture.h"

#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>

namespace {

// One word to record and where it goes. A word in both dictionaries is what makes a delete ask
// which one is meant.
struct Entry {
    int dic;  // 0, 1 or 2 both
    const char16_t* head;
    const char16_t* trans;
    const char16_t* example;
};

// The tests lean on these details: beta alone is in both dictionaries, box holds a box whose body
// spans two lines, and delta carries a template question in its example. The order matches the
// sorted list that SetUp expects, and the batch test ticks words by that position.
const Entry kEntries[] = {
    {0, u"alpha", u"first", u"an alpha"},
    {2, u"beta", u"second", u""},
    {0, u"box", u"a <bx title=\"More\">hidden body\nsecond</bx> end", u""},
    {1, u"delta", u"fourth", u"ex $1(Name,def)$1 done"},
    {1, u"gamma", u"fifth", u""},
};

class EntryCommandsTest : public PageTest {
protected:
    // Builds the two files and opens them in the page's group in order, so index 0 holds alpha,
    // beta and box, and index 1 holds beta, delta and gamma.
    void MakeGroup() override {
        for (int d = 0; d < 2; ++d) {
            paths_[d] = Utf8ToU16(folder_ + "/c" + std::to_string(d) + ".dic");
            Qarn q;
            ASSERT_EQ(q.Create(paths_[d].c_str(), u"C", 0, DicHeader::kTypeKeyCoding, 0), 0) << q.error();
            q.Close();
            ASSERT_EQ(q.Open(paths_[d].c_str(), QarnBase::kReadWrite), 0) << q.error();
            for (const Entry& e : kEntries) {
                if (e.dic != d && e.dic != 2) continue;
                Japa j;
                j.translation = e.trans;
                j.example = e.example;
                ASSERT_EQ(q.Record(e.head, &j, true), 0) << q.error();
            }
            // The writer lets go of the file before the group opens the same path.
            q.Close();
            ASSERT_EQ(page_->group->Open(-1, paths_[d].c_str(), nullptr, nullptr, nullptr, 0, nullptr), 0);
        }
    }

    void SetUp() override {
        PageTest::SetUp();
        // A failed ASSERT in the base SetUp only returns from that function, so without this check
        // the code below would go on with a page that may not be ready.
        if (HasFatalFailure()) return;
        page_->closed = false;
        Fill(u"alpha", -1);
        ASSERT_EQ(PoolWords(), (std::vector<std::u16string>{u"alpha", u"beta", u"box", u"delta", u"gamma"}));
        // These switches belong to the program, not to the page, so each test starts from known
        // values whatever ran before.
        AppProfile().SetOldMem(false);
        SquSwitches().tempCopy = false;
        // Sends the page's copies to the Qt clipboard, which is where Clipboard() reads. The
        // earlier access is kept for TearDown.
        previousClipboard_ = SetClipboardAccess(&QtClipboardAccess::Instance());
    }

    void TearDown() override {
        // The hooks set by the tests capture local variables by reference. Those are gone by now,
        // so the hook must not stay for a later message box.
        SetMessageBoxHook({});
        AppProfile().SetOldMem(false);
        SetClipboardAccess(previousClipboard_);
        PageTest::TearDown();
    }

    // SetCursor takes a line counted from the top of the screen, while IndexOf gives a position in
    // the whole list, so the top line is subtracted.
    void Current(const char16_t* head) { page_->SetCursor(IndexOf(head) - page_->top, false); }
    // The attribute byte the dictionary file holds, read by a reader of its own.
    uint8_t StoredAttr(int d, const char16_t* head) { return page_->group->Dic(d)->GetAttr(head); }
    // Gives one byte per box in the entry "box", either kBoxOpen or 0. Links that are not boxes
    // are skipped, and an entry without links gives an empty list, so comparing with {0} also
    // proves that the box was found.
    std::vector<uint8_t> BoxStates() const {
        std::vector<uint8_t> out;
        THyperLinks* links = dynamic_cast<THyperLinks*>(page_->pool.Item(IndexOf(u"box"))->Links());
        for (int i = 0; links && i < links->Count(); ++i)
            if (links->Item(i)->IsBox()) out.push_back(links->Item(i)->state & kBoxOpen);
        return out;
    }
    // The first and last x where two pictures differ; -1, -1 when none.
    static std::pair<int, int> ChangedColumns(const QImage& before, const QImage& after) {
        // The rows are scanned one after another, so a later row can hold a difference further
        // left; both ends are therefore kept as a running minimum and maximum. The pictures must
        // have the same size, as the bounds come from the first.
        int first = -1, last = -1;
        for (int y = 0; y < before.height(); ++y)
            for (int x = 0; x < before.width(); ++x)
                if (before.pixel(x, y) != after.pixel(x, y)) {
                    if (first < 0 || x < first) first = x;
                    last = std::max(last, x);
                }
        return {first, last};
    }
    // Fonts the steps wrote to Common put back for the tests after.
    void RestoreFonts(const SquFontTable& fonts) {
        // Putting the table back is not enough, since the steps also wrote to the Common key. The
        // record is read from the restored table and each entry saved again, so the stored values
        // follow.
        SquFonts() = fonts;
        TRChangeFont record;
        page_->LoadFontSettings(&record);
        for (int i = 0; i < TRChangeFont::kItems; ++i) page_->Save(record, i, false);
    }
    static std::u16string Clipboard() { return QGuiApplication::clipboard()->text().toStdU16String(); }

    std::u16string paths_[2];
    ClipboardAccess* previousClipboard_ = nullptr;
};

TEST_F(EntryCommandsTest, CopyFormsJoinTheFieldsAndPassTheTemplateExpander) {
    struct Case {
        const char16_t* head;
        int form;
        const char16_t* text;
    };
    // 110 is the bare headword without a line end, 111 the translation with one, 112 both on lines
    // of their own, and 113 adds the example after " / ".
    const Case cases[] = {
        {u"alpha", 110, u"alpha"},
        {u"alpha", 111, u"first\r\n"},
        {u"alpha", 112, u"alpha\r\nfirst\r\n"},
        {u"alpha", 113, u"alpha\r\nfirst / an alpha\r\n"},
        {u"gamma", 113, u"gamma\r\nfifth\r\n"},  // no example: as 112
    };
    for (const Case& c : cases) {
        Current(c.head);
        page_->Command(c.form);
        EXPECT_EQ(Clipboard(), c.text) << c.form;
    }
    // With no current line there is nothing to copy, and line -1 must give an empty text.
    page_->ClearCursor();
    EXPECT_TRUE(page_->BuildCopyText(110, -1).IsEmpty());

    // With TempCopy the text is expanded; a cancelled question copies nothing.
    SquSwitches().tempCopy = true;
    Current(u"delta");
    // The marker $1(Name,def)$1 asks with the prompt "Name", and the answer replaces all of it:
    // "ex $1(Name,def)$1 done" becomes "ex Z done". The earlier asker is kept here and put back
    // after the second one has been used.
    auto previous = SetTemplateAsker([](void*, const char16_t* prompt, __tnstrW& answer) {
        EXPECT_EQ(std::u16string(prompt), u"Name");
        answer = u"Z";
        return true;
    });
    page_->Command(113);
    EXPECT_EQ(Clipboard(), u"delta\r\nfourth / ex Z done\r\n");
    // A known text goes in first, so a cancelled copy that leaves the clipboard alone can be told
    // from one that empties it.
    QGuiApplication::clipboard()->setText(QStringLiteral("kept"));
    SetTemplateAsker([](void*, const char16_t*, __tnstrW&) { return false; });
    page_->Command(113);
    EXPECT_EQ(Clipboard(), u"kept");
    SetTemplateAsker(previous);

    // This command copies the link text held by the page; delta is still the current line and
    // plays no part.
    page_->menuLinkText = u"word:gamma";
    page_->Command(114);
    EXPECT_EQ(Clipboard(), u"word:gamma");
}

TEST_F(EntryCommandsTest, BoxModesSetAndClearTheOpenBit) {
    // The box starts closed, so the first "open" below is the work of a command.
    ASSERT_EQ(BoxStates(), std::vector<uint8_t>{0});
    const std::vector<uint8_t> open{kBoxOpen}, closed{0};
    page_->ClearCursor();
    page_->Command(116);  // no current line: nothing
    EXPECT_EQ(BoxStates(), closed);
    Current(u"box");
    page_->Command(116);
    EXPECT_EQ(BoxStates(), open);
    page_->Command(119);
    EXPECT_EQ(BoxStates(), closed);
    page_->BoxOpen(2);
    EXPECT_EQ(BoxStates(), open);
    page_->Command(120);
    EXPECT_EQ(BoxStates(), closed);
    Flush();  // the lines on screen are known again after the paint
    page_->Command(117);
    EXPECT_EQ(BoxStates(), open);

    // Always-open on opens every box; off leaves them open.
    page_->Command(120);
    // Starts from off with the boxes closed, so the 1 and the open box must both come from the
    // toggle. The setting is then expected in Common as well, where it outlasts the page.
    GetDraw4Params().boxOpenAlways = 0;
    page_->Command(118);
    EXPECT_EQ(GetDraw4Params().boxOpenAlways, 1);
    EXPECT_EQ(BoxStates(), open);
    EXPECT_EQ(AppProfile().GetCommonKey()->ReadInteger(u"BoxOpenAlways", -1), 1);
    page_->Command(118);
    EXPECT_EQ(GetDraw4Params().boxOpenAlways, 0);
    EXPECT_EQ(BoxStates(), open);

    // Numbers without a command change nothing.
    const auto words = PoolWords();
    // Earlier steps may already have set a status, so only the growth is compared.
    const size_t statuses = main_.Calls("SetStatus").size();
    for (int id : {162, 0, 115, 156, 999, -1, 121, 253, 270, 400}) page_->Command(id);
    EXPECT_EQ(BoxStates(), open);
    EXPECT_EQ(PoolWords(), words);
    EXPECT_EQ(main_.Calls("SetStatus").size(), statuses + 4);  // the object commands say why
}

TEST_F(EntryCommandsTest, FontStepsKeepTheSignAndStopAtTheLimits) {
    // The size is stepped by its distance from zero: -12 grows to -13 and shrinks to -11. Steps
    // stop at 100 either way, and 1 and -1 do not shrink to 0. From 0, larger gives -1 and smaller
    // stays at 0.
    const int sizes[][3] = {  // size, larger, smaller
        {0, -1, 0}, {-1, -2, -1}, {1, 2, 1}, {12, 13, 11}, {-12, -13, -11}, {100, 100, 99}, {-100, -100, -99},
    };
    for (const auto& s : sizes) {
        EXPECT_EQ(Squre::StepFontSize(s[0], true), s[1]) << s[0];
        EXPECT_EQ(Squre::StepFontSize(s[0], false), s[2]) << s[0];
    }
    const SquFontTable before = SquFonts();
    // The common font starts at the limit and the translation well inside it, so one step must
    // move only the second. The two smaller steps then give -100, -99, -98 and 15, 14, 13.
    SquFonts().common.height = -100;
    SquFonts().items[kSquItemTrans].height = 14;
    page_->FontLarger();
    EXPECT_EQ(SquFonts().common.height, -100);
    EXPECT_EQ(SquFonts().items[kSquItemTrans].height, 15);
    EXPECT_EQ(AppProfile().GetCommonKey()->ReadInteger(u"FontHeight5", 0), 15) << "an item's step is kept";
    page_->FontSmaller();
    page_->FontSmaller();
    EXPECT_EQ(SquFonts().common.height, -98);
    EXPECT_EQ(SquFonts().items[kSquItemTrans].height, 13);
    RestoreFonts(before);
}

// Positions in the record differ from item numbers: entry 0 is the common font and entry 3 is item
// 5, which is why the values written below end in 5.
TEST_F(EntryCommandsTest, FontRecordGoesToTheFontsKeyEntryByEntry) {
    const SquFontTable before = SquFonts();
    TRChangeFont record;
    page_->LoadFontSettings(&record);
    EXPECT_EQ(std::u16string(record.items[0].name), u"Common");
    EXPECT_EQ(std::u16string(record.items[3].name), page_->itemView->items[kSquItemTrans].name.ToWideString());
    EXPECT_TRUE(record.items[3].useCommon);

    // Entry 3 is the translation (item 5): its own font, written as such.
    TRChangeFontItem& trans = record.items[3];
    // A reference into the record, so these changes are what Save receives.
    trans.faceName = u"Serif";
    trans.height = -20;
    trans.bold = true;
    trans.useCommon = false;
    trans.normalSize = true;
    trans.charColor = 0x112233;
    page_->Save(record, 3, false);
    TRegKey* common = AppProfile().GetCommonKey();
    EXPECT_EQ(common->ReadString(u"FontName5", u"").ToWideString(), u"Serif");
    EXPECT_EQ(common->ReadInteger(u"FontHeight5", 0), -20);
    EXPECT_EQ(common->ReadInteger(u"FontBold5", 0) != 0, true);
    EXPECT_EQ(common->ReadInteger(u"FontUseUniq5", 0), 1);
    EXPECT_EQ(common->ReadInteger(u"Color5", 0), 0x112233);
    // NormalSize is one value shared by the items, so only the translation's bit is compared.
    EXPECT_EQ(common->ReadInteger(u"NormalSize", 0) & NormalSizeBit(kSquItemTrans), NormalSizeBit(kSquItemTrans));
    EXPECT_TRUE(SquFonts().OwnFont(kSquItemTrans));
    EXPECT_EQ(SquFonts().items[kSquItemTrans].height, -20);
    EXPECT_EQ(SquFonts().common.faceName.ToWideString(), before.common.faceName.ToWideString()) << "only the saved entry changed";

    // What the page reads back is the record it wrote.
    TRChangeFont again;
    // Read into a new record, so the values cannot be leftovers of the one edited above.
    page_->LoadFontSettings(&again);
    EXPECT_EQ(again.items[3].faceName.ToWideString(), u"Serif");
    EXPECT_EQ(again.items[3].charColor, 0x112233);
    EXPECT_FALSE(again.items[3].useCommon);
    RestoreFonts(before);
}

// The pending object edits a delete drops, by word and dictionary.
class DroppedEdits : public EditObjListIF {
public:
    void DropEnded() override {}
    void Clear() override {}
    // Keeps each call in order, so the test can see that an edit is dropped only for the
    // dictionary the word was deleted from.
    void Remove(const char16_t* word, int dictionary) override { removed.emplace_back(word, dictionary); }
    int Count() const override { return 0; }
    std::vector<std::pair<std::u16string, int>> removed;
};

TEST_F(EntryCommandsTest, DeleteAsksWhichDictionaryThenTheQuestion) {
    // The delete is looked up in the history file later, so recording has to be on before it
    // happens.
    EditHistory().Enable(true);
    DroppedEdits edits;
    page_->editObjs = &edits;
    // Does not delete the page: its deleter only takes the pointer to the local edits back out. It
    // runs on each way out of the test, including a failed ASSERT, and before edits is destroyed,
    // so the fixture's page keeps no dangling pointer.
    const std::unique_ptr<Squre, void (*)(Squre*)> lent(page_.get(), [](Squre* page) { page->editObjs = nullptr; });
    std::vector<DicSet> offered;
    DicSet answer;
    answer.Set(1, true);
    // Notes what was offered and returns the current value of answer. That is captured by
    // reference, so later changes to it steer the next delete.
    page_->dicChooser = [&](uint32_t, const DicSet& set) {
        offered.push_back(set);
        return answer;
    };
    int questions = 0;
    int reply = kIdNo;
    // The comma counts the question first and then returns reply, so the lambda answers the
    // button, not the count.
    SetMessageBoxHook([&](void*, const char16_t*, const char16_t*, unsigned) { return ++questions, reply; });

    Current(u"beta");
    ASSERT_EQ(PoolWord(page_->top + page_->cursor), u"beta");
    // The choice comes first, then the question. Answering No returns 0, meaning that nothing was
    // deleted, with one choice offered and one question asked.
    EXPECT_EQ(page_->DeleteWordAt(page_->cursor, true), 0);  // No
    ASSERT_EQ(offered.size(), 1u);
    DicSet both;
    both.Set(0, true);
    both.Set(1, true);
    EXPECT_EQ(offered[0], both);
    EXPECT_EQ(questions, 1);

    answer = DicSet();  // the choice cancelled: no question
    EXPECT_EQ(page_->DeleteWordAt(page_->cursor, true), 0);
    EXPECT_EQ(questions, 1);

    answer.Set(1, true);
    reply = kIdYes;
    // The choice now holds dictionary 1 alone, so beta leaves that one and stays in dictionary 0.
    page_->Command(130);
    EXPECT_NE(page_->group->Dic(0)->ExistWord(u"beta"), 0);
    EXPECT_EQ(page_->group->Dic(1)->ExistWord(u"beta"), 0);
    EXPECT_EQ(edits.removed, (std::vector<std::pair<std::u16string, int>>{{u"beta", 1}}));
    EXPECT_EQ(main_.Calls("ShowStatusMessage").back().value, 0x100002B1);
    // The log has to be written out before the file is read, or the new line could still be
    // missing.
    ASSERT_TRUE(EditHistory().Flush());
    QFile log(QString::fromStdU16String(EditHistory().GetFileName().ToWideString()));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QByteArray logged = log.readAll();
    // The log is UTF-16 with a byte-order mark.
    const QString text = QString::fromUtf16(reinterpret_cast<const char16_t*>(logged.constData()), logged.size() / 2);
    EXPECT_TRUE(text.contains(QStringLiteral("beta\tdelete\t"))) << text.toStdString();

    // A word of one dictionary goes without the choice; the line leaves.
    offered.clear();
    Current(u"gamma");
    // gamma is in one dictionary only, so the chooser is not called. The hook still answers Yes,
    // and the return value 1 tells that the word went.
    EXPECT_EQ(page_->DeleteWordAt(page_->cursor, false), 1);
    EXPECT_TRUE(offered.empty());
    EXPECT_EQ(IndexOf(u"gamma"), -1);
    EditHistory().Enable(false);
}

TEST_F(EntryCommandsTest, MemoryMarkLivesInTheBookmarksUnlessOldMemIsOn) {
    Current(u"alpha");
    // Paints what is pending first, so that the two pictures differ by the mark alone.
    Flush();
    const QImage before = Picture();
    page_->Command(131);
    const QImage after = Picture();
    // The mark is drawn at once, in the attribute column and nowhere else.
    const auto [first, last] = ChangedColumns(before, after);
    // -1 would mean that nothing was drawn. The upper bound is a plain width because the marks
    // column is expected at the left edge of the line.
    EXPECT_GE(first, 0);
    EXPECT_LT(last, page_->itemView->Width(kSquItemMarks));
    EXPECT_TRUE(BookmarkMan().Find(u"alpha"));
    // With OldMem off, bit 0x20 is set in the list's entry in memory and the word is in the
    // bookmarks, while the dictionary's attribute stays as it was.
    EXPECT_EQ(StoredAttr(0, u"alpha") & 0x20, 0);
    EXPECT_EQ(page_->pool.Item(IndexOf(u"alpha"))->Entry()->attribute & 0x20, 0x20);
    page_->Command(131);
    EXPECT_FALSE(BookmarkMan().Find(u"alpha"));
    EXPECT_EQ(page_->pool.Item(IndexOf(u"alpha"))->Entry()->attribute & 0x20, 0);

    // The modified mark goes into the dictionaries.
    page_->Command(132);
    // Bit 0x40 is stored in the dictionary even with OldMem off, unlike the memory mark.
    EXPECT_EQ(StoredAttr(0, u"alpha") & 0x40, 0x40);

    // From here the memory mark must be in both places: the command sets the bookmark and bit 0x20
    // in the dictionary, and toggling the same bit takes both away.
    AppProfile().SetOldMem(true);
    page_->Command(131);
    EXPECT_TRUE(BookmarkMan().Find(u"alpha"));
    EXPECT_EQ(StoredAttr(0, u"alpha") & 0x20, 0x20);
    page_->ToggleMark(u"alpha", 0x20);
    EXPECT_FALSE(BookmarkMan().Find(u"alpha"));
    EXPECT_EQ(StoredAttr(0, u"alpha") & 0x20, 0);
}

TEST_F(EntryCommandsTest, LevelGoesIntoEveryHoldingDictionary) {
    Current(u"beta");
    Flush();
    const QImage before = Picture();
    // In this test the level is the command number less 140: 143 stores 3, 145 stores 5 and 140
    // clears it to 0. It takes the low four bits, hence the mask 0x0F, which leaves the mark bits
    // 0x20 and 0x40 out of the comparison.
    page_->Command(143);
    // Drawn at once (no paint in between), and only in the level column.
    const QImage after = Picture();
    const auto [first, last] = ChangedColumns(before, after);
    EXPECT_GE(first, page_->itemView->Left(kSquItemLevel));
    EXPECT_LT(last, page_->itemView->Left(kSquItemLevel) + page_->itemView->Width(kSquItemLevel));
    EXPECT_GE(first, 0) << "the level was not drawn";
    EXPECT_EQ(StoredAttr(0, u"beta") & 0x0F, 3);
    EXPECT_EQ(StoredAttr(1, u"beta") & 0x0F, 3);
    EXPECT_EQ(page_->pool.Item(IndexOf(u"beta"))->Entry()->attribute & 0x0F, 3);
    page_->Command(140);
    EXPECT_EQ(StoredAttr(0, u"beta") & 0x0F, 0);

    // Without read-only dictionaries no entry is made in the first one.
    Current(u"delta");
    // delta is in dictionary 1 only; setting its level must not create it in dictionary 0.
    page_->Command(145);
    EXPECT_EQ(StoredAttr(1, u"delta") & 0x0F, 5);
    EXPECT_EQ(page_->group->Dic(0)->ExistWord(u"delta"), 0);
}

TEST_F(EntryCommandsTest, BatchCopyJoinsTheTickedWordsAndBatchDeleteStopsAtACancel) {
    // One flag per listed word, in list order.
    std::vector<bool> ticks{true, false, true, false, true};  // alpha, box, gamma
    int mode = 0, action = Squre::kBatchCopy;
    std::vector<std::u16string> offered;
    // Stands in for the dialog by filling in the ticks, the copy mode and the action. They are
    // captured by reference, so the assignments further down steer the later runs. The offered
    // words are turned into their display form to compare with the list.
    page_->batchDialog = [&](Squre::BatchRequest& r) {
        for (int i = 0; i < r.words.Count(); ++i) offered.emplace_back(GetDisplayWord(r.words.Text(i)));
        r.ticked = ticks;
        r.copyMode = mode;
        r.action = action;
    };
    page_->cmdBatchDeleteWord();
    EXPECT_EQ(offered, PoolWords());
    EXPECT_EQ(Clipboard(), u"alpha\r\nbox\r\ngamma");
    // Mode 0 joined the headwords with line breaks between them and none at the end. Mode 1 gives
    // headword and translation, each with its own line end, like copy form 112.
    mode = 1;
    ticks = {true, false, false, false, true};
    page_->cmdBatchDeleteWord();
    EXPECT_EQ(Clipboard(), u"alpha\r\nfirst\r\ngamma\r\nfifth\r\n");

    // alpha goes, beta (in both dictionaries) is cancelled at the choice,
    // and delta after it stays.
    action = Squre::kBatchDelete;
    ticks = {true, true, false, true, false};
    // An empty set cancels the choice. It is asked for beta, the only ticked word in two
    // dictionaries, and that ends the batch before delta is reached.
    page_->dicChooser = [](uint32_t, const DicSet&) { return DicSet(); };
    int questions = 0;
    SetMessageBoxHook([&](void*, const char16_t*, const char16_t*, unsigned) { return ++questions, kIdYes; });
    page_->cmdBatchDeleteWord();
    // alpha was deleted without a message box, so the batch does not ask for each word.
    EXPECT_EQ(questions, 0);
    EXPECT_EQ(PoolWords(), (std::vector<std::u16string>{u"beta", u"box", u"delta", u"gamma"}));
}

TEST_F(EntryCommandsTest, BatchDialogTicksModesAndConfirmsDelete) {
    Squre::BatchRequest request;
    // words, marked and ticked run in parallel, so each needs three entries here.
    for (const char16_t* w : {u"alpha", u"beta", u"box"}) request.words.Add(w);
    request.marked = {false, true, false};
    request.ticked = {false, false, false};
    TBatchDelWordDialog dialog(nullptr, request);
    dialog.show();
    auto* list = dialog.findChild<QListWidget*>(QStringLiteral("WordList"));
    ASSERT_TRUE(list);
    ASSERT_EQ(list->count(), 3);
    // A marked word is shown with a star in front; beta is the only one.
    EXPECT_TRUE(list->item(1)->text().startsWith(QStringLiteral("\u2605")));
    EXPECT_FALSE(list->item(0)->text().startsWith(QStringLiteral("\u2605")));
    list->item(0)->setCheckState(Qt::Checked);
    list->item(2)->setCheckState(Qt::Checked);
    dialog.findChild<QRadioButton*>(QStringLiteral("CopyMode2"))->setChecked(true);

    int reply = kIdNo;
    SetMessageBoxHook([&](void*, const char16_t*, const char16_t*, unsigned) { return reply; });
    auto* del = dialog.findChild<QPushButton*>(QStringLiteral("DeleteButton"));
    // The click is handled before mouseClick returns, message box included, so reply has to be set
    // beforehand.
    QTest::mouseClick(del, Qt::LeftButton);
    EXPECT_TRUE(dialog.isVisible());  // refused: the dialog stays
    reply = kIdYes;
    QTest::mouseClick(del, Qt::LeftButton);
    EXPECT_FALSE(dialog.isVisible());
    // The request gets its results here: the action, the copy mode chosen by radio button and the
    // ticks of the first and third word.
    dialog.Take(&request);
    EXPECT_EQ(request.action, Squre::kBatchDelete);
    EXPECT_EQ(request.copyMode, 2);
    EXPECT_EQ(request.ticked, (std::vector<bool>{true, false, true}));
}

// Speech and translation through services that are there (the program's
// defaults have neither).
class SpeakingServices : public SquEntryServices {
public:
    bool SpeechAvailable() override { return true; }
    int SpeakText(QObject*, const char16_t* text) override {
        spoken.emplace_back(text);
        return 0;
    }
    bool TranslationAvailable() override { return true; }
    void TranslateToPopup(Squre*, const char16_t* text, int, int) override { translated.emplace_back(text); }
    std::vector<std::u16string> spoken, translated;
};

TEST_F(EntryCommandsTest, MenuFollowsTheLineTheSelectionAndTheServices) {
    // Lines counted from the top of the screen, as LineTop and MenuStateAt expect, not positions
    // in the list.
    const int box = IndexOf(u"box") - page_->top;
    const int alpha = IndexOf(u"alpha") - page_->top;
    EntryMenuState state = page_->MenuStateAt(alpha, 100, page_->LineTop(alpha) + 2);
    EXPECT_FALSE(state.speechAvailable);
    EXPECT_FALSE(state.hasBoxLink);
    EXPECT_FALSE(state.hasSelection);
    EXPECT_TRUE(state.groupTakesObjects);
    // A key alone is not enough: the menu state must still say no while there is no translation
    // service.
    AppProfile().SetGoogleTransKey(u"key");
    EXPECT_FALSE(page_->MenuStateAt(alpha, 100, page_->LineTop(alpha) + 2).hasTranslationKey) << "no service";
    EXPECT_TRUE(page_->MenuStateAt(box, 100, page_->LineTop(box) + 2).hasBoxLink);

    SpeakingServices services;
    // The services are a local object, so the earlier ones have to be put back before the test
    // ends.
    SquEntryServices* previous = SetEntryServices(&services);
    // A right click on the box line's headword: its menu offers the boxes
    // and speech.
    page_->RButtonDown(2, page_->itemView->Left(kSquItemWord) + 4, page_->LineTop(box) + 4);
    const std::vector<int> ids = ShownMenuCommands();
    EXPECT_NE(std::find(ids.begin(), ids.end(), 116), ids.end());
    EXPECT_NE(std::find(ids.begin(), ids.end(), 2001), ids.end());
    EXPECT_EQ(PoolWord(page_->top + page_->cursor), u"box") << "the click selects the line";

    page_->Command(2001);
    EXPECT_EQ(services.spoken, std::vector<std::u16string>{u"box"});

    // The selected text is translated only with a key.
    Current(u"beta");
    TMouseCapture* capture = page_->Capture();
    // Builds the selection by hand, without mouse moves: the line, the column and a range of
    // characters. Characters 0 to 3 of "second" give "sec", the text the translation must receive.
    capture->item = page_->cursor;
    capture->part = kSquItemTrans;
    capture->anchor = 0;
    capture->end = 3;
    EXPECT_TRUE(page_->MenuStateAt(page_->cursor, 100, 10).hasTranslationKey);
    EXPECT_TRUE(page_->MenuStateAt(page_->cursor, 100, 10).hasSelection);
    page_->Command(257);
    EXPECT_EQ(services.translated, std::vector<std::u16string>{u"sec"});
    AppProfile().SetGoogleTransKey(u"");
    page_->Command(257);
    EXPECT_EQ(services.translated.size(), 1u);
    SetEntryServices(previous);
}

}  // namespace

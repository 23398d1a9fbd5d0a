// The page frame with real pages, driven with QTest offscreen: naming,
// closing, the tab history, restoring tabs, the page limit, idle steps,
// tab clicks and drags, the item bar's header and the facade's answers.
#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QDir>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

#include "desktop/ui/header_control.h"
#include "desktop/ui/window_utils.h"
#include "dictionary/find_str.h"
#include "foundation/message_texts.h"
#include "groups/dic_set.h"
#include "platform/ui/app_message.h"
#include "wordlist/squ_key_command.h"
#include "wordlist/ui/item_bar.h"
#include "wordlist/ui/square_frame.h"
#include "wordlist/ui/square_if.h"
#include "wordlist/ui/square_view.h"
#include "wordlist_ui/frame_fixture.h"
#include "platform/event_wait.h"

namespace {

// An edit list reduced to a number. The frame takes ownership of it through SetObjectEdits, so a
// test takes a raw pointer before the move and sets `count` through it: a count above 0 stands for
// edits still open.
class PendingEdits : public EditObjListIF {
public:
    void DropEnded() override {}
    void Clear() override { count = 0; }
    void Remove(const char16_t*, int) override {}
    int Count() const override { return count; }
    int count = 0;
};

// A fresh frame for each test, without pages: a test adds the ones it needs. The word edit and the
// main window are fakes that record what the frame asks of them. The frame holds their addresses,
// so they have to outlive it.
class FrameTest : public FrameEnvTest {
protected:
    void SetUp() override {
        FrameEnvTest::SetUp();
        frame_ = std::make_unique<TSquareFrame>(nullptr, &word_, &main_);
        frame_->resize(640, 400);
        frame_->LoadSettings();
    }
    void TearDown() override {
        // The frame goes before the base fixture is torn down, so its destructor still runs in a
        // complete environment.
        frame_.reset();
        FrameEnvTest::TearDown();
    }
    QString ViewName(int i) const { return frame_->Page(i)->View()->objectName(); }
    QTabBar* Tabs() const { return frame_->SquareTab()->tabBar(); }

    FakeWordEdit word_;
    // Built from the address of `word_`, so it is declared after it. `frame_` comes last and would
    // be destroyed first even if TearDown had not reset it.
    FakeUIMain main_{&word_};
    std::unique_ptr<TSquareFrame> frame_;
};

TEST_F(FrameTest, PagesAreNamedBySerialAndTheOnlyPageStays) {
    ASSERT_TRUE(frame_->AddPage());
    // With one page left the call changes nothing, as the count of 1 afterwards shows. The page
    // keeps its name too: "Page1" is still there below.
    frame_->ClosePage();  // the only page
    EXPECT_EQ(frame_->GetPageCount(), 1);
    ASSERT_TRUE(frame_->AddPage());
    EXPECT_EQ(ViewName(0), "Page1");
    EXPECT_EQ(ViewName(1), "Page2");
    frame_->SetActivePageIndex(0);
    // Index 0 is active, so "Page1" goes. "Page2" moves down to index 0, keeps its name and
    // becomes the active page.
    frame_->ClosePage();
    ASSERT_EQ(frame_->GetPageCount(), 1);
    EXPECT_EQ(ViewName(0), "Page2");
    EXPECT_EQ(frame_->ActivePage(), frame_->Page(0));
    // One page is left, yet the new one is "Page3" and not "Page2": names come from a serial that
    // goes on counting, so the name of a closed page does not come back.
    ASSERT_TRUE(frame_->AddPage());
    EXPECT_EQ(ViewName(1), "Page3");
}

TEST_F(FrameTest, ClosingAPageRemovesAllItsHistoryEntries) {
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(frame_->AddPage());
    TSquareIF* second = frame_->Page(1);
    // Going to page 1, to page 0 and to page 1 again must leave one entry for page 1: a repeated
    // visit does not pile up entries. The entry is there before the page is closed, so the search
    // for it after the close has something to prove.
    frame_->SetActivePageIndex(1);
    frame_->SetActivePageIndex(0);
    frame_->SetActivePageIndex(1);
    ASSERT_EQ(std::count(frame_->TabHistory().begin(), frame_->TabHistory().end(), second), 1);
    frame_->ClosePage();
    for (TSquareIF* p : frame_->TabHistory()) EXPECT_NE(p, second);
    // The position has to fall back along with the shortened list, or the next step through the
    // history would index past its end. The cast keeps the comparison signed.
    EXPECT_LT(frame_->HistoryPos(), static_cast<int>(frame_->TabHistory().size()));
}

TEST_F(FrameTest, ClosingIsRefusedWhilePendingEditsAreKept) {
    auto edits = std::make_unique<PendingEdits>();
    // Taken before the move below, because afterwards the unique_ptr here is empty and the list
    // belongs to the frame.
    PendingEdits* pending = edits.get();
    frame_->SetObjectEdits(std::move(edits));
    ASSERT_TRUE(frame_->AddPage());
    ASSERT_TRUE(frame_->AddPage());
    pending->count = 1;
    ScriptedBoxes boxes;  // answers No
    frame_->ClosePage();
    EXPECT_EQ(frame_->GetPageCount(), 2);
    EXPECT_TRUE(boxes.Shown(GetResText(0x1000023E)));
    // The same single edit is still pending at the second try, so the answer alone decides: No
    // kept both pages, Yes closes one.
    boxes.answers.push_back(kIdYes);
    frame_->ClosePage();
    EXPECT_EQ(frame_->GetPageCount(), 1);
}

// Three names are stored but group B does not exist, so two pages result. The stored active tab 2
// meant C, which now stands at index 1, and the setting is rewritten to match. In the stored
// history "1,0,7,x", 1 and 0 name restored pages, while 7 is out of range and x is no number, so
// both are dropped.
TEST_F(FrameTest, RestoreTabsSkipsAMissingGroupAndMovesTheActiveTab) {
    const std::u16string a = MakeDic(folder_, "a.dic", {u"apple"});
    StoreGroup(u"A", {a});
    StoreGroup(u"C", {a});
    AppProfile().WriteString(u"Common", u"TabNames", u"A\tB\tC");
    AppProfile().WriteInteger(u"Common", u"ActiveTab", 2);
    AppProfile().WriteString(u"Common", u"TabHistory", u"1,0,7,x");
    frame_->RestoreTabs();
    ASSERT_EQ(frame_->GetPageCount(), 2);
    EXPECT_EQ(AppProfile().ReadInteger(u"Common", u"ActiveTab", -1), 1);
    EXPECT_EQ(Tabs()->tabText(0), "A");
    EXPECT_EQ(Tabs()->tabText(1), "C");
    EXPECT_EQ(frame_->Page(1)->GetDicGroup().name.view(), u"C");
    // A restored page knows its group, but the dictionaries are not opened yet: the page counts as
    // closed for the time being, not as a page without a group.
    EXPECT_TRUE(frame_->Page(1)->IsTempClosed());
    EXPECT_FALSE(frame_->Page(1)->IsOpen());
    // The stored visits that name pages come after those of the restore.
    const auto& history = frame_->TabHistory();
    // Fatal on purpose: `size() - 2` below is unsigned and would wrap round to a huge index on a
    // shorter history.
    ASSERT_GE(history.size(), 2u);
    EXPECT_EQ(history[history.size() - 2], frame_->Page(1));
    EXPECT_EQ(history.back(), frame_->Page(0));
    frame_->RestoreActiveTab();
    EXPECT_EQ(frame_->ActivePage(), frame_->Page(1));
}

// The first argument gives the direction, false for back and true for forward. With history [page
// 0, page 1] and position 1, forward stays, back goes to position 0, and forward returns to page
// 1. With one entry, back stays where it is.
TEST_F(FrameTest, ToggleTabWalksTheHistoryAndStopsAtItsEnds) {
    ASSERT_TRUE(frame_->AddPage());
    frame_->ToggleTab(false, false);  // one entry
    EXPECT_EQ(frame_->ActivePage(), frame_->Page(0));
    ASSERT_TRUE(frame_->AddPage());
    ASSERT_EQ(frame_->HistoryPos(), 1);
    frame_->ToggleTab(true, false);  // at the last entry
    EXPECT_EQ(frame_->ActivePage(), frame_->Page(1));
    frame_->ToggleTab(false, false);
    EXPECT_EQ(frame_->ActivePage(), frame_->Page(0));
    EXPECT_EQ(frame_->HistoryPos(), 0);
    // Had the step back been recorded as a new visit, the history would have grown and the step
    // forward below would no longer lead to page 1.
    ASSERT_EQ(frame_->TabHistory().size(), 2u);  // not recorded while toggling
    frame_->ToggleTab(true, false);
    EXPECT_EQ(frame_->ActivePage(), frame_->Page(1));
}

// The loop fills the frame up to kMaxPages, and the literal 100 below pins that constant. The
// refused call must not use up a serial number either: it stays at 100.
TEST_F(FrameTest, TheHundredAndFirstPageIsRefused) {
    for (int i = 0; i < TSquareFrame::kMaxPages; ++i) ASSERT_TRUE(frame_->AddPage()) << i;
    EXPECT_FALSE(frame_->AddPage());
    EXPECT_EQ(frame_->GetPageCount(), 100);
    EXPECT_EQ(frame_->PageSerial(), 100);
}

TEST_F(FrameTest, IdleAllIsTrueOnlyWhenEveryPageIsIdle) {
    ASSERT_TRUE(frame_->AddPage());
    ASSERT_TRUE(frame_->AddPage());
    EXPECT_TRUE(frame_->IdleAll());
    // The page is made to look busy by writing its search state directly, although it has no
    // dictionary. The first IdleAll still answers false because a page had work when its turn
    // came; that turn ends the search, so the next call answers true.
    frame_->Page(0)->Engine()->srch.state = SrchStat::kRunning;
    frame_->Page(0)->Engine()->srch.kind = SrchStat::kKindSearch;
    EXPECT_FALSE(frame_->IdleAll());
    EXPECT_FALSE(frame_->Page(0)->Engine()->srch.state & SrchStat::kRunning);  // nothing to search: it stopped
    EXPECT_TRUE(frame_->IdleAll());
}

TEST_F(FrameTest, ClickingATabActivatesItsPageAndOnlyItPublishes) {
    ASSERT_TRUE(frame_->AddPage());
    ASSERT_TRUE(frame_->AddPage());
    // The clicks are aimed with tabRect, so the window is shown and exposed first, which gives the
    // tab bar its final geometry.
    frame_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame_.get(), kEventWaitMs));
    // Written straight into the fields, past SetHTMLEnabled, so nothing is published yet. The
    // values differ, so the shared switches tell which page published last.
    frame_->Page(0)->Engine()->htmlEnabled = 0x11;
    frame_->Page(1)->Engine()->htmlEnabled = 0x22;
    QTest::mouseClick(Tabs(), Qt::LeftButton, {}, Tabs()->tabRect(0).center());
    EXPECT_EQ(frame_->ActivePage(), frame_->Page(0));
    EXPECT_EQ(SquSwitches().htmlEnabled, 0x11);
    frame_->Page(1)->Engine()->SetHTMLEnabled(0x33);  // a background page keeps it to itself
    EXPECT_EQ(SquSwitches().htmlEnabled, 0x11);
    // Counted as a difference, so that calls caused by adding the pages and by the first click do
    // not matter.
    const int changes = main_.Count("PageChanged");
    QTest::mouseClick(Tabs(), Qt::LeftButton, {}, Tabs()->tabRect(1).center());
    EXPECT_EQ(frame_->ActivePage(), frame_->Page(1));
    // Activation publishes the page's present value, 0x33, which it took on while in the
    // background, and not the 0x22 it started with.
    EXPECT_EQ(SquSwitches().htmlEnabled, 0x33);
    EXPECT_EQ(main_.Count("PageChanged"), changes + 1);
}

TEST_F(FrameTest, DraggingATabMovesItsPage) {
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(frame_->AddPage());
    frame_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame_.get(), kEventWaitMs));
    TSquareIF* first = frame_->Page(0);
    const QPoint from = Tabs()->tabRect(0).center();
    // A quarter of a tab beyond the centre of the third tab, so that the dragged tab clearly
    // passes the middle of its last neighbour and the two change places.
    const QPoint to = Tabs()->tabRect(2).center() + QPoint(Tabs()->tabRect(2).width() / 4, 0);
    QTest::mousePress(Tabs(), Qt::LeftButton, {}, from);
    // The way is cut into ten moves, since the tab bar swaps tabs as the pointer passes them. Step
    // 10 lands exactly on `to`.
    for (int step = 1; step <= 10; ++step)
        QTest::mouseMove(Tabs(), from + (to - from) * step / 10);
    QTest::mouseRelease(Tabs(), Qt::LeftButton, {}, to);
    QTest::qWait(300);  // the tab's slide animation
    ASSERT_EQ(frame_->SquareTab()->indexOf(first->Sheet()), 2);
    // The frame's own page list has to follow the tab bar after a drag; otherwise an index taken
    // from one would pick the wrong page in the other.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(frame_->SquareTab()->indexOf(frame_->Page(i)->Sheet()), i);
    EXPECT_EQ(frame_->Page(2), first);
    // MovePage by hand moves the tab as well.
    frame_->ActivatePage(first);
    // MovePage takes just the target index, so the page to be moved is made the active one first.
    frame_->MovePage(0);
    EXPECT_EQ(frame_->Page(0), first);
    EXPECT_EQ(frame_->SquareTab()->indexOf(first->Sheet()), 0);
}

TEST_F(FrameTest, PrivateMessagesReachTheActivePage) {
    ASSERT_TRUE(frame_->AddPage());
    // The message carries the word as a bare pointer in its last parameter. A string literal lives
    // for the whole run, so the pointer stays valid however late it is read.
    SendAppMessage(frame_.get(), kMsgLookupWord, 0, reinterpret_cast<intptr_t>(u"apple"));
    EXPECT_EQ(word_.text, u"apple");
    EXPECT_EQ(main_.Count("BringToFront"), 1);
    // An unknown pop-up record: the key command answers 0.
    EXPECT_EQ(SendAppMessage(frame_.get(), kMsgSquKeyCommand, 13, 12345), 0);
}

TEST_F(FrameTest, StatusOfABackgroundPageIsNotShown) {
    ASSERT_TRUE(frame_->AddPage());
    ASSERT_TRUE(frame_->AddPage());
    frame_->Page(0)->Engine()->SetStatus(u"behind", -1, -1, -1);
    frame_->Page(1)->Engine()->SetStatus(u"front", -1, -1, -1);
    // Both pages set a status, but the main window hears of one: the active page's. The background
    // page keeps its text in its engine, where GetStatus finds it.
    ASSERT_EQ(main_.Count("ShowPageStatus"), 1);
    int elapsed = 0;
    EXPECT_EQ(std::u16string(frame_->Page(0)->Engine()->GetStatus(&elapsed)), u"behind");
}

// --- the item bar ------------------------------------------------------------------

class ItemBarTest : public FrameTest {
protected:
    TItemBarHdrFrame* Bar() const { return frame_->ItemBar(); }
    TTntHeaderControl* Header() const { return Bar()->Header(); }
    // Takes a section's position in the header, not an item id. The two differ once a column is
    // hidden; Bar()->OrderAt(section) translates from position to id.
    QString Title(int section) const { return Header()->Section(section).Text(); }
    static QString Res(uint32_t id) { return QString::fromUtf16(GetResText(id)); }
};

TEST_F(ItemBarTest, HidingTheExampleOnlyShortensTheTranslationTitle) {
    frame_->RefreshItemBar();
    Bar()->SetVisible(6, true, true);
    // The number of sections has to stay the same over the hide below: the example has no section
    // of its own but shares the last one, so the title alone shrinks from "translation / example"
    // to "translation".
    const int sections = Header()->SectionCount();
    ASSERT_GT(sections, 0);
    EXPECT_EQ(Title(sections - 1), Res(0x10000012) + " / " + Res(0x10000014));
    Bar()->SetVisible(5, false, true);  // 5 is the example for the bar
    ASSERT_EQ(Header()->SectionCount(), sections);
    EXPECT_EQ(Title(sections - 1), Res(0x10000012));
}

TEST_F(ItemBarTest, TheLastSectionTakesTheRestAndAZeroWidthShowsAsForty) {
    // Given to the item of the last section, to show that a width set by hand does not count
    // there: that section is stretched to kLastWidth.
    Bar()->SetWidth(5, 77);
    Bar()->SetWidth(4, 0);
    Bar()->SetVisible(4, false, true);
    Bar()->Rebuild();
    EXPECT_EQ(Header()->Section(Header()->SectionCount() - 1).Width(), TItemBarHdrFrame::kLastWidth);
    // Layout and bar are both put to 0, so the 40 found in each afterwards can come from nowhere
    // but the call that shows the item again.
    frame_->ItemView().SetWidth(4, 0);
    Bar()->SetWidth(4, 0);
    // Showing it again: the remembered 0 becomes 40 and goes to the layout.
    frame_->ItemBar()->SetVisible(4, true, true);
    EXPECT_EQ(Bar()->RememberedWidth(4), 40);
    EXPECT_EQ(frame_->ItemView().Width(4), 40);
    // Showing item 4 shifts the sections to its right, so its section is looked up by id and not
    // taken from a fixed position.
    for (int s = 0; s < Header()->SectionCount(); ++s)
        if (Bar()->OrderAt(s) == 4) {
            EXPECT_EQ(Header()->Section(s).Width(), 40);
        }
    EXPECT_EQ(Header()->Section(Header()->SectionCount() - 1).Width(), TItemBarHdrFrame::kLastWidth);
}

// The bar and the pages share the frame's layout, so a dragged divider has to reach it as well as
// the page on show, whose measured line heights no longer hold. The page behind is left alone.
TEST_F(ItemBarTest, DraggingASectionReportsItsWidthToTheLayoutAndTheActivePage) {
    ASSERT_TRUE(frame_->AddPage());
    ASSERT_TRUE(frame_->AddPage());
    frame_->RefreshItemBar();
    frame_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame_.get(), kEventWaitMs));
    Squre* active = frame_->Page(1)->Engine();
    Squre* other = frame_->Page(0)->Engine();
    // Put to false by hand, so that a true afterwards can come from the drag and not from the
    // setup.
    active->heightsCleared = false;
    other->heightsCleared = false;
    const int id = Bar()->OrderAt(1);  // the headword, left of the pronunciation
    const QRect section = Header()->SectionRect(1);
    // The last pixel of section 1, where the header takes a press as a grab of the divider and not
    // as a click on the title.
    const QPoint divider(section.right(), section.center().y());
    QTest::mousePress(Header(), Qt::LeftButton, {}, divider);
    QTest::mouseMove(Header(), divider + QPoint(15, 0));
    QTest::mouseMove(Header(), divider + QPoint(30, 0));
    QTest::mouseRelease(Header(), Qt::LeftButton, {}, divider + QPoint(30, 0));
    EXPECT_EQ(frame_->ItemView().Width(id), Header()->Section(1).Width());
    // The pointer travels 30 pixels. Asking for more than 20 leaves room for the distance the
    // header may use up before it takes the press for a drag.
    EXPECT_GT(Header()->Section(1).Width(), section.width() + 20);
    EXPECT_EQ(active->itemView, &frame_->ItemView());
    EXPECT_TRUE(active->heightsCleared);
    EXPECT_FALSE(other->heightsCleared);
}

// Clicks as the user makes them: on the translation header, which toggles
// the example, and on the items of the header's pop-up menu.
TEST_F(ItemBarTest, ClicksOnTheTranslationHeaderAndTheViewItemsMenu) {
    ASSERT_TRUE(frame_->AddPage());
    frame_->RefreshItemBar();
    frame_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame_.get(), kEventWaitMs));
    // Aims at the middle of a section but at most 30 pixels from its left edge: a width of 40
    // gives 20, a width of 320 gives 30. The last section can be wider than the header itself, and
    // its true middle would then lie outside.
    const auto sectionCentre = [&](int section) {
        int left = 0;
        for (int s = 0; s < section; ++s) left += Header()->Section(s).Width();
        return QPoint(left + std::min(Header()->Section(section).Width(), 60) / 2, Header()->height() / 2);
    };
    // Answers -1 for an item without a section. It is asked afresh after each toggle, because
    // hiding a column moves the sections to its right.
    const auto sectionOf = [&](int id) {
        for (int s = 0; s < Header()->SectionCount(); ++s)
            if (Bar()->OrderAt(s) == id) return s;
        return -1;
    };
    const int translation = sectionOf(5);
    ASSERT_GE(translation, 0);
    // Read and not assumed, so the checks hold whether the example starts shown or hidden. The
    // second click has to bring this state back.
    const bool example = Bar()->IsVisible(6);
    QTest::mouseClick(Header(), Qt::LeftButton, {}, sectionCentre(translation));
    EXPECT_NE(Bar()->IsVisible(6), example);
    EXPECT_EQ(Title(translation), example ? Res(0x10000012) : Res(0x10000012) + " / " + Res(0x10000014));
    QTest::mouseClick(Header(), Qt::LeftButton, {}, sectionCentre(translation));
    EXPECT_EQ(Bar()->IsVisible(6), example);
    // A click on another section toggles nothing.
    const int headword = sectionOf(2);
    ASSERT_GE(headword, 0);
    QTest::mouseClick(Header(), Qt::LeftButton, {}, sectionCentre(headword));
    EXPECT_EQ(Bar()->IsVisible(6), example);

    // The pop-up menu opens over the header with its checks set from the
    // columns shown; a click on an item toggles its column in the bar and
    // the layout.
    const auto popUp = [&]() -> QMenu* {
        // The lambda returns a menu, so it cannot use ASSERT macros, which return without a value.
        // It reports with EXPECT, and the loop below repeats the check with ASSERT before it
        // touches the menu.
        QMenu* menu = Bar()->ViewItemsMenu();
        QContextMenuEvent press(QContextMenuEvent::Mouse, sectionCentre(headword), Header()->mapToGlobal(sectionCentre(headword)));
        QApplication::sendEvent(Header(), &press);
        EXPECT_TRUE(QTest::qWaitFor([&] { return menu->isVisible(); }, kEventWaitMs));
        return menu;
    };
    const struct {
        const char* item;
        int id;
    } items[] = {{"miViewAttr", 1}, {"miViewPron", 3}, {"miViewLevel", 4}, {"miViewExp", 6}};
    for (const auto& c : items) {
        QMenu* menu = popUp();
        ASSERT_TRUE(menu->isVisible()) << c.item;
        QAction* action = menu->findChild<QAction*>(QString::fromLatin1(c.item));
        ASSERT_NE(action, nullptr) << c.item;
        const bool shown = Bar()->IsVisible(c.id);
        EXPECT_EQ(action->isChecked(), shown) << c.item;
        // actionGeometry is in the menu's own coordinates, the ones the click needs. The click
        // triggers the action and closes the menu, so each round pops it up again.
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
        EXPECT_TRUE(QTest::qWaitFor([&] { return !menu->isVisible(); }, kEventWaitMs)) << c.item;
        EXPECT_NE(Bar()->IsVisible(c.id), shown) << c.item;
        // Item 6, the example, shares the translation's section. For it just the bar's own state
        // is checked; the others must also change in the layout and gain or lose a section.
        if (c.id != 6) {
            EXPECT_EQ(frame_->ItemView().IsVisible(c.id), !shown) << c.item;
            EXPECT_EQ(sectionOf(c.id) >= 0, !shown) << c.item;
        }
    }
}

// With every column shown and widths of the user's own in the settings,
// each section of the bar begins where the page draws its column, without
// the bar being refreshed by hand; the widths come from the interface's
// character unit, a Latin letter's width, not a full-width glyph's.
TEST_F(ItemBarTest, EverySectionStandsOverItsColumn) {
    TRegKey* common = AppProfile().GetCommonKey();
    const int widths[] = {32, 40, 96, 70, 40, 320};
    // Written after SetUp has already called LoadSettings, so the frame has to pick these widths
    // up by itself while the page is added and shown.
    common->WriteIntList(u"TitleWidth", widths, 6);
    const int shown[] = {1, 1, 1, 1, 1, 1};
    common->WriteIntList(u"TitleView", shown, 6);
    ASSERT_TRUE(frame_->AddPage());
    frame_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame_.get(), kEventWaitMs));
    QFont ui = AcquireUIFont();
    EXPECT_LT(GetUICharWidth(), QFontMetrics(ui).horizontalAdvance(QChar(0x3042)));
    ReleaseUIFont();
    // Stored widths count eighths of the character unit: 96 means 12 characters, so a unit of 7
    // pixels gives 84. A unit taken from a full-width glyph would make the columns far too wide,
    // which the comparison above rules out.
    EXPECT_EQ(frame_->ItemView().Width(kSquItemWord), 96 * GetUICharWidth() / 8);

    TSquareView* view = frame_->Page(0)->View();
    ASSERT_EQ(Bar()->OrderCount(), 6);
    for (int s = 0; s < Header()->SectionCount(); ++s) {
        const int id = Bar()->OrderAt(s);
        // The header and the page are different widgets with their own origins, so both left edges
        // are turned into screen coordinates before they are compared. Two pixels of difference
        // are allowed for borders.
        const int header = Header()->mapToGlobal(Header()->SectionRect(s).topLeft()).x();
        const int column = view->mapToGlobal(QPoint(frame_->ItemView().Left(id), 0)).x();
        EXPECT_NEAR(header, column, 2) << "section " << s << ", item " << id;
        // The last section is left out: it takes the rest of the bar and does not follow its
        // column's width.
        if (s + 1 < Header()->SectionCount()) {
            EXPECT_EQ(Header()->Section(s).Width(), frame_->ItemView().Width(id)) << "item " << id;
        }
    }
    common->DeleteValue(u"TitleWidth");
    common->DeleteValue(u"TitleView");
}

TEST_F(ItemBarTest, FrameWithTwoPagesPicture) {
    const std::u16string a = MakeDic(folder_, "a.dic", {u"apple", u"peach", u"pear", u"pecan", u"plum"});
    StoreGroup(u"Fruit", {a});
    StoreGroup(u"More", {a});
    ScriptedBoxes boxes;
    ASSERT_TRUE(frame_->AddPage());
    ASSERT_EQ(frame_->OpenDicGroup(DicGroup(u"Fruit")), 0);
    ASSERT_TRUE(frame_->AddPage());
    ASSERT_EQ(frame_->OpenDicGroup(DicGroup(u"More")), 0);
    frame_->RefreshItemBar();
    frame_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame_.get(), kEventWaitMs));
    // Each page looks up a word as typing does, so that its list is drawn.
    Squre* shown = frame_->GetActiveEngine();
    // Page 0 lies behind the other tab and is searched as well, so the idle steps below have work
    // on both pages.
    ASSERT_EQ(frame_->Page(0)->Engine()->IncSearch(u"plum", DicSet::All()), 1);
    ASSERT_EQ(shown->IncSearch(u"pea", DicSet::All()), 1);
    // Lets the searches run to their end through the event loop, with at most 200 rounds so that a
    // search that never ends cannot hang the test. One more round follows for the repaint the last
    // step may have asked for.
    for (int i = 0; i < 200 && !frame_->IdleAll(); ++i) QApplication::processEvents();
    QApplication::processEvents();
    const QImage shot = frame_->grab().toImage();
    QDir().mkpath(QStringLiteral(QARN_TEST_OUTPUT_DIR));
    ASSERT_TRUE(shot.save(QStringLiteral(QARN_TEST_OUTPUT_DIR "/square_frame_two_pages.png")));
    // The shown page lists the words from "pea" on, the cursor on "peach";
    // each line carries ink in the headword's column, where the page's
    // geometry puts it, and nothing is drawn below the last entry.
    ASSERT_EQ(shown->pool.Count(), 2);
    ASSERT_EQ(std::u16string(GetDisplayWord(shown->pool.Word(shown->top + shown->cursor))), u"peach");
    TSquareView* view = frame_->Page(1)->View();
    const QPoint origin = view->mapTo(frame_.get(), QPoint(0, 0));
    // The background colour is read from the picture itself, 4 pixels above the page's lower edge,
    // where two short entries do not reach.
    const QRgb paper = shot.pixel(origin.x() + view->width() / 2, origin.y() + view->height() - 4);
    // Counts the pixels that differ from the background within the headword column, from the top
    // of this line to the top of the next. `line` is an index into the pool, while LineTop wants a
    // row on the screen, hence the subtraction of `top`.
    const auto inkIn = [&](int line) {
        const int left = origin.x() + frame_->ItemView().Left(kSquItemWord);
        const int right = left + frame_->ItemView().Width(kSquItemWord);
        const int y0 = origin.y() + shown->LineTop(line - shown->top);
        int ink = 0;
        for (int y = y0; y < origin.y() + shown->LineTop(line + 1 - shown->top); ++y)
            for (int x = left; x < right && x < shot.width(); ++x) ink += shot.pixel(x, y) != paper;
        return ink;
    };
    for (int line = 0; line < 2; ++line) EXPECT_GT(inkIn(line), 10) << "line " << line;
    // Two pixels below the end of the second entry. A third line drawn by mistake would leave ink
    // in this row.
    const int below = origin.y() + shown->LineTop(2 - shown->top) + 2;
    int stray = 0;
    for (int x = origin.x(); x < origin.x() + view->width() - 30; ++x) stray += shot.pixel(x, below) != paper;
    EXPECT_EQ(stray, 0);
    // The item bar on top, 16 pixels; the tabs at the bottom, captioned.
    EXPECT_EQ(frame_->findChild<QWidget*>(QStringLiteral("pnlItemBar"))->height(), 16);
    const QPoint tabsAt = Tabs()->mapTo(frame_.get(), QPoint(0, 0));
    const QPoint viewAt = frame_->Page(1)->View()->mapTo(frame_.get(), QPoint(0, 0));
    EXPECT_GT(tabsAt.y(), viewAt.y() + frame_->Page(1)->View()->height() - 2);
    EXPECT_EQ(Tabs()->tabText(0), "Fruit");
    EXPECT_EQ(Tabs()->tabText(1), "More");
    // The names are stored with a tab character between them, the form RestoreTabs reads back.
    EXPECT_EQ(AppProfile().ReadString(u"Common", u"TabNames", u"").view(), u"Fruit\tMore");
}

// --- the facade ---------------------------------------------------------------------

TEST_F(FrameTest, CloseDictionaryWithoutAskingRefusesWhileOpeningOrEditing) {
    auto edits = std::make_unique<PendingEdits>();
    PendingEdits* pending = edits.get();
    frame_->SetObjectEdits(std::move(edits));
    ASSERT_TRUE(frame_->AddPage());
    TSquareIF* page = frame_->ActivePage();
    EXPECT_TRUE(page->CloseDictionary(false));
    // Set by hand to stand for a dictionary that is just being opened. It is cleared again before
    // the edit is added, so that the last refusal has the edit as its one cause.
    page->Engine()->opening = true;
    EXPECT_FALSE(page->CloseDictionary(false));
    page->Engine()->opening = false;
    pending->count = 1;
    EXPECT_FALSE(page->CloseDictionary(false));
}

TEST_F(FrameTest, CompareCurWordAndStatusCount) {
    ASSERT_TRUE(frame_->AddPage());
    TSquareIF* page = frame_->ActivePage();
    Squre* e = page->Engine();
    EXPECT_EQ(page->CompareCurWord(), 0);
    e->srch.kind = SrchStat::kKindSearch;
    Japa entry;
    // Gives "w1000" to "w1255": four digits throughout, so the words are in order as they are
    // added.
    for (int i = 0; i < 256; ++i) e->pool.AddCopy(Utf8ToU16("w" + std::to_string(1000 + i)).c_str(), entry, 0);
    e->top = 0;
    e->srch.state = 0;
    EXPECT_EQ(e->GetStatusCount(), 256);
    // The sign tells whether the number is final. With the list at its top and no search running
    // it is 256. Scrolled down by three, or with the forward search still on, the same 256 entries
    // are reported as -256, meaning there may be more.
    e->top = 3;
    EXPECT_EQ(e->GetStatusCount(), -256);
    e->top = 0;
    e->srch.state = SrchStat::kForward;
    EXPECT_EQ(e->GetStatusCount(), -256);
}

}  // namespace

TEST_F(FrameTest, TheAutomaticLinkSwitchReachesEveryPage) {
    ASSERT_TRUE(frame_->AddPage());
    // Switched off before the second page exists, so that page has to take the setting over from
    // the frame when it is made, while the first is reached by the call itself. Switching it on
    // then has to reach both.
    frame_->SetAutoLink(false);
    ASSERT_TRUE(frame_->AddPage());
    for (int i = 0; i < frame_->GetPageCount(); ++i) EXPECT_FALSE(frame_->Page(i)->Engine()->autoLinkEnabled) << i;
    frame_->SetAutoLink(true);
    for (int i = 0; i < frame_->GetPageCount(); ++i) EXPECT_TRUE(frame_->Page(i)->Engine()->autoLinkEnabled) << i;
}

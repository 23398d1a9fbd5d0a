// The pop-up windows driven as a user drives them, offscreen: the options
// dialog, the adapters' release protocol, the base window's fade, word,
// speech, update, clamp and command rules, the result window's counter,
// size, drag, resize, history, copy and menu, and the menu window.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QTimer>

#include <memory>

#include "foundation/ui/screens.h"
#include "foundation/clipboard.h"
#include "platform/ui/app_message.h"
#include "foundation/string_list.h"
#include "popup/ui/japa_frame.h"
#include "popup/ui/menu_window.h"
#include "popup/ui/popup_config_dialog.h"
#include "popup_fixture.h"
#include "settings/qn_profile.h"
#include "settings/reg_key.h"

namespace {

// --- options dialog ---------------------------------------------------------

class OptionsDialog : public PopupTest {};

// The slider holds the distance from opaque, 255 minus Alpha: 244 shows as 11, and a slider at 0
// is stored as 255. The delay field counts whole hundreds: 550 shows as 5, and OK stores that 5 as
// 500, so the remainder of 50 is lost even though nobody edited the field.
TEST_F(OptionsDialog, AlphaAndDelayGoThroughTheirControlsAndASecondOpenDoesNothing) {
    PopupOptions().Alpha = 244;
    PopupSearchWindowSettings().Delay = 550;
    int alphaShown = -1, delayShown = -1;
    bool secondOpened = false;
    // ShowPopupConfigDialog returns only when the dialog has closed, so the steps are queued first
    // and run from the dialog's own event loop. The results are kept in locals and checked after
    // the call.
    QTimer::singleShot(0, [&] {
        TPopupConfigDialog* d = OpenPopupConfigDialog();
        ASSERT_NE(d, nullptr);
        alphaShown = d->findChild<QSlider*>("tbAlpha")->value();
        delayShown = d->findChild<QLineEdit*>("edDelayTime")->text().toInt();
        ShowPopupConfigDialog(nullptr, 1);  // returns at once
        secondOpened = OpenPopupConfigDialog() != d;
        d->findChild<QSlider*>("tbAlpha")->setValue(0);
        d->findChild<QPushButton*>("btnOk")->click();
    });
    ShowPopupConfigDialog(nullptr, 1);
    EXPECT_EQ(alphaShown, 11);
    EXPECT_EQ(delayShown, 5);
    EXPECT_FALSE(secondOpened);
    // OK writes each value twice, to the live options and to the PSWindow section of the profile;
    // both are checked.
    EXPECT_EQ(PopupOptions().Alpha, 255);
    EXPECT_EQ(PopupSearchWindowSettings().Delay, 500);
    EXPECT_EQ(AppProfile().ReadInteger(u"PSWindow", u"Delay", 0), 500);
    EXPECT_EQ(AppProfile().ReadInteger(u"PSWindow", u"Alpha", 0), 255);
    EXPECT_EQ(OpenPopupConfigDialog(), nullptr);
}

TEST_F(OptionsDialog, ADelayOutOfRangeKeepsTheDialogOpen) {
    bool stillOpen = false;
    QTimer::singleShot(0, [&] {
        TPopupConfigDialog* d = OpenPopupConfigDialog();
        // At a hundred per unit, 500 would mean a delay of 50000, which the dialog refuses.
        d->findChild<QLineEdit*>("edDelayTime")->setText("500");
        // The range message is a box of its own; close it when it shows.
        QTimer::singleShot(0, [] {
            if (QWidget* box = QApplication::activeModalWidget()) box->close();
        });
        // The click returns only after the range message has gone, so the timer that closes the
        // message must be queued before it.
        d->findChild<QPushButton*>("btnOk")->click();
        stillOpen = OpenPopupConfigDialog() == d && d->isVisible();
        // The 3 is a valid entry that would be stored as 300, so the unchanged 500 at the end
        // shows that Cancel drops it and not that the range check does.
        d->findChild<QLineEdit*>("edDelayTime")->setText("3");
        d->findChild<QPushButton*>("btnCancel")->click();
    });
    ShowPopupConfigDialog(nullptr, 1);
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(PopupSearchWindowSettings().Delay, 500);  // cancelled
}

TEST_F(OptionsDialog, TheGroupKeyHoldsTheRecordWhenTheGroupKeepsItsOwn) {
    std::unique_ptr<TRegKey> parent(AppProfile().CreateKey(u"PopupTests"));
    // Removes what an earlier run may have stored, so the 250 read below can only come from this
    // dialog.
    parent->DeleteKey(u"Group");
    // The service answers with the group's key and reports through uniq which records the group
    // keeps for itself. Here that is the pop-up record, and the dialog shows it as a ticked
    // cbUniq.
    PopupServices().openGroupKey = [&](int* uniq) {
        *uniq = kUniqPopup;
        return parent->CreateKey(u"Group");
    };
    AppProfile().WriteInteger(u"PSWindow", u"Alpha", 200);
    QTimer::singleShot(0, [] {
        TPopupConfigDialog* d = OpenPopupConfigDialog();
        EXPECT_TRUE(d->findChild<QCheckBox*>("cbUniq")->isChecked());
        d->findChild<QSlider*>("tbAlpha")->setValue(5);
        d->findChild<QPushButton*>("btnOk")->click();
    });
    // The second argument is 0 here, where the other tests pass 1: with it the dialog works on the
    // group's key and leaves the PSWindow record alone.
    ShowPopupConfigDialog(nullptr, 0);
    std::unique_ptr<TRegKey> key(parent->CreateKey(u"Group"));
    // The slider at 5 is stored as 255 - 5 = 250 under the group, while the 200 written to
    // PSWindow before the dialog opened must survive.
    EXPECT_EQ(key->ReadInteger(u"Alpha", 0), 250);
    EXPECT_EQ(AppProfile().ReadInteger(u"PSWindow", u"Alpha", 0), 200);
    TPopupOptions loaded;
    LoadPopupOptions(loaded, key.get(), kUniqPopup);
    EXPECT_EQ(loaded.Alpha, 250);
    LoadPopupOptions(loaded, nullptr, kUniqPopup);  // no key open: PSWindow
    EXPECT_EQ(loaded.Alpha, 200);
}

// --- adapters -----------------------------------------------------------------

class CountedAdapter : public TPopupWindowUser {
public:
    // The flag belongs to the test and must outlive the adapter, because the destructor writes
    // through this pointer.
    explicit CountedAdapter(bool* gone) : TPopupWindowUser(nullptr), gone_(gone) {}
    ~CountedAdapter() override { *gone_ = true; }

private:
    bool* gone_;
};

// An adapter is deleted when two things have happened, in either order: its holder released it and
// its form closed. The first half closes before releasing, the second releases before closing.
TEST_F(PopupTest, AdaptersLiveUntilTheirFormClosesWhenReleased) {
    bool gone = false;
    auto* held = new CountedAdapter(&gone);
    TPopupBaseWindow* form = held->Form();
    held->Show();
    // Taken after Show, so this form is already counted and its closing must lower the number by
    // exactly one. A fixed number would depend on what else is in the map.
    const int mapped = TPopupBaseWindowUser::MapSize();
    form->close();  // event 241 with the adapter still held
    EXPECT_FALSE(gone);
    EXPECT_EQ(held->GetHandle(), nullptr);
    EXPECT_EQ(TPopupBaseWindowUser::MapSize(), mapped - 1);
    held->Release();  // no form: deleted at once
    EXPECT_TRUE(gone);

    gone = false;
    auto* released = new CountedAdapter(&gone);
    released->Show();
    // The window is destroyed later through the event queue, so a QPointer is used to see it go.
    // The adapter's own flag is already set when close() returns.
    QPointer<TPopupBaseWindow> shown = released->Form();
    released->Release();
    EXPECT_FALSE(gone);
    shown->close();
    EXPECT_TRUE(gone);
    Settle();
    EXPECT_TRUE(shown.isNull());
}

// A window may outlive its search only after Detach, which clears its link to the search. Without
// Detach the search closes the window in its destructor, as the second block shows.
TEST_F(PopupTest, AWindowThatOutlivesItsSearchNeverCallsIntoIt) {
    QPointer<TPopupBaseWindow> window;
    {
        TPopupSearch search;
        search.ShowLinkTarget(nullptr, u"fox", false);
        ASSERT_TRUE(search.IsOpen());
        window = search.ResultAdapter()->Form();
        search.Detach();  // the window stays, released
        EXPECT_EQ(window->PopupSearch(), nullptr);
    }
    ASSERT_FALSE(window.isNull());
    window->close();  // Cleanup must not reach the destroyed search
    Settle();
    EXPECT_TRUE(window.isNull());
    {
        TPopupSearch search;
        search.ShowLinkTarget(nullptr, u"fox", false);
        window = search.ResultAdapter()->Form();
    }  // the search's end closes its held window
    // The close made by the destructor leaves the deletion of the window to the event loop, so it
    // has to run before the pointer is checked.
    Settle();
    EXPECT_TRUE(window.isNull());
}

// --- base window ----------------------------------------------------------------

class CountingWindow : public TPopupBaseWindow {
public:
    // A fixed size is set because no content gives this window one. The two overrides only count,
    // so the tests see when the base class asks for speech or for an update without either taking
    // place.
    CountingWindow() : TPopupBaseWindow(nullptr) { resize(200, 100); }
    void OnSpeechRequest() override { ++speech; }
    void UpdateContent() override { ++updates; }
    int speech = 0, updates = 0;
};

TEST_F(PopupTest, FadeInStepsAndItsSetting) {
    CountingWindow w;
    w.show();
    std::vector<int> alphas = {w.AppliedAlpha()};
    // FadeTick is called by hand and no events run in between, so the timer cannot add steps of
    // its own and the list is exact.
    while (w.tmFadeIn.isActive()) {
        w.FadeTick();
        alphas.push_back(w.AppliedAlpha());
    }
    // Each tick adds 25 percent of the final alpha: 244 * 25 / 100 = 61, so four ticks lead from 0
    // to 244, and the timer stops there.
    EXPECT_EQ(alphas, (std::vector<int>{0, 61, 122, 183, 244}));

    // A step of 100 percent reaches the final alpha inside show(), and the timer is left stopped.
    AppProfile().WriteInteger(u"Common", u"FadeInStep", 100);
    CountingWindow at_once;
    at_once.show();
    EXPECT_EQ(at_once.AppliedAlpha(), 244);
    EXPECT_FALSE(at_once.tmFadeIn.isActive());

    // A step of 0 must not leave the window transparent for good. The fade still ends after 100
    // ticks, as it would with a step of 1 percent.
    AppProfile().WriteInteger(u"Common", u"FadeInStep", 0);
    CountingWindow slow;
    slow.show();
    int ticks = 0;
    // The bound of 1000 ends the loop if the timer never stops, so such an error fails the check
    // below and does not hang the test.
    while (slow.tmFadeIn.isActive() && ticks < 1000) {
        slow.FadeTick();
        ++ticks;
    }
    EXPECT_EQ(ticks, 100);
    // The profile outlives this window, so the step the first part counted on is put back for
    // later tests.
    AppProfile().WriteInteger(u"Common", u"FadeInStep", 25);
}

TEST_F(PopupTest, SetWordFoldsLineBreaksAndAsksForSpeechOnce) {
    struct Case {
        std::u16string in, out;
    };
    // A run of line breaks becomes one space. A break at the start gives none, and a break after
    // an existing space adds no second one.
    for (const Case& c : {Case{u"a\r\nb", u"a b"}, Case{u"\r\nab", u"ab"}, Case{u"a \nb", u"a b"},
                          Case{u"a\n\nb", u"a b"}}) {
        CountingWindow w;
        w.SetWord(c.in, true);
        EXPECT_EQ(w.Word(), c.out);
    }
    CountingWindow w;
    // Speech is asked for from the event loop, so the counter is read after Settle. Setting the
    // same word twice before that gives one request, not two.
    w.SetWord(u"cat", false);
    w.SetWord(u"cat", false);
    Settle();
    EXPECT_EQ(w.speech, 1);
    w.SetWord(u"dog", false);
    Settle();
    EXPECT_EQ(w.speech, 2);
    // The second argument marks a text that is not to be spoken, such as a progress message, so
    // the count stays at 2.
    w.SetWord(u"Searching...", true);
    Settle();
    EXPECT_EQ(w.speech, 2);
}

TEST_F(PopupTest, UpdatesWithinTwoSecondsAreThrottled) {
    CountingWindow w;
    // The first message updates at once. The next two fall into the waiting time and together
    // leave one update pending.
    for (int i = 0; i < 3; ++i) SendAppMessage(&w, kMsgPopupUpdate, 0, 0);
    SendAppMessage(&w, kMsgPopupUpdate, 1, 0);  // ignored
    EXPECT_EQ(w.updates, 1);
    // The first tick carries out the pending update and brings the count to 2. The second tick
    // finds nothing pending and leaves it there.
    w.UpdateTick();
    EXPECT_EQ(w.updates, 2);
    w.UpdateTick();
    EXPECT_EQ(w.updates, 2);
}

TEST_F(PopupTest, ClampKeepsARectangleSixteenPixelsInsideTheWorkArea) {
    QRect area;
    GetRectWorkArea(QRect(0, 0, 10, 10), &area);
    // A rectangle as wide as the work area cannot fit between the margins, so it loses 16 pixels
    // on each side, 32 in all, and starts at the left margin.
    const QRect wide = TPopupBaseWindow::ClampToWorkArea(QRect(area.left() + 50, area.top() + 20, area.width(), 50));
    EXPECT_EQ(wide.width(), area.width() - 32);
    EXPECT_EQ(wide.left(), area.left() + 16);
    const QRect low = TPopupBaseWindow::ClampToWorkArea(QRect(area.left() + 40, area.bottom() - 10, 100, 100));
    // The lower edge is computed as top plus height because QRect::bottom() is one less than that.
    // The rectangle is moved up with its size kept, and its left edge, already inside the margin,
    // does not change.
    EXPECT_EQ(low.top() + low.height(), area.top() + area.height() - 16);
    EXPECT_EQ(low.left(), area.left() + 40);
}

// The callback is a plain function and cannot carry a test's state, so the codes go into these
// globals. A test must set g_codeCount to 0 before it counts; codes after the fourth are dropped.
intptr_t g_codes[4];
int g_codeCount = 0;
intptr_t RecordCode(QObject*, int code, TPopupBaseWindow*, intptr_t) {
    if (g_codeCount < 4) g_codes[g_codeCount++] = code;
    return 0;
}

TEST_F(PopupTest, WebSiteCommandsCarryTheSiteInTheirCode) {
    QObject owner;
    CountingWindow w;
    w.SetOwner(&owner);
    w.SetCallback(&RecordCode);
    g_codeCount = 0;
    w.Command(1400);
    w.Command(1401);
    w.Command(302);
    ASSERT_EQ(g_codeCount, 3);
    // Commands from 1400 on are sites. The second lowest byte of the code holds the site's index
    // plus 2, so 1400 gives 0x02 and 1401 gives 0x03, both over the low byte 0x77. The top bit
    // makes the int negative and the wider type extends its sign, hence the cast to 32 bits.
    EXPECT_EQ(static_cast<uint32_t>(g_codes[0]), 0x80000277u);
    EXPECT_EQ(static_cast<uint32_t>(g_codes[1]), 0x80000377u);
    EXPECT_EQ(static_cast<uint32_t>(g_codes[2]), 0x8000010Du);
}

// --- result window ----------------------------------------------------------------

class ResultWindow : public PopupTest {
protected:
    // A result window of `word` through the search, with `hits` hits.
    TPopupWindow* Show(TPopupSearch& search, const std::u16string& word, int hits = 1) {
        // The first hit is the word itself and the others carry their index, so three hits for fox
        // are fox, fox1 and fox2. They must be in the list before ShowLinkTarget builds the
        // window.
        for (int i = 0; i < hits; ++i)
            search.Hits().Add(new MATCHINFO((i ? word + Utf8ToU16(std::to_string(i)) : word).c_str(), 0, 1));
        search.ShowLinkTarget(nullptr, word, false);
        auto* w = dynamic_cast<TPopupWindow*>(search.ResultAdapter()->Form());
        // Lets the pending layout and show events run, so callers can read sizes and positions.
        // The window belongs to the search, and the pointer is good only while that window is
        // open.
        QApplication::processEvents();
        return w;
    }
};

TEST_F(ResultWindow, HitCounterShowsFromTwoHitsOn) {
    TPopupSearch ten;
    TPopupWindow* w = Show(ten, u"fox", 10);
    auto* nums = w->findChild<QLabel*>("lbNums");
    // isVisibleTo asks about the label relative to its window, so the answer does not depend on
    // the window itself being on screen.
    EXPECT_TRUE(nums->isVisibleTo(w));
    // The window opens at the last number, and NextHit(false) counts down from it.
    EXPECT_EQ(nums->text(), "10/10");
    ten.NextHit(false);
    EXPECT_EQ(nums->text(), "9/10");
    TPopupSearch one;
    TPopupWindow* single = Show(one, u"cat");
    EXPECT_FALSE(single->findChild<QLabel*>("lbNums")->isVisibleTo(single));
}

TEST_F(ResultWindow, SizeFollowsTheContentWithinItsLimits) {
    TPopupSearch search;
    TPopupWindow* w = Show(search, u"fox");
    const QSize small = w->ContentSize();
    EXPECT_GE(small.width(), 48);
    // The text is 1000 characters on one line, too long for the width limit of 640, so the window
    // has to grow in both directions.
    std::u16string long_text;
    for (int i = 0; i < 200; ++i) long_text += u"word ";
    w->Frame()->SetEntry(new Japa);
    auto* e = new Japa;
    e->translation = long_text.c_str();
    w->SetEntry(e);
    // SetEntry alone does not fix the size; Prepare runs the size loop, and ContentSize is read
    // after it.
    w->Prepare();
    const QSize big = w->ContentSize();
    EXPECT_GT(big.height(), small.height());
    EXPECT_LE(big.width(), 640);
    EXPECT_GT(big.width(), small.width());
}

// A window that showed a short word takes a longer entry: the entry is
// laid out once, at the width the window settles at. Laid out at the
// narrow width first, it was tall enough to show a scroll bar, and the
// first paint then had every line a scroll bar narrower than the window
// and a scroll bar the entry did not need.
TEST_F(ResultWindow, ANewEntryIsLaidOutAtTheWindowsFinalWidth) {
    TPopupSearch search;
    TPopupWindow* w = Show(search, u"fox");
    TJapaFrame* f = w->Frame();
    QScrollArea* scroller = f->Scroller();
    // The viewport's width while the short word is shown. It is kept to prove later that the
    // window really grew.
    const int narrow = scroller->viewport()->width();
    std::u16string text;
    for (int i = 0; i < 8; ++i) text += u"a line of several words that a narrow window wraps many times\n";
    auto* e = new Japa;
    e->translation = text.c_str();
    w->SetEntry(e);
    w->Prepare();
    // As the first paint finds it, before any queued scroll bar change.
    const int full = scroller->contentsRect().width();
    ASSERT_GT(full, narrow + 100);
    EXPECT_FALSE(scroller->verticalScrollBar()->isVisible());
    EXPECT_EQ(f->PaintBox()->width(), full);
    int widest = 0;
    // Laid out at the full width the entry fits the viewport's height, so there is no reason for a
    // scroll bar.
    EXPECT_LE(f->Measure(full, &widest), scroller->viewport()->height());
    // Queued layout changes run now, and the state found before them must still hold.
    QApplication::processEvents();
    EXPECT_EQ(f->PaintBox()->width(), scroller->viewport()->width());
    EXPECT_FALSE(scroller->verticalScrollBar()->isVisible());
}

TEST_F(ResultWindow, ADragUnderEightPixelsIsAClickAndALongerOneStoresThePlace) {
    // Writes -1 for the column so that a position left by an earlier run cannot pass for the one
    // this drag stores.
    AppProfile().WriteInteger(u"PSWindow", u"FixedX", -1);
    TPopupSearch search;
    TPopupWindow* w = Show(search, u"fox");
    // The window may be deleted during the test, and the guard then turns null. The plain pointer
    // must not be used after that.
    QPointer<TPopupWindow> guard = w;
    QWidget* title = w->findChild<QWidget*>("pnlTitle");
    const QPoint start = w->pos();
    QTest::mousePress(title, Qt::LeftButton, {}, QPoint(20, 10));
    // The press goes to the title but the moves and the release go to the window, so the point is
    // converted from title to window coordinates. From (20, 10) to (60, 40) is 40 by 30 pixels,
    // well over the limit of eight.
    QTest::mouseMove(w, w->mapFromGlobal(title->mapToGlobal(QPoint(60, 40))));
    QTest::mouseRelease(w, Qt::LeftButton, {}, w->mapFromGlobal(title->mapToGlobal(QPoint(60, 40))));
    Settle();
    // A drag this long must not count as a click, so the window is still there.
    ASSERT_FALSE(guard.isNull());
    EXPECT_NE(w->pos(), start);
    EXPECT_EQ(AppProfile().ReadInteger(u"PSWindow", u"FixedX", -1), w->x());
    EXPECT_EQ(AppProfile().ReadInteger(u"PSWindow", u"FixedY", -1), w->y());
    // A later pop-up with the fixed position opens there.
    PopupOptions().FixPos = true;
    TPopupSearch fixed;
    TPopupWindow* f = Show(fixed, u"cat");
    EXPECT_EQ(f->pos(), w->pos());
    PopupOptions().FixPos = false;
    // Five pixels with flag 0x4 (every launched result window has it) close it.
    const QPoint at = title->mapTo(w, QPoint(20, 10));
    QTest::mousePress(title, Qt::LeftButton, {}, QPoint(20, 10));
    QTest::mouseMove(w, at + QPoint(5, 5));
    QTest::mouseRelease(w, Qt::LeftButton, {}, at + QPoint(5, 5));
    Settle();
    EXPECT_TRUE(guard.isNull());
}

// The window is as wide as the size loop's width, or the entry's widest
// line and the margin when that is less, plus its frame on both sides; the
// entry is laid out at that width (no column of an earlier size inside a
// wider window, whatever order the sizes reach the window in); a one-line
// entry gets a window of the title and one line; a long one stops at the
// stored height.
struct LayoutCase {
    // Becomes part of the test's name and of the picture's file name, so it must be made of
    // letters and digits and differ from case to case.
    const char* name;
    const char16_t* word;
    const char16_t* translation;
};
class ResultWindowLayout : public ResultWindow, public ::testing::WithParamInterface<LayoutCase> {};

TEST_P(ResultWindowLayout, TheEntryFillsTheContentWidthInsideTheFrame) {
    // A low stored height makes the limit easy to reach: a content of 300 pixels gives a window of
    // 160 plus the frame on both sides, while a one-line entry keeps its own height.
    AppProfile().WriteInteger(u"PSWindow", u"Height", 160);
    TPopupSearch search;
    TPopupWindow* w = Show(search, GetParam().word);
    auto* e = new Japa;
    e->translation = GetParam().translation;
    w->SetEntry(e);
    w->Prepare();
    const TPopupWindow::TSizing sizing = w->Sizing();
    const int frame = TPopupBaseWindow::kFrameWidth;
    EXPECT_EQ(w->ContentSize().width(), std::min(sizing.loopWidth, sizing.textWidth + sizing.margin));
    EXPECT_EQ(w->width(), w->ContentSize().width() + 2 * frame);
    EXPECT_EQ(w->height(), std::min(w->ContentSize().height(), 160) + 2 * frame);
    // A size that the window manager confirms late, then the final one.
    const QSize final = w->size();
    // The narrow size stands for an outdated one that arrives after Prepare. The entry must be
    // laid out again when the final size follows, or its lines would stay in a narrow column.
    w->resize(194, 38);
    QApplication::processEvents();
    w->resize(final);
    QApplication::processEvents();
    TJapaFrame* f = w->Frame();
    EXPECT_EQ(f->mapTo(w, QPoint(0, 0)).x(), frame);
    EXPECT_EQ(f->PaintBox()->width(), f->Scroller()->viewport()->width());
    // A visible scroll bar takes its width from the paint box, so the two together must fill the
    // content width. A hidden one counts as 0.
    const int scrollBar = f->Scroller()->verticalScrollBar()->isVisible() ? f->Scroller()->verticalScrollBar()->width() : 0;
    EXPECT_EQ(f->PaintBox()->width() + scrollBar, w->ContentSize().width());
    // Of the three entries only the 14 characters of "a small animal" are short enough for this
    // check.
    if (std::u16string(GetParam().translation).size() < 20) {
        // One line under the title: not three lines tall.
        const int title = w->findChild<QWidget*>("pnlTitle")->height();
        EXPECT_LT(w->ContentSize().height(), title + 2 * f->LineHeight());
    }
    w->grab().save(QString::fromStdString(ScreenshotPath(std::string("popup_layout_") + GetParam().name + ".png")));
    // The height is kept in the profile, so the tests that follow need their 400 back.
    AppProfile().WriteInteger(u"PSWindow", u"Height", 400);
}

INSTANTIATE_TEST_SUITE_P(
    Entries, ResultWindowLayout,
    ::testing::Values(
        LayoutCase{"OneWord", u"cat", u"a small animal"},
        LayoutCase{"LongLatin", u"comprehensive",
                   u"Including or dealing with all or nearly all elements or aspects of something; of large content "
                   u"or scope; wide-ranging. The comprehensive review covered every chapter of the manuscript, from "
                   u"the opening argument to the appendices, and compared each claim with the sources cited."},
        LayoutCase{"Japanese", u"辞書",
                   u"じしょ。言葉を集めて一定の順序に並べ、その読み方・意味・語源・用例などを説明した書物。辞典。"
                   u"字引。国語辞書、英和辞書、漢和辞書などがある。"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ResultWindow, OnlyAUserResizeIsStored) {
    AppProfile().WriteInteger(u"PSWindow", u"Width", 640);
    TPopupSearch search;
    TPopupWindow* w = Show(search, u"fox");
    // A resize made in code sends no mouse events, so the stored width must stay at 640.
    w->resize(300, 200);  // the program's own layout
    EXPECT_EQ(AppProfile().ReadInteger(u"PSWindow", u"Width", 0), 640);
    // Two pixels inside the lower right corner lies on the window's frame, where a press starts a
    // resize in both directions.
    const QPoint corner(w->width() - 2, w->height() - 2);
    QTest::mousePress(w, Qt::LeftButton, {}, corner);
    QTest::mouseMove(w, corner + QPoint(40, 30));
    QTest::mouseRelease(w, Qt::LeftButton, {}, corner + QPoint(40, 30));
    // Compared with the size the window really took and not with 300 + 40, so limits or rounding
    // in the resize do not matter here.
    EXPECT_EQ(AppProfile().ReadInteger(u"PSWindow", u"Width", 0), w->width());
    EXPECT_EQ(AppProfile().ReadInteger(u"PSWindow", u"Height", 0), w->height());
    AppProfile().WriteInteger(u"PSWindow", u"Width", 640);
    AppProfile().WriteInteger(u"PSWindow", u"Height", 400);
}

TEST_F(ResultWindow, HistoryIsRecordedOnlyAfterTheMinimumTime) {
    std::vector<std::u16string> recorded;
    PopupServices().recordHistory = [&](const std::u16string& w, const std::u16string&) { recorded.push_back(w); };
    // With 900 the window closes too early and records nothing; with 1000 it reaches the minimum,
    // so one fox remains in the list. The time the test itself takes is added to the offset, which
    // leaves the first case about 100 ms to spare.
    for (int ms : {900, 1000}) {
        TPopupSearch search;
        TPopupWindow* w = Show(search, u"fox");
        w->SetRecordHistory(true);
        // The offset moves the pop-up's clock forward instead of waiting. It is set after the
        // window has opened, so it counts as time shown, and cleared before the next window opens.
        SetPopupTickOffset(ms);
        w->close();
        SetPopupTickOffset(0);
        Settle();
    }
    EXPECT_EQ(recorded, std::vector<std::u16string>{u"fox"});
}

TEST_F(ResultWindow, CopyPartsJoinTheirTextsWithLineFeeds) {
    TPopupSearch search;
    // The word is in none of the test dictionaries, so the copied text can come only from the word
    // itself and the entries set below.
    TPopupWindow* w = Show(search, u"zzzz");
    auto clip = [] {
        std::u16string t;
        Clipboard().GetText(nullptr, &t);
        return t;
    };
    auto* e = new Japa;
    e->pronunciation = u"pron";
    w->Frame()->SetEntry(e);  // no translation
    // The argument is a set of bits. 5 asks for two parts, but the entry has no translation, so
    // only the word is copied and no line feed is left at the end. 7 adds bit 2, the
    // pronunciation.
    ASSERT_TRUE(w->CopyParts(5));
    EXPECT_EQ(clip(), u"zzzz");
    ASSERT_TRUE(w->CopyParts(7));
    EXPECT_EQ(clip(), u"zzzz\npron");
    auto* full = new Japa;
    full->translation = u"a word\nof two lines";
    full->example = u"never copied";
    w->Frame()->SetEntry(full);
    // Even with all five low bits set the example stays out. The line feed inside the translation
    // is kept, and the missing pronunciation leaves no empty line.
    ASSERT_TRUE(w->CopyParts(31));
    EXPECT_EQ(clip(), u"zzzz\na word\nof two lines");
}

TEST_F(ResultWindow, AMediaFileThatCannotBeOpenedGivesNoPanel) {
    TPopupSearch search;
    TPopupWindow* w = Show(search, u"fox");
    // A failed open is reported by the return value, and no half-built panel may remain among the
    // window's children.
    EXPECT_FALSE(w->AddMediaPanel(u"00000001", Utf8ToU16(folder_ + "/missing.avi"), nullptr));
    EXPECT_EQ(w->findChild<QWidget*>("MCIPanel"), nullptr);
    // The window goes on working.
    EXPECT_TRUE(w->CopyParts(1));
}

TEST_F(ResultWindow, MenuStatesFollowTheWordAndTheFlags) {
    TPopupSearch search;
    TPopupWindow* w = Show(search, u"fox");
    auto act = [w](const char* n) { return w->findChild<QAction*>(n); };
    // The states are worked out by this call, so it is repeated after every change of the flags or
    // the word.
    w->UpdateMenuStates();
    EXPECT_TRUE(act("miNextHit")->isVisible());
    EXPECT_TRUE(act("miToMain")->isVisible());
    EXPECT_TRUE(act("miConfig")->isVisible());
    EXPECT_FALSE(act("miGoogleTrans")->isVisible());
    // The new flags are added to the present ones. Together they hide the hit, edit and settings
    // items but leave the way to the main window.
    w->SetFlags(w->Flags() | 0x4000000 | 0x10000);
    w->UpdateMenuStates();
    EXPECT_FALSE(act("miNextHit")->isVisible());
    EXPECT_FALSE(act("miEdit")->isVisible());
    EXPECT_TRUE(act("miToMain")->isVisible());
    EXPECT_FALSE(act("miConfig")->isVisible());
    // Without a word there is nothing to take to the main window, so that item goes too, while the
    // copy items remain.
    w->SetWord(u"", true);
    w->UpdateMenuStates();
    EXPECT_FALSE(act("miToMain")->isVisible());
    EXPECT_TRUE(act("miCopy")->isVisible());
    EXPECT_TRUE(act("miCopyWord")->isVisible());
}

// --- menu window ------------------------------------------------------------------

class MenuWindow : public PopupTest {
protected:
    std::unique_ptr<TMenuWindow> Make(const std::u16string& word) {
        auto m = std::make_unique<TMenuWindow>(nullptr);
        m->SetOwner(&owner_);
        m->SetCallback(&RecordCode);
        // The word takes index 0, so the items added below start at 1: "To the main window" is 1,
        // "Web site" 2, "Edit" 4 and "Settings" 6. The tests rely on these numbers.
        m->SetWord(word, true);
        m->AddItem(u"To the main window", 302, 0, true);
        m->AddItem(u"\tWeb site", 1400, 0x77, true);
        m->AddItem(u"Copy", 167, 0x4045, true);
        m->AddItem(u"Edit", 168, 0x400D, true);
        m->AddItem(u"Read aloud", 169, 0x4052, true);
        m->AddItem(u"Settings", 1, 0x4047, true);
        m->SetInitialSelection(1);
        m->move(100, 100);
        m->show();
        // Reset after show(), so a code sent while the menu is set up is not counted.
        g_codeCount = 0;
        return m;
    }
    QObject owner_;
};

TEST_F(MenuWindow, ALongWordIsCutToFortyCharacters) {
    auto m = Make(std::u16string(45, u'a'));
    EXPECT_EQ(m->Item(0).text, std::u16string(40, u'a') + u"...");
    EXPECT_EQ(m->Selected(), 1);
}

TEST_F(MenuWindow, FirstLettersArrowsAndTheWheel) {
    auto m = Make(u"zebra");
    // Starting from the last item means that a match at index 0 is found only if the search goes
    // on past the end of the list.
    m->Select(m->GetItemCount() - 1);
    m->CharTyped(u'z');  // only the first item starts with it
    EXPECT_EQ(m->Selected(), 0);
    m->CharTyped(u'q');  // no item: nothing changes
    EXPECT_EQ(m->Selected(), 0);
    m->CharTyped(u'w');  // a leading TAB is skipped
    EXPECT_EQ(m->Selected(), 2);
    m->Select(m->GetItemCount() - 1);
    m->HandleKey(0x28, 0);  // Down on the last wraps
    EXPECT_EQ(m->Selected(), 0);
    m->Select(m->GetItemCount() - 1);
    // One notch downwards. Unlike the Down key, the wheel stops at the last item and does not wrap
    // to the first.
    QWheelEvent down(QPointF(5, 5), QPointF(105, 105), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                     Qt::NoScrollPhase, false);
    QApplication::sendEvent(m.get(), &down);
    EXPECT_EQ(m->Selected(), m->GetItemCount() - 1);
}

TEST_F(MenuWindow, CtrlEnterRunsTheEditItemAndEnterTheSelection) {
    auto m = Make(u"zebra");
    m->Select(1);
    // Ctrl+Enter ignores the selection, which is on item 1, and sends the code of the edit item.
    // The selection stays where it was, so the plain Enter that follows sends that of item 1.
    QTest::keyClick(m.get(), Qt::Key_Return, Qt::ControlModifier);
    ASSERT_EQ(g_codeCount, 1);
    EXPECT_EQ(static_cast<uint32_t>(g_codes[0]), 0x8000080Du);  // edit
    QTest::keyClick(m.get(), Qt::Key_Return);
    ASSERT_EQ(g_codeCount, 2);
    EXPECT_EQ(static_cast<uint32_t>(g_codes[1]), 0x8000010Du);  // to the main window
}

TEST_F(MenuWindow, OnlyASuggestionForItsOwnWordIsTaken) {
    auto m = Make(u"helo");
    // The list as the suggestion fetch sends it: the texts, then the word.
    tnstrW_vec older;
    older.Add(u"world");
    older.Add(u"wrld");
    // The last text names the word the list was fetched for. It is "wrld" and not the menu's
    // "helo", as when an answer comes late, so the list is ignored and the result stays 0.
    SendAppMessage(m.get(), kMsgPopupSuggest, 1, reinterpret_cast<intptr_t>(&older));
    EXPECT_EQ(m->Word(), u"helo");
    EXPECT_EQ(m->Result(), 0);
    tnstrW_vec mine;
    mine.Add(u"hello");
    mine.Add(u"helo");
    // This list ends in the menu's own word, so its first text replaces the word and the result
    // becomes 4. The message is handled before the call returns, so passing the address of a local
    // list is enough.
    SendAppMessage(m.get(), kMsgPopupSuggest, 1, reinterpret_cast<intptr_t>(&mine));
    EXPECT_EQ(m->Word(), u"hello");
    EXPECT_EQ(m->Result(), 4);
}

// While a search builds its windows each profile value is read once; the
// windows' own writes reach the store and later reads, and outside the
// scope every read goes to the store.
TEST_F(OptionsDialog, ProfileValuesAreReadOncePerPopupAndWrittenThrough) {
    AppProfile().WriteInteger(u"PSWindow", u"Width", 500);
    {
        PopupProfileScope scope;
        // This first read goes to the store and keeps 500 for the rest of the scope.
        EXPECT_EQ(PopupProfileInteger(u"PSWindow", u"Width", 640), 500);
        AppProfile().WriteInteger(u"PSWindow", u"Width", 510);  // behind the pop-up's back
        EXPECT_EQ(PopupProfileInteger(u"PSWindow", u"Width", 640), 500);
        // The kept value is tied to the default it was read with, so the default of 1 leads to a
        // new read and finds the 510.
        EXPECT_EQ(PopupProfileInteger(u"PSWindow", u"Width", 1), 510);  // another default reads anew
        // The write reaches the store and replaces what is kept under every default, so both reads
        // below give 520.
        PopupProfileWriteInteger(u"PSWindow", u"Width", 520);
        EXPECT_EQ(PopupProfileInteger(u"PSWindow", u"Width", 640), 520);
        EXPECT_EQ(PopupProfileInteger(u"PSWindow", u"Width", 1), 520);
        EXPECT_EQ(AppProfile().ReadInteger(u"PSWindow", u"Width", 0), 520);
    }
    AppProfile().WriteInteger(u"PSWindow", u"Width", 530);
    // The scope has ended and its kept values with it, so the direct write of 530 is seen at once.
    EXPECT_EQ(PopupProfileInteger(u"PSWindow", u"Width", 640), 530);
}

}  // namespace

// The shared mouse state machine over a small view of its own: items are
// rows 20 pixels high from y 0 to 100 (above and below them the stepping
// areas), each row has a text part left of x 50, an object from x 50 to
// 80, a link from x 100 to 120, and a button (id 5) right of x 200.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QObject>

#include <string>
#include <vector>

#include "dictionary/jlink.h"
#include "platform/ui/app_message.h"
#include "wordlist/mouse_capture_common.h"
#include "platform/event_wait.h"

namespace {

// One log shared by the object, the view and the capture, so a test can check the order of calls
// across the three. It is null outside the fixture, and Log then does nothing.
std::vector<std::string>* g_log = nullptr;
void Log(const std::string& s) {
    if (g_log) g_log->push_back(s);
}

// An object that records the mouse calls it gets and answers a press with a value chosen by the
// test.
class ProbeObject : public JLink {
public:
    explicit ProbeObject(uint8_t kind = 2) : JLink(kind, nullptr, 1) {}
    uint32_t GetStoredSize() override { return 0; }
    uint8_t* WriteStored(uint8_t* place, uint32_t) override { return place; }
    bool ReadStored(const uint8_t*, uint32_t) override { return true; }
    JLink* CloneFor(DicOwner*) override { return nullptr; }
    const char16_t* GetDisplayName(__tnstrW& out) override { return out.c_str(); }
    int CanOpen() override { return 1; }
    // The coordinates arrive relative to the object's corner: a press at 60,25 in the view is
    // logged as 10,5, because the object in row 1 starts at 50,20.
    int MousePress(DrawContext*, int, int, int x, int y, int, bool held) override {
        Log("press " + std::to_string(x) + "," + std::to_string(y) + (held ? " held" : ""));
        return pressAnswer;
    }
    bool MouseHover(DrawContext*, int x, int, bool inside) override {
        Log(std::string("hover ") + (inside ? "in " : "out ") + std::to_string(x));
        return false;
    }
    int MouseRelease(DrawContext*, int x, int, const char16_t*) override {
        Log("release " + std::to_string(x));
        return 0;
    }
    bool IsInlineAudio() override { return audio; }
    int pressAnswer = 0;
    // When set, a release over the object is followed by a request to open it.
    bool audio = false;
};

// Answers the state machine's questions from fixed geometry and logs what it is told to do.
// Drawing is only counted, not done.
class FakeView : public TMouseViewIFCommon {
public:
    // The result joins an area code with a row or button number in the low bits: y 25 gives
    // kAreaItem | 1. The button test comes first, so x from 200 on is the button at any height,
    // even above or below the rows.
    int HitArea(int x, int y, int mask, DrawRect* rect) override {
        if (x >= 200) {
            if (rect) *rect = DrawRect{200, 0, 220, 20};
            return kAreaButtonB | 5;
        }
        if (y < 0) return kAreaAbove;
        if (y >= 100) return kAreaBelow;
        return kAreaItem | (y / 20);
    }
    // True means a part was hit and part is filled in. On false only the nearest part is given:
    // the text part above or below the rows, which lets a held button go on stepping there, and -1
    // in the gaps beside the object.
    bool HitTest(int item, TMouseHitInfo* hit) override {
        if (hit->y < 0 || hit->y >= 100) {
            hit->nearPart = textPart;
            hit->nearPos = 0;
            return false;
        }
        if (hit->x < 50) {
            hit->part = textPart;
            hit->pos = hit->x;
            return true;
        }
        if (hit->x < 80) {
            hit->part = 16;
            hit->objLeft = 50;
            hit->objTop = item * 20;
            return true;
        }
        hit->nearPart = -1;
        return false;
    }
    // The rows share one object, so the same pointer can turn up under different items. The state
    // machine therefore has to compare the item as well as the object.
    JLink* GetObject(int, int index) override { return index == 0 ? &object : nullptr; }
    void RedrawObject(int item, int index) override { Log("redraw " + std::to_string(item)); }
    void ActivateObject(int item, int) override { Log("activate " + std::to_string(item)); }
    const char16_t* GetItemText(int) override { return u""; }
    void OpenObject(int item, int, int) override { Log("open " + std::to_string(item)); }
    void ObjectPressed(JLink*, int, int) override { Log("pressed"); }
    // Hands out no context, so code under test may only pass the pointer on. The count must be
    // back at 0 when a test ends.
    DrawContext* BeginDraw() override {
        ++draws;
        return nullptr;
    }
    void EndDraw() override { --draws; }
    void InvalidateItem(int item) override { Log("invalidate " + std::to_string(item)); }
    void InvertButton(int id, int flags, const DrawRect&) override {
        Log("button " + std::to_string(id) + " " + std::to_string(flags));
    }
    void InvertRect(const DrawRect&, const DrawRect*, int) override { Log("invert"); }
    // Looks at x only. Keeping links out of the area below the rows is up to the caller. Index 0
    // is a valid link and -1 means none.
    int LinkAt(int, int x, int) override { return x >= 100 && x < 120 ? 0 : -1; }
    // The request is logged even when it is refused, so a failed timer still shows in the log.
    bool SetTimer(int id, int ms) override {
        Log("timer " + std::to_string(id) + " " + std::to_string(ms));
        return timersWork;
    }
    void KillTimer(int id) override { Log("kill " + std::to_string(id)); }
    void SetCursor(int kind) override { Log("cursor " + std::to_string(kind)); }
    QObject* GetWindowHandle() override { return nullptr; }

    ProbeObject object;
    int textPart = 2;
    int draws = 0;
    bool timersWork = true;
};

// Fills in what the shared state machine leaves to derived classes, mostly by logging. Selection
// is reduced to the end position.
class Capture : public TMouseCaptureCommon {
public:
    explicit Capture(FakeView* v) : TMouseCaptureCommon(v) {}
    void ResetSelection() override {}
    void OnPendingTimer() override { Log("pending"); }
    void ExtendSelection(int x, int) override { end = x; }
    void ObjectPressBegins(int, const TMouseHitInfo&, bool) override {}
    // Keeps the code, its low 16 bits as the button id, and the rectangle, which the machine needs
    // to follow the pointer on and off the button. The logged "invert" stands for the button being
    // drawn pressed.
    void ButtonPressed(int code, const DrawRect& rect) override {
        state = code;
        buttonId = code & 0xFFFF;
        buttonRect = rect;
        Log("invert");
    }
    void StepUp(int part) override { Log("up " + std::to_string(part)); }
    void StepDown(int part) override { Log("down " + std::to_string(part)); }
    void Clicked(int, int, int, int value) override { Log("clicked"); }
    int ClickValue() override { return 0; }
};

class MouseCaptureTest : public ::testing::Test {
protected:
    void SetUp() override { g_log = &log; }
    // The pointer is cleared first, since the vector it points to goes away with the fixture.
    void TearDown() override {
        g_log = nullptr;
        EXPECT_EQ(view.draws, 0) << "every BeginDraw has its EndDraw";
    }
    // Returns what was logged since the last call and empties the log, so each check covers only
    // the steps just before it.
    std::vector<std::string> Take() {
        auto out = log;
        log.clear();
        return out;
    }
    std::vector<std::string> log;
    // Declared before capture, which takes its address, and so also outlives it.
    FakeView view;
    Capture capture{&view};
};

using Log_ = std::vector<std::string>;

TEST_F(MouseCaptureTest, ObjectReleaseRunsOnlyOverThePressedObject) {
    capture.MouseDown(60, 25, kMkLButton);
    EXPECT_EQ(Take(), (Log_{"press 10,5"}));
    capture.MouseMove(10, 25, kMkLButton);  // onto the text: the object is left
    capture.MouseUp(10, 25, 0);
    EXPECT_EQ(Take(), Log_{});
    EXPECT_TRUE(capture.IsIdle());

    capture.MouseDown(60, 25, kMkLButton);
    // Row 2, at 70 - 50 = 20 within the object. The hover is passed on, but the release is not,
    // because the press was on row 1.
    capture.MouseMove(70, 45, kMkLButton);
    capture.MouseUp(70, 45, 0);  // the same object of another item
    EXPECT_EQ(Take(), (Log_{"press 10,5", "hover in 20"}));

    // With audio set, release at 65 - 50 = 15 is followed by opening item 1, the row of the press.
    view.object.audio = true;
    capture.MouseDown(60, 25, kMkLButton);
    capture.MouseUp(65, 25, 0);
    EXPECT_EQ(Take(), (Log_{"press 10,5", "release 15", "open 1"}));
}

TEST_F(MouseCaptureTest, ObjectPressAnswers) {
    struct Case {
        uint8_t kind;
        int answer;
        Log_ expected;
    };
    // The same answer, kObjPressActivate, activates an object of kind 2 but not one of kind 7. The
    // redraw and invalidate answers each lead to one call for the pressed row.
    const Case cases[] = {
        {2, kObjPressActivate, {"press 10,5", "activate 1"}},
        {7, kObjPressActivate, {"press 10,5"}},
        {2, kObjPressRedraw, {"press 10,5", "redraw 1"}},
        {2, kObjPressInvalidate, {"press 10,5", "invalidate 1"}},
    };
    for (const Case& c : cases) {
        ProbeObject object(c.kind);
        object.pressAnswer = c.answer;
        // Hands out the case's own object, because the kind is fixed when an object is constructed
        // and the one inside FakeView has the default kind.
        struct View : FakeView {
            ProbeObject* probe;
            JLink* GetObject(int, int) override { return probe; }
        } v;
        v.probe = &object;
        Capture cap(&v);
        cap.MouseDown(60, 25, kMkLButton);
        EXPECT_EQ(Take(), c.expected) << int(c.kind) << " " << c.answer;
        // Ends the press away from the object. What this logs is thrown away, so the next case
        // starts with an empty log.
        cap.MouseUp(0, 200, 0);
        Take();
    }
}

TEST_F(MouseCaptureTest, HeldAboveTheItemsStepsWithSteppingPartsOnly) {
    for (int part : {2, 3, 4, 5, 6}) {
        view.textPart = part;
        Capture cap(&view);
        cap.MouseDown(10, 5, kMkLButton);
        cap.MouseMove(10, -5, kMkLButton);
        cap.MouseMove(10, -9, kMkLButton);  // still above: no second step
        // Part 4 is the one in this list that doesn't step, so neither a step nor a timer may
        // appear for it.
        const bool steps = part != 4;
        const std::string up = "up " + std::to_string(part);
        const std::string timer = "timer 1 " + std::to_string(kAutoRepeatMs);
        EXPECT_EQ(Take(), (steps ? Log_{up, timer} : Log_{})) << part;
        // A timer fires once, so every tick has to step and then set the timer again: two ticks
        // give two pairs.
        cap.OnTimer(kTimerAutoRepeat);
        cap.OnTimer(kTimerAutoRepeat);
        EXPECT_EQ(Take(), (steps ? Log_{up, timer, up, timer} : Log_{})) << part;
        cap.MouseMove(30, 5, kMkLButton);  // back over an item
        EXPECT_EQ(Take(), steps ? Log_{"kill 1"} : Log_{}) << part;
        // A tick that was already on its way when the timer was killed must not step any more.
        cap.OnTimer(kTimerAutoRepeat);
        cap.MouseUp(30, 5, 0);
        EXPECT_EQ(Take(), Log_{}) << part;
    }
    view.textPart = 3;
    view.timersWork = false;
    capture.MouseDown(10, 5, kMkLButton);
    capture.MouseMove(10, 150, kMkLButton);
    // The step on leaving the rows still happens and the timer is asked for, but direction stays 0
    // since the request was refused. Otherwise the machine would wait for ticks that never come.
    EXPECT_EQ(Take(), (Log_{"down 3", "timer 1 10"}));
    EXPECT_EQ(capture.direction, 0) << "no timer, no auto-repeat";
    capture.MouseUp(10, 150, 0);
}

TEST_F(MouseCaptureTest, HandPointerOnceOverALink) {
    capture.MouseMove(105, 5, 0);
    capture.MouseMove(110, 5, 0);
    // Goes from one row to the next while staying on a link's x. The pointer shape is set on
    // entering and on leaving a link, not on moves in between, so five moves give two calls.
    capture.MouseMove(115, 25, 0);
    capture.MouseMove(130, 25, 0);
    capture.MouseMove(140, 25, 0);
    capture.MouseMove(110, 200, 0);  // a link's x below the items is no link
    EXPECT_EQ(Take(), (Log_{"cursor 32649", "cursor 0"}));
}

TEST_F(MouseCaptureTest, HoverEntersAndLeavesObjectsOnce) {
    // Moves inside the object keep reporting, 60 and 62 as 10 and 12. Leaving is reported once,
    // with the pointer's x in the view since no object is under it, and the move to 20 adds
    // nothing.
    capture.MouseMove(60, 5, 0);
    capture.MouseMove(62, 5, 0);
    capture.MouseMove(10, 5, 0);
    capture.MouseMove(20, 5, 0);
    EXPECT_EQ(Take(), (Log_{"hover in 10", "hover in 12", "hover out 10"}));
}

TEST_F(MouseCaptureTest, ButtonFollowsThePointerAndFiresOnlyOverIt) {
    capture.MouseDown(205, 5, kMkLButton);
    // Leaving the button inverts it back, and the next move, still outside, does nothing. Coming
    // back inverts it again, so the release finds it pressed and the button fires.
    capture.MouseMove(100, 5, kMkLButton);
    capture.MouseMove(90, 5, kMkLButton);
    capture.MouseMove(210, 5, kMkLButton);
    capture.MouseUp(210, 5, 0);
    EXPECT_EQ(Take(), (Log_{"invert", "invert", "invert", "button 5 32"}));
    capture.MouseDown(205, 5, kMkLButton);
    capture.MouseMove(100, 5, kMkLButton);
    // The button was already drawn back on leaving, so two inversions cancel out and the release
    // adds none.
    capture.MouseUp(100, 5, 0);
    EXPECT_EQ(Take(), (Log_{"invert", "invert"}));
    EXPECT_TRUE(capture.IsIdle());
}

TEST_F(MouseCaptureTest, ClicksDragsAndTimers) {
    view.textPart = 4;
    capture.MouseDown(10, 5, kMkLButton);
    capture.MouseUp(10, 5, 0);
    EXPECT_EQ(Take(), Log_{"clicked"});
    // A finished click clears the part, so nothing stays pressed or selected.
    EXPECT_EQ(capture.part, -1);

    capture.MouseDown(10, 5, kMkLButton);
    capture.MouseMove(30, 5, kMkLButton);
    capture.MouseUp(30, 5, 0);
    EXPECT_EQ(Take(), Log_{}) << "a drag is no click";
    EXPECT_EQ(capture.anchor, 10);
    EXPECT_EQ(capture.end, 30);
    // Anchor 10 and end 30 differ, so there is a selection in the text, though
    // SelectionActive(false) doesn't count it for this part.
    EXPECT_TRUE(capture.HasTextSelection());
    EXPECT_FALSE(capture.SelectionActive(false));

    capture.MouseDown(10, 5, kMkLButton);
    // The cancel timer drops the press, so the release that follows finds the machine idle and
    // makes no click.
    capture.OnTimer(kTimerHoverCancelA);
    EXPECT_TRUE(capture.IsIdle());
    capture.MouseUp(10, 5, 0);
    EXPECT_EQ(Take(), Log_{}) << "a cancelled press has no release";

    capture.MouseDown(10, 5, kMkLButton);
    // When the awaited timer fires, its handler runs, the timer is killed and the field goes back
    // to 0. The press is used up by this, and the release makes no click.
    capture.pendingTimer = 150;
    capture.OnTimer(150);
    capture.MouseUp(10, 5, 0);
    EXPECT_EQ(Take(), (Log_{"pending", "kill 150"}));
    EXPECT_EQ(capture.pendingTimer, 0);
}

TEST_F(MouseCaptureTest, HeldObjectPressesForDerivedViews) {
    view.object.pressAnswer = kObjPressActivate;
    // For a press passed in by a derived view, kObjPressActivate leads to ObjectPressed and not to
    // ActivateObject as in an ordinary press.
    capture.ObjectPressAt(2, 0, 3, 4, kMkLButton);
    EXPECT_EQ(Take(), (Log_{"press 3,4 held", "pressed"}));
    EXPECT_EQ(capture.part, 16);
    // Item 1 is not the one pressed, so this does nothing; only the call for item 2 opens.
    capture.OpenPressedObject(1, 0);
    capture.OpenPressedObject(2, 0);
    capture.ObjectReleaseAt(2, 0, 7, 4);
    EXPECT_EQ(Take(), (Log_{"open 2", "release 7"}));
    view.object.pressAnswer = kObjPressHold;
    capture.ObjectPressAt(3, 0, 1, 1, kMkLButton);
    EXPECT_TRUE(capture.ItemHeld());
    // A held item keeps the capture, so it is given up before the fixture goes.
    capture.CancelCapture();
}

TEST_F(MouseCaptureTest, AutoLinkFollowsTheSwitchAndCtrlButNeverASelection) {
    struct View : FakeView {
        bool on = true;
        bool AutoLinkEnabled() override { return on; }
    } v;
    Capture cap(&v);
    for (bool on : {true, false}) {
        v.on = on;
        EXPECT_EQ(cap.AutoLinkApplies(false), on);
        // Ctrl reverses the switch: with it on, Ctrl suppresses automatic links, and with it off,
        // Ctrl brings them.
        EXPECT_EQ(cap.AutoLinkApplies(true), !on);
    }
    // The switch is still off from the loop, so Ctrl alone would turn links on. The selection from
    // 1 to 4 prevents that.
    cap.part = 5;
    cap.anchor = 1;
    cap.end = 4;
    EXPECT_FALSE(cap.AutoLinkApplies(true));
    EXPECT_FALSE(cap.AutoLinkApplies(false));
}

// The default window timers fire once each, through the window's
// AppMessage 0x0113, and setting an id again replaces it.
TEST(MouseViewTimers, FireOnceThroughTheWindow) {
    struct Window : QObject {
        std::vector<int> fired;
        bool event(QEvent* e) override {
            if (e->type() == AppMessage::EventType() && static_cast<AppMessage*>(e)->code == 0x0113) {
                fired.push_back(static_cast<int>(static_cast<AppMessage*>(e)->wParam));
                return true;
            }
            return QObject::event(e);
        }
    } window;
    // FakeView only logs its timers, so this view goes back to the base class versions, which need
    // a real window to send to.
    struct View : FakeView {
        QObject* w;
        bool SetTimer(int id, int ms) override { return TMouseViewIFCommon::SetTimer(id, ms); }
        void KillTimer(int id) override { TMouseViewIFCommon::KillTimer(id); }
        QObject* GetWindowHandle() override { return w; }
    } view;
    view.w = &window;
    ASSERT_TRUE(view.SetTimer(7, 1));
    // Setting id 7 twice must leave one timer, and 8 is killed before the event loop has run. One
    // firing of 7 is all that may arrive.
    ASSERT_TRUE(view.SetTimer(7, 1));
    ASSERT_TRUE(view.SetTimer(8, 1));
    view.KillTimer(8);
    QElapsedTimer clock;
    clock.start();
    while (window.fired.empty() && clock.elapsed() < kEventWaitMs) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    // The wait ends at the first message; these extra rounds give a second firing of 7, or a stray
    // 8, the chance to show up.
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_EQ(window.fired, std::vector<int>{7});
    FakeView none;
    // The qualified call gets past the logging override. With no window there is nothing to send
    // to, so it reports failure.
    EXPECT_FALSE(none.TMouseViewIFCommon::SetTimer(1, 1));
}

}  // namespace

// The capture's core without a display: text shaping by the mode bits, the
// queue and the 500 ms rule on a clock of the test's, and the hot-key list.
// The clipboard is a stand-in here (the X11 tests read the real one).
#include <gtest/gtest.h>

#include "dictionary/japa.h"
#include "history/history_env.h"
#include "platform/desktop_fake.h"
#include "popup/cb_capture.h"
#include "popup/short_cut.h"

namespace {

// Checks three parts of the capture that need no display: text shaping, the change queue and the
// hot-key parser. The shaping and parser tests are plain calls on literal input. The queue tests
// run a RecordingCapture over a TextClipboard: OnClipboardChange queues a change, ProcessQueued
// works it off, and what would have been searched ends up in a vector. Time comes from a shared
// counter that the tests move forward by hand, so no test sleeps.
struct ShapeCase {
    uint32_t mode;
    std::u16string in, out, translation, example;
};

TEST(CaptureShape, ModeBitsShapeTheText) {
    const ShapeCase cases[] = {
        {0x405, u"  word \r\n", u"word", u"", u""},
        {0x400, u"a\tb", u"a\tb", u"", u""},  // pop-ups keep control characters
        {0x0, u"a\tb\r\nc", u"abc", u"", u""},
        {0x14, u"\u00abword\u00bb", u"word\u00bb", u"", u""},
        {0x34, u"\u00abword", u"\u00abword", u"", u""},  // not with the Popup Search Window
        {0x41, u"apple\r\n\u308a\u3093\u3054 / an apple a day", u"apple", u"\u308a\u3093\u3054", u"an apple a day"},
        {0x41, u"pear\nfruit", u"pear", u"fruit", u""},
        {0x0, u"\U0001F600x", u"\U0001F600x", u"", u""},
    };
    for (const ShapeCase& c : cases) {
        std::u16string out;
        Japa entry;
        // The out-parameters start empty, so a mode that doesn't split must leave the entry alone.
        // With 0x41 the first line becomes the word and " / " parts the rest: "apple", then the
        // translation, then "an apple a day" as the example.
        TCBCapture::ShapeText(c.mode, c.in, &out, &entry);
        EXPECT_EQ(out, c.out) << c.mode;
        EXPECT_EQ(std::u16string(entry.translation.view()), c.translation) << c.mode;
        EXPECT_EQ(std::u16string(entry.example.view()), c.example) << c.mode;
    }
}

// Shared by the queue tests and not reset between them, so a test may only add to it; setting it
// back would put new changes before earlier ones.
int64_t g_now = 10000;
int64_t Now() { return g_now; }

class TextClipboard : public TClipboardSource {
public:
    bool ReadText(std::u16string* t, size_t max, bool refuse) override {
        ++reads;
        // An over-long text fails when refuse is set and is cut to max otherwise. The read is
        // counted in both cases.
        if (text.empty() || (refuse && text.size() > max)) return false;
        *t = text.substr(0, max);
        return true;
    }
    std::u16string text;
    int reads = 0;
};

class RecordingCapture : public TCBCapture {
public:
    explicit RecordingCapture(TClipboardSource* c) : TCBCapture(1, c) {}
    std::vector<std::u16string> searched;

protected:
    bool HasDictionaries() override { return true; }
    void MainSearch(const std::u16string& text, bool) override { searched.push_back(text); }
};

class CaptureQueue : public HistoryTest {
protected:
    void SetUp() override {
        HistoryTest::SetUp();
        TCBCapture::SetClock(&Now);
        desktop_.SetForeground(desktop_.AddWindow(u"editor", 2, {0, 0, 100, 100}));
        SetDesktop(&desktop_);
    }
    void TearDown() override {
        // The desktop is a member of the fixture and was installed by address, so it is taken out
        // before the fixture goes away.
        SetDesktop(nullptr);
        TCBCapture::SetClock(nullptr);
        HistoryTest::TearDown();
    }
    FakeDesktop desktop_;
};

TEST_F(CaptureQueue, EightChangesWaitAtMostAndOnlyChangesHalfASecondApartAreCaptured) {
    TextClipboard clipboard;
    clipboard.text = u"word";
    RecordingCapture capture(&clipboard);
    capture.SetMode(0x1);
    // Changes 0 to 7 are accepted; the ninth and tenth return false and leave the queue at eight.
    for (int i = 0; i < 10; ++i) EXPECT_EQ(capture.OnClipboardChange(), i < 8);
    EXPECT_EQ(capture.Pending(), 8u);
    g_now += 600;
    while (capture.Pending() > 0) capture.ProcessQueued();
    // All eight were stamped at once: the first is captured, the rest are
    // within 500 ms of it.
    EXPECT_EQ(capture.searched.size(), 0u);  // stamped before the last capture's time
    g_now += 600;
    capture.OnClipboardChange();
    capture.ProcessQueued();
    ASSERT_EQ(capture.searched.size(), 1u);
    g_now += 200;
    capture.OnClipboardChange();
    capture.ProcessQueued();
    EXPECT_EQ(capture.searched.size(), 1u);
    // This change comes 600 ms after the last captured one but only 400 ms after the ignored one.
    // It is captured, so the gap is measured from the last capture, not from the last change.
    g_now += 400;
    capture.OnClipboardChange();
    capture.ProcessQueued();
    EXPECT_EQ(capture.searched.size(), 2u);
}

TEST_F(CaptureQueue, TheHistoryHandsItsTextToTheCaptureWithoutASecondRead) {
    AppProfile().WriteInteger(u"ClipHistory", u"Enabled", 1);
    TClipHistory::LoadSettings();
    TextClipboard clipboard;
    clipboard.text = std::u16string(3000, u'a');
    RecordingCapture capture(&clipboard);
    capture.SetMode(0x1);
    g_now += 1000;
    capture.OnClipboardChange();
    capture.ProcessQueued();
    EXPECT_EQ(clipboard.reads, 1);
    ASSERT_EQ(capture.searched.size(), 1u);
    // One read serves both: the search gets the first 1024 characters, the history all 3000.
    EXPECT_EQ(capture.searched[0].size(), 1024u);
    ASSERT_NE(capture.History().GetLastQueued(), nullptr);
    EXPECT_EQ(std::u16string(capture.History().GetLastQueued()).size(), 3000u);
    AppProfile().WriteInteger(u"ClipHistory", u"Enabled", 0);
    TClipHistory::LoadSettings();
}

TEST(HotKeyParams, EntriesReadAsTheyAreStored) {
    // Entries are id=key modifier text, parted by bars. The empty piece and "x" are dropped,
    // leaving four of six; "12=7" has no modifier and gets 0.
    const std::vector<THotKeyEntry> e = ParseHotKeyParams(u"11=81 6|8=70 3 Fruit basket||7=65 2 |x|12=7");
    ASSERT_EQ(e.size(), 4u);
    EXPECT_EQ(e[0].id, 11);
    EXPECT_EQ(e[0].vk, 81);
    EXPECT_EQ(e[0].mod, 6);
    EXPECT_EQ(e[0].text, u"");
    EXPECT_EQ(e[1].text, u"Fruit basket");
    EXPECT_EQ(e[2].text, u"");
    EXPECT_EQ(e[3].id, 12);
    EXPECT_EQ(e[3].vk, 7);
    EXPECT_EQ(e[3].mod, 0);
}

}  // namespace

/*
 * Tests how addresses in the text are found, shown and opened, and how character formats are
 * toggled. The fixture shows an editor with one address in it, turns on the detector and waits
 * until the layout is ready, since the tests click at positions computed from it. RecordingSpawner
 * notes what would be started, so a test can check the arguments of an opened link. The format
 * test at the end uses an editor of its own and reads the result through DocumentToRtf.
 */
#include <gtest/gtest.h>

#include <QPlainTextEdit>
#include <QTest>
#include <QTextBlock>
#include <QTextEdit>
#include <QTextLayout>

#include "editing/ui/rich_edit_helper.h"
#include "editing/ui/rich_text.h"
#include "platform/spawn_recorder.h"
#include "ui_support/ui_env.h"
#include "platform/event_wait.h"

namespace {

// The middle of the character at `position`, in viewport coordinates.
QPoint CharCentre(QTextEdit& edit, int position) {
    // The cursor rectangles before and after the character mark its left and right edges, and
    // their mean is its middle. This holds as long as both positions are on the same visual line.
    QTextCursor c(edit.document());
    c.setPosition(position);
    QRect left = edit.cursorRect(c);
    c.setPosition(position + 1);
    QRect right = edit.cursorRect(c);
    return QPoint((left.x() + right.x()) / 2, left.center().y());
}

class RichEditLinks : public ::testing::Test {
protected:
    void SetUp() override {
        edit_.resize(600, 200);
        edit_.setPlainText("see https://example.org/page?x=1 here");
        // Starts from an unmodified document, so that a later change of the flag can be put down
        // to the link detection.
        edit_.document()->setModified(false);
        edit_.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&edit_, kEventWaitMs));
        links_ = helper_.EnableAutoUrl();
        ASSERT_NE(links_, nullptr);
        // Lets pending events run, so the link's look is in the layout before a test reads it or
        // clicks on it.
        QCoreApplication::processEvents();
    }

    QTextEdit edit_;
    // Declared after the editor whose address it takes, so it is built later and destroyed earlier
    // than the editor.
    TRichEditHelper helper_{&edit_};
    TAutoUrl* links_ = nullptr;
    // "see " takes positions 0 to 3 and the address has 28 characters, so it covers 4 up to but
    // not including 32.
    static constexpr int kUrlStart = 4;
    static constexpr int kUrlEnd = 32;
};

TEST_F(RichEditLinks, AddressesLookLikeLinksWithoutChangingTheDocument) {
    EXPECT_EQ(helper_.EnableAutoUrl(), links_) << "one detector per control";
    // The look is kept as extra formats of the paragraph's layout, not in the document's character
    // formats. That is why neither the modified flag nor the RTF made from the document may show
    // it.
    QList<QTextLayout::FormatRange> ranges = edit_.document()->firstBlock().layout()->formats();
    ASSERT_EQ(ranges.size(), 1);
    EXPECT_EQ(ranges[0].start, kUrlStart);
    EXPECT_EQ(ranges[0].length, kUrlEnd - kUrlStart);
    EXPECT_TRUE(ranges[0].format.fontUnderline());
    EXPECT_FALSE(edit_.document()->isModified());
    RtfDocument doc = DocumentToRtf(*edit_.document());
    ASSERT_EQ(doc.paragraphs[0].runs.size(), 1u) << "the link's look is not the text's format";
    EXPECT_FALSE(doc.paragraphs[0].runs[0].format.underline);

    // An address typed later is found in its paragraph.
    QTextCursor c(edit_.document());
    c.movePosition(QTextCursor::End);
    c.insertText("\nand http://b.example/");
    QCoreApplication::processEvents();
    ASSERT_EQ(edit_.document()->lastBlock().layout()->formats().size(), 1);
    // Layout positions count from the start of their own paragraph, so "and " puts the address at
    // 4 here too.
    EXPECT_EQ(edit_.document()->lastBlock().layout()->formats()[0].start, 4);
}

TEST_F(RichEditLinks, LeftClickOpensThroughTheSafeOpenerOtherClicksDoNot) {
    RecordingSpawner spawner;
    // Position 12 lies well inside the address, and position 1, used further down, is in the plain
    // word before it.
    const QPoint on_link = CharCentre(edit_, 12);
    QTest::mouseMove(edit_.viewport(), on_link);
    EXPECT_EQ(edit_.viewport()->cursor().shape(), Qt::PointingHandCursor);

    QTest::mouseClick(edit_.viewport(), Qt::RightButton, {}, on_link);
    EXPECT_EQ(spawner.Count(), 0u);
    QTest::mouseClick(edit_.viewport(), Qt::LeftButton, {}, CharCentre(edit_, 1));
    EXPECT_EQ(spawner.Count(), 0u) << "plain text is no link";

    QTest::mouseClick(edit_.viewport(), Qt::LeftButton, {}, on_link);
    ASSERT_EQ(spawner.Count(), 1u);
    EXPECT_EQ(spawner.Requests()[0].argv.back(), "https://example.org/page?x=1");
    int s = 0, e = 0;
    // Opening a link also selects its whole address in the editor.
    helper_.GetSel(&s, &e);
    EXPECT_EQ(s, kUrlStart);
    EXPECT_EQ(e, kUrlEnd);

    QTest::mouseMove(edit_.viewport(), CharCentre(edit_, 1));
    EXPECT_NE(edit_.viewport()->cursor().shape(), Qt::PointingHandCursor);
}

TEST_F(RichEditLinks, NotificationsOfOtherControlsOpenNothing) {
    RecordingSpawner spawner;
    QTextEdit other;
    // Starts with a foreign control and then changes one thing at a time: the right control with a
    // release opens nothing, and the same with a press does.
    TLinkNotify n;
    n.control = &other;
    n.event = QEvent::MouseButtonPress;
    n.button = Qt::LeftButton;
    n.start = kUrlStart;
    n.end = kUrlEnd;
    EXPECT_FALSE(helper_.OnLinkNotify(n));
    n.control = &edit_;
    n.event = QEvent::MouseButtonRelease;
    EXPECT_FALSE(helper_.OnLinkNotify(n));
    EXPECT_EQ(spawner.Count(), 0u);
    n.event = QEvent::MouseButtonPress;
    EXPECT_TRUE(helper_.OnLinkNotify(n));
    EXPECT_EQ(spawner.Count(), 1u);
}

TEST(RichEditFormats, TogglesCoverTheWholeSelectionAndKeepTheModifiedState) {
    QTextEdit edit;
    edit.setPlainText("one two three");
    TRichEditHelper h(&edit);
    h.ClearModified();
    // Makes "two" bold, so that the selection from 0 to 7 is bold in part. An effect counts as set
    // only if it holds throughout, so the next toggle makes the whole selection bold and the one
    // after it takes bold away.
    h.SetSel(4, 7);
    h.ToggleBold();
    h.SetSel(0, 7);
    EXPECT_FALSE(h.GetSelEffects() & kCfeBold) << "mixed: not bold throughout";
    h.ToggleBold();
    EXPECT_TRUE(h.GetSelEffects() & kCfeBold);
    h.ToggleBold();
    EXPECT_FALSE(h.GetSelEffects() & kCfeBold);
    EXPECT_FALSE(h.IsModified()) << "a text file's formats are no change to it";
    EXPECT_TRUE(h.FormatChanged());
    h.SetRtfMode(true);
    EXPECT_TRUE(h.IsModified());
    h.ClearModified();
    EXPECT_FALSE(h.FormatChanged());

    h.SetAllBackColor(0x0000FF00);
    const RtfDocument all = DocumentToRtf(*edit.document());
    for (const RtfRun& r : all.paragraphs[0].runs) EXPECT_EQ(r.format.back_colour, 0x0000FF00u);
    h.SetSel(0, 3);
    // The mask names both colours. The automatic effect removes the background, while the text
    // colour is set from its argument.
    h.SetCharFormat(kCfmBackColor | kCfmColor, kCfeAutoBackColor, 0x000000FF, 0, false);
    RtfDocument doc = DocumentToRtf(*edit.document());
    // "one" differs from the rest by its colours, and the bold was taken away above, so exactly
    // two runs remain.
    ASSERT_EQ(doc.paragraphs[0].runs.size(), 2u);
    EXPECT_EQ(doc.paragraphs[0].runs[0].format.back_colour, std::nullopt);
    EXPECT_EQ(doc.paragraphs[0].runs[0].format.text_colour, 0x000000FFu);

    // Without a selection the toggle sets the format of what is typed next.
    h.SetSel(13, 13);
    h.ToggleItalic();
    QTest::keyClicks(&edit, "!");
    doc = DocumentToRtf(*edit.document());
    EXPECT_EQ(doc.paragraphs[0].runs.back().text, u"!");
    EXPECT_TRUE(doc.paragraphs[0].runs.back().format.italic);
}

}  // namespace

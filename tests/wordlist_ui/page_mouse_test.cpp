// The mouse over a page of a real group: selections dragged in a
// translation, mark icons, right presses and double clicks, links followed
// by their kind with the link history, the band of an offered word, and
// timers that outlive their reason. Pictures are compared as pixels.
#include <QCursor>
#include <QDir>
#include <QTest>

#include <sys/stat.h>

#include "desktop/associate_execute.h"
#include "dictionary/jlink_ole.h"
#include "foundation/file_io.h"
#include "foundation/message_box.h"
#include "platform/spawn_recorder.h"
#include "render/draw4_params.h"
#include "wordlist/edit_obj_list.h"
#include "wordlist/mouse_capture.h"
#include "wordlist/view_switches.h"
#include "wordlist_ui/page_fixture.h"
#include "platform/event_wait.h"

namespace {

// One entry of the test dictionary: the headword and its translation with the link markup still in
// it. Both are borrowed pointers.
struct Word {
    const char16_t* head;
    const char16_t* trans;
};

// A page over a dictionary of eight entries, with helpers that speak of words and character
// positions. They turn these into pixels by asking the page's own hit test, so no test depends on
// font metrics.
class PageMouseTest : public PageTest {
protected:
    // Writes the dictionary and opens it as the page's group. The file is closed after creation,
    // opened for writing, filled, and closed once more before the group opens it, so two handles
    // never hold it at the same time.
    void MakeGroup() override {
        script_ = folder_ + "/tool.sh";
        FILE* f = std::fopen(script_.c_str(), "w");
        ASSERT_TRUE(f);
        std::fputs("#!/bin/sh\n", f);
        std::fclose(f);
        // The execute bit makes the script a program, so that a link to it counts as a program
        // start and not as a document to open.
        chmod(script_.c_str(), 0700);
        const std::u16string path = Utf8ToU16(folder_ + "/m.dic");
        Qarn q;
        ASSERT_EQ(q.Create(path.c_str(), u"M", 0, DicHeader::kTypeKeyCoding, 0), 0) << q.error();
        q.Close();
        ASSERT_EQ(q.Open(path.c_str(), QarnBase::kReadWrite), 0) << q.error();
        // Kept in a variable of its own because the table below stores just the pointer from
        // c_str(); the string has to live until the last entry is recorded.
        const std::u16string tool = u"file:" + Utf8ToU16(script_);
        // Each entry serves a kind of link: word links in "alpha" and "beta", a folding box in
        // "box", a web address in "mark", a text position in "notes", a program in "tool". "delta"
        // has no link, and "gamma" has none but mentions the headword "delta" in plain text.
        const Word words[] = {
            {u"alpha", u"see word:beta now"},
            {u"beta", u"go word:gamma or word:delta"},
            {u"box", u"a <bx title=\"More\">hidden delta\nsecond line\nthird</bx> end"},
            {u"delta", u"plain text only"},
            {u"gamma", u"some plain words about delta here"},
            {u"mark", u"web http://example.org/page"},
            {u"notes", u"see <text:notes.txt|10|3> here"},
            {u"tool", tool.c_str()},
        };
        for (const Word& w : words) {
            Japa e;
            e.translation = w.trans;
            ASSERT_EQ(q.Record(w.head, &e, true), 0) << q.error();
        }
        q.Close();
        ASSERT_EQ(page_->group->Open(-1, path.c_str(), nullptr, nullptr, nullptr, 0, nullptr), 0);
    }

    void SetUp() override {
        PageTest::SetUp();
        // A failed ASSERT in the base just returns from that function, so it has to be asked for
        // here before the page is used.
        if (HasFatalFailure()) return;
        page_->closed = false;
        Fill(u"alpha", -1);
        // The eight words of the table. With all of them in the pool, a test can find any entry by
        // its headword.
        ASSERT_EQ(page_->pool.Count(), 8);
        page_->autoLinkEnabled = true;
    }

    QWidget* Box() const { return view_->PaintBox(); }
    // IndexOf counts in the pool; the page's mouse methods count from the first line shown.
    int Line(const char16_t* head) const { return IndexOf(head) - page_->top; }

    // The client point over character `pos` of a field of a line (its
    // first text line), found by hit-testing along the line.
    QPoint At(int line, int area, int pos) {
        // Goes down pixel row by pixel row and from left to right within each, so the result is
        // the leftmost point of the character in the first row that hits it. A miss adds a failure
        // and returns a null point, and the test runs on.
        const int top = page_->LineTop(line);
        for (int dy = 1; dy < 20; ++dy) {
            for (int x = 0; x < kWidth; ++x) {
                Draw4PosInfo r;
                InitHitInfo(&r, -1, x, top + dy);
                page_->HitTestItem(line, &r, Squre::kLineExactHit);
                if (r.hitItem == area && r.pos == pos) return QPoint(x, top + dy);
            }
        }
        ADD_FAILURE() << "no point over character " << pos;
        return QPoint();
    }

    void Press(QPoint p, Qt::MouseButton b = Qt::LeftButton) { QTest::mousePress(Box(), b, {}, p); }
    // Built by hand so that the caller decides which buttons count as held: left for a drag, none
    // for hovering. sendEvent delivers it before returning, so its effect can be checked at once.
    void Move(QPoint p, Qt::MouseButtons held = Qt::LeftButton) {
        QMouseEvent e(QEvent::MouseMove, p, Box()->mapToGlobal(p), Qt::NoButton, held, Qt::NoModifier);
        QApplication::sendEvent(Box(), &e);
    }
    void Release(QPoint p, Qt::MouseButton b = Qt::LeftButton) { QTest::mouseRelease(Box(), b, {}, p); }

    // Columns where two pictures differ, as [first, last] (-1, -1 none).
    static std::pair<int, int> Changed(const QImage& a, const QImage& b, int* rows = nullptr) {
        int first = -1, last = -1, top = INT_MAX, bottom = -1;
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x)
                if (a.pixel(x, y) != b.pixel(x, y)) {
                    if (first < 0 || x < first) first = x;
                    last = std::max(last, x);
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
        // The height of the changed area from its first to its last row, both counted: rows 30 and
        // 31 give 2. Equal pictures give 0.
        if (rows) *rows = bottom < 0 ? 0 : bottom - top + 1;
        return {first, last};
    }

    // The entries from the oldest to the newest, in the form shown to the user.
    std::vector<std::u16string> History() const {
        std::vector<std::u16string> out;
        for (int i = 0; i < page_->linkHistory.Count(); ++i)
            out.emplace_back(GetDisplayWord(page_->linkHistory.Text(i)));
        return out;
    }

    std::u16string Selection() { return std::u16string(page_->GetSelectionString().c_str()); }
    // The word the page handed to the main window last, or an empty string if there was none yet.
    std::u16string LastWordSet() const {
        auto calls = main_.Calls("SetWordText");
        return calls.empty() ? std::u16string() : std::u16string(GetDisplayWord(calls.back().text.c_str()));
    }

    std::string script_;
};

// In "some plain words" the letters of "plain" stand at 5 to 9. Pressing on 5 and releasing on 9
// selects all five, so the character under the release belongs to the selection.
TEST_F(PageMouseTest, DragSelectsExactlyTheCharactersAndRightClickKeepsIt) {
    const int line = Line(u"gamma");
    page_->SetCursor(line, false);
    // Taken after the cursor is on the line, so that the cursor's own marking is in both pictures
    // and the selection is the one difference.
    const QImage before = Picture();
    const QPoint from = At(line, kSquItemTrans, 5);   // "some |plain words"
    const QPoint to = At(line, kSquItemTrans, 9);     // "plai|n"
    const QPoint past = At(line, kSquItemTrans, 10);
    Press(from);
    Move(to);
    Release(to);
    EXPECT_EQ(Selection(), u"plain");
    const QImage selected = Picture();
    const auto [first, last] = Changed(before, selected);
    // The inverted area may begin up to 8 pixels before the first letter, and it must end before
    // it has covered the character after the last one.
    EXPECT_GE(first, from.x() - 8);
    EXPECT_LE(first, from.x() + 1);
    EXPECT_GE(last, to.x());
    EXPECT_LT(last, past.x() + 8);
    QDir().mkpath(QStringLiteral(QARN_TEST_OUTPUT_DIR));
    EXPECT_TRUE(selected.save(QStringLiteral(QARN_TEST_OUTPUT_DIR "/page_mouse_selection.png")));

    // A right click inside the selection keeps it and opens the menu there.
    Press(At(line, kSquItemTrans, 7), Qt::RightButton);
    Release(At(line, kSquItemTrans, 7), Qt::RightButton);
    EXPECT_EQ(Selection(), u"plain");
    EXPECT_EQ(page_->menuLine, line);

    page_->CancelCapture();
    EXPECT_EQ(Selection(), u"");
    EXPECT_EQ(Picture(), before) << "the selection inverted back bit for bit";
}

// Where a drag ends decides the moving end by the press's record: on a
// character of the field, beside a line's end, or over another field.
TEST_F(PageMouseTest, TheDragsEndFollowsThePressAndTheLineEnds) {
    // The offsets used below: "plain" is 0 to 4, "text" 6 to 9, "only" 11 to 14.
    const int line = Line(u"delta");  // "plain text only"
    page_->SetCursor(line, false);
    const QPoint text = At(line, kSquItemTrans, 6);
    const QPoint only = At(line, kSquItemTrans, 11);
    const QPoint pastEnd(At(line, kSquItemTrans, 14).x() + 60, text.y());
    const QPoint headword = At(line, kSquItemWord, 1);
    struct Drag {
        const char* what;
        QPoint from;
        std::vector<QPoint> moves;
        const char16_t* selected;
    };
    // Pressed on 6 and released on 11, the drag gives "text o". Beyond the end it runs to 14, and
    // the same drag backwards selects the same text. Going left of the press, the selection runs
    // from 0 to 5 and leaves out the pressed character: "plain ". That case moves right first, so
    // the selection has to turn over at the press.
    const Drag drags[] = {
        {"onto a character", text, {only}, u"text o"},
        {"past the line's end", text, {pastEnd}, u"text only"},
        {"from beside the end back onto the text", pastEnd, {text}, u"text only"},
        {"left of the line, over the headword, runs to the line's start", text, {only, headword}, u"plain "},
    };
    for (const Drag& d : drags) {
        SCOPED_TRACE(d.what);
        Press(d.from);
        for (const QPoint& p : d.moves) Move(p);
        Release(d.moves.back());
        EXPECT_EQ(Selection(), d.selected);
        // Drops the selection, so that each drag starts from a page without one.
        page_->CancelCapture();
    }
}

TEST_F(PageMouseTest, DraggingAboveTheListRunsTheSelectionToTheFieldStart) {
    const int line = Line(u"gamma");
    const QPoint from = At(line, kSquItemTrans, 10);
    Press(from);
    // Above the first line there is no character to hit, so the moving end goes to the start of
    // the field. The press on 10 then selects 0 to 9, "some plain". While the pointer stays
    // outside, the repeat timer runs; the release must stop it.
    Move(QPoint(from.x(), -5));
    EXPECT_TRUE(view_->TimerActive(kTimerAutoRepeat));
    Release(QPoint(from.x(), -5));
    EXPECT_FALSE(view_->TimerActive(kTimerAutoRepeat));
    EXPECT_EQ(Selection(), u"some plain");
}

TEST_F(PageMouseTest, MemoryMarkIconPreviewsAndTogglesOnlyOverItself) {
    int toggled = 0;
    // Replaces the real setter and counts just the calls that set bit 0x20, so a call for another
    // mark or one that clears would not add up.
    page_->markSetter = [&](int, int bit, bool set) { toggled += bit == 0x20 && set; };
    const int line = Line(u"delta");
    DrawRect rect;
    QPoint icon;
    // Looks for the icon along the top of the line: the third byte of the hit code names what was
    // hit. The point is moved one pixel to the right, off the icon's edge.
    for (int x = 0; x < 60 && icon.isNull(); ++x)
        if ((page_->HitTest(x, page_->LineTop(line) + 2, 0xFFFFFF, &rect) & 0xFF0000) == Squre::kHitMemoryMark)
            icon = QPoint(x + 1, page_->LineTop(line) + 2);
    ASSERT_FALSE(icon.isNull());
    const QImage before = Picture();
    Press(icon);
    EXPECT_NE(Picture(), before) << "inverted at once";
    // Letting go away from the icon calls the press off: the preview is taken back and no mark is
    // set. The second press is released on the icon and sets it once.
    Move(QPoint(300, 5));
    Release(QPoint(300, 5));
    EXPECT_EQ(Picture(), before);
    EXPECT_EQ(toggled, 0);
    Press(icon);
    Release(icon);
    EXPECT_EQ(toggled, 1);
}

TEST_F(PageMouseTest, DoubleClickOffObjectsEditsTheWord) {
    const QPoint p = At(Line(u"delta"), kSquItemTrans, 2);
    // The pointer itself is moved as well, so that the event and the cursor position agree
    // whichever of them the page reads.
    QCursor::setPos(Box()->mapToGlobal(p));
    QTest::mouseDClick(Box(), Qt::LeftButton, {}, p);
    // Lets anything the double click has posted run before the calls are counted.
    QApplication::processEvents();
    EXPECT_EQ(main_.Calls("EditWord").size(), 1u);
}

// From alpha to beta to gamma, then one step back to beta. Following delta from there cuts off
// gamma, so the history is alpha, beta, delta and not four entries long.
TEST_F(PageMouseTest, WordLinksFollowAndTheHistoryDropsWhatLiesAhead) {
    auto click = [&](const char16_t* head, int pos) {
        page_->SetCursor(Line(head), false);
        const QPoint p = At(Line(head), kSquItemTrans, pos);
        Press(p);
        Release(p);
    };
    // Position 6 lies in the "word:" part of "see word:beta now": the whole link reacts, not just
    // the name of its target.
    click(u"alpha", 6);       // word:beta
    EXPECT_EQ(History(), (std::vector<std::u16string>{u"alpha", u"beta"}));
    EXPECT_EQ(LastWordSet(), u"beta");
    click(u"beta", 5);        // word:gamma
    ASSERT_TRUE(page_->LinkMove(false));
    EXPECT_EQ(LastWordSet(), u"beta");
    click(u"beta", 18);       // word:delta
    EXPECT_EQ(History(), (std::vector<std::u16string>{u"alpha", u"beta", u"delta"}));

    page_->SetCursor(Line(u"delta"), false);
    EXPECT_FALSE(page_->CanLinkMove(true)) << "at the end, and no word link in delta";
    page_->SetCursor(Line(u"alpha"), false);
    // Forward at the end of the history is still possible when the current entry has a word link:
    // the step then follows the first one. From alpha that leads to beta, while delta has no link
    // to follow.
    EXPECT_TRUE(page_->CanLinkMove(true));
    EXPECT_TRUE(page_->LinkMove(true));
    EXPECT_EQ(History().back(), u"beta") << "the first word link of the current entry";
}

TEST_F(PageMouseTest, OtherLinksGoThroughTheSafeOpener) {
    // Takes the place of real program starts: each request is recorded with its arguments, and
    // nothing is run.
    RecordingSpawner spawner;
    int asked = 0;
    // Answers No to each question. The hook refers to a local counter, so the previous one is put
    // back before the test ends.
    auto previous = SetMessageBoxHook([&](void*, const char16_t*, const char16_t*, unsigned) {
        ++asked;
        return kIdNo;
    });
    const QPoint web = At(Line(u"mark"), kSquItemTrans, 6);
    Press(web);
    Release(web);
    ASSERT_EQ(spawner.Count(), 1u);
    EXPECT_EQ(spawner.Requests()[0].argv.back(), "http://example.org/page");

    const QPoint tool = At(Line(u"tool"), kSquItemTrans, 6);
    Press(tool);
    Release(tool);
    // One question after both clicks: the web address was handed on without asking, the program
    // was not started without it.
    EXPECT_EQ(asked, 1) << "a program start asks";
    EXPECT_EQ(spawner.Count(), 1u) << "No starts nothing";

    // The same web link again, now with a start that fails: the user learns of it from the status
    // line.
    spawner.SetFailing(true);
    Press(web);
    Release(web);
    EXPECT_EQ(std::u16string(page_->GetStatus(nullptr)), std::u16string(GetResText(0x100002B5)));
    SetMessageBoxHook(previous);
}

TEST_F(PageMouseTest, ATextLinkOpensAtItsLineAndColumnThroughTheRegisteredHandler) {
    RecordingSpawner spawner;
    std::vector<std::u16string> opened;
    // The handler's true means that it took the file over. It refers to a local list, so it is
    // taken out again below, which also sets up the case of a link without a handler.
    SetOpenAtPositionHandler([&](const char16_t* file, int line, int column) {
        opened.push_back(std::u16string(file) + u"@" + Utf8ToU16(std::to_string(line) + "," + std::to_string(column)));
        return true;
    });
    const QPoint text = At(Line(u"notes"), kSquItemTrans, 7);
    Press(text);
    Release(text);
    // Line and column come 0-based, as the editor counts them.
    EXPECT_EQ(opened, std::vector<std::u16string>{u"notes.txt@9,2"});
    EXPECT_EQ(spawner.Count(), 0u) << "no program started for it";
    SetOpenAtPositionHandler(nullptr);
    Press(text);
    Release(text);
    EXPECT_EQ(std::u16string(page_->GetStatus(nullptr)), std::u16string(GetResText(0x100002B5)))
        << "without a handler the link does not open";
}

TEST_F(PageMouseTest, OfferedWordGetsABandThatLeavesNoTrace) {
    const int line = Line(u"gamma");
    const QImage before = Picture();
    const QPoint over = At(line, kSquItemTrans, 25);   // "de|lta"
    // The fourth argument allows offers of plain words. The answer 1 means a word found in the
    // dictionary; a link written in the text answers 0, as the test with the box shows.
    ASSERT_EQ(page_->HoverLink(over.x(), over.y(), false, true), 1);
    TAutoLink& offer = page_->Capture()->autoLink;
    EXPECT_EQ(std::u16string(GetDisplayWord(offer.record.target.c_str())), u"delta");
    // "delta" takes up 23 to 27 in gamma's translation, so the end, 28, is one past the last
    // letter. Pointing at 25, in the middle of the word, has to find both ends.
    EXPECT_EQ(offer.start, 23);
    EXPECT_EQ(offer.end, 28);
    const QImage banded = Picture();
    int rows = 0;
    const auto [first, last] = Changed(before, banded, &rows);
    EXPECT_EQ(rows, 2) << "a band two pixels high";
    EXPECT_GE(first, At(line, kSquItemTrans, 23).x() - 8);
    EXPECT_LE(last, At(line, kSquItemTrans, 27).x() + 12);
    QDir().mkpath(QStringLiteral(QARN_TEST_OUTPUT_DIR));
    EXPECT_TRUE(banded.save(QStringLiteral(QARN_TEST_OUTPUT_DIR "/page_mouse_band.png")));

    const QPoint inside = At(line, kSquItemTrans, 26);
    // A second hover over the same word must not draw again: a band that is put on by inverting
    // would vanish at the second time.
    EXPECT_EQ(page_->HoverLink(inside.x(), inside.y(), false, true), 1);
    EXPECT_EQ(Picture(), banded) << "inside the same word nothing changes";

    const QPoint plain = At(line, kSquItemTrans, 1);   // "some" is no headword
    page_->HoverLink(plain.x(), plain.y(), false, true);
    EXPECT_FALSE(offer.HasOffer());
    EXPECT_EQ(Picture(), before);

    // With automatic links off the offer needs Ctrl: releasing it
    // withdraws the offer.
    page_->autoLinkEnabled = false;
    // The automatic switch is off, but the call still allows the offer, as it would be with Ctrl
    // held.
    page_->HoverLink(over.x(), over.y(), false, true);
    ASSERT_TRUE(offer.HasOffer());
    ASSERT_TRUE(page_->CtrlUp());
    EXPECT_TRUE(view_->TimerActive(kTimerHoverCtrlUp));
    // The timer's work is called directly instead of waiting for it; that it was started is
    // checked just before.
    page_->OnTimer(kTimerHoverCtrlUp);
    EXPECT_FALSE(offer.HasOffer());
    EXPECT_EQ(Picture(), before);
}

TEST_F(PageMouseTest, HoverTimerOffersTheWordUnderThePointer) {
    const int line = Line(u"gamma");
    const QPoint over = At(line, kSquItemTrans, 25);
    QCursor::setPos(Box()->mapToGlobal(over));
    // A move without a button starts the hover check. From here on nothing is called by hand: the
    // real timer has to fire and find the word where the pointer stands.
    Move(over, Qt::NoButton);
    EXPECT_TRUE(view_->TimerActive(kTimerHoverCheck));
    TAutoLink& offer = page_->Capture()->autoLink;
    QTRY_VERIFY_WITH_TIMEOUT(offer.HasOffer(), kEventWaitMs);
    EXPECT_EQ(offer.start, 23);
    EXPECT_TRUE(page_->hoverActive);
}

TEST_F(PageMouseTest, ClickOnABoxOpensItAndMeasuresTheLineAgain) {
    const int line = Line(u"box");
    QPoint title;
    for (int y = page_->LineTop(line) + 1; y < page_->LineTop(line) + 20 && title.isNull(); ++y)
        for (int x = 0; x < kWidth && title.isNull(); ++x) {
            // The box has no fixed place, so its title is found by asking each point in the first
            // rows of the line which link lies there.
            const int n = page_->FindLinkAt(line, x, y);
            if (n >= 0 && page_->GetLinkItem(line, n)->kind == kLinkBox) title = QPoint(x + 1, y);
        }
    ASSERT_FALSE(title.isNull());
    EXPECT_TRUE(page_->HasBoxLink(line));
    EXPECT_FALSE(page_->HasBoxLink(Line(u"delta")));
    const QPoint link = At(Line(u"alpha"), kSquItemTrans, 6);
    // With -1 for the line, the page finds the line from the point. The text is the bare target,
    // without "word:".
    EXPECT_EQ(std::u16string(page_->GetLinkTextAt(-1, link.x(), link.y()).c_str()), u"beta");
    // Heights are kept by pool index, so the first shown line is added. Opening the box adds the
    // three lines of its body; the second click has to bring back exactly this height.
    const int closed = page_->lineHeights[page_->top + line];
    Press(title);
    Release(title);
    const int open = page_->lineHeights[page_->top + line];
    EXPECT_GT(open, closed);
    Flush();
    Press(title);
    Release(title);
    EXPECT_EQ(page_->lineHeights[page_->top + line], closed);
}

TEST_F(PageMouseTest, WordsInsideAnOpenBoxGoBeforeTheBox) {
    const int line = Line(u"box");
    const std::u16string text(page_->GetAreaText(line, kSquItemTrans));
    // Offsets into the text the page itself reports for the field, the same counting that At uses.
    const int delta = static_cast<int>(text.find(u"delta"));
    const int hidden = static_cast<int>(text.find(u"hidden"));
    // The box link, by a point over its title.
    int box = -1;
    QPoint title;
    for (int y = page_->LineTop(line) + 1; y < page_->LineTop(line) + 20 && box < 0; ++y)
        for (int x = 0; x < kWidth && box < 0; ++x) {
            const int n = page_->FindLinkAt(line, x, y);
            if (n >= 0 && page_->GetLinkItem(line, n)->kind == kLinkBox) {
                box = n;
                title = QPoint(x + 1, y);
            }
        }
    ASSERT_GE(box, 0);
    TAutoLink& offer = page_->Capture()->autoLink;
    // Closed, the box is a link like any other.
    EXPECT_EQ(page_->HoverLink(title.x(), title.y(), false, true), 0);
    EXPECT_EQ(offer.link, box);
    // The hover's offer is withdrawn first, so that the click starts without one.
    page_->CancelHover();
    Press(title);
    Release(title);
    Flush();
    ASSERT_TRUE(page_->GetLinkItem(line, box)->IsOpenBox());
    const QPoint word = At(line, kSquItemTrans, delta + 1);
    const QPoint plain = At(line, kSquItemTrans, hidden + 1);
    // An open box is a link that reaches over its whole body. A hover that asked for links first
    // would find the box everywhere in it and never offer a word.
    ASSERT_EQ(page_->FindLinkAt(line, word.x(), word.y()), box) << "the open box covers its body";
    // The reference for the table below, taken with the box open and nothing offered.
    const QImage before = Picture();

    struct Step {
        QPoint at;
        bool autoLink;
        int answer;
        int link;   // the offer's link number
        bool band;
    };
    const Step steps[] = {
        {word, true, 1, -1, true},     // the dictionary word in the box
        {word, true, 1, -1, true},     // unchanged
        {plain, true, 0, box, false},  // no headword there: the box itself
        {word, true, 1, -1, true},     // the box's offer gives way to the word
        {word, false, 0, box, false},  // without automatic links the box
    };
    // The steps build on each other: each starts with the offer the one before left. That covers
    // word to the same word, word to box, box to word, and the loss of the word when automatic
    // links are off. Link number -1 marks a dictionary word, and the band is drawn for those
    // alone.
    for (size_t i = 0; i < std::size(steps); ++i) {
        const Step& s = steps[i];
        EXPECT_EQ(page_->HoverLink(s.at.x(), s.at.y(), false, s.autoLink), s.answer) << i;
        ASSERT_TRUE(offer.HasOffer()) << i;
        EXPECT_EQ(offer.link, s.link) << i;
        if (s.link == -1) {
            EXPECT_EQ(offer.start, delta) << i;
        }
        EXPECT_EQ(Picture() != before, s.band) << i;
    }
    page_->CancelHover();
    EXPECT_EQ(Picture(), before);
}

TEST_F(PageMouseTest, FileLinkOfTheCursorEntryPopsUpOnceWithTheCommandLineSwitch) {
    std::vector<std::u16string> popups;
    // Stands in for the real pop-up and records the target with the link's kind, so the number of
    // calls and what they would show can be checked.
    page_->linkPopupStarter = [&](QObject*, int, int, int kind, const char16_t* text, const THyperLink*) {
        popups.push_back(std::u16string(text) + u"/" + Utf8ToU16(std::to_string(kind)));
    };
    page_->SetCursor(Line(u"tool"), false);
    page_->PopupFileLink();
    EXPECT_TRUE(popups.empty()) << "without \"-v\"";
    SquSwitches().followFileLinks = true;
    page_->SetCursor(Line(u"delta"), false);
    page_->PopupFileLink();
    EXPECT_TRUE(popups.empty()) << "no file link in delta";
    page_->SetCursor(Line(u"tool"), false);
    // Two calls on the same entry give one pop-up. The earlier call without the switch must not
    // have used it up, or there would be none.
    page_->PopupFileLink();
    page_->PopupFileLink();
    EXPECT_EQ(popups, std::vector<std::u16string>{Utf8ToU16(script_) + u"/6"});
    SquSwitches().followFileLinks = false;
}

TEST_F(PageMouseTest, TimerOfAnOfferScrolledOutOfThePoolDoesNothing) {
    const int line = Line(u"beta");
    const QPoint p = At(line, kSquItemTrans, 5);
    page_->HoverLink(p.x(), p.y(), true, true);
    TAutoLink& offer = page_->Capture()->autoLink;
    ASSERT_TRUE(offer.HasOffer());
    // Leaves an offer that points three lines beyond the pool. Each of the timers must notice that
    // before it uses the line, or it would read an entry that is not there.
    offer.line = page_->pool.Count() + 3;   // the pool changed under it
    QCursor::setPos(Box()->mapToGlobal(QPoint(kWidth + 50, kHeight + 50)));
    std::vector<std::u16string> popups;
    page_->linkPopupStarter = [&](QObject*, int, int, int kind, const char16_t* text, const THyperLink*) {
        popups.push_back(std::u16string(text) + u"/" + Utf8ToU16(std::to_string(kind)));
    };
    const QImage before = Picture();
    page_->OnTimer(kTimerLinkStart);
    page_->OnTimer(kTimerLinkConfirm);
    page_->OnTimer(kTimerHoverCtrlUp);
    EXPECT_EQ(Picture(), before);
    EXPECT_TRUE(popups.empty());
    // An offer in the pool: the same timer starts the link's pop-up once.
    page_->HoverLink(p.x(), p.y(), true, true);
    page_->OnTimer(kTimerLinkStart);
    EXPECT_EQ(popups, std::vector<std::u16string>{u"gamma/1"});
}

}  // namespace

namespace {

// The open edits of the frame, kept as records.
class RecordingEdits : public EditObjListIF {
public:
    // The object is a plain pointer that the list does not own; dropping a record leaves the
    // object alive.
    struct Rec {
        std::u16string word;
        JLink* object;
        int flags;
    };
    void DropEnded() override {}
    void Clear() override { recs.clear(); }
    void Remove(const char16_t*, int) override {}
    int Count() const override { return static_cast<int>(recs.size()); }
    // Answers the index of the new record, which starts with its flags at 0.
    int Add(const char16_t* word, JLink* object) override {
        recs.push_back({word, object, 0});
        return Count() - 1;
    }
    // Compares addresses as numbers and does not look into the object, so it can be asked about a
    // value that belongs to no object. It answers -1 if nothing matches.
    int Find(intptr_t item) const override {
        for (int i = 0; i < Count(); ++i)
            if (reinterpret_cast<intptr_t>(recs[size_t(i)].object) == item) return i;
        return -1;
    }
    // Later records move up by one, so an index kept from before no longer fits.
    void RemoveAt(int i) override { recs.erase(recs.begin() + i); }
    int Flags(int i) const override { return recs[size_t(i)].flags; }
    void SetFlags(int i, int f) override { recs[size_t(i)].flags = f; }
    const char16_t* Word(int i) const override { return recs[size_t(i)].word.c_str(); }
    JLink* Object(int i) const override { return recs[size_t(i)].object; }
    std::vector<Rec> recs;
};

// Adds a recording edit list to the page and puts the cursor on "delta", whose entry has a
// translation but no objects, so each object found there was added by the test.
class PageObjectsTest : public PageMouseTest {
protected:
    void SetUp() override {
        PageMouseTest::SetUp();
        if (HasFatalFailure()) return;
        page_->editObjs = &edits_;
        dic_ = page_->group->Dic(0);
        line_ = Line(u"delta");
        page_->SetCursor(line_, false);
    }
    // The payload starts with a reference held by this function. SetPayload gives the object its
    // own, and Release then drops the first, so the payload lives as long as the object. The
    // caller has to take over the object; the byte tells one from another.
    JLUFO* Kept(uint8_t byte) {
        auto* object = new JLUFO(0x60, dic_, dic_->IncModifyCount());
        auto* payload = new JLinkObject(&byte, 1);
        object->SetPayload(payload);
        payload->Release();
        return object;
    }
    // The entry as the page holds it in its pool: an object added here shows on the page but is
    // not written to the dictionary.
    Japa* Entry() { return static_cast<Japa*>(page_->pool.Item(page_->top + line_)->Entry()); }

    RecordingEdits edits_;
    Qarn* dic_ = nullptr;
    int line_ = -1;
};

// An object that records the presses it gets.
class PressedObject : public JLUFO {
public:
    PressedObject(DicOwner* d, int* presses) : JLUFO(0x60, d, d->IncModifyCount()), presses_(presses) {}
    // One counter for both kinds of call: 1 for a press with the button held, 100 without. A total
    // of 1 therefore means one held press and no other call.
    int MousePress(DrawContext*, int, int, int, int, int, bool held) override {
        *presses_ += held ? 1 : 100;
        return 0;
    }

private:
    int* presses_;
};

TEST_F(PageObjectsTest, RightClickOnAnObjectGoesToTheObject) {
    int presses = 0;
    Entry()->objects.Add(new PressedObject(dic_, &presses));
    // The line was measured without the object. Until it is measured again there is no room for
    // it, and the search below would not hit it.
    page_->RemeasureLine(line_);
    Show();
    QPoint on;
    for (int y = page_->LineTop(line_); y < page_->LineTop(line_) + 60 && on.isNull(); ++y)
        for (int x = 0; x < kWidth && on.isNull(); x += 2) {
            Draw4PosInfo r;
            InitHitInfo(&r, -1, x, y);
            page_->HitTestItem(line_, &r, Squre::kLineExactHit);
            // Objects follow the text fields in the hit numbers: 16 is the first object of the
            // entry, 17 the second.
            if (r.hitItem == 16) on = QPoint(x, y);
        }
    ASSERT_FALSE(on.isNull());
    Press(on, Qt::RightButton);
    Release(on, Qt::RightButton);
    EXPECT_EQ(presses, 1);
    // The object took the press, so the entry's own menu must not open, and the capture must be
    // free again after the release.
    EXPECT_EQ(page_->menuLine, -1) << "no entry menu";
    EXPECT_TRUE(page_->Capture()->IsIdle());
}

// Here -2 goes to the next object, -3 to the previous one and -1 drops the selection. With two
// objects the selected part goes from -1 (none) to 16, to 17, stays there, and comes back to 16.
// Previous with nothing selected selects nothing.
TEST_F(PageObjectsTest, NextAndPreviousObjectByKey) {
    Entry()->objects.Add(Kept(1));
    Entry()->objects.Add(Kept(2));
    TMouseCapture* c = page_->Capture();
    page_->SelectObjectByKey(-3);
    EXPECT_EQ(c->part, -1);
    page_->SelectObjectByKey(-2);
    EXPECT_EQ(c->part, 16) << "none selected: the first";
    page_->SelectObjectByKey(-2);
    page_->SelectObjectByKey(-2);
    EXPECT_EQ(c->part, 17) << "on the last nothing changes";
    page_->SelectObjectByKey(-3);
    EXPECT_EQ(c->part, 16);
    EXPECT_TRUE(page_->IsObjectSelected());
    page_->SelectObjectByKey(-1);
    EXPECT_FALSE(page_->IsObjectSelected());
}

TEST_F(PageObjectsTest, RefusedOleObjectLeavesNoEditAndNotificationsAnswerOne) {
    // Made without a payload, so opening it has to fail, and the edit list must not keep a record
    // for it.
    auto* ole = new JLOle(dic_, nullptr);
    Entry()->objects.Add(ole);
    EXPECT_FALSE(page_->OpenObject(line_, 0, 0));
    EXPECT_TRUE(edits_.recs.empty());

    const intptr_t listed = reinterpret_cast<intptr_t>(ole);
    struct Case {
        int kind;
        bool listed;
        int flags;        // of the record afterwards, -1 when it is gone
    };
    // Each notification answers 1, whether it concerns a listed object or not. Kind 0 sets the
    // flag of its record, kind 2 removes the record, 4 and 9 change nothing. For an unlisted
    // object the record stays as it was.
    const Case cases[] = {{0, true, 1}, {0, false, 0}, {4, true, 0}, {9, true, 0}, {2, false, 0}, {2, true, -1}};
    for (const Case& c : cases) {
        edits_.recs.clear();
        edits_.Add(u"delta", ole);
        // The address plus one matches no record, and since addresses are just compared, it is
        // never followed. The list is built anew for each case, so no case sees the flags of
        // another.
        EXPECT_EQ(page_->OnOleNotify(c.kind, c.listed ? listed : listed + 1), 1);
        if (c.flags < 0)
            EXPECT_TRUE(edits_.recs.empty()) << c.kind;
        else
            EXPECT_EQ(edits_.Flags(0), c.flags) << c.kind << " " << c.listed;
    }
    edits_.recs.clear();
    edits_.Add(u"delta", ole);
    EXPECT_EQ(page_->OnOleNotify(1, listed), 1);
    EXPECT_EQ(edits_.Flags(0), 0) << "saved back: its flags cleared";
}

TEST_F(PageObjectsTest, SavingAnObjectOfADeletedEntryAddsTheWordWithOnlyIt) {
    // The test stays the owner: SaveObject gets the bare pointer and the object is freed here at
    // the end.
    std::unique_ptr<JLUFO> object(Kept(7));
    // The word goes from the dictionary while the page still shows it. Saving then has to create
    // it anew with the object alone; the old translation on the page must not come back with it.
    ASSERT_EQ(dic_->Erase(u"delta"), 0);
    ASSERT_TRUE(page_->SaveObject(u"delta", object.get()));
    Japa back;
    ASSERT_EQ(dic_->FindWord(u"delta", &back), 1);
    EXPECT_EQ(back.objects.Count(), 1);
    EXPECT_TRUE(back.translation.IsEmpty());
    EXPECT_EQ(std::u16string(page_->GetStatus(nullptr)), std::u16string(GetResText(0x100002B0)));
}

TEST_F(PageObjectsTest, FailedWriteShowsTheErrorAndKeepsTheEntry) {
    std::vector<std::u16string> boxes;
    // Collects the text of each message box and answers OK, so that the error can be counted and
    // the test does not wait for a user.
    auto previous = SetMessageBoxHook([&](void*, const char16_t* text, const char16_t*, unsigned) {
        boxes.emplace_back(text);
        return kIdOk;
    });
    std::unique_ptr<JLUFO> object(Kept(7));
    {
        // The faulty file layer is in place for this block alone, so the entry is read back below
        // through the normal one.
        FaultInjectingFileIo faults;
        ScopedFileIo scoped(&faults);
        faults.Arm(FileOp::Write, 1, ENOSPC, true);
        EXPECT_FALSE(page_->SaveObject(u"delta", object.get()));
        // Shows that the refusal came from the failed write, a full disk, and not from an earlier
        // check that never reached the file.
        EXPECT_TRUE(faults.Fired());
    }
    SetMessageBoxHook(previous);
    EXPECT_EQ(boxes.size(), 1u);
    Japa back;
    // Reads the entry from the dictionary again: the failed save must leave it with its old
    // translation and without the object.
    ASSERT_EQ(dic_->FindWord(u"delta", &back), 1);
    EXPECT_EQ(back.objects.Count(), 0);
    EXPECT_EQ(std::u16string(back.translation.c_str()), u"plain text only");
}

}  // namespace

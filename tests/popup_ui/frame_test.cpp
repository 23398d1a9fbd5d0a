// The entry frame of a result window: links open their nested pop-up on a
// 100 ms hover, on a click only with flag 0x2000, from the keyboard at the
// frame's corner; the wheel scrolls by lines or, with Ctrl, by pages;
// attached objects take their places and a sound plays on a click. A
// result window and its nested pop-up are pictured.
#include <gtest/gtest.h>

#include <QMediaPlayer>
#include <QScrollBar>
#include <QUrl>

#include <cstdio>

#include "dictionary/jlink_file.h"
#include "popup/ui/japa_frame.h"
#include "popup/ui/media_panel.h"
#include "popup_fixture.h"
#include "platform/event_wait.h"

namespace {

class EntryFrame : public PopupTest {
protected:
    // A result window at (100, 100) of a word whose entry links to "cat".
    TPopupWindow* ShowLinked(TPopupSearch& search, const char16_t* translation = u"see word:cat for more") {
        search.x = 100;
        search.y = 100;
        search.ShowLinkTarget(nullptr, u"kitten", false);
        auto* w = dynamic_cast<TPopupWindow*>(search.ResultAdapter()->Form());
        auto* e = new Japa;
        e->translation = translation;
        w->SetEntry(e);
        w->Prepare();
        QApplication::processEvents();
        return w;
    }
    static QPoint LinkCentre(TJapaFrame* f) {
        const THyperLink* l = f->Links().Item(0);
        return QPoint((l->rect[0] + l->rect[2]) / 2, (l->rect[1] + l->rect[3]) / 2);
    }
    static std::u16string ChildWord(TPopupSearch& s) {
        auto* child = dynamic_cast<TPopupSearch*>(s.GetChild());
        return child && child->IsOpen() ? Shown(child) : u"";
    }
};

TEST_F(EntryFrame, HoveringALinkForATenthOfASecondOpensItsPopup) {
    TPopupSearch search;
    TPopupWindow* w = ShowLinked(search);
    TJapaFrame* f = w->Frame();
    ASSERT_EQ(f->Links().Count(), 1);
    f->MouseMove(LinkCentre(f));
    EXPECT_TRUE(f->tmJWTimer.isActive());
    EXPECT_EQ(f->tmJWTimer.interval(), 100);
    EXPECT_EQ(ChildWord(search), u"");
    EXPECT_TRUE(QTest::qWaitFor([&] { return !ChildWord(search).empty(); }, kEventWaitMs));
    EXPECT_EQ(ChildWord(search), u"cat");
    // Moving over it again while its pop-up is open does nothing.
    f->MouseMove(LinkCentre(f) + QPoint(1, 0));
    EXPECT_FALSE(f->tmJWTimer.isActive());
    const QImage picture = w->grab().toImage();
    picture.save(QString::fromStdString(ScreenshotPath("popup_result_window.png")));
    EXPECT_EQ(picture.width(), w->width());
}

TEST_F(EntryFrame, WithClickOnlyAHoverDoesNothingAndAClickOpensAtOnce) {
    TPopupSearch search;
    TPopupWindow* w = ShowLinked(search);
    TJapaFrame* f = w->Frame();
    f->SetFrameFlags(f->FrameFlags() | 0x2000);
    f->MouseMove(LinkCentre(f));
    EXPECT_FALSE(f->tmJWTimer.isActive());
    f->MousePress(LinkCentre(f));
    f->MouseRelease(LinkCentre(f));
    EXPECT_EQ(f->tmJWTimer.interval(), 1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !ChildWord(search).empty(); }, kEventWaitMs));
    EXPECT_EQ(ChildWord(search), u"cat");
}

TEST_F(EntryFrame, TheKeyboardOpensTheFirstLinkAtTheFramesCorner) {
    TPopupSearch search;
    TPopupWindow* w = ShowLinked(search);
    const QPoint corner = w->Frame()->mapToGlobal(QPoint(0, 0)) + QPoint(20, 16);
    w->FollowFirstLink();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !ChildWord(search).empty(); }, kEventWaitMs));
    auto* child = dynamic_cast<TPopupSearch*>(search.GetChild());
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(child->GetWindowHandle()->pos(), corner);
}

TEST_F(EntryFrame, ABoxClickedTwiceOpensAndClosesAndTheWindowFollows) {
    TPopupSearch search;
    TPopupWindow* w = ShowLinked(search, u"<bx title=\"more\">one\ntwo\nthree\nfour\nfive</bx>");
    TJapaFrame* f = w->Frame();
    f->SetFrameFlags(f->FrameFlags() | 0x2000);
    int box = -1;
    for (int i = 0; i < f->Links().Count(); ++i)
        if (f->Links().Item(i)->kind == kLinkBox) box = i;
    ASSERT_GE(box, 0);
    const THyperLink* l = f->Links().Item(box);
    const QPoint at((l->rect[0] + l->rect[2]) / 2, (l->rect[1] + l->rect[3]) / 2);
    const int closed = w->height();
    auto click = [&] {
        f->MousePress(at);
        f->MouseRelease(at);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !f->tmJWTimer.isActive(); }, kEventWaitMs));
        QApplication::processEvents();
    };
    click();
    const int open = w->height();
    EXPECT_GT(open, closed);
    EXPECT_TRUE(f->Links().Item(box)->IsOpenBox());
    click();
    EXPECT_LT(w->height(), open);
    EXPECT_FALSE(f->Links().Item(box)->IsOpenBox());
}

// A box the user opened stays open when the entry is replaced (a site's
// answer reloads it, the next hit shows one of the same shape); the other
// boxes stay as they were, and the window keeps the opened size.
TEST_F(EntryFrame, AnOpenBoxStaysOpenWhenTheEntryIsReplaced) {
    const char16_t* text = u"<bx title=\"more\">one\ntwo\nthree\nfour\nfive</bx> <bx title=\"else\">six\nseven</bx>";
    TPopupSearch search;
    TPopupWindow* w = ShowLinked(search, text);
    TJapaFrame* f = w->Frame();
    f->SetFrameFlags(f->FrameFlags() | 0x2000);
    auto boxes = [f] {
        std::vector<int> at;
        for (int i = 0; i < f->Links().Count(); ++i)
            if (f->Links().Item(i)->kind == kLinkBox) at.push_back(i);
        return at;
    };
    ASSERT_EQ(boxes().size(), 2u);
    const THyperLink* l = f->Links().Item(boxes()[0]);
    const QPoint at((l->rect[0] + l->rect[2]) / 2, (l->rect[1] + l->rect[3]) / 2);
    f->MousePress(at);
    f->MouseRelease(at);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !f->tmJWTimer.isActive(); }, 1000));
    QApplication::processEvents();
    ASSERT_TRUE(f->Links().Item(boxes()[0])->IsOpenBox());
    const int open = w->height();

    auto* again = new Japa;
    again->translation = text;
    w->SetEntry(again);
    w->Prepare();
    QApplication::processEvents();
    ASSERT_EQ(boxes().size(), 2u);
    EXPECT_TRUE(f->Links().Item(boxes()[0])->IsOpenBox());
    EXPECT_FALSE(f->Links().Item(boxes()[1])->IsOpenBox());
    EXPECT_EQ(w->height(), open);
}

// The size loop measures one entry at many widths; a width answered from
// an earlier measurement must give what laying the entry out there gives.
TEST_F(EntryFrame, MeasurementsKeptForAWidthRangeMatchFreshLayouts) {
    const char16_t* texts[] = {
        u"a cat, a dog and a horse went down the long road to the old town by the sea",
        u"word:cat links here; then\tafter a tab\nand a second line with more words in it",
        u"supercalifragilisticexpialidocious antidisestablishmentarianism x",
    };
    TJapaFrame kept(nullptr), fresh(nullptr);
    for (const char16_t* text : texts) {
        auto entry = [&] {
            auto* e = new Japa;
            e->translation = text;
            e->example = u"an example below the translation";
            return e;
        };
        kept.SetEntry(entry());
        for (int width : {640, 600, 420, 415, 300, 299, 180, 181, 120, 400, 640, 90, 95}) {
            fresh.SetEntry(entry());
            int keptWidest = 0, freshWidest = 0;
            const int before = kept.LayoutCount();
            const int keptHeight = kept.Measure(width, &keptWidest);
            const bool reused = kept.LayoutCount() == before;
            EXPECT_EQ(keptHeight, fresh.Measure(width, &freshWidest)) << width << (reused ? " kept" : "");
            EXPECT_EQ(keptWidest, freshWidest) << width << (reused ? " kept" : "");
        }
    }
    // Narrowing inside the widest line's range costs no second layout.
    kept.SetEntry(new Japa);
    auto* e = new Japa;
    e->translation = u"short";
    kept.SetEntry(e);
    int widest = 0;
    kept.Measure(640, &widest);
    const int layouts = kept.LayoutCount();
    kept.Measure(widest + 200, &widest);
    kept.Measure(639, &widest);
    EXPECT_EQ(kept.LayoutCount(), layouts);
}

TEST_F(EntryFrame, TheWheelScrollsLinesOrWithCtrlPages) {
    std::u16string tall;
    for (int i = 0; i < 200; ++i) tall += u"line of a tall entry\n";
    TPopupSearch search;
    TPopupWindow* w = ShowLinked(search, tall.c_str());
    TJapaFrame* f = w->Frame();
    QScrollBar* bar = f->Scroller()->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 4 * f->height());
    f->Wheel(Qt::NoModifier, -240);
    EXPECT_EQ(bar->value(), 4 * f->LineHeight());
    bar->setValue(0);
    f->Wheel(Qt::ControlModifier, -240);
    EXPECT_EQ(bar->value(), 2 * f->height());
    f->Wheel(Qt::ControlModifier, 240);
    EXPECT_EQ(bar->value(), 0);
}

// A tenth of a second of silence as a WAV file, 8 kHz mono 16 bit.
void WriteSilence(const std::string& path) {
    const uint32_t samples = 800;
    auto le = [](std::string& out, uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    };
    std::string wav = "RIFF";
    le(wav, 36 + samples * 2, 4);
    wav += "WAVEfmt ";
    le(wav, 16, 4);
    le(wav, 1, 2);
    le(wav, 1, 2);
    le(wav, 8000, 4);
    le(wav, 16000, 4);
    le(wav, 2, 2);
    le(wav, 16, 2);
    wav += "data";
    le(wav, samples * 2, 4);
    wav.append(samples * 2, '\0');
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(wav.data(), 1, wav.size(), f);
    std::fclose(f);
}

}  // namespace

// Under LeakSanitizer: the FFmpeg libraries behind the media back end keep
// a few small allocations of their own past exit.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libavutil.so\nleak:libavformat.so\nleak:libavcodec.so\n";
}

namespace {

TEST_F(EntryFrame, ObjectsTakeTheirPlacesAndInlineAudioPlaysOnAClick) {
    // The Debian image's GStreamer has no WAV parser; the FFmpeg back end
    // decodes it (the player needs no audio device to play).
    qputenv("QT_MEDIA_BACKEND", "ffmpeg");
    InstallMediaAudioPlayer();
    const std::string wav = folder_ + "/voice.wav";
    WriteSilence(wav);
    const std::string notes = folder_ + "/notes.txt";
    FILE* f = std::fopen(notes.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fputs("notes\n", f);
    std::fclose(f);
    TPopupSearch search;
    TPopupWindow* w = ShowLinked(search);
    auto* e = new Japa;
    e->translation = u"a sound and a note";
    e->objects.Add(new JLFile(nullptr, Utf8ToU16(notes).c_str(), 1));
    e->objects.Add(new JLFile(nullptr, Utf8ToU16(wav).c_str(), 2));
    w->SetEntry(e);
    w->Prepare();
    QApplication::processEvents();
    TJapaFrame* frame = w->Frame();
    // Where each object lies: the first point of the content over it.
    auto find = [&](int index, QPoint* at, int* top) {
        for (int y = 0; y < frame->PaintBox()->height(); ++y)
            for (int x = 0; x < frame->PaintBox()->width(); ++x) {
                int left = 0;
                if (frame->ObjectAt(x, y, &left, top) == index) {
                    *at = QPoint(x + 2, y + 2);
                    return true;
                }
            }
        return false;
    };
    QPoint audio, file;
    int audioTop = -1, fileTop = -1;
    ASSERT_TRUE(find(1, &audio, &audioTop)) << "the sound file is drawn";
    ASSERT_TRUE(find(0, &file, &fileTop)) << "the linked file is drawn";
    EXPECT_EQ(audioTop, 0) << "inline audio stands on the first line, without a pronunciation";
    EXPECT_GT(fileTop, audioTop + frame->LineHeight()) << "other objects below the translation";
    EXPECT_TRUE(w->findChild<QWidget*>("pnlMCIBase")->isHidden()) << "inline audio takes no media panel";
    const QImage picture = w->grab().toImage();
    picture.save(QString::fromStdString(ScreenshotPath("popup_objects.png")));
    const QImage box = frame->PaintBox()->grab().toImage();
    bool inked = false;
    for (int y = fileTop; y < fileTop + 8 && !inked; ++y)
        for (int x = 0; x < box.width() && !inked; ++x) inked = box.pixelColor(x, y) != QColor(Qt::white);
    EXPECT_TRUE(inked) << "the linked file draws itself";

    // A click on text holds nothing; a click on the sound plays it once.
    QTest::mouseClick(frame->PaintBox(), Qt::LeftButton, {}, QPoint(frame->PaintBox()->width() - 2, audio.y() + 30));
    EXPECT_EQ(MediaAudioPlayer(), nullptr);
    QTest::mouseClick(frame->PaintBox(), Qt::LeftButton, {}, audio);
    QMediaPlayer* player = MediaAudioPlayer();
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(player->source(), QUrl::fromLocalFile(QString::fromStdString(wav)));
    EXPECT_TRUE(QTest::qWaitFor([&] { return player->playbackState() == QMediaPlayer::PlayingState; }, kEventWaitMs));
    EXPECT_EQ(player->error(), QMediaPlayer::NoError);
    player->stop();
}

}  // namespace

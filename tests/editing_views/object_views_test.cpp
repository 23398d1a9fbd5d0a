// The views of file objects: what each kind of file is drawn as and how big,
// what falls back to the icon or a text, what a copy puts on the clipboard,
// the temporary copy of kept files, the picture cache, and a screenshot of
// an entry with a picture, a text file, a sound and a file icon.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QPainter>
#include <QScreen>
#include <QTextBrowser>

#include <memory>

#include "dictionary/jlink_file.h"
#include "editing/ui/object_views.h"
#include "foundation/folders.h"
#include "foundation/message_ids.h"
#include "foundation/message_texts.h"
#include "editing_ui/object_test_util.h"
#include "render/draw_context.h"

namespace {

// Builds the expected message. An empty argument leaves any %s in place.
QString Text(uint32_t id, const std::string& arg = {}) {
    QString t = QString::fromUtf16(GetResText(id));
    return arg.empty() ? t : t.replace(QStringLiteral("%s"), QString::fromStdString(arg));
}

// What a draw reported: the height it returned and the rectangle as it left it. DrawOn starts at x
// 0, so rect.right is the width used.
struct Drawn {
    int height;
    DrawRect rect;
};

// Without a context of its own the link gets a bare one with no control to put child widgets on.
// The rectangle starts with no height; only the width limits the layout.
Drawn DrawOn(JLink& link, unsigned flags, int width = 800, DrawContext* dc = nullptr) {
    DrawContext measure;
    DrawRect rect{0, 0, width, 0};
    const int h = link.Draw(dc ? dc : &measure, &rect, flags);
    return {h, rect};
}

// The casts are unchecked and hold only while GetView hands out the view class of the widget layer
// for that kind of link.
JLinkView& ViewOf(JLFile& link) { return static_cast<JFileLinkViewUi*>(link.GetView())->view(); }
JLinkView& ViewOf(JLFileImage& kept) { return static_cast<JFileImageViewUi*>(kept.GetView())->view(); }

TEST(ViewNames, ExtensionTailsAndSpeakerPictures) {
    // The tail is cut only when the bar follows an extension in the last part of the path. A bar
    // in a folder name or behind a name without an extension belongs to the path.
    EXPECT_EQ(StripExtensionTail("/docs/page.html|intro"), "/docs/page.html");
    EXPECT_EQ(StripExtensionTail("/a|b/x.htm"), "/a|b/x.htm");
    EXPECT_EQ(StripExtensionTail("/a/noext|b"), "/a/noext|b");
    struct Case {
        const char16_t* name;
        unsigned flags;
        int id;
    };
    // The expected ids fit 5000 + 4 * digit, plus 1 for pressed or 2 for hover. So c3 with hover
    // is 5000 + 12 + 2 = 5014, and C7 with both flags is 5029, since pressed wins. Names without a
    // digit up to 7 behind the c count as 0: c8 gives 5000, cx with hover 5002.
    for (const Case& c : {Case{u"/s/c3word.wav", 0, 5012}, Case{u"c3word.wav", kViewPlayPressed, 5013},
                          Case{u"c3word.wav", kViewPlayHover, 5014}, Case{u"word.mp3", 0, 5000},
                          Case{u"C7.ogg", kViewPlayPressed | kViewPlayHover, 5029}, Case{u"c8.wav", 0, 5000},
                          Case{u"cx.wav", kViewPlayHover, 5002}})
        EXPECT_EQ(SoundPictureId(c.name, c.flags), c.id) << QString::fromUtf16(c.name).toStdString();
}

class ObjectViews : public ObjectFiles {};

TEST_F(ObjectViews, EachKindIsLaidOutAtItsSize) {
    FolderOwner owner;
    const std::string wide = MakeImage("wide.png", 300, 200, Qt::red);
    JLFile picture(&owner, Utf8ToU16(wide).c_str(), 1);
    Drawn d = DrawOn(picture, kViewDraw, 150);
    EXPECT_EQ(d.rect.right, 150);  // shrunk to the width, aspect kept
    EXPECT_EQ(d.height, 100);
    d = DrawOn(picture, kViewDraw, 400);
    EXPECT_EQ(d.rect.right, 300);  // never enlarged
    EXPECT_EQ(d.height, 200);

    JLFile html(&owner, Utf8ToU16(Make("page.html", "<p>hi</p>")).c_str(), 2);
    // A page takes the offered width up to 640 and is 320 high in both cases. Measuring must not
    // create the browser widget.
    EXPECT_EQ(DrawOn(html, kViewMeasureOnly, 800).rect.right, 640);
    EXPECT_EQ(DrawOn(html, kViewMeasureOnly, 800).height, 320);
    EXPECT_EQ(DrawOn(html, kViewMeasureOnly, 500).rect.right, 500);
    EXPECT_FALSE(ViewOf(html).HasBrowser());
    // With an anchor behind the extension the file is still found and shown.
    JLFile anchored(&owner, Utf8ToU16(Path("page.html|intro")).c_str(), 3);
    EXPECT_EQ(DrawOn(anchored, kViewMeasureOnly, 500).height, 320);

    JLFile sound(&owner, Utf8ToU16(Make("c3word.wav", "RIFF....WAVE")).c_str(), 4);
    d = DrawOn(sound, kViewDraw);
    EXPECT_EQ(d.rect.right, kSpeakerWidth);
    EXPECT_EQ(d.height, kSpeakerHeight);
    // The click area ends with the speaker: (5, 5) hits, while x 30 in the same row does not.
    EXPECT_NE(sound.HitTest(5, 5, 1, nullptr), 0);
    EXPECT_EQ(ViewOf(sound).HitTest(30, 5, {}), false);

    RecordingPainter painter;
    JLFile missing(&owner, u"gone/lost.txt", 5);
    DrawOn(missing, kViewDraw);
    EXPECT_TRUE(painter.Saw(Text(kMsgLinkedFileMissing, "gone/lost.txt"))) << painter.texts.join("|").toStdString();
    // The message is drawn, but the view itself reports -1 for a file that is not there.
    EXPECT_EQ(ViewOf(missing).height(), -1);
}

TEST_F(ObjectViews, AnHtmlFileIsShownInAWebViewOnTheControlDrawnInto) {
    FolderOwner owner;
    Make("page.htm", "<html><body><p>embedded page</p></body></html>");
    JLFile html(&owner, Utf8ToU16(Path("page.htm|top")).c_str(), 1);
    // Without a control to make it on, the icon stands in.
    Drawn d = DrawOn(html, kViewDraw, 500);
    EXPECT_FALSE(ViewOf(html).HasBrowser());
    EXPECT_NE(d.height, 320);

    QWidget host;
    host.resize(600, 400);
    QImage target(600, 400, QImage::Format_RGB32);
    QPainter p(&target);
    DrawContext dc(target, p);
    // The browser is made as a child of this control, which is why the draw above without one had
    // to fall back.
    dc.parent_control = &host;
    d = DrawOn(html, kViewDraw, 500, &dc);
    EXPECT_EQ(d.height, 320);
    EXPECT_EQ(d.rect.right, 500);
    ASSERT_TRUE(ViewOf(html).HasBrowser());
    auto* browser = host.findChild<QTextBrowser*>("IEBrowser");
    ASSERT_NE(browser, nullptr);
    EXPECT_TRUE(browser->toPlainText().contains("embedded page"));
    EXPECT_EQ(browser->height(), 320);
    // The widget must be gone at once: no event loop runs before the next lookup, so a deferred
    // deletion would still be found.
    html.ReleaseView();
    EXPECT_FALSE(ViewOf(html).HasBrowser());
    EXPECT_EQ(host.findChild<QTextBrowser*>("IEBrowser"), nullptr);
}

TEST_F(ObjectViews, TextFilesStopAtTheHeightAndCopiesStopAtTheLineLimit) {
    FolderOwner owner;
    std::string many;
    // Far more lines than either limit lets through, so both the drawing and the copy have to stop
    // early.
    for (int i = 0; i < 40000; ++i) many += "line " + std::to_string(i) + "\n";
    JLFile text(&owner, Utf8ToU16(Make("many.txt", many)).c_str(), 1);
    RecordingPainter painter;
    const Drawn d = DrawOn(text, kViewDraw);
    // The height limit is derived from the screen's width, twice the available width. The last
    // line may run past it, hence the margin of 40 below.
    const int limit = 2 * QGuiApplication::primaryScreen()->availableGeometry().width();
    EXPECT_GE(d.height, limit);
    EXPECT_LT(d.height, limit + 40);
    EXPECT_LT(painter.texts.size(), 1000);  // only as far as the height allows

    ASSERT_NE(text.CopyToClipboard(nullptr), 0);
    const QString copied = QApplication::clipboard()->text();
    // The file has bare line feeds; the copy has CR LF, one for each line up to the limit.
    EXPECT_EQ(copied.count(QStringLiteral("\r\n")), kCopyLineLimit);
    EXPECT_TRUE(copied.startsWith(QStringLiteral("line 0\r\nline 1\r\n")));

    // A known old text shows that copying an empty file really replaces the clipboard and does not
    // just leave it alone.
    QApplication::clipboard()->setText(QStringLiteral("before"));
    JLFile empty(&owner, Utf8ToU16(Make("empty.txt", "")).c_str(), 2);
    EXPECT_NE(empty.CopyToClipboard(nullptr), 0);
    EXPECT_EQ(ClipboardText(), "");

    JLFile missing(&owner, u"nowhere.txt", 3);
    // Reports failure with 0 but still leaves the file's name on the clipboard as text.
    EXPECT_EQ(missing.CopyToClipboard(nullptr), 0);
    EXPECT_EQ(ClipboardText(), "nowhere.txt");
}

TEST_F(ObjectViews, SoundsAndPicturesCopyTheirBytesAndPicture) {
    FolderOwner owner;
    const std::string wav = "RIFF\x24\0\0\0WAVEfmt sound bytes";
    JLFile sound(&owner, Utf8ToU16(Make("word.wav", wav)).c_str(), 1);
    ASSERT_NE(sound.CopyToClipboard(nullptr), 0);
    EXPECT_EQ(QApplication::clipboard()->mimeData()->data("audio/wav").toStdString(), wav);

    JLFileImage picture(&owner, Utf8ToU16(MakeImage("blue.png", 20, 10, Qt::blue)).c_str(), 2);
    ASSERT_NE(picture.CopyToClipboard(nullptr), 0);
    const QImage copied = QApplication::clipboard()->image();
    // The copy has the picture's own size; no layout width plays a part.
    EXPECT_EQ(copied.size(), QSize(20, 10));
    EXPECT_EQ(copied.pixelColor(5, 5), QColor(Qt::blue));
}

TEST_F(ObjectViews, DamagedAndHugeFilesGiveTheIconOrATextNeverACrash) {
    FolderOwner owner;
    std::string truncated = Make("cut.png", "");
    {
        QImage image(64, 64, QImage::Format_RGB32);
        image.fill(Qt::green);
        image.save(QString::fromStdString(truncated));
        // 60 bytes keep the PNG signature and header chunk (8 + 25 = 33 bytes) but cut the rest,
        // so the size can be read while decoding the pixels fails.
        std::filesystem::resize_file(truncated, 60);
    }
    const std::string huge = Make("huge.txt", "");
    // One byte over the limit, reached by extending the file without writing the content.
    std::filesystem::resize_file(huge, kTextViewFileLimit + 1);
    for (const std::string& path : {Make("bad.jpg", "not a picture at all"), truncated, huge}) {
        JLFile link(&owner, Utf8ToU16(path).c_str(), 1);
        RecordingPainter painter;
        const Drawn d = DrawOn(link, kViewDraw);
        // The icon, or the path as a text when the desktop has no icon.
        const bool icon = d.height == kFileIconSize && d.rect.right == kFileIconSize;
        EXPECT_TRUE(icon || painter.Saw(QString::fromStdString(path))) << path;
        // A few texts at most: the content of the oversized file must not be laid out line by
        // line.
        EXPECT_LE(painter.texts.size(), 2) << path;
    }
    // bad.jpg was written by the loop above and has to exist still, since this link takes a copy
    // of it.
    JLFileImage kept_bad(&owner, Utf8ToU16(Path("bad.jpg")).c_str(), 2);
    EXPECT_GT(DrawOn(kept_bad, kViewDraw).height, 0);
}

TEST_F(ObjectViews, AKeptTextIsDrawnFromItsCopyUnderItsKeptName) {
    FolderOwner owner;
    JLFileImage kept(&owner, Utf8ToU16(Make("notes.txt", "first line\nsecond line\n")).c_str(), 1);
    // The original goes before the first draw, so what appears can only come from the copy taken
    // by the constructor.
    std::filesystem::remove(Path("notes.txt"));
    RecordingPainter painter;
    DrawOn(kept, kViewDraw);
    EXPECT_TRUE(painter.Saw("first line") && painter.Saw("second line")) << painter.texts.join("|").toStdString();
    // Forgets the first draw, so that the name must come from the second one.
    painter.texts.clear();
    DrawOn(kept, kViewDraw | kViewNameAndTitle);
    EXPECT_TRUE(painter.Saw("notes.txt")) << painter.texts.join("|").toStdString();
    auto* view = static_cast<JFileImageViewUi*>(kept.GetView());
    // The temporary file has a prefix before the kept name, yet the name drawn above is the plain
    // "notes.txt".
    EXPECT_TRUE(QString::fromUtf16(view->temp_path().c_str()).endsWith("_notes.txt"));
}

TEST_F(ObjectViews, AKeptFileWithNoFreeTemporaryNameShowsTheTextAndOverwritesNothing) {
    FolderOwner owner;
    const std::string folder = GetTempFolder().ToUtf8();
    // Occupies every name from QN0_full.txt to QN9999_full.txt, so the search for a free one runs
    // out.
    for (int n = 0; n < 10000; ++n) std::ofstream(folder + "QN" + std::to_string(n) + "_full.txt") << "keep";
    JLFileImage kept(&owner, Utf8ToU16(Make("full.txt", "mine\n")).c_str(), 1);
    RecordingPainter painter;
    DrawOn(kept, kViewDraw);
    EXPECT_TRUE(painter.Saw(Text(kMsgNoTempFile))) << painter.texts.join("|").toStdString();
    // The last candidate is the one a search that gives up too late would overwrite.
    std::ifstream last(folder + "QN9999_full.txt");
    std::string content;
    last >> content;
    EXPECT_EQ(content, "keep");
    // These lie in the general temporary folder and not among the fixture's files, so they are
    // removed by hand.
    for (int n = 0; n < 10000; ++n) std::filesystem::remove(folder + "QN" + std::to_string(n) + "_full.txt");
}

TEST_F(ObjectViews, APictureIsDecodedOnceHoweverOftenItIsDrawn) {
    FolderOwner owner;
    JLFileImage kept(&owner, Utf8ToU16(MakeImage("photo.jpg", 640, 480, Qt::darkCyan, "JPG")).c_str(), 1);
    QImage target(400, 400, QImage::Format_RGB32);
    QPainter p(&target);
    DrawContext dc(target, p);
    // The width alternates between 300 and 301, so the scaled size keeps changing. A count of 1
    // shows that the decoded picture is reused across sizes, not just for a repeat of the same
    // one.
    for (int i = 0; i < 20; ++i) DrawOn(kept, kViewDraw, 300 + (i % 2), &dc);
    EXPECT_EQ(ViewOf(kept).decode_count(), 1);
}

TEST_F(ObjectViews, AnEntryWithAPictureATextASoundAndAnIcon) {
    FolderOwner owner;
    JLFileImage picture(&owner, Utf8ToU16(MakeImage("red.png", 120, 60, QColor(220, 30, 30))).c_str(), 1);
    picture.title() = u"a kept picture";
    JLFile text(&owner, Utf8ToU16(Make("note.txt", "日本語のテキスト\nsecond <b>line</b>\n")).c_str(), 2);
    JLFile sound(&owner, Utf8ToU16(Make("c1hello.wav", "RIFF")).c_str(), 3);
    sound.title() = u"hello";
    JLFile other(&owner, Utf8ToU16(Make("paper.pdf", "%PDF-1.4")).c_str(), 4);

    QImage target(360, 260, QImage::Format_RGB32);
    target.fill(Qt::white);
    QPainter p(&target);
    DrawContext dc(target, p);
    int top = 4;
    std::vector<int> tops;
    for (JLink* link : std::initializer_list<JLink*>{&picture, &text, &sound, &other}) {
        // Remembers where each object starts, for the pixel checks. The next one begins at the
        // returned height plus a gap of 6.
        tops.push_back(top);
        DrawRect rect{4, top, 356, top};
        top += link->Draw(&dc, &rect, kViewDraw) + 6;
    }
    // Painting has to end before the image is saved and its pixels are read.
    p.end();
    target.save(QString::fromStdString(ScreenshotPath("entry_objects.png")));

    // The picture is 120 by 60 and starts at x 4, so this point is near its middle.
    EXPECT_EQ(target.pixelColor(60, tops[0] + 30), QColor(220, 30, 30));
    // The text lines leave dark pixels; the speaker is drawn in colour.
    auto dark_in = [&](int y0, int y1, int x1) {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = 4; x < x1; ++x) n += qGray(target.pixel(x, y)) < 128;
        return n;
    };
    EXPECT_GT(dark_in(tops[1], tops[2], 300), 50);
    QColor speaker = target.pixelColor(4 + 4, tops[2] + 9);
    EXPECT_NE(speaker, QColor(Qt::white));
    // Everything must fit the 260 rows of the image, or the screenshot would cut off the last
    // object.
    EXPECT_LT(top, 260);
}

}  // namespace

// The embedded HTML view: local files and in-memory pages show, their
// pictures load, and every address that is not a local page (a clicked web
// link, a navigation to a web address) goes to the safe opener, which the
// recording spawner stands in front of, while the view stays as it was.
#include "render/ui/ie_browser.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextDocument>
#include <QWidget>
#include <string>
#include <vector>

#include "platform/spawn_recorder.h"
#include "platform/event_wait.h"

namespace {

using Args = std::vector<std::string>;

// Keeps only each request's argument list, in the order of the launches, so one comparison checks
// both what was started and in which order.
std::vector<Args> Started(const RecordingSpawner& r) {
    std::vector<Args> out;
    for (const SpawnRequest& s : r.Requests()) out.push_back(s.argv);
    return out;
}

// A failed ASSERT here ends only this helper, not the calling test. The QFile closes when it goes
// out of scope, so the bytes are on disk before the caller opens the page.
void WriteFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Clicks the middle of the first character of `text` in the page.
void ClickOn(QTextBrowser* browser, const QString& text) {
    // The search starts at the top of the document, so the first occurrence is clicked. A text
    // that is not on the page gives a null cursor and no click.
    QTextCursor found = browser->document()->find(text);
    ASSERT_FALSE(found.isNull()) << text.toStdString();
    QTextCursor first(browser->document());
    // Two carets, before and after the first character, bracket it: with left edges at 10 and 18
    // the click lands at x = 14, inside the link rather than on its edge.
    first.setPosition(found.selectionStart());
    QTextCursor second(browser->document());
    second.setPosition(found.selectionStart() + 1);
    QRect a = browser->cursorRect(first), b = browser->cursorRect(second);
    QPoint at((a.left() + b.left()) / 2, a.center().y());
    // cursorRect answers in viewport coordinates, so the click must go to the viewport and not to
    // the browser around it.
    QTest::mouseClick(browser->viewport(), Qt::LeftButton, Qt::NoModifier, at);
}

// Gives each test a new folder with a page, its neighbour and a picture, and a visible owner. The
// tests make their IEBrowser as a local, so it is destroyed before the owner and the folder.
class IEBrowserTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        QImage dot(3, 2, QImage::Format_RGB32);
        dot.fill(Qt::red);
        ASSERT_TRUE(dot.save(dir.filePath(QStringLiteral("dot.png"))));
        page = dir.filePath(QStringLiteral("page.html"));
        // The escaped bytes are the UTF-8 form of 辞書, read correctly because of the charset line.
        // The three links cover the three cases of a click: a web address, an anchor in the page
        // and a file beside it.
        WriteFile(page, "<html><head><meta charset=\"utf-8\"></head><body><h1>Hello \xE8\xBE\x9E\xE6\x9B\xB8</h1>"
                        "<p><a href=\"http://example.com/x?a=1\">webpage</a> and <a href=\"#end\">further</a> "
                        "and <a href=\"other.html\">sibling</a></p><img src=\"dot.png\"><p id=\"end\">End</p>"
                        "</body></html>");
        WriteFile(dir.filePath(QStringLiteral("other.html")), "<p>other</p>");
        owner.resize(400, 300);
        owner.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&owner, kEventWaitMs));
    }

    QTemporaryDir dir;
    QString page;
    QWidget owner;
};

TEST_F(IEBrowserTest, ShowsALocalFileWithItsPicture) {
    IEBrowser browser(&owner);
    QTextBrowser* view = browser.Control();
    ASSERT_EQ(view->parentWidget(), &owner);
    // The control can also be found from the owner by its object name, so that name must stay as
    // it is.
    EXPECT_EQ(owner.findChild<QTextBrowser*>(QStringLiteral("IEBrowser")), view);
    std::u16string path = page.toStdU16String();
    browser.Navigate(path.c_str());
    EXPECT_TRUE(view->toPlainText().contains(QStringLiteral("Hello 辞書")));
    EXPECT_EQ(view->source(), QUrl::fromLocalFile(page));
    // The picture is asked for by the relative name in the page; a size of 3 by 2 proves that it
    // was found in the page's own folder.
    QVariant dot = view->document()->resource(QTextDocument::ImageResource, QUrl(QStringLiteral("dot.png")));
    EXPECT_EQ(dot.value<QImage>().size(), QSize(3, 2));

    // The same page as a file: address.
    browser.ShowHtml(u"<p>other</p>");
    std::u16string url = QUrl::fromLocalFile(page).toString().toStdU16String();
    browser.Navigate(url.c_str());
    EXPECT_TRUE(view->toPlainText().contains(QStringLiteral("Hello")));
}

TEST_F(IEBrowserTest, WebAddressesGoToTheSafeOpenerAndLoadNothing) {
    RecordingSpawner recorder;
    IEBrowser browser(&owner);
    // The links clicked below must lie inside the visible part of the view, hence the owner's full
    // size.
    browser.SetBounds(0, 0, 400, 300);
    QTextBrowser* view = browser.Control();
    std::u16string path = page.toStdU16String();
    browser.Navigate(path.c_str());
    const QString shown = view->toPlainText();

    ClickOn(view, QStringLiteral("webpage"));
    ClickOn(view, QStringLiteral("further"));   // an anchor of this page: no opener
    // This click also depends on the earlier ones leaving the page in place: otherwise ClickOn
    // would not find the text.
    ClickOn(view, QStringLiteral("sibling"));
    browser.Navigate(u"https://example.org/search?q=%E8%BE%9E");
    browser.Navigate(u"javascript:alert(1)");
    // The page beside it opens with its program too; the script is refused.
    const std::string other = dir.filePath(QStringLiteral("other.html")).toStdString();
    // Five actions give three launches, in the order they were made. The neighbour is passed as a
    // plain path, and the percent escapes of the search address arrive unchanged.
    EXPECT_EQ(Started(recorder), (std::vector<Args>{{"xdg-open", "http://example.com/x?a=1"},
                                                    {"xdg-open", other},
                                                    {"xdg-open", "https://example.org/search?q=%E8%BE%9E"}}));
    // The source stays the bare page address, without the "#end" of the anchor that was clicked.
    EXPECT_EQ(view->source(), QUrl::fromLocalFile(page));
    EXPECT_EQ(view->toPlainText(), shown);
}

TEST_F(IEBrowserTest, InMemoryPagesShowAndTheirRelativeLinksOpenNothing) {
    RecordingSpawner recorder;
    IEBrowser browser(&owner);
    browser.SetBounds(0, 0, 400, 300);
    // A page from memory has no address of its own, so "notes.html" has nothing to be resolved
    // against; the full address beside it still opens.
    browser.ShowHtml(u"<p><a href=\"notes.html\">notes</a> <a href=\"http://example.net/\">net</a> 日本語</p>");
    QTextBrowser* view = browser.Control();
    EXPECT_TRUE(view->toPlainText().contains(QStringLiteral("日本語")));
    ClickOn(view, QStringLiteral("notes"));
    ClickOn(view, QStringLiteral("net"));
    EXPECT_EQ(Started(recorder), (std::vector<Args>{{"xdg-open", "http://example.net/"}}));
    browser.Navigate(u"file://elsewhere/share/page.html");   // another host's file
    EXPECT_TRUE(view->toPlainText().contains(QStringLiteral("日本語")));
}

TEST_F(IEBrowserTest, BoundsAndAlignment) {
    IEBrowser browser(&owner);
    QTextBrowser* view = browser.Control();
    browser.SetBounds(5, 6, 70, 80);
    EXPECT_EQ(view->geometry(), QRect(5, 6, 70, 80));
    // Each setter changes one coordinate and keeps the rest: 5,6 becomes 5,10 and then 20,10,
    // still 70 by 80.
    browser.SetTop(10);
    browser.SetLeft(20);
    EXPECT_EQ(view->geometry(), QRect(20, 10, 70, 80));
    browser.AlignClient();
    EXPECT_EQ(view->geometry(), owner.rect());
    // Alignment lasts: the view follows this resize without another call. The owner is visible, so
    // its resize event is delivered at once.
    owner.resize(250, 150);
    EXPECT_EQ(view->geometry(), QRect(0, 0, 250, 150));
}

// Leaves the fixture aside because its owner outlives the browser. Here the owner goes first and
// takes its child control with it, so Control, Navigate and finally the browser's destructor must
// all cope without one.
TEST(IEBrowser, DeletedWithItsOwnerFirst) {
    auto* owner = new QWidget;
    IEBrowser browser(owner);
    delete owner;   // the control went with it
    EXPECT_EQ(browser.Control(), nullptr);
    browser.Navigate(u"/nonexistent.html");
}

}  // namespace

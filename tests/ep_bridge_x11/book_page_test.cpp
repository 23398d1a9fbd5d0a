// A book in a group, in a page of the word list on a real X server: the
// book converted into a dictionary, the dictionary opened in the page's
// group with its book, and the entries shown, their text drawn by the
// driver from the book, and a followed reference in the page's pop-up.
// The pictures are saved and measured.
#include <QApplication>

#include "conversion/ep_convert.h"
#include "dictionary/jlink.h"
#include "popup/popup_options.h"
#include "popup/ui/japa_frame.h"
#include "popup/ui/page_popup.h"
#include "popup/ui/popup_adapters.h"
#include "popup/ui/popup_search.h"
#include "popup/ui/popup_services.h"
#include "popup/ui/popup_window.h"
#include "dictionary/qn_epwing.h"
#include "dictionary/yovwif.h"
#include "render/hyper_link.h"
#include "settings/qn_profile.h"
#include "wordlist/squ_popup.h"
#include "wordlist/ui/ep_convert_ui.h"
#include "wordlist_ui/page_fixture.h"
#include "yovu/book_writer.h"
#include "yovu/yovu_test_util.h"
#include "platform/event_wait.h"

using namespace yovu_test;

namespace {

constexpr int64_t kReferenceTarget = 2048;

class BookPage : public PageTest {
protected:
    void SetUp() override {
        if (!getenv("DISPLAY")) GTEST_SKIP() << "needs an X server";
        EPWingBridge().SetDriverPath(YOVU_LIB);
        PageTest::SetUp();
    }
    void TearDown() override {
        if (!page_) return;
        PageTest::TearDown();
        while (EPWingBridge().IsLoaded()) EPWingBridge().Release();
    }
    void MakeGroup() override {
        WBook b;
        b.title = Jis("辞典");
        b.subbooks = subbooks_;
        auto blue = [](int64_t target) {
            return Jis("あお【青】") + "\x1F\x0A" + Jis("空の色。") + "\x1F\x42" + Jis("あかと比べよ") + "\x1F\x63" +
                   BcdPosition(target);
        };
        b.entries.push_back({{Jis("あか")}, Jis("あか【赤】"), Jis("あか【赤】") + "\x1F\x0A" + Jis("血のような色。")});
        b.entries.push_back({{Jis("あお")}, Jis("あお【青】"), blue(target_)});
        b.entries.push_back({{Jis("しろ")}, Jis("しろ【白】"), Jis("しろ【白】") + "\x1F\x0A" + Jis("雪の色。")});
        if (selfReference_) {
            // The reference leads to its own entry's text (a position of
            // fixed length: the layout stays).
            WrittenBook at;
            BookImage(b, &at);
            target_ = at.textPositions[1];
            b.entries[1].text = blue(target_);
        }
        written_ = WriteBook(b, folder_ + "/book/");
        catalog_ = U16(written_.catalog);
        dic_ = U16(folder_ + "/book.dic");
        InstallEPWingBridge(nullptr);
        EPWingBridge().ResetDocumentSelection();
        AppProfile().WriteInteger(u"EPWING", u"Option", 71);
        int error = 0;
        bool created = false;
        ASSERT_EQ(ConvertEPWing(nullptr, catalog_.c_str(), dic_.c_str(), &error, &created, nullptr), 1) << error;
        ASSERT_EQ(page_->group->Open(-1, dic_.c_str(), catalog_.c_str(), u"", nullptr, 0, nullptr), 0);
    }

    int subbooks_ = 1;
    bool selfReference_ = false;
    int64_t target_ = kReferenceTarget;
    WrittenBook written_;
    std::u16string catalog_;
    std::u16string dic_;
};

TEST_F(BookPage, TheBooksEntriesShowInTheWordList) {
    Fill(u"", -1);
    // The headwords are the book's headings.
    ASSERT_EQ(PoolWords(), (std::vector<std::u16string>{u"あお【青】", u"あか【赤】", u"しろ【白】"}));
    QImage picture = Picture();
    picture.save(QString::fromStdString(ScreenshotPath("ep_book_page.png")));
    // The book's text is drawn right of the narrow headword and level
    // columns (the fixture's widths).
    const int left = 220;
    int inked_rows = 0;
    for (int y = 0; y < picture.height(); ++y) {
        bool ink = false;
        for (int x = left + 2; x < picture.width() && !ink; ++x) ink = picture.pixel(x, y) != Background();
        inked_rows += ink;
    }
    EXPECT_GT(inked_rows, 30);
}

// The reference in a book's text has the area the driver drew it in: a
// click there (after the pointer offered it) follows it, with the book,
// the subbook and the target position.
TEST_F(BookPage, AClickOnABookReferenceFollowsIt) {
    page_->closed = false;   // the page takes the mouse
    Fill(u"", -1);
    const int line = IndexOf(u"あお【青】") - page_->top;
    ASSERT_GE(line, 0);
    const THyperLink* reference = nullptr;
    int n = 0;
    for (int i = 0; const THyperLink* link = page_->GetLinkItem(line, i); ++i)
        if (link->kind == kLinkBook) {
            reference = link;
            n = i;
        }
    ASSERT_NE(reference, nullptr);
    ASSERT_GT(reference->rect[2], reference->rect[0]);
    ASSERT_GT(reference->rect[3], reference->rect[1]);
    const QPoint at((reference->rect[0] + reference->rect[2]) / 2,
                    page_->LineTop(line) + (reference->rect[1] + reference->rect[3]) / 2);
    EXPECT_EQ(page_->FindLinkAt(line, at.x(), at.y()), n);
    // The area covers the reference's text (drawn in the link colour, a
    // green) and none of the plain text before it (grey ink).
    QImage picture = Picture();
    picture.save(QString::fromStdString(ScreenshotPath("ep_book_reference.png")));
    int green = 0, grey = 0;
    for (int y = page_->LineTop(line) + reference->rect[1]; y < page_->LineTop(line) + reference->rect[3]; ++y)
        for (int x = reference->rect[0]; x < reference->rect[2]; ++x) {
            const QRgb p = picture.pixel(x, y);
            if (p == Background()) continue;
            green += qGreen(p) > qRed(p) + 30;
            grey += qRed(p) == qGreen(p) && qGreen(p) == qBlue(p) && qRed(p) < 200;
        }
    EXPECT_GT(green, 20);
    EXPECT_EQ(grey, 0);
    // Not a point beside it.
    EXPECT_EQ(page_->FindLinkAt(line, reference->rect[2] + 4, at.y()), -1);

    struct Followed {
        int kind;
        int target;
        const void* book;
    };
    std::vector<Followed> followed;
    page_->linkPopupStarter = [&](QObject*, int, int, int kind, const char16_t*, const THyperLink* link) {
        followed.push_back({kind, link ? link->ref2 : -1, link ? link->source : nullptr});
    };
    page_->HoverLink(at.x(), at.y(), false, false);
    QTest::mouseClick(view_->PaintBox(), Qt::LeftButton, {}, at);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !followed.empty(); }, kEventWaitMs));
    ASSERT_EQ(followed.size(), 1u);
    EXPECT_EQ(followed[0].kind, kLinkBook);
    EXPECT_EQ(followed[0].target, kReferenceTarget);
    EXPECT_EQ(followed[0].book, static_cast<const void*>(AsBookDictionary(page_->group->Dic(0))));
    EXPECT_NE(followed[0].book, nullptr);
}

// A followed book reference opens the page's pop-up on the text it refers
// to, in the book and the subbook it was drawn from, and the reference in
// that text gets the area the pop-up draws it in. The book has two subbooks
// sharing one text, so each entry refers into both; the reference into the
// second is followed, and it leads back to its own entry's text.
class BookPopup : public BookPage {
protected:
    void SetUp() override {
        subbooks_ = 2;
        selfReference_ = true;
        PopupOptions() = TPopupOptions();
        PopupServices() = TPopupServices();
        InstallPagePopupSearch();
        BookPage::SetUp();
        if (page_) PopupServices().activeGroup = [this] { return page_->group.get(); };
    }
    void TearDown() override {
        if (page_) page_->DeletePopup();
        CloseAllPopupSearches();
        SetSquPopupSearch(nullptr);
        PopupServices() = TPopupServices();
        BookPage::TearDown();
    }

    // The drawn reference of `line` into `subbook`.
    const THyperLink* DrawnReference(const THyperLinks& links, int subbook) const {
        for (int i = 0; i < links.Count(); ++i) {
            const THyperLink* link = links.Item(i);
            if (link->kind == kLinkBook && link->ref1 == subbook && link->ref2 == target_ &&
                link->rect[2] > link->rect[0] && link->rect[3] > link->rect[1])
                return link;
        }
        return nullptr;
    }
};

TEST_F(BookPopup, AFollowedReferenceShowsTheTextItRefersToWithItsReferenceLaidOut) {
    page_->closed = false;   // the page takes the mouse
    Fill(u"", -1);
    const int line = IndexOf(u"あお【青】") - page_->top;
    ASSERT_GE(line, 0);
    THyperLinks drawn;
    for (int i = 0; const THyperLink* link = page_->GetLinkItem(line, i); ++i) *drawn.AddNew() = *link;
    const THyperLink* reference = DrawnReference(drawn, 1);
    ASSERT_NE(reference, nullptr);
    const QPoint at((reference->rect[0] + reference->rect[2]) / 2,
                    page_->LineTop(line) + (reference->rect[1] + reference->rect[3]) / 2);
    page_->HoverLink(at.x(), at.y(), false, false);
    QTest::mouseClick(view_->PaintBox(), Qt::LeftButton, {}, at);
    TPopupWindow* window = nullptr;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            TPopupWindowUser* shown = page_->popup ? page_->popup->ResultAdapter() : nullptr;
            window = shown ? dynamic_cast<TPopupWindow*>(shown->Form()) : nullptr;
            return window && window->isVisible() && window->Entry();
        },
        kEventWaitMs));

    // The entry is the reference: the book, the subbook, the position.
    const Japa* entry = window->Entry();
    ASSERT_EQ(entry->objects.Count(), 1);
    auto* shown = dynamic_cast<JLEPWing*>(entry->objects.Get(0));
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->value16(), 1);
    EXPECT_EQ(int64_t(shown->value32()), target_);
    EXPECT_EQ(AsBookDictionary(shown->dictionary()), AsBookDictionary(page_->group->Dic(0)));
    EXPECT_NE(AsBookDictionary(shown->dictionary()), nullptr);

    // Its text is drawn, and its own reference has the area it was drawn
    // in: the link colour (a green) lies there, no grey text ink.
    TJapaFrame* frame = window->Frame();
    frame->PaintBox()->repaint();
    const QImage picture = frame->PaintBox()->grab().toImage();
    picture.save(QString::fromStdString(ScreenshotPath("ep_book_popup.png")));
    const THyperLink* inner = DrawnReference(frame->Links(), 1);
    ASSERT_NE(inner, nullptr);
    // The pop-up is as tall as the text it draws: the reference, on the
    // text's last line, shows whole.
    ASSERT_GE(picture.height(), inner->rect[3]);
    int green = 0, grey = 0, ink = 0;
    const QRgb white = picture.pixel(0, 0);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) ink += picture.pixel(x, y) != white;
    for (int y = inner->rect[1]; y < inner->rect[3]; ++y)
        for (int x = inner->rect[0]; x < inner->rect[2]; ++x) {
            const QRgb p = picture.pixel(x, y);
            green += qGreen(p) > qRed(p) + 30;
            grey += qRed(p) == qGreen(p) && qGreen(p) == qBlue(p) && qRed(p) < 200;
        }
    EXPECT_GT(ink, 200);
    EXPECT_GT(green, 20);
    EXPECT_EQ(grey, 0);
}

}  // namespace

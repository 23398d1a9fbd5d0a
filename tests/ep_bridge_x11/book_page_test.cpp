// A book in a group, in a page of the word list on a real X server: the
// book converted into a dictionary, the dictionary opened in the page's
// group with its book, and the entries shown, their text drawn by the
// driver from the book. The picture is saved and measured.
#include <QApplication>

#include "conversion/ep_convert.h"
#include "dictionary/yovwif.h"
#include "settings/qn_profile.h"
#include "wordlist/ui/ep_convert_ui.h"
#include "wordlist_ui/page_fixture.h"
#include "yovu/book_writer.h"
#include "yovu/yovu_test_util.h"

using namespace yovu_test;

namespace {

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
        b.entries.push_back({{Jis("あか")}, Jis("あか【赤】"), Jis("あか【赤】") + "\x1F\x0A" + Jis("血のような色。")});
        b.entries.push_back({{Jis("あお")}, Jis("あお【青】"), Jis("あお【青】") + "\x1F\x0A" + Jis("空の色。")});
        b.entries.push_back({{Jis("しろ")}, Jis("しろ【白】"), Jis("しろ【白】") + "\x1F\x0A" + Jis("雪の色。")});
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

}  // namespace

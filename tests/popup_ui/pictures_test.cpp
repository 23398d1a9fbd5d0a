// Pictures of the pop-ups as a user sees them: a result window of an
// English and of a Japanese entry, and the not-found menu. Saved for the
// eye; what can be measured (ink in the title and the entry, the menu's
// rows) is asserted.
#include <gtest/gtest.h>

#include <QImage>

#include "popup/ui/menu_window.h"
#include "popup_fixture.h"

namespace {

// Rows of the picture that hold pixels darker than the background.
int InkRows(const QImage& image, int top, int bottom) {
    int rows = 0;
    for (int y = std::max(top, 0); y < std::min(bottom, image.height()); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qGray(image.pixel(x, y)) < 128) {
                ++rows;
                break;
            }
        }
    }
    return rows;
}

class Pictures : public PopupTest {};

TEST_F(Pictures, ResultWindowsOfAnEnglishAndAJapaneseEntry) {
    for (const auto& [text, name] : {std::pair<const char16_t*, const char*>{u"carried the box", "popup_english.png"},
                                     std::pair<const char16_t*, const char*>{u"辞書を引く", "popup_japanese.png"}}) {
        QImage picture;
        int titleBottom = 0;
        Launch([&] { return LaunchPopupSearch(nullptr, text, 0, 0, nullptr, kPoint, nullptr, nullptr, 0, u"", u"", 0); },
               [&](TPopupSearch* s) {
                   auto* w = dynamic_cast<TPopupWindow*>(s->ActiveAdapter()->Form());
                   QApplication::processEvents();
                   picture = w->grab().toImage();
                   titleBottom = w->findChild<QWidget*>("pnlTitle")->geometry().bottom();
                   return false;
               });
        ASSERT_FALSE(picture.isNull());
        picture.save(QString::fromStdString(ScreenshotPath(name)));
        EXPECT_GT(InkRows(picture, 0, titleBottom), 5) << name;                 // the headword
        EXPECT_GT(InkRows(picture, titleBottom, picture.height()), 5) << name;  // the entry
    }
}

TEST_F(Pictures, TheNotFoundMenu) {
    QImage picture;
    int items = 0;
    Launch([&] { return LaunchPopupSearch(nullptr, u"xyzzy plugh", 0, 0, nullptr, kPoint, nullptr, nullptr, 0, u"", u"", 0); },
           [&](TPopupSearch* s) {
               auto* m = dynamic_cast<TMenuWindow*>(s->MenuAdapter()->Form());
               QApplication::processEvents();
               picture = m->grab().toImage();
               items = m->GetItemCount();
               return false;
           });
    ASSERT_FALSE(picture.isNull());
    picture.save(QString::fromStdString(ScreenshotPath("popup_not_found_menu.png")));
    EXPECT_EQ(items, 6);
    // The selected second row is drawn in the highlight colour.
    bool highlighted = false;
    for (int y = 0; y < picture.height() && !highlighted; ++y)
        highlighted = picture.pixelColor(picture.width() / 2, y) == QApplication::palette().color(QPalette::Highlight);
    EXPECT_TRUE(highlighted);
    EXPECT_GT(InkRows(picture, 0, picture.height()), 30);
}

}  // namespace

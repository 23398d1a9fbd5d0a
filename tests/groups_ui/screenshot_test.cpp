// Pictures of the extended full-text dialog and the template editor with
// Japanese text, saved to the test output folder; the Japanese labels must
// have been drawn with glyphs, not left blank or as empty boxes only.
#include <QComboBox>
#include <QLabel>
#include <QPixmap>
#include <QPlainTextEdit>

#include "groups/ui/search_word_dialogs.h"
#include "groups/ui/user_temp_dialog.h"
#include "groups_ui_env.h"
#include "ui_support/ui_env.h"

namespace {

// Pixels of the widget's area in the picture that differ from its corner.
int InkPixels(const QImage& picture, QWidget* widget, QWidget* window) {
    const QRect area(widget->mapTo(window, QPoint(0, 0)), widget->size());
    const QRgb background = picture.pixel(area.topLeft());
    int ink = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) ink += picture.pixel(x, y) != background;
    return ink;
}

class ScreenshotTest : public GroupsUiTest {};

TEST_F(ScreenshotTest, ExtendedSearchDialogAndTemplateEditor) {
    SearchWordSettings settings;
    settings.list1.Add(u"日本語の辞書");
    SearchPatternSlot slotPair[2] = {{&settings.list1, &settings.parts[0]}, {&settings.list2, &settings.parts[1]}};
    TSearchWordConfigExDialog dialog(nullptr, slotPair, settings, kItemTranslation);
    dialog.show();
    QApplication::processEvents();
    const QImage picture = dialog.grab().toImage();
    ASSERT_TRUE(picture.save(QString::fromStdString(ScreenshotPath("search_word_config_ex.png"))));
    auto* pattern = dialog.findChild<QComboBox*>("cbPattern1");
    EXPECT_EQ(pattern->currentText(), QString::fromUtf16(u"日本語の辞書"));
    for (QLabel* label : dialog.findChildren<QLabel*>()) {
        if (label->text().startsWith(QString::fromUtf16(u"検索文字列"))) {
            EXPECT_GT(InkPixels(picture, label, &dialog), 40) << label->text().toStdString();
        }
    }
    EXPECT_GT(InkPixels(picture, pattern, &dialog), 200);

    TUserTempDialog editor(nullptr, 0, nullptr);
    editor.show();
    editor.findChild<QPlainTextEdit*>("Text")->setPlainText(
        QString::fromUtf16(u"<p><b>%word%</b> 【%pron%】</p>\n<p>訳: %trans%</p>\n<p>例: %example%</p>\n"));
    QApplication::processEvents();
    const QImage page = editor.grab().toImage();
    ASSERT_TRUE(page.save(QString::fromStdString(ScreenshotPath("user_temp_dialog.png"))));
    EXPECT_GT(InkPixels(page, editor.findChild<QPlainTextEdit*>("Text")->viewport(), &editor), 400);
}

}  // namespace

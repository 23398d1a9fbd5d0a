/*
 * Expands a template whose prompt is answered by a scripted dialog runner instead of a user, then
 * checks the expanded text and what the dialog showed.
 */
#include "app/ui/template_asker.h"

#include <gtest/gtest.h>

#include <QDialog>
#include <QLabel>
#include <QLineEdit>

#include <memory>

#include "foundation/template_text.h"
#include "foundation/ui/dialog_exec.h"

namespace {

TEST(TemplateAsker, AsksWithTheOneLineDialog) {
    InstallTemplateTextAsker();
    QString caption, label;
    int max_length = 0;
    ScopedDialogRunner runner([&](QDialog* d) {
        caption = d->windowTitle();
        label = d->findChild<QLabel*>("lbLabel")->text();
        auto* edit = d->findChild<QLineEdit*>("edText");
        max_length = edit->maxLength();
        EXPECT_EQ(edit->text(), "apple");
        edit->setText("pear");
        return QDialog::Accepted;
    });
    // The first line declares prompt 1 with its label and default; the second is the text, where
    // `$1` becomes the answer "pear".
    std::unique_ptr<char16_t[]> out(ExpandTemplateText(nullptr, u"$1:Fruit,apple\nBuy $1!", -1));
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(std::u16string(out.get()), u"Buy pear!");
    EXPECT_EQ(caption, "Template Text");
    EXPECT_EQ(label, "Fruit");
    EXPECT_EQ(max_length, 80);
    // The asker is global state, so it is taken out again for the tests that follow.
    SetTemplateAsker(nullptr);
}

}  // namespace

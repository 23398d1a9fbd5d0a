// The pages that the program links into the options dialog from other
// areas: the clipboard history's settings as page 12, checked on OK before
// any page writes, saved with the others.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>

#include "options_fixture.h"
#include "program_services.h"

namespace {

class ProgramPagesTest : public OptionsTest {};

TEST_F(ProgramPagesTest, TheClipboardHistoryPageIsTheCapturesFrame) {
    InstallProgramLinks();
    AppProfile().WriteInteger(u"ClipHistory", u"Enabled", 0);
    Open(3);
    ASSERT_EQ(dialog_->CurrentIndex(), 12);
    auto* enabled = Find<QCheckBox>("cbEnabled");
    ASSERT_NE(enabled, nullptr);
    EXPECT_FALSE(enabled->isChecked());
    ClickButton(enabled);
    EXPECT_TRUE(Ok());
    EXPECT_EQ(AppProfile().ReadInteger(u"ClipHistory", u"Enabled", 0), 1);
}

}  // namespace

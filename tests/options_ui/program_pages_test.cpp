// The pages that the program links into the options dialog from other
// areas: the clipboard history's settings as page 12, checked on OK before
// any page writes, saved with the others.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>

#include "options_fixture.h"
#include "program_services.h"
#include "web/web_sites.h"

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

// The web search's sites as page 10: a site with a URL and no name keeps
// the dialog open on the page; a sound list is saved on OK.
TEST_F(ProgramPagesTest, TheWebSearchPageIsTheSitesPage) {
    InstallProgramLinks();
    WriteWebSites({{u"A", "https://a.example/%s"}});
    Open(0);
    Go(10);
    auto* name = Find<QLineEdit>("edSiteName");
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->text(), QStringLiteral("A"));
    name->setText(QString());
    Go(0);
    EXPECT_FALSE(Ok());
    EXPECT_EQ(dialog_->CurrentIndex(), 10);
    name->setText(QStringLiteral("B"));
    EXPECT_TRUE(Ok());
    EXPECT_EQ(ReadWebSites(), (std::vector<TWebSite>{{u"B", "https://a.example/%s"}}));
}

}  // namespace

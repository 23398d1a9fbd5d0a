// The pages that the program links into the options dialog from other
// areas: the clipboard history's settings as page 12, checked on OK before
// any page writes, saved with the others.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>

#include <fstream>
#include <iterator>

#include "options_fixture.h"
#include "platform/registry.h"
#include "popup/ui/capture/text_capture.h"
#include "program_services.h"
#include "web/web_sites.h"

namespace {

class ProgramPagesTest : public OptionsTest {
protected:
    static constexpr int kNetworkPage = 16;
    // The settings store as its file holds it, pending writes included.
    static std::string StoreBytes() {
        RegistryStore::CurrentUser().Flush();
        std::ifstream in(RegistryStore::CurrentUserPath(), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
};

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

// OK is all or nothing. Edits on the environment and shortcut pages, and a
// network page that refuses (cloud speech without a key): OK writes
// nothing and registers no hot key, and Cancel after it leaves the store
// byte for byte as a visit without OK leaves it (the page shown is the
// same). With every page valid, OK saves the loaded pages and no other, and
// the hot keys are registered once, after the save.
TEST_F(ProgramPagesTest, OkSavesEveryLoadedPageOrNothing) {
    InstallProgramLinks();
    int reinstalls = 0;
    SetHotKeyReinstaller([&reinstalls] {
        ++reinstalls;
        ReinstallHotKeysFromSettings();
    });
    Start();
    AppProfile().WriteInteger(u"Config", u"InitialSel", kNetworkPage);
    // The advanced page would rewrite this on its save: it is never loaded.
    AppProfile().WriteInteger(u"Common", u"TextFileCode", 932);
    auto visit = [this] {
        Open(-1);
        ASSERT_EQ(dialog_->CurrentIndex(), kNetworkPage);
        Go(11);
        Click("cbStayOnTray");
        Go(13);
        Click("Control");
        Go(kNetworkPage);
        Click("cbGoogleSuggest");
    };
    // Loading the pages reads their sections, which makes the empty ones:
    // the store is taken after a first visit that ends with Cancel.
    visit();
    dialog_->reject();
    const std::string before = StoreBytes();

    visit();
    Find<QLineEdit>("edGoogleTransApiKey")->clear();
    Click("cbUseGoogleTTS");
    boxes_.boxes.clear();  // the voice list's fetch without a key
    EXPECT_FALSE(Ok());
    ASSERT_EQ(boxes_.boxes.size(), 1u);
    EXPECT_EQ(boxes_.boxes[0].text, GetResText(0x10000267));
    EXPECT_EQ(dialog_->CurrentIndex(), kNetworkPage);
    EXPECT_TRUE(StoreBytes() == before) << "a refused OK wrote settings";
    dialog_->reject();
    EXPECT_TRUE(StoreBytes() == before) << "Cancel kept half-saved settings";
    EXPECT_EQ(reinstalls, 0);

    const SettingsSnapshot snapshot = Snapshot();
    const int tray = AppProfile().ReadInteger(u"Common", u"TaskTray", 0);
    const int suggest = AppProfile().ReadInteger(u"Search", u"GoogleSuggest", 1);
    visit();
    EXPECT_TRUE(Ok());
    // The three loaded pages wrote their values, the edited ones changed
    // and the others for the first time.
    EXPECT_THAT(Changed(snapshot, Snapshot()),
                ::testing::IsSubsetOf({"Common\\TaskTray", "ShortCut\\PARAMS", "Common\\PlayAudioIssue",
                                       "Version\\VUPNotify", "Common\\GoogleTransKey", "Common\\UseGoogleTTS"}));
    EXPECT_EQ(AppProfile().ReadInteger(u"Common", u"TaskTray", 0), tray ? 0 : 1);
    EXPECT_NE(AppProfile().ReadString(u"ShortCut", u"PARAMS", u"").ToWideString(), u"");
    EXPECT_EQ(AppProfile().ReadInteger(u"Search", u"GoogleSuggest", 1), suggest ? 0 : 1);
    EXPECT_EQ(AppProfile().ReadInteger(u"Common", u"TextFileCode", 0), 932);
    EXPECT_EQ(reinstalls, 1);
}

}  // namespace

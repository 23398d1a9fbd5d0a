// The dictionary wizard driven with QTest on private profiles: the main
// menu, start mode 2 with a package the build path made (a new group, then
// an upgrade that skips the folder page), a file that cannot be loaded
// (no wizard), the name history of the file page and the space line.
#include "wizards/ui/dic_wzd_dialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTextEdit>
#include <QTimer>

#include <functional>

#include "foundation/message_box.h"
#include "foundation/message_texts.h"
#include "program/ui/main_commands.h"
#include "program_services.h"
#include "wizards/ui/dic_wzd_install_pages.h"
#include "wizards/ui/web_links.h"
#include "wizards/wizard_env.h"
#include "wizards_ui/wizard_drive.h"

namespace {

// Checks the wizard as a whole dialog, through single frames of it and through two plain text
// helpers. The install test needs a real package, so BuildPackage runs the model alone: NoWindow
// is the host the model demands, ignores what it is told to show and reports no current frame. The
// package is made in one profile and installed in another, and Use decides which of them the code
// works on, so it has to be called again after each switch.
class NoWindow : public WzdHost {
public:
    void ShowPage(int, int) override {}
    void ApplyButtons(uint32_t) override {}
    bool HasCurrentFrame() const override { return false; }
    void SetResultText(const char16_t*) override {}
    void SetResultDetail(const char16_t*) override {}
    void* WindowHandle() override { return nullptr; }
};

// A package of the group "English" (one dictionary, with the readme text
// when one is given) built in `p`, written to `qni`.
void BuildPackage(Profile& p, const std::string& qni, const char16_t* version, const std::string& readme = "") {
    // Leaves `p` as the profile in use; a caller that goes on with another one must call Use on
    // that again. The function returns void because ASSERT macros need it, and a failure in here
    // does not stop the calling test.
    p.Use();
    // A second call for the same profile finds the dictionary and the group in place and builds
    // from them again.
    if (!std::filesystem::exists(p.folder() + "/one/main.dic")) {
        ASSERT_TRUE(MakeDictionary(p.folder() + "/one/main.dic"));
        ASSERT_GE(StoreGroup(u"English", {p.folder() + "/one/main.dic"}), 0);
    }
    // Declared before the model that gets its address, so it is destroyed after it.
    NoWindow host;
    TDicWzdModel m(&host);
    m.GroupIndex = AppGroups().FindName(u"English");
    // The same key goes into each package, so version 2.0 carries the key of the 1.0 already
    // installed.
    m.UpgradeKey = u"0123456789abcdef01";
    m.PackageVersion = version;
    m.SetQniFile(U16(qni).c_str());
    // Without a text ReadMeFile stays unset, and the installing wizard then passes over page 5.
    if (!readme.empty()) {
        WriteFileBytes(p.folder() + "/readme.txt", readme);
        m.ReadMeFile = U16(p.folder() + "/readme.txt").c_str();
    }
    // Both versions are written to one path, so the older package is cleared away first. A file
    // that is not there is no error for remove.
    std::filesystem::remove(qni);
    m.NewBuilder();
    ASSERT_TRUE(m.PrepareBuild());
    ASSERT_TRUE(m.RunBuild());
}

}  // namespace

TEST(DicWzdDialog, MainMenuLeadsToThePathChosen) {
    Profile p("wzd_ui_menu");
    p.Use();
    const bool shown = RunWizard(0, nullptr, nullptr, [](TDicWzdDialog* d) {
        EXPECT_EQ(d->windowTitle(), QString::fromUtf8("辞書設定"));
        EXPECT_EQ(d->Wzd()->CurPage, 0);
        auto* menu = Child<QGroupBox>(d, "rgMainMenu");
        auto buttons = menu->findChildren<QRadioButton*>();
        ASSERT_EQ(buttons.size(), 3);
        EXPECT_TRUE(buttons[0]->isChecked());
        EXPECT_TRUE(Child<QPushButton>(d, "btnHelp")->isEnabled()) << "the menu has a help topic";
        ClickRadio(buttons[2]);
        EXPECT_EQ(d->Wzd()->MenuChoice, 2);
        // Back to the first entry before Next, since the choice decides the path: the first leads
        // to page 4, the others to 10 and 16.
        ClickRadio(buttons[0]);
        Shot(d, "dic_wzd_main");
        Click(d, "btnNext");
        EXPECT_EQ(d->Wzd()->CurPage, 4);
        EXPECT_TRUE(Child<QPushButton>(d, "btnNetDownload")->isVisible());
        Click(d, "btnBack");
        EXPECT_EQ(d->Wzd()->CurPage, 0);
        // Going back must keep the earlier choice.
        EXPECT_TRUE(buttons[0]->isChecked());
        Boxes yes(kIdYes);
        Click(d, "btnCancel");
        EXPECT_TRUE(yes.Saw(0x1000014C));
        EXPECT_FALSE(d->isVisible());
    });
    EXPECT_TRUE(shown);
}

TEST(DicWzdDialog, FileThatCannotBeLoadedShowsNoWizard) {
    Profile p("wzd_ui_bad");
    p.Use();
    const std::string bad = p.folder() + "/broken.qni";
    WriteFileBytes(bad, std::string("not a zip"));
    // Set up before the start, because the load error appears while the wizard is being opened and
    // no callback step could answer it.
    Boxes ok(kIdOk);
    EXPECT_FALSE(RunWizard(2, nullptr, U16(bad).c_str(), [](TDicWzdDialog*) {}));
    EXPECT_EQ(ok.texts.size(), 1u) << "the load error is shown once";
}

// A new group from a package without a readme, then an upgrade of it into
// the group whose install folder is stored.
TEST(DicWzdDialog, InstallsAPackageAndUpgradesIt) {
    // This profile owns the folder with the package, so it must live through both installs.
    Profile builder("wzd_ui_pack");
    const std::string qni = builder.folder() + "/English.qni";
    BuildPackage(builder, qni, u"1.0");
    Profile target("wzd_ui_target");
    target.Use();
    bool shown = RunWizard(2, nullptr, U16(qni).c_str(), [&](TDicWzdDialog* d) {
        TDicWzdModel* m = d->Wzd();
        EXPECT_EQ(m->CurPage, 6) << "no readme: page 5 passes at once";
        EXPECT_EQ(Child<QLineEdit>(d, "edGroupName")->text(), QStringLiteral("English"));
        Shot(d, "dic_wzd_install_name");
        Click(d, "btnNext");
        ASSERT_EQ(m->CurPage, 7);
        EXPECT_TRUE(Child<QLabel>(d, "lbDiskUsage")->text().endsWith(QStringLiteral(" MB")));
        const QString folder = QString::fromStdString(target.folder() + "/installed/English");
        // A folder chosen by the test, so the installed file can be found afterwards and the
        // upgrade has a stored folder to reuse.
        Child<QLineEdit>(d, "edDicPath")->setText(folder);
        Shot(d, "dic_wzd_install_path");
        Click(d, "btnNext");
        ASSERT_EQ(m->CurPage, 8);
        auto* list = Child<QListWidget>(d, "lbDicList");
        ASSERT_EQ(list->count(), 1);
        EXPECT_EQ(list->item(0)->text(), QStringLiteral("main.dic"));
        Click(d, "btnNext");
        ASSERT_EQ(m->CurPage, 9);
        EXPECT_EQ(Child<QLabel>(d, "lbMessage")->text(), QString::fromStdU16String(GetResText(0x100000BC)));
        Shot(d, "dic_wzd_install_finish");
        // Answering No would keep the dialog open if Finish did ask, so the empty list and the
        // Accepted result both show that it did not.
        Boxes asked(kIdNo);
        Click(d, "btnFinish");
        EXPECT_TRUE(asked.texts.empty()) << "Finish closes without the question";
        EXPECT_EQ(d->result(), QDialog::Accepted);
    });
    ASSERT_TRUE(shown);
    // Reads the list again from the profile, so the check covers what was stored and not what the
    // wizard left in memory.
    AppGroups().ReadGroupDicList();
    ASSERT_GE(AppGroups().FindName(u"English"), 0);
    EXPECT_TRUE(OpensAsDictionary(target.folder() + "/installed/English/main.dic"));

    BuildPackage(builder, qni, u"2.0", "What is new in 2.0");
    // BuildPackage switched to the builder's profile; without this call the upgrade would look for
    // its group there.
    target.Use();
    // The upgrade starts from the program's own command, as the main
    // window's file drop and menu start it.
    InstallProgramCommandServices();
    // The first callable starts the wizard, the second drives the dialog that appears.
    shown = RunWizardFrom([&] { RunDicWizard(nullptr, 2, nullptr, U16(qni).c_str()); }, [&](TDicWzdDialog* d) {
        TDicWzdModel* m = d->Wzd();
        ASSERT_EQ(m->CurPage, 5);
        EXPECT_EQ(Child<QTextEdit>(d, "edReadMe")->toPlainText().trimmed(), QStringLiteral("What is new in 2.0"));
        EXPECT_TRUE(Child<QPushButton>(d, "btnBack")->isEnabled()) << "start mode 2 keeps Back on the readme";
        Shot(d, "dic_wzd_install_readme");
        Click(d, "btnNext");
        ASSERT_EQ(m->CurPage, 6);
        // The first install went from page 6 to 7; here the same click goes to 8.
        Click(d, "btnNext");
        EXPECT_EQ(m->CurPage, 8) << "the stored install folder skips the folder page";
        EXPECT_EQ(Child<QListWidget>(d, "lbDicList")->item(0)->text(), QStringLiteral("* main.dic"))
            << "the delivered dictionary that is there already is marked as overwritten";
        Click(d, "btnNext");
        EXPECT_EQ(Child<QLabel>(d, "lbMessage")->text(), QString::fromStdU16String(GetResText(0x100000BC)));
        Click(d, "btnFinish");
    });
    EXPECT_TRUE(shown);
}

TEST(DicWzdDialog, FilePageKeepsFiveNamesNewestFirst) {
    Profile p("wzd_ui_history");
    p.Use();
    // The dialog is never run: the frame's PageShown and PageHidden are called by hand to stand
    // for visits to the page.
    TDicWzdDialog d(nullptr);
    auto* page = d.Frame(4);
    auto* combo = Child<QComboBox>(page, "cbFileName");
    for (int i = 1; i <= 6; ++i) {
        page->PageShown();
        combo->setEditText(QStringLiteral("/p/pack%1").arg(i));
        // The model gets the name with the extension added, while the combo keeps the text as it
        // was typed.
        EXPECT_EQ(U8(d.Wzd()->QniFile), "/p/pack" + std::to_string(i) + ".qni") << "each change reaches the model";
        page->PageHidden();
    }
    page->PageShown();
    // Six visits, five places: pack6 comes first, pack2 last, and pack1 has dropped out.
    ASSERT_EQ(combo->count(), 5);
    EXPECT_EQ(combo->itemText(0), QStringLiteral("/p/pack6"));
    EXPECT_EQ(combo->itemText(4), QStringLiteral("/p/pack2"));
    EXPECT_EQ(combo->currentText(), QStringLiteral("/p/pack6"));
}

TEST(DicWzdDialog, SpaceLineAndWebAddresses) {
    // Sizes count 1048576 bytes to the MB: 1572864 / 1048576 = 1.5.
    EXPECT_EQ(U8(DiskUsageText(1572864)), "1.5 MB");
    // One byte short of 2 MB. The decimals are cut and not rounded, so it shows 1.9 where rounding
    // would give 2.0.
    EXPECT_EQ(U8(DiskUsageText(2097151)), "1.9 MB");
    EXPECT_EQ(U8(DiskUsageText(0)), "0.0 MB");
    // The scheme is matched without regard to case.
    for (const char16_t* ok : {u"http://a.example/", u"HTTPS://a.example/x"}) EXPECT_TRUE(IsWebAddress(ok));
    // Besides other schemes, a bare path and an empty text, this covers http and https with no
    // host after them.
    for (const char16_t* no : {u"file:///etc/passwd", u"javascript:alert(1)", u"mailto:a@b", u"/bin/sh", u"http:",
                               u"https://", u""})
        EXPECT_FALSE(IsWebAddress(no)) << U8(__tnstrW(no));
}

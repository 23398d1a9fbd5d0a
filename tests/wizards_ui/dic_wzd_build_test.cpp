// The build path of the dictionary wizard driven with QTest: the key
// button, the notes, the font rows from the group's own fonts, the choice
// per dictionary kept when another is selected, and the package read back
// by the installer with the same values.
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
#include <QTimer>
#include <QTreeWidget>

#include <functional>

#include "foundation/message_box.h"
#include "foundation/message_texts.h"
#include "wizards/dic_auto_config_installer.h"
#include "wizards/ui/dic_wzd_dialog.h"
#include "wizards/wizard_env.h"
#include "wizards_ui/wizard_drive.h"

namespace {

// Builds a package through the wizard's pages 16 to 23 and then opens it with a separate
// TDicAutoConfigInstaller, so that values are compared after a full trip through the file and not
// just in the model. The group, its two dictionaries and its font values must be stored before the
// dialog starts, because the pages take their choices from them. IsLowerHex is true for an empty
// string, so it proves something about the generated key only together with the check of its
// length.
bool IsLowerHex(const QString& s) {
    for (QChar c : s)
        if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f'))) return false;
    return true;
}

}  // namespace

TEST(DicWzdBuild, WritesAPackageTheInstallerReadsBack) {
    Profile p("wzd_ui_build");
    p.Use();
    ASSERT_TRUE(MakeDictionary(p.folder() + "/one/main.dic"));
    ASSERT_TRUE(MakeDictionary(p.folder() + "/one/extra.dic"));
    // A second group, so that picking the row of "English" is a real choice.
    ASSERT_GE(StoreGroup(u"Other", {}), 0);
    const int english = StoreGroup(u"English", {p.folder() + "/one/main.dic", p.folder() + "/one/extra.dic"});
    ASSERT_GE(english, 0);
    {
        // The block ends the key's life before the wizard reads the group.
        auto key = p.GroupKey(u"English");
        key->WriteInteger(u"Uniq", 1);
        key->WriteString(u"FontName", u"Serif Face");
        key->WriteString(u"FontName2", u"Sans Face");
        // Only the second font gets a height. The first has just a face name, which is why its
        // size label stays hidden on page 20.
        key->WriteInteger(u"FontHeight2", 14);
    }
    const std::string qni = p.folder() + "/English.qni";

    ASSERT_TRUE(RunWizard([&](TDicWzdDialog* d) {
        TDicWzdModel* m = d->Wzd();
        ClickRadio(Child<QRadioButton>(d, "rgMainMenu2"));
        Click(d, "btnNext");
        ASSERT_EQ(m->CurPage, 16);
        auto* file = Child<QComboBox>(d, "cbFileName");
        file->setEditText(QString::fromStdString(p.folder() + "/English"));
        EXPECT_EQ(U8(m->QniFile), qni) << "a name without an extension becomes a package name";
        Click(d, "btnNext");
        ASSERT_EQ(m->CurPage, 17);
        auto* groups = Child<QTreeWidget>(d, "lvGroupList");
        // Rows stand in the order of the group list, so the group's index also finds its row.
        QTreeWidgetItem* row = groups->topLevelItem(english);
        QTest::mouseClick(groups->viewport(), Qt::LeftButton, {}, groups->visualItemRect(row).center());
        EXPECT_EQ(m->GroupIndex, english);
        Click(d, "btnNext");
        ASSERT_EQ(m->CurPage, 18);

        auto* key = Child<QLineEdit>(d, "edVupKey");
        auto* generate = Child<QPushButton>(d, "btnGenerateKey");
        EXPECT_TRUE(generate->isEnabled());
        EXPECT_FALSE(Child<QPushButton>(d, "btnNext")->isEnabled()) << "no key yet";
        QTest::mouseClick(generate, Qt::LeftButton);
        // The key field was empty until now; its text both enables Next and turns the generate
        // button off.
        EXPECT_EQ(key->text().size(), 18);
        EXPECT_TRUE(IsLowerHex(key->text())) << key->text().toStdString();
        EXPECT_FALSE(generate->isEnabled()) << "disabled while the key field has text";
        // Kept for the comparison with the model's UpgradeKey after Finish.
        const QString generated = key->text();
        Type(Child<QLineEdit>(d, "edVersion"), QStringLiteral("2.5"));
        Click(d, "btnNext");
        ASSERT_EQ(m->CurPage, 19);

        Type(Child<QLineEdit>(d, "edCopyright"), QStringLiteral("(c) Tester"));
        auto* url = Child<QComboBox>(d, "cbDicUrl");
        EXPECT_FALSE(Child<QPushButton>(d, "lbUrlTest")->isVisible()) << "no address, no link test";
        url->setEditText(QStringLiteral("https://site.example/"));
        EXPECT_TRUE(Child<QPushButton>(d, "lbUrlTest")->isVisible());
        Click(d, "btnNext");
        ASSERT_EQ(m->CurPage, 20);

        // The combo index picks the group's font by number: 1 takes FontName, 2 takes FontName2.
        // The box for Pron stays untouched, so its label is hidden and its kind is read back as 0.
        Child<QComboBox>(d, "cbFontCommon")->setCurrentIndex(1);
        Child<QComboBox>(d, "cbFontWord")->setCurrentIndex(2);
        EXPECT_EQ(Child<QLabel>(d, "lbFontNameCommon")->text(), QStringLiteral("Serif Face"));
        EXPECT_FALSE(Child<QLabel>(d, "lbFontSizeCommon")->isVisible()) << "a face name only";
        EXPECT_EQ(Child<QLabel>(d, "lbFontNameWord")->text(), QStringLiteral("Sans Face"));
        // The size is shown in points and depends on the screen: a height of 14 pixels at 96 dpi
        // is 14 * 72 / 96 = 10.5. At another resolution the figure differs, so the check is left
        // out.
        if (Child<QLabel>(d, "lbFontSizeWord")->logicalDpiY() == 96) {
            EXPECT_EQ(Child<QLabel>(d, "lbFontSizeWord")->text(), QStringLiteral("10.5"));
        }
        EXPECT_FALSE(Child<QLabel>(d, "lbFontNamePron")->isVisible());
        Shot(d, "dic_wzd_build_fonts");
        Click(d, "btnNext");
        ASSERT_EQ(m->CurPage, 21);
        Click(d, "btnNext");
        ASSERT_EQ(m->CurPage, 22);

        auto* dics = Child<QListWidget>(d, "lbDicList");
        ASSERT_EQ(dics->count(), 2);
        EXPECT_EQ(dics->item(0)->text(), QStringLiteral("main.dic"));
        auto* box = Child<QGroupBox>(d, "rgCreate");
        // Searched inside the group box; the pair is one set of buttons reused for whichever
        // dictionary is selected.
        auto* overwrite = box->findChild<QRadioButton*>("rgCreate0");
        auto* empty = box->findChild<QRadioButton*>("rgCreate1");
        EXPECT_TRUE(overwrite->isChecked());
        // Changes the choice for main.dic only. Selecting the other row must save it as flag 0 and
        // then load the row's own value, or the buttons would carry "empty" over to extra.dic.
        ClickRadio(empty);
        QTest::mouseClick(dics->viewport(), Qt::LeftButton, {}, dics->visualItemRect(dics->item(1)).center());
        EXPECT_TRUE(m->GetCreateFlag(0)) << "the first dictionary's choice is stored before the second shows";
        EXPECT_TRUE(overwrite->isChecked()) << "the second shows its own choice";
        Shot(d, "dic_wzd_build_confirm");
        // This click writes the package; page 23 already reports the outcome.
        Click(d, "btnNext");
        ASSERT_EQ(m->CurPage, 23);
        EXPECT_EQ(Child<QLabel>(d, "lbMessage")->text(), Res(0x100000BC));
        EXPECT_TRUE(Child<QLabel>(d, "lbSuccessMessage")->isVisible());
        Shot(d, "dic_wzd_build_finish");
        Click(d, "btnFinish");
        EXPECT_EQ(m->UpgradeKey.ToUtf8(), generated.toStdString());
    }));

    // Reads the file from disk with nothing handed over from the wizard's model.
    TDicAutoConfigInstaller installer(true);
    ASSERT_TRUE(installer.OpenPackage(U16(qni).c_str(), u"qnsetup.ini")) << installer.error;
    EXPECT_EQ(U8(installer.groupName), "English");
    EXPECT_EQ(U8(installer.upgradeKey).size(), 18u);
    EXPECT_EQ(U8(installer.version), "2.5");
    EXPECT_EQ(U8(installer.dicUrl), "https://site.example/");
    EXPECT_EQ(U8(installer.copyright), "(c) Tester");
    ASSERT_EQ(installer.dicNames.Count(), 2);
    ASSERT_EQ(installer.dicStates.size(), 2u);
    // States follow the order of dicNames: main.dic was set to be created empty and has a nonzero
    // state, extra.dic kept the preset choice and has 0.
    EXPECT_NE(installer.dicStates[0], 0) << "main.dic is created empty, not delivered";
    EXPECT_EQ(installer.dicStates[1], 0);
    // The kinds repeat the combo indexes in the order Common, Word, Pron: 1, 2, 0.
    EXPECT_EQ(installer.fontKinds[0], 1);
    EXPECT_EQ(installer.fontKinds[1], 2);
    EXPECT_EQ(installer.fontKinds[2], 0);
}

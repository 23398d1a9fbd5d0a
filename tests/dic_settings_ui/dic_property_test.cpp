// The dictionary property dialog: read-only forced by a distribution and
// the user's choice coming back, a converted copy, the empty name, the
// shared-dictionary controls, an untouched language processor and the
// Japanese-English settings.
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include "dic_settings_ui/settings_fixture.h"
#include "foundation/message_texts.h"
#include "groups/ui/dic_property_dialog.h"
#include "groups/ui/waei_dialog.h"

namespace {

// Takes a DICNAME through the property dialog and back without a modal loop. Show turns the name
// into record_, loads that into the dialog with Transfer(false) and runs FormShow; Transfer(true)
// later writes the widgets back into record_, and TakeDicProperty carries the record into the
// DICNAME. In between, the tests set widgets directly. Much depends on the file field, since a new
// text there makes the dialog look at the named file again and adjust its other controls.
class DicPropertyTest : public SettingsTest {
protected:
    // The language index is passed separately because it goes into the record and not into the
    // DICNAME. A second call replaces the dialog of the first.
    void Show(DICNAME& name, int lang) {
        MakeDicProperty(name, lang, record_);
        dialog_ = std::make_unique<TDicPropertyDialog>(nullptr);
        dialog_->Transfer(false, record_);
        dialog_->FormShow();
    }
    DicProperty record_;
    std::unique_ptr<TDicPropertyDialog> dialog_;
};

TEST_F(DicPropertyTest, ADistributionForcesReadOnlyAndAPlainDictionaryGivesTheChoiceBack) {
    auto plain = MakeDic(folder_, "plain.dic", {u"w"});
    auto dist = MakeDistribution("dist.dic");
    DICNAME name(plain.c_str(), false, false, 1, nullptr, nullptr, nullptr, false);
    Show(name, -1);
    TDicPropertyDialog& d = *dialog_;
    EXPECT_TRUE(d.cbReadOnly->isEnabled());
    EXPECT_FALSE(d.cbReadOnly->isChecked());

    // setText emits textChanged just as typing does, so the dialog reacts as it would to a user's
    // input.
    d.edFileName->setText(QString::fromUtf16(dist.c_str()));
    // The distribution checks the box and locks it, but the user's own choice, unchecked, is kept
    // aside and returns with the plain dictionary below.
    EXPECT_TRUE(d.cbReadOnly->isChecked());
    EXPECT_FALSE(d.cbReadOnly->isEnabled());
    EXPECT_FALSE(d.btnInetConfig->isEnabled());

    d.edFileName->setText(QString::fromUtf16(plain.c_str()));
    EXPECT_TRUE(d.cbReadOnly->isEnabled());
    EXPECT_FALSE(d.cbReadOnly->isChecked());
    EXPECT_TRUE(d.btnInetConfig->isEnabled());

    // Read-only by choice disables the shared-dictionary controls.
    d.cbReadOnly->click();
    EXPECT_FALSE(d.grpSkylex->isEnabled());
    EXPECT_FALSE(d.cbInetEnabled->isEnabled());
    EXPECT_FALSE(d.btnInetConfig->isEnabled());
    d.Transfer(true, record_);
    EXPECT_TRUE(record_.readOnly);
}

TEST_F(DicPropertyTest, AConvertedCopyIsShownAndTheEpwingGroupHidden) {
    __tnstrW copy;
    const std::u16string text16 = MakeTextWithCopy(copy);
    DICNAME name(text16.c_str(), false, false, 1, nullptr, nullptr, nullptr, false);
    Show(name, -1);
    // These checks use isHidden because the dialog itself is never shown: isVisible would be false
    // for every child, whatever the dialog had decided about it.
    EXPECT_FALSE(dialog_->edTempDicName->isHidden());
    EXPECT_EQ(dialog_->edTempDicName->text(), QString::fromUtf16(copy.c_str()));
    EXPECT_TRUE(dialog_->grpEPWing->isHidden());
    EXPECT_TRUE(dialog_->lbNotFindFile->isHidden());
    std::filesystem::remove(U16ToUtf8(copy.view()));

    // A file that does not exist turns all three around: the not-found label and the EPWING group
    // appear, and the field for the copy goes.
    dialog_->edFileName->setText(QString::fromStdString(folder_ + "/missing.dic"));
    EXPECT_FALSE(dialog_->lbNotFindFile->isHidden());
    EXPECT_FALSE(dialog_->grpEPWing->isHidden());
    EXPECT_TRUE(dialog_->edTempDicName->isHidden());
}

TEST_F(DicPropertyTest, OkWithAnEmptyNameWarnsAndStays) {
    // Catches the message box and records its text; a real one would wait for a user.
    ScriptedBoxes boxes;
    auto plain = MakeDic(folder_, "plain.dic", {u"w"});
    DICNAME name(plain.c_str(), false, false, 1, nullptr, nullptr, nullptr, false);
    Show(name, -1);
    dialog_->edFileName->clear();
    dialog_->accept();
    EXPECT_NE(dialog_->result(), QDialog::Accepted);
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text, GetResText(0x10000217));
}

TEST_F(DicPropertyTest, AnUntouchedProcessorAndTheOtherValuesComeBackAsTheyWere) {
    auto plain = MakeDic(folder_, "plain.dic", {u"w"});
    // No widget is touched in either round, so the index that went in has to come out: -1 as -1
    // and 1 as 1.
    for (int lang : {-1, 1}) {
        DICNAME name(plain.c_str(), false, true, 19, u"/books/catalogs", u"/g/table.txt", u"/links", false);
        Show(name, lang);
        // The policy 19 shows as entry 2 of the box and must return as 19 further down, not as the
        // entry's index.
        EXPECT_EQ(dialog_->cbComp->currentIndex(), 2);
        EXPECT_EQ(dialog_->edEpwing->text(), QStringLiteral("/books/catalogs"));
        dialog_->Transfer(true, record_);
        EXPECT_EQ(record_.langProcIndex, lang);
        TakeDicProperty(record_, name);
        EXPECT_EQ(name.compPolicy, 19);
        EXPECT_EQ(name.noSearch, 1);
        EXPECT_EQ(name.FullPath().ToWideString(), plain);
    }
}

}  // namespace

namespace {

// The Japanese-English settings: the chosen target replaces the file
// field; a cancelled dialog changes nothing and forgets the source name.
TEST_F(DicPropertyTest, TheJapaneseEnglishSettingsNameTheTargetFile) {
    auto plain = MakeDic(folder_, "plain.dic", {u"w"});
    DICNAME name(plain.c_str(), false, false, 1, nullptr, nullptr, nullptr, false);
    Show(name, -1);
    const std::string target = folder_ + "/plain_waei.dic";
    // The cancelled round goes first. An accepted one leaves the target in edWaeiFile, where the
    // cancelled round expects an empty field.
    for (bool accept : {false, true}) {
        SCOPED_TRACE(accept);
        bool shown = false;
        // click() below does not return until the settings dialog closes, so this is queued first
        // and runs inside that dialog's own event loop. The captured locals are still alive then
        // for the same reason.
        QTimer::singleShot(0, [&] {
            auto* d = qobject_cast<TWaeiDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(d, nullptr);
            // A failed assertion above leaves only the lambda, not the test, so this flag tells
            // the test whether the dialog was really found.
            shown = true;
            EXPECT_EQ(d->edSrcDic->text(), dialog_->edFileName->text());
            d->cbDstDic->setEditText(QString::fromStdString(target));
            if (accept) d->accept();
            else d->reject();
        });
        dialog_->btnWaeiConfig->click();
        EXPECT_TRUE(shown);
        EXPECT_EQ(dialog_->edWaeiFile->text().toStdString(), accept ? target : "");
        // Find gives a negative index for an unknown name, so the comparison is true just when the
        // source is in the history.
        EXPECT_EQ(WaeiSourceHistory().Find(dialog_->edFileName->text().toStdU16String().c_str()) >= 0, accept);
    }
}

}  // namespace

/*
 * Drives the options dialog over a running main window and checks which controls are enabled, what
 * accepting stores, and how the word list or menu reacts. A test usually writes its profile values
 * first, opens the dialog, clicks, and calls Ok(). The number given to Open() is a kind that is
 * mapped to a start page, not the page index that Go() and Page() take. Two tests leave that path:
 * one runs the main window's own command, the other a font dialog that stands alone.
 */
#include <QButtonGroup>
#include <QComboBox>
#include <QFontDatabase>
#include <QGroupBox>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QTimer>

#include "app/ui/shell/main_adapter.h"
#include "options/ui/search_frames.h"
#include "options/ui/shortcut_frame.h"
#include "options_fixture.h"
#include "wordlist/ui/square_frame.h"
#include "platform/event_wait.h"

namespace {

// One stored capture word and the expected state of the four groups of controls that depend on it.
struct EnablingCase {
    int cbMode;
    bool mode, clean, popupOnly, mainOnly;  // rgSrchMode+cbDupCheck, cbDeleteSpc, cbNotFound+edNChar, cbTop
};
// WithParamInterface adds only the parameter. TestWithParam would bring in a second
// ::testing::Test base beside the one from OptionsTest.
class AutoSearchEnabling : public OptionsTest, public ::testing::WithParamInterface<EnablingCase> {};

TEST_P(AutoSearchEnabling, FollowsTheSwitchAndTheMode) {
    // Written before Open(), because the page takes its state from the profile when the dialog is
    // made.
    AppProfile().WriteInteger(u"Common", u"CBMode", GetParam().cbMode);
    Open(2);
    const EnablingCase& c = GetParam();
    EXPECT_EQ(Find<QWidget>("rgSrchMode")->isEnabled(), c.mode);
    EXPECT_EQ(Find<QWidget>("cbDupCheck")->isEnabled(), c.mode);
    EXPECT_EQ(Find<QWidget>("edRestriction")->isEnabled(), c.mode);
    EXPECT_EQ(Find<QWidget>("cbDeleteSpc")->isEnabled(), c.clean);
    EXPECT_EQ(Find<QWidget>("cbWordOnly")->isEnabled(), c.clean);
    EXPECT_EQ(Find<QWidget>("cbNotFound")->isEnabled(), c.popupOnly);
    EXPECT_EQ(Find<QWidget>("edNChar")->isEnabled(), c.popupOnly);
    EXPECT_EQ(Find<QWidget>("cbTop")->isEnabled(), c.mainOnly);
    EXPECT_EQ(Find<QWidget>("cbHideWindow")->isEnabled(), c.mainOnly);
    // The switch itself stays enabled in every row, also when it is off, or capture could not be
    // turned on again from this page.
    EXPECT_TRUE(Find<QWidget>("cbAutoSrch")->isEnabled());
    EXPECT_TRUE(Find<QWidget>("btnPopupConfig")->isEnabled());
}

// Bit 0x0001 is the switch, and 0x0400 or 0x0020 selects the pop-up. 0x0001 alone enables cbTop
// but not edNChar, 0x0401 does the reverse, and 0x0000 disables all four groups.
INSTANTIATE_TEST_SUITE_P(Modes, AutoSearchEnabling, ::testing::Values(
    EnablingCase{0x0000, false, false, false, false},
    EnablingCase{0x0001, true, true, false, true},
    EnablingCase{0x0401, true, true, true, false},
    EnablingCase{0x0021, true, true, true, false}));  // the window mode shows as the pop-up

TEST_F(OptionsTest, AutoSearchRadioSwitchesTheFieldsAndSavesOnlyItsBits) {
    AppProfile().WriteInteger(u"Common", u"CBMode", 0x0001 | 0x0008 | 0x0020);
    Open(2);
    auto* page = static_cast<TConfigAutoSearchFrame*>(dialog_->Page(8));
    // The stored 0x0020 is shown as the pop-up, so button 1 is checked before a click is made.
    ASSERT_TRUE(page->srchModes->button(1)->isChecked());
    ClickButton(page->srchModes->button(0));
    EXPECT_TRUE(Find<QWidget>("cbTop")->isEnabled());
    EXPECT_FALSE(Find<QWidget>("edNChar")->isEnabled());
    ClickButton(page->srchModes->button(1));
    Click("cbDupCheck");
    // Off and on again: the fields follow at once, and the pair leaves no trace in the saved word.
    Click("cbAutoSrch");
    EXPECT_FALSE(Find<QWidget>("rgSrchMode")->isEnabled());
    Click("cbAutoSrch");
    EXPECT_TRUE(Ok());
    // From 0x0029 to 0x1409: 0x0001 and 0x0008 stay, 0x0020 is replaced by 0x0400, and cbDupCheck
    // adds 0x1000. The capture service has to receive the same word.
    EXPECT_EQ(AppProfile().ReadInteger(u"Common", u"CBMode", 0), 0x0001 | 0x0008 | 0x0400 | 0x1000);
    EXPECT_TRUE(services_.Called("SetCaptureMode 0x1409"));
}

TEST_F(OptionsTest, JMergeDisablesTheDictionaryNameAndPronunciationBreakDoesNot) {
    Open(1);
    QWidget* name = Find<QWidget>("cbDispDicName");
    // The starting state is read and not assumed, so the test holds for either default. The name
    // is enabled exactly when merging is off, hence equal to the old merged value after one click.
    const bool merged = Find<QCheckBox>("cbJMerge")->isChecked();
    EXPECT_EQ(name->isEnabled(), !merged);
    Click("cbJMerge");
    EXPECT_EQ(name->isEnabled(), merged);
    Click("cbPronCR");
    EXPECT_EQ(name->isEnabled(), merged);
}

TEST_F(OptionsTest, ViewItemsGoToTheViewAndKeepTheHiddenItems) {
    Open(1);
    Squre* view = form_->Frame()->GetActiveEngine();
    ASSERT_NE(view, nullptr);
    TViewConfig before;
    view->GetViewConfig(&before);
    Click("cbViewPron");
    SetText("edTabCol", "9");
    Click("cbWordVisible");
    EXPECT_TRUE(Ok());
    TViewConfig after;
    view->GetViewConfig(&after);
    // cbViewPron flips item 3 alone. Items 0 and 2 are compared with the view's earlier state to
    // show that saving the page does not reset them.
    EXPECT_EQ(after.itemVisible[3], !before.itemVisible[3]);
    EXPECT_EQ(after.itemVisible[0], before.itemVisible[0]);
    EXPECT_EQ(after.itemVisible[2], before.itemVisible[2]);
    EXPECT_EQ(after.tabCol, 9);
    TQarnMain::UIState state;
    // The word caption is read from the main window's state, since it is the window and not the
    // view that has to change.
    form_->GetUIState(&state);
    EXPECT_FALSE(state.wordCaption);
}

TEST_F(OptionsTest, AltEnterSwapsTheWordInputsShortcutsAtOnce) {
    Start();
    QAction* edit = Item("miEditEnter");
    QAction* related = Item("milSearchSpecial");
    // Copies, taken before the swap, because the actions' own shortcuts change underneath.
    const QKeySequence editKey = edit->shortcut(), relatedKey = related->shortcut();
    // Through the main window's command, as the menu runs it.
    SetMainCommandServices(nullptr);
    InstallSettingDialog();
    // ShowSettingDialog() does not return until the dialog is closed, so the clicks are queued
    // beforehand and run from the dialog's event loop.
    QTimer::singleShot(0, [this] {
        auto* d = qobject_cast<TSettingDialog*>(OpenOptionsDialog());
        ASSERT_NE(d, nullptr);
        d->SelectPage(11);
        ClickButton(d->findChild<QCheckBox*>("cbAltEnter"));
        d->accept();
    });
    EXPECT_EQ(ShowSettingDialog(form_.get(), -1), 0);
    // Undoes the installed dialog maker and puts the test services back, since both are global.
    SetOptionsDialogMaker(nullptr);
    SetMainCommandServices(&services_);
    EXPECT_EQ(edit->shortcut(), relatedKey);
    EXPECT_EQ(related->shortcut(), editKey);
    EXPECT_EQ(AppProfile().ReadInteger(u"Common", u"AltEnter", 0), 1);
}

// --- shortcut keys ------------------------------------------------------------

TEST_F(OptionsTest, ShortcutPageWritesTheKeyTableCodes) {
    // Number 6 has no row in the list and has to be kept, while 20 lies outside the table's 0 to
    // 17 and is dropped on saving.
    AppProfile().WriteString(u"ShortCut", u"PARAMS", u"6=65 4|9=116 5 Old|20=67 2");
    int reinstalled = 0;
    // The hook holds a reference to a local variable, so it has to be removed before the test
    // returns.
    SetHotKeyReinstaller([&reinstalled] { ++reinstalled; });
    Open(-1);
    Go(13);
    auto* page = static_cast<TConfigShortcutFrame*>(dialog_->Page(13));
    QListWidget* keys = Find<QListWidget>("KeyList");
    // Without a modifier only keys that may be pressed alone are offered.
    EXPECT_TRUE(keys->findItems("A", Qt::MatchExactly).isEmpty());
    EXPECT_FALSE(keys->findItems("F1", Qt::MatchExactly).isEmpty());
    Click("Control");
    EXPECT_FALSE(keys->findItems("A", Qt::MatchExactly).isEmpty());
    // Row 0 is being edited with Control checked, which becomes "0=112 2": F1 with modifier 2.
    keys->setCurrentItem(keys->findItems("F1", Qt::MatchExactly).first());
    // Dictionary group 1 (number 7): Ctrl+Alt+A with a group name.
    page->lbQarnAction->setCurrentRow(6);
    EXPECT_TRUE(Find<QLineEdit>("edGroup")->isVisible());
    // The boxes now show number 7, which had no key, so each click sets its box. Control is 2 and
    // Alt is 4, which gives the 6 in "7=65 6 English".
    Click("Control");
    Click("Alt");
    keys->setCurrentItem(keys->findItems("A", Qt::MatchExactly).first());
    SetText("edGroup", "English");
    // The group of number 9 was stored with Shift+Alt+F5: both boxes show it.
    page->lbQarnAction->setCurrentRow(8);
    // Modifier 5 is Shift (1) plus Alt (4). Row 8 is number 9: the missing row for number 6 shifts
    // the later rows by one.
    EXPECT_TRUE(Find<QCheckBox>("Shift")->isChecked());
    EXPECT_TRUE(Find<QCheckBox>("Alt")->isChecked());
    EXPECT_FALSE(Find<QCheckBox>("Control")->isChecked());
    EXPECT_EQ(Find<QLineEdit>("edGroup")->text(), "Old");
    page->lbQarnAction->setCurrentRow(3);
    EXPECT_FALSE(Find<QLineEdit>("edGroup")->isVisible());
    // Changing rows keeps the edits inside the page. The hot keys are installed again only once,
    // when the dialog is accepted.
    EXPECT_EQ(reinstalled, 0);
    EXPECT_TRUE(Ok());
    EXPECT_EQ(AppProfile().ReadString(u"ShortCut", u"PARAMS", u"").ToUtf8(), "0=112 2|6=65 4|7=65 6 English|9=116 5 Old");
    EXPECT_EQ(reinstalled, 1);
    SetHotKeyReinstaller(nullptr);
}

// --- fonts --------------------------------------------------------------------

TEST_F(OptionsTest, FontListHasOneSortedFacePerFamilyAndNoVerticalFaces) {
    QStringList faces = FontPageFaces();
    ASSERT_FALSE(faces.isEmpty());
    for (const QString& f : faces) {
        EXPECT_FALSE(f.startsWith(u'@')) << f.toStdString();
        // Qt lists a family that several foundries offer as "Name [Foundry]", which is what the
        // closing bracket would betray.
        EXPECT_FALSE(f.endsWith(u']')) << f.toStdString();  // one entry per family, whoever made it
    }
    // removeDuplicates() changes the list it is called on and returns how many entries it removed,
    // so it works on a copy.
    EXPECT_EQ(QStringList(faces).removeDuplicates(), 0);
    for (int i = 1; i < faces.size(); ++i)
        EXPECT_LE(faces[i - 1].compare(faces[i], Qt::CaseInsensitive), 0) << faces[i].toStdString();
}

TEST_F(OptionsTest, FontPageSavesItsItemAndTheViewDrawsWithIt) {
    Start();
    Type("apple");
    const QImage before = form_->Frame()->grab().toImage();
    // Page 1 edits font item 2. The unknown face is set before the dialog opens, so the page has
    // to fall back when it fills its list.
    SquFonts().items[2].faceName = u"No Such Face Installed";
    Open(0);
    Go(1);
    QListWidget* list = Find<QListWidget>("lbFontList");
    ASSERT_NE(list->currentItem(), nullptr);
    // A face no longer installed selects the page's own face, or the first.
    const QString own = dialog_->Page(1)->font().family();
    if (!list->findItems(own, Qt::MatchFixedString).isEmpty())
        EXPECT_EQ(list->currentItem()->text().toLower(), own.toLower());
    else
        EXPECT_EQ(list->currentRow(), 0);
    EXPECT_FALSE(Find<QWidget>("lbCommon")->isVisible());
    // The item needs a font of its own, or the size and weight chosen below would not apply to it.
    if (Find<QCheckBox>("cbUseCommon")->isChecked()) Click("cbUseCommon");
    Find<QComboBox>("cbSize")->setEditText(QStringLiteral("26"));
    Click("cbBold");
    const QString face = list->currentItem()->text();
    EXPECT_TRUE(Ok());
    // The view's refresh is left pending by the dialog, so it is carried out here before the
    // second picture is taken.
    form_->ApplyPendingViewRefresh();
    EXPECT_EQ(QString::fromUtf16(SquFonts().items[2].faceName.c_str()), face);
    // 26 * 96 / 72 is 34.67, rounded to 35. The minus sign follows the Windows convention for a
    // character height.
    EXPECT_EQ(SquFonts().items[2].height, -35);  // 26 pt at 96 dpi
    EXPECT_TRUE(SquFonts().OwnFont(2));
    EXPECT_EQ(AppProfile().ReadInteger(u"Common", u"FontHeight2", 0), -35);
    const QImage after = form_->Frame()->grab().toImage();
    before.save(QString::fromStdString(ScreenshotPath("options_view_before.png")));
    after.save(QString::fromStdString(ScreenshotPath("options_view_after.png")));
    // The headwords are drawn larger and bold: more ink in the list.
    auto ink = [](const QImage& image) {
        // Counts dark pixels and leaves out margins at the top, bottom and right, so that mostly
        // the list's text is compared.
        int n = 0;
        for (int y = 20; y < image.height() - 30; ++y)
            for (int x = 0; x < image.width() - 20; ++x) n += qGray(image.pixel(x, y)) < 96;
        return n;
    };
    EXPECT_GT(ink(before), 0);
    // Demands over a quarter more ink: 1000 dark pixels before need at least 1251 after.
    EXPECT_GT(ink(after), ink(before) * 5 / 4);
}

TEST_F(OptionsTest, SampleShowsTheChosenFontAndColours) {
    // Red is the lowest byte, so 0x00FFEE is red EE, green FF, blue 00, and 0x800000 is blue 80
    // alone. The QColor values below list the same bytes in RGB order.
    AppProfile().WriteInteger(u"Common", u"BackColor", 0x00FFEE);  // BGR: yellow-ish
    AppProfile().WriteInteger(u"Common", u"Color", 0x800000);        // navy text
    Start();
    form_->Frame()->ReloadAllSettings();
    Open(0);
    QListWidget* list = Find<QListWidget>("lbFontList");
    QLineEdit* sample = Find<QLineEdit>("edSample");
    Find<QComboBox>("cbSize")->setEditText(QStringLiteral("20"));
    // Draws the sample directly, so the checks and the picture below see the 20 pt just entered.
    static_cast<TConfigFontFrame*>(dialog_->Page(0))->DrawSample();
    // Page 0 edits the common font itself, so it shows the label and has no box for using the
    // common font. Page 1 hides the label.
    EXPECT_TRUE(Find<QWidget>("lbCommon")->isVisible());
    EXPECT_FALSE(Find<QWidget>("cbUseCommon")->isVisible());
    EXPECT_EQ(sample->font().family(), list->currentItem()->text());
    // 20 * 96 / 72 is 26.67, rounded to 27.
    EXPECT_EQ(sample->font().pixelSize(), 27);
    dialog_->grab().save(QString::fromStdString(ScreenshotPath("options_font_page.png")));
    const QImage shot = sample->grab().toImage();
    shot.save(QString::fromStdString(ScreenshotPath("options_font_sample.png")));
    // A reference drawn with the expected font and colours: the same
    // background, and text pixels in the text colour.
    const QColor back(0xEE, 0xFF, 0x00), text(0x00, 0x00, 0x80);
    // Probed near the right edge at half height, where the sample text is not expected to reach.
    EXPECT_EQ(shot.pixelColor(shot.width() - 4, shot.height() / 2), back);
    QImage reference(shot.size(), QImage::Format_ARGB32);
    reference.fill(back);
    QPainter p(&reference);
    p.setFont(sample->font());
    p.setPen(text);
    p.drawText(reference.rect().adjusted(4, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, sample->text());
    p.end();
    auto textPixels = [&](const QImage& image) {
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                // Accepts the navy text and rejects the background, whose red and green are high.
                // Smoothed edge pixels count only when they are close to the text colour.
                if (c.blue() > 0x40 && c.red() < 0x40 && c.green() < 0x40) ++n;
            }
        return n;
    };
    const int drawn = textPixels(shot), expected = textPixels(reference);
    EXPECT_GT(drawn, 0);
    // The two drawings may differ in smoothing and position, so the counts need not match: with
    // 400 expected, 290 to 510 pass. The fixed 10 keeps some room when the count is small.
    EXPECT_NEAR(drawn, expected, expected / 4 + 10);
}

TEST_F(OptionsTest, FontDialogEditsOneItemWithoutTheOptionsDialog) {
    Start();
    TConfigFontDialog d(form_.get());
    // Item 3 of this dialog is entry 5 of the font table, as the checks at the end show.
    d.SetItem(3);
    SetFontRecord(new TTrChangeFontImpl(UIMain(), form_->Frame()->GetActiveEngine()));
    d.ShowColorControls(false);
    d.ShowNormalSize(false);
    d.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&d, kEventWaitMs));
    // Checked only after the window is exposed: before that isVisible() is false for every control
    // and would prove nothing.
    EXPECT_FALSE(d.Frame()->btnCharColor->isVisible());
    EXPECT_FALSE(d.Frame()->cbNormalSize->isVisible());
    EXPECT_TRUE(d.Frame()->Loaded);
    if (d.Frame()->cbUseCommon->isChecked()) ClickButton(d.Frame()->cbUseCommon);
    d.Frame()->cbSize->setEditText(QStringLiteral("10.5"));
    d.accept();
    // 10.5 * 96 / 72 is exactly 14, so no rounding is involved.
    EXPECT_EQ(SquFonts().items[5].height, -14);
    EXPECT_EQ(AppProfile().ReadInteger(u"Common", u"FontHeight5", 0), -14);
}

}  // namespace

/*
 * Runs the helpers that move state between widgets and stored values: form positions, dialog
 * fields, fonts and the list of popup windows. The transfer functions work in both directions,
 * chosen by their first argument: 1 reads the control into the variable, 0 shows the variable in
 * the control. Position tests write through a settings key and load into a moved or new widget, so
 * the result can only come from what was stored.
 */
#include <gtest/gtest.h>

#include <QButtonGroup>
#include <QComboBox>
#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QFontMetricsF>
#include <QTest>

#include "foundation/ui/edit_access.h"
#include "foundation/ui/form_position.h"
#include "foundation/ui/transfer.h"
#include "foundation/ui/zorder_guard.h"
#include "render/font_attr.h"
#include "settings/reg_key_ini.h"
#include "settings/string_lists.h"
#include "ui_support/ui_env.h"

namespace {

// The caller owns the key. Each test passes its own folder name, so no two tests share a settings
// file.
std::unique_ptr<TRegKeyIni> FreshKey(const char* name) {
    std::string dir = FreshFolder(name);
    return std::make_unique<TRegKeyIni>(Utf8ToU16(dir + "/s.ini").c_str(), u"Form");
}

TEST(FormPosition, StoredRelativeToTheReferenceAndRestoredThere) {
    auto key = FreshKey("formpos");
    QWidget reference;
    reference.move(500, 40);
    QWidget form;
    form.setFixedSize(200, 100);
    form.move(600, 140);
    SaveFormPos(key.get(), &form, &reference);
    // Offsets are stored, not screen positions: 600 - 500 and 140 - 40 both give 100. With the
    // reference at (300, 20) the form returns to (400, 120).
    EXPECT_EQ(key->ReadInteger(u"Left", -1), 100);
    EXPECT_EQ(key->ReadInteger(u"Top", -1), 100);
    EXPECT_FALSE(key->ValueExists(u"Width"));  // a fixed border keeps its designed size
    reference.move(300, 20);
    form.move(0, 0);
    LoadFormPos(key.get(), &form, &reference);
    EXPECT_EQ(form.pos(), QPoint(400, 120));
    EXPECT_EQ(form.size(), QSize(200, 100));
}

TEST(FormPosition, SizeableFormsKeepTheirSizeAndStayOnTheScreen) {
    auto key = FreshKey("formsize");
    key->WriteInteger(u"Left", 5000);
    key->WriteInteger(u"Top", 10);
    key->WriteInteger(u"Width", 320);
    key->WriteInteger(u"Height", 200);
    QWidget form;
    LoadFormPos(key.get(), &form, nullptr);
    QRect work = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_EQ(form.size(), QSize(320, 200));
    // A left edge of 5000 is pulled back until the form's right side meets the work area. left +
    // width is used because QRect::right() is one pixel less.
    EXPECT_EQ(form.x(), work.left() + work.width() - 320);
}

TEST(WindowPlacement, NothingStoredGivesTheDefaultAndTheStoredFlagMaximizes) {
    auto key = FreshKey("placement");
    QRect rect;
    // With nothing stored the call answers 0 but still fills the rectangle, and it accepts a null
    // window. The default width is two thirds of a work area wider than 700 pixels, otherwise all
    // of it.
    EXPECT_EQ(LoadWindowPlacement(key.get(), nullptr, u"Rect", u"Max", 0, &rect), 0);
    QRect work = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_EQ(rect.width(), work.width() > 700 ? work.width() * 2 / 3 : work.width());
    QWidget window;
    window.setGeometry(40, 50, 300, 200);
    window.showMaximized();
    SaveWindowPlacement(key.get(), &window, u"Rect", u"Max");
    QWidget restored;
    EXPECT_EQ(LoadWindowPlacement(key.get(), &restored, u"Rect", u"Max", 0, &rect), 3);
    EXPECT_TRUE(restored.windowState() & Qt::WindowMaximized);
}

TEST(Transfer, CheckFlagSetsAndClearsOnlyTheMask) {
    QCheckBox box;
    struct Case { bool checked; uint32_t before, after; };
    // Bits 1 and 2 must survive: 3 | 4 gives 7, and 7 without 4 gives 3.
    for (const Case& c : {Case{true, 3, 7}, Case{false, 3, 3}, Case{false, 7, 3}}) {
        box.setChecked(c.checked);
        uint32_t flags = c.before;
        TransferCheckFlag(1, &box, flags, 4);
        EXPECT_EQ(flags, c.after);
    }
    uint32_t flags = 0x14;
    // The last case left the box unchecked, so a checked box proves that bit 4 of 0x14 was read.
    TransferCheckFlag(0, &box, flags, 4);
    EXPECT_TRUE(box.isChecked());
}

TEST(Transfer, ComboListMakesTheTypedTextTheNewest) {
    QComboBox combo;
    combo.setEditable(true);
    combo.addItems({"a", "c"});
    combo.setEditText("b");
    HistoryArray history(10);
    // The history keeps its newest entry at the highest index, the reverse of the list on screen.
    // Saving therefore runs from the bottom up and adds the typed text last; loading turns the
    // order round again.
    TransferComboList(1, &combo, history);
    ASSERT_EQ(history.Count(), 3);
    EXPECT_EQ(QString::fromUtf16(history.Text(2)), "b");   // newest
    EXPECT_EQ(QString::fromUtf16(history.Text(1)), "a");   // the list's first item next
    QComboBox loaded;
    loaded.setEditable(true);
    TransferComboList(0, &loaded, history);
    EXPECT_EQ(loaded.count(), 3);
    EXPECT_EQ(loaded.itemText(0), "b");
    EXPECT_EQ(loaded.currentIndex(), 0);
}

TEST(Transfer, NumbersGroupsAndSignedUpDowns) {
    QSpinBox spin;
    spin.setRange(-40000, 70000);
    // Values pass as signed 16-bit numbers: 65535 shows as -1, and 40000 comes back as 40000 -
    // 65536 = -25536.
    int v = 65535;
    TransferUpDown(0, &spin, v);
    EXPECT_EQ(spin.value(), -1);
    spin.setValue(40000);
    TransferUpDown(1, &spin, v);
    EXPECT_EQ(v, 40000 - 65536);
    QLineEdit edit("12x");
    // Text that is not wholly a number counts as 0, not as its leading 12.
    TransferEditNumber(1, &edit, v);
    EXPECT_EQ(v, 0);
    QWidget holder;
    QButtonGroup group;
    // The buttons are declared after their parent so that they are destroyed first; otherwise the
    // parent would delete objects that live on the stack.
    QRadioButton a(&holder), b(&holder);
    group.addButton(&a);
    group.addButton(&b);
    int index = 1;
    // The index is the button's place in the group. addButton without an id assigns negative ids,
    // so those cannot serve as the index.
    TransferRadioGroup(0, &group, index);
    EXPECT_TRUE(b.isChecked());
    a.setChecked(true);
    TransferRadioGroup(1, &group, index);
    EXPECT_EQ(index, 0);
    TRadioGrouping grouping;
    QRadioButton x(&holder), y(&holder);
    grouping.Add(&x);
    grouping.Add(&y);
    grouping.SetIndex(1);
    EXPECT_EQ(grouping.GetIndex(), 1);
    EXPECT_FALSE(x.isChecked());
}

TEST(LogFontRecord, RoundTripKeepsStylesAndPitch) {
    QFont font("DejaVu Sans Mono");
    font.setPixelSize(17);
    font.setBold(true);
    font.setItalic(true);
    font.setUnderline(true);
    font.setStrikeOut(true);
    font.setFixedPitch(true);
    LogFont lf;
    LogFontFromFont(font, &lf);
    // A negative height is the character height in pixels, a positive one the height of the whole
    // cell, which gives a smaller font for the same number.
    EXPECT_EQ(lf.height, -17);
    EXPECT_EQ(lf.weight, 700);
    EXPECT_EQ(lf.pitchAndFamily, 1);
    EXPECT_EQ(QString::fromUtf16(lf.faceName), "DejaVu Sans Mono");
    QFont back;
    SetFontAttr(back, lf, false);
    EXPECT_EQ(back.family(), font.family());
    EXPECT_EQ(back.pixelSize(), 17);
    EXPECT_EQ(StyleBitsOfFont(back), kFontStyleBold | kFontStyleItalic | kFontStyleUnderline | kFontStyleStrikeOut);
    EXPECT_TRUE(back.fixedPitch());
    lf.height = 20;  // a cell height: ascent + descent fit in it
    QFont cell;
    SetFontAttr(cell, lf, false);
    QFontMetricsF m(cell);
    EXPECT_LE(m.ascent() + m.descent(), 20.5);
    EXPECT_GT(cell.pixelSize(), 10);
    lf.weight = 600;  // only 700 is bold
    EXPECT_EQ(FontStylesFromLogFont(lf) & kFontStyleBold, 0u);
}

TEST(ComposeKey, TogglesTheUmlautBeforeTheCaretButNotOverASelection) {
    QLineEdit edit("Mae");
    edit.setCursorPosition(3);
    // The caret must stay behind the replaced letter, since the second call turns it back without
    // moving the caret.
    EXPECT_TRUE(ComposeKey(&edit, Qt::Key_Space, Qt::ControlModifier));
    EXPECT_EQ(edit.text(), QU(u"Mä"));
    EXPECT_TRUE(ComposeKey(&edit, Qt::Key_Space, Qt::ControlModifier));
    EXPECT_EQ(edit.text(), "Mae");
    edit.setSelection(0, 2);
    // With a selection the key is still consumed although the text stays as it is; with Shift
    // added it is left to others.
    EXPECT_TRUE(ComposeKey(&edit, Qt::Key_Space, Qt::ControlModifier));
    EXPECT_EQ(edit.text(), "Mae");
    EXPECT_FALSE(ComposeKey(&edit, Qt::Key_Space, Qt::ControlModifier | Qt::ShiftModifier));
    QPlainTextEdit memo("Strass");
    // A new memo has its caret at the start, where no letters stand before it.
    memo.moveCursor(QTextCursor::End);
    ComposeKey(&memo, Qt::Key_Space, Qt::ControlModifier);
    EXPECT_EQ(memo.toPlainText(), QU(u"Straß"));
}

TEST(PopupList, RegistrationOrderAndTheGuardsLife) {
    QWidget a, b;
    RegisterPopupWindow(&a);
    RegisterPopupWindow(&b);
    RegisterPopupWindow(&a);
    // The list a, b, a becomes b, a, so the later entry for a is popped first.
    UnregisterPopupWindow(&a);  // the first of the two
    EXPECT_EQ(RegisteredPopupCount(), 2);
    EXPECT_TRUE(IsRegisteredPopupWindow(&a));
    EXPECT_TRUE(IsZOrderGuardInstalled());
    EXPECT_EQ(PopLastPopupWindow(), &a);
    UnregisterPopupWindow(&b);
    EXPECT_TRUE(IsZOrderGuardInstalled());  // unregistering keeps it
    // Popping from the empty list is what removes the guard; emptying the list by unregistering
    // does not.
    EXPECT_EQ(PopLastPopupWindow(), nullptr);
    EXPECT_FALSE(IsZOrderGuardInstalled());
}

TEST(PopupList, ExemptionRule) {
    struct Case { bool registered, top; int searches, activations; bool applies; };
    // The guard applies in just one row: an unregistered, topmost window with one search and no
    // activation. Two searches with one activation do not count as the same.
    for (const Case& c : {Case{false, true, 1, 0, true}, Case{true, true, 1, 0, false}, Case{false, false, 1, 0, false},
                          Case{false, true, 0, 0, false}, Case{false, true, 2, 1, false}})
        EXPECT_EQ(ZOrderGuardApplies(c.registered, c.top, c.searches, c.activations), c.applies);
}

}  // namespace

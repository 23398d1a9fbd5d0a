/*
 * Edits the shortcut table one action at a time: the controls show the action current_, while
 * table_ holds them all. ShowAction stores the controls into the table before it loads the next
 * action. The key list offers only the keys allowed with the checked modifiers, so a row number
 * has a meaning only together with the modifier mask. Transfer parses the stored string into the
 * table and, when saving, stores the action on show; SaveSettings only formats the table and so
 * has to come after it.
 */
#include "options/ui/shortcut_frame.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "desktop/ui/edit_keys.h"
#include "options/ui/page_builder.h"
#include "options/ui/setting_records_ui.h"
#include "platform/key_table.h"
#include "settings/qn_profile.h"

TConfigShortcutFrame::TConfigShortcutFrame(QWidget* parent) : TConfigDummyFrame(parent) {
    HelpContext = 497;
    PageControl = new QStackedWidget(this);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    QarnTab = new QWidget(PageControl);
    QarnTab->setObjectName(QStringLiteral("QarnTab"));
    PageControl->addWidget(QarnTab);
    lbQarnAction = new QListWidget(QarnTab);
    lbQarnAction->setObjectName(QStringLiteral("lbQarnAction"));
    // The list row is the index for ShortcutActionAt; the slot in the table is that entry's
    // `number`, which may differ.
    for (int i = 0; i < kShortcutActionCount; ++i)
        lbQarnAction->addItem(QString::fromUtf16(ShortcutActionAt(i).caption));
    auto* actionsLabel = new QLabel(QStringLiteral("機能一覧(&F)"), QarnTab);
    actionsLabel->setBuddy(lbQarnAction);
    lbGroup = new QLabel(QStringLiteral("辞書ｸﾞﾙｰﾌﾟ名(&N):"), QarnTab);
    lbGroup->setObjectName(QStringLiteral("lbGroup"));
    edGroup = new QLineEdit(QarnTab);
    edGroup->setObjectName(QStringLiteral("edGroup"));
    lbGroup->setBuddy(edGroup);
    InstallEditKeys(edGroup);
    auto* tab = new QVBoxLayout(QarnTab);
    tab->addWidget(actionsLabel);
    tab->addWidget(lbQarnAction, 1);
    auto* group = new QHBoxLayout;
    group->addWidget(lbGroup);
    group->addWidget(edGroup, 1);
    tab->addLayout(group);

    ShortcutPanel = new QWidget(this);
    ShortcutPanel->setObjectName(QStringLiteral("ShortcutPanel"));
    Shift = NamedCheck(ShortcutPanel, "Shift", QStringLiteral("&Shift+"));
    Control = NamedCheck(ShortcutPanel, "Control", QStringLiteral("&Ctrl+"));
    Alt = NamedCheck(ShortcutPanel, "Alt", QStringLiteral("&Alt+"));
    KeyList = new QListWidget(ShortcutPanel);
    KeyList->setObjectName(QStringLiteral("KeyList"));
    auto* keysLabel = new QLabel(QStringLiteral("ｷｰの組み合わせ(&K)"), ShortcutPanel);
    keysLabel->setBuddy(KeyList);
    auto* panel = new QVBoxLayout(ShortcutPanel);
    auto* mods = new QHBoxLayout;
    for (QCheckBox* b : {Shift, Control, Alt}) mods->addWidget(b);
    panel->addLayout(mods);
    panel->addWidget(keysLabel);
    panel->addWidget(KeyList, 1);

    auto* layout = new QHBoxLayout(this);
    layout->addWidget(PageControl, 1);
    layout->addWidget(ShortcutPanel, 1);

    connect(lbQarnAction, &QListWidget::currentRowChanged, this, [this] { ShowAction(); });
    // `clicked` rather than `toggled`, so that the setChecked calls in ShowAction do not run
    // ModifierClick.
    for (QCheckBox* b : {Shift, Control, Alt}) connect(b, &QCheckBox::clicked, this, [this] { ModifierClick(); });
}

int TConfigShortcutFrame::ModifierState() const {
    // The same bits as in the upper part of a table entry: Ctrl+Alt gives 2 | 4 = 6.
    return (Shift->isChecked() ? 1 : 0) | (Control->isChecked() ? 2 : 0) | (Alt->isChecked() ? 4 : 0);
}

// Clearing the list loses its current row, so both callers set one afterwards.
void TConfigShortcutFrame::FillKeyList() {
    const int mask = KeyComboMask(ModifierState());
    KeyList->clear();
    for (int row = 0; row < kKeyRowCount; ++row)
        if (KeyRowAt(row).allowed & mask) KeyList->addItem(QString::fromUtf16(KeyRowAt(row).name));
}

void TConfigShortcutFrame::StoreAction() {
    if (current_ < 0) return;
    const int n = ShortcutActionAt(current_).number;
    const int modifiers = ModifierState();
    // The row counts only the keys on show, so the mask must be the one FillKeyList used.
    const int code = KeyCodeAt(KeyList->currentRow(), KeyComboMask(modifiers));
    // Shift+Ctrl is 3, so a key code of 0x41 is stored as 0x341.
    table_.keys[n] = (modifiers << 8) | code;
    if (TShortcutTable::IsGroupEntry(n)) table_.GroupName(n) = __tnstrW(edGroup->text().toStdU16String());
}

void TConfigShortcutFrame::ShowAction() {
    // Has to run before current_ changes, or the old action's keys would be stored under the new
    // one.
    StoreAction();
    current_ = lbQarnAction->currentRow();
    if (current_ < 0) return;
    const int n = ShortcutActionAt(current_).number;
    const int modifiers = table_.keys[n] >> 8;
    Shift->setChecked(modifiers & 1);
    Control->setChecked(modifiers & 2);
    Alt->setChecked(modifiers & 4);
    // Only after the three check boxes are set, because the mask is taken from them.
    FillKeyList();
    const int position = KeyIndexOf(table_.keys[n] & 0xFF, KeyComboMask(ModifierState()));
    // A code that the list does not offer selects the first row.
    KeyList->setCurrentRow(position < 0 ? 0 : position);
    const bool group = TShortcutTable::IsGroupEntry(n);
    lbGroup->setVisible(group);
    edGroup->setVisible(group);
    if (group) edGroup->setText(QString::fromUtf16(table_.GroupName(n).c_str()));
}

// The allowed keys change with the modifiers, so the same key may move to another row; it is found
// again by name. If it is gone, the first row is taken. The table gets the result at the next
// StoreAction.
void TConfigShortcutFrame::ModifierClick() {
    QListWidgetItem* selected = KeyList->currentItem();
    const QString name = selected ? selected->text() : QString();
    FillKeyList();
    int row = 0;
    if (!name.isEmpty()) {
        const QList<QListWidgetItem*> same = KeyList->findItems(name, Qt::MatchExactly);
        if (!same.isEmpty()) row = KeyList->row(same.first());
    }
    KeyList->setCurrentRow(row);
}

void TConfigShortcutFrame::InitControls() {
    if (lbQarnAction->currentRow() < 0) {
        // Blocked so that this selection does not run ShowAction; Transfer calls it once the table
        // has been parsed.
        const QSignalBlocker block(lbQarnAction);
        lbQarnAction->setCurrentRow(0);
    }
}

void TConfigShortcutFrame::Transfer(bool save) {
    if (!save) {
        table_.Parse(AppProfile().ReadString(u"ShortCut", u"PARAMS", u"").c_str());
        // Makes the StoreAction inside ShowAction do nothing; otherwise the old contents of the
        // controls would overwrite an entry just parsed.
        current_ = -1;
        ShowAction();
        return;
    }
    // Edits to the action on show have not reached the table until now.
    StoreAction();
}

void TConfigShortcutFrame::SaveSettings() { AppProfile().WriteString(u"ShortCut", u"PARAMS", table_.Format().c_str()); }

// The keys are registered again only once every page has saved.
void TConfigShortcutFrame::Saved() { ReinstallHotKeys(); }

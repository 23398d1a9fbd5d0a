/*
 * Gives the options pages their shared life cycle: controls are built and loaded on the first
 * Activate, and the dialog's per-group box is lent to the active page. Deactivate keeps the box's
 * state in GroupSetting, because the next page may overwrite it.
 */
#include "options/ui/config_dummy_frame.h"

#include <QCheckBox>

#include "options/ui/setting_dialog.h"
#include "options/ui/up_down.h"

TConfigDummyFrame::TConfigDummyFrame(QWidget* parent) : QFrame(parent) {}

TConfigDummyFrame::~TConfigDummyFrame() = default;

// Saving is left to SaveSettings, which the dialog calls once for every
// loaded page after all have applied.
void TConfigDummyFrame::Transfer(bool save) {
    if (!save) LoadSettings();
}

void TConfigDummyFrame::Activate() {
    Active = true;
    // Runs once, so coming back to a page keeps unsaved edits; InitControls goes first because the
    // load needs prepared controls.
    if (!Initialized) {
        InitControls();
        Transfer(false);
        Initialized = true;
        Loaded = true;
    }
    if (Dialog) {
        const bool group = HasGroupSetting();
        Dialog->cbUniq()->setVisible(group);
        if (group) Dialog->cbUniq()->setChecked(GroupSetting);
    }
}

bool TConfigDummyFrame::Deactivate() {
    if (Dialog) GroupSetting = Dialog->cbUniq()->isChecked();
    Active = false;
    return true;
}

bool TConfigDummyFrame::Apply() {
    if (Loaded) Transfer(true);
    return true;
}

TUpDown* TConfigDummyFrame::FirstOutOfRange(std::initializer_list<TUpDown*> updowns) const {
    for (TUpDown* u : updowns)
        if (u && !u->CheckRange(this)) return u;
    return nullptr;
}

void TConfigDummyFrame::TransferGroupSetting(bool save, bool& flag) {
    if (!save) {
        if (!Dialog) return;
        GroupSetting = flag;
        Dialog->cbUniq()->setChecked(GroupSetting);
        return;
    }
    // An inactive page must not read the box, which may show another page's state; it uses what
    // Deactivate kept.
    if (Active) GroupSetting = Dialog && Dialog->cbUniq()->isChecked();
    flag = GroupSetting;
}

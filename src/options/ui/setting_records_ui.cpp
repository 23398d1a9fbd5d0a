/*
 * Ties the option pages' records to the running program. Records load from and save to the main
 * window, the word-list view or the clipboard capture where these are present; the search, history
 * and environment records otherwise rely on their base classes. InstallSettingRecords puts a new
 * record of each kind in its slot. The capture and the hot keys are reached through process-wide
 * function objects that may be empty, so they are tested before each call.
 */
#include "options/ui/setting_records_ui.h"

#include <memory>

#include "foundation/debug_trace.h"
#include "foundation/seams.h"
#include "program/ui/main_commands.h"
#include "program/ui/main_window.h"
#include "render/squ_font.h"
#include "settings/qn_profile.h"
#include "settings/reg_key.h"
#include "wordlist/squre.h"
#include "wordlist/ui/square_frame.h"

namespace {

TCaptureLink& CaptureLink() {
    static TCaptureLink link;
    return link;
}

std::function<void()>& HotKeyReinstaller() {
    static std::function<void()> reinstall;
    return reinstall;
}

// The group's Uniq with `bit` set or cleared; true when it changed. The
// main window keeps its own copy of the group's Uniq, which is read again.
bool SetGroupUniqBit(TUIMain* ui, Squre* view, int bit, bool on) {
    int uniq = 0;
    // Null when the view opens no group key; the flag then counts as unchanged. The unique_ptr
    // closes the key on every path.
    std::unique_ptr<TRegKey> key(view->OpenGroupSettings(&uniq));
    if (!key) return false;
    // With uniq 5, setting bit 2 gives 7 and clearing bit 4 gives 1; setting bit 4 gives 5 again,
    // and nothing is written.
    const int wanted = on ? uniq | bit : uniq & ~bit;
    if (wanted == uniq) return false;
    key->WriteInteger(u"Uniq", wanted);
    // Must come before the reload below, which reads the stored flag back.
    key->Flush();
    if (ui && view->dicGroup) ui->Form()->LoadGroupSettings(view->dicGroup->name.c_str());
    return true;
}

}  // namespace

QARN_SEAM("TCaptureLink.read", [] { return !CaptureLink().read; });
QARN_SEAM("TCaptureLink.apply", [] { return !CaptureLink().apply; });
QARN_SEAM("SetHotKeyReinstaller", [] { return !HotKeyReinstaller(); });

// --- view items -------------------------------------------------------------

void TRConfigViewItemImpl::Load() {
    // Without a view or a window the matching fields keep the values they had, which in a new
    // record means both bars on.
    if (view_) view_->GetViewConfig(&view);
    TUIMain::UIState state;
    if (ui_) {
        ui_->GetUIState(&state);
        WordVisible = state.wordCaption;
        StatusBar = state.messageBar;
    }
}

void TRConfigViewItemImpl::Save() {
    if (ui_) ui_->SetUIState({WordVisible, StatusBar});
    if (!view_) return;
    // The key the options go to follows the group's flag: set it first.
    SetGroupUniqBit(ui_, view_, Squre::kUniqOptions, view.uniq);
    view_->SetViewConfig(view);
}

// --- fonts ------------------------------------------------------------------

TRChangeFont& ChangeFontRecord() {
    static TRChangeFont record;
    return record;
}

void SetFontRecord(TTrChangeFont* record) { SetRecordSlot<TTrChangeFont>(record); }

void TTrChangeFontImpl::Load(TRChangeFont* record, int /*item*/) {
    if (view_ && record) view_->LoadFontSettings(record);
}

void TTrChangeFontImpl::Save(TRChangeFont* record, int item) {
    if (!record || !view_) return;
    // The group's flag is settled before the view saves the fonts, the same order as for the view
    // items.
    SetGroupUniqBit(ui_, view_, Squre::kUniqFonts, record->uniq);
    view_->Save(*record, item, true);
    if (ui_) ui_->MarkViewChanged();
}

// --- search -----------------------------------------------------------------

void TRSearchConfigImpl::Load() {
    TRSearchConfig::Load();
    // The base class fills all fields first; a live word list then overrides AutoLink alone.
    if (TSquareFrame* frame = ui_ ? ui_->GetSquareFrame() : nullptr) AutoLink = frame->GetAutoLink();
}

void TRSearchConfigImpl::Save() {
    TSquareFrame* frame = ui_ ? ui_->GetSquareFrame() : nullptr;
    if (!frame) {
        TRSearchConfig::Save();
        return;
    }
    // This branch bypasses the base Save: the frame takes two values and only SearchMT is written
    // here. A field added to the record needs handling in both branches.
    frame->SetAutoSearchAllText(AutoSearchAllText);
    frame->SetAutoLink(AutoLink);
    AppProfile().WriteInteger(u"Common", u"SearchMT", SearchMT ? 1 : 0);
}

void TRAutoSearchImpl::Load() {
    int mode = 0, max_chars = 0;
    __tnstrW exclusions;
    // When `read` returns false its outputs are ignored and the stored settings are loaded
    // instead.
    if (CaptureLink().read && CaptureLink().read(&mode, &max_chars, &exclusions)) {
        SetFromMode(mode);
        MaxChars = max_chars;
        Exclusions = exclusions;
        return;
    }
    TRAutoSearch::Load();
}

void TRAutoSearchImpl::Save() {
    TRAutoSearch::Save();
    // One mode word goes to both the capture and the main window, so the two cannot differ.
    const int mode = ModeWord();
    if (CaptureLink().apply) CaptureLink().apply(mode, MaxChars, Exclusions.c_str());
    // The main window's switch and menu show the capture's state.
    if (ui_) MainCommandServices().SetCaptureMode(static_cast<uint32_t>(mode));
}

// --- history ----------------------------------------------------------------

int TRConfigHistoryImpl::GetMaxWords() {
    const int maximum = ui_ ? ui_->Form()->WordMaxHistory() : -1;
    // Only a negative limit means that the window has none to give; 0 is a real value and is
    // returned.
    return maximum >= 0 ? maximum : TRConfigHistory::GetMaxWords();
}

void TRConfigHistoryImpl::SetMaxWords(int n) {
    if (!ui_ || !ui_->Form()->SetWordMaxHistory(n)) TRConfigHistory::SetMaxWords(n);
}

// --- environment ------------------------------------------------------------

void TRConfigEnvImpl::Save() {
    // The old values are read before the base Save writes the new ones; read afterwards, they
    // could no longer show a change.
    const bool alt_enter = AppProfile().GetAltEnter();
    const bool task_tray = AppProfile().GetTaskTray();
    TRConfigEnv::Save();
    if (!ui_ || (alt_enter == AltEnter && task_tray == TaskTray)) return;
    ui_->Form()->ApplyAltEnter();
    ui_->ApplyTrayIconSetting();
}

// --- installation -----------------------------------------------------------

void InstallSettingRecords(TUIMain* ui, Squre* view) {
    // The record type is spelled out because deducing it from the pointer would choose a separate
    // slot for the Impl class, where the pages do not look.
    SetRecordSlot<TRConfigViewItem>(new TRConfigViewItemImpl(ui, view));
    SetFontRecord(new TTrChangeFontImpl(ui, view));
    SetRecordSlot<TRSearchConfig>(new TRSearchConfigImpl(ui));
    SetRecordSlot<TRAutoSearch>(new TRAutoSearchImpl(ui));
    SetRecordSlot<TRConfigHistory>(new TRConfigHistoryImpl(ui));
    SetRecordSlot<TRConfigEnv>(new TRConfigEnvImpl(ui));
}

void SetCaptureLink(TCaptureLink link) { CaptureLink() = std::move(link); }

void SetHotKeyReinstaller(std::function<void()> reinstall) { HotKeyReinstaller() = std::move(reinstall); }

void ReinstallHotKeys() {
    if (HotKeyReinstaller()) HotKeyReinstaller()();
}

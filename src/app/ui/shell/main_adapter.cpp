#include "app/ui/shell/main_adapter.h"

#include "app/ui/shell/main_commands.h"
#include "app/ui/shell/qarn_main.h"
#include "app/ui/shell/word_edit.h"
#include "editing/ui/sel_object_dialog.h"
#include "editing/word_editor.h"
#include "foundation/ui/dialog_exec.h"
#include "foundation/message_texts.h"
#include "platform/ui/app_message.h"
#include "wordlist/searching_dialog_factory.h"
#include "wordlist/ui/square_frame.h"
#include "wordlist/ui/square_if.h"

namespace {

TUIMain* g_adapter = nullptr;

constexpr uint32_t kMsgOpenSettings = 0x8039;
constexpr uint32_t kMsgDicEdit = 0x8250;

}  // namespace

TUIMain* UIMain() { return g_adapter; }

TUIMain::TUIMain(TQarnMain* form, IWordEdit* word) : form_(form), word_(word) { g_adapter = this; }

TUIMain::~TUIMain() { Unregister(); }

void TUIMain::Unregister() {
    if (g_adapter == this) g_adapter = nullptr;
}

QObject* TUIMain::GetHandle() { return form_; }

bool TUIMain::EditWord(bool use_input, int dictionary, const char16_t* word, const Japa* entry, int flag1,
                       int flag2) {
    if (use_input && word_->GetLength() == 0) return false;
    const __tnstrW text = word && *word ? __tnstrW(word) : word_->GetKeyText();
    // No hover offer or link pop-up of the page outlives the question.
    if (TSquareFrame* frame = form_->Frame()) frame->StopTimers();
    const int result = EditWordDialog(form_, text.c_str(), dictionary, entry, flag1 != 0, flag2 != 0);
    if (result != kEditChanged && result != kEditAdded && result != kEditDeleted && result != kEditMoved &&
        result != kEditCopied)
        return false;
    if (word_->GetLength() > 0) {
        form_->ClearWordInput(true);
        word_->SetRecallable(true);
    }
    form_->ShowMessageId(static_cast<uint32_t>(result), -1, -1, -1);
    return true;
}

void TUIMain::ShowStatusMessage(uint32_t id, int elapsed, int count, int percent) {
    form_->ShowMessageId(id, elapsed, count, percent);
}

void TUIMain::SetStatus(const char16_t* text, int elapsed, int count, int percent) {
    form_->ShowMessage(text, elapsed, count, percent);
}

void TUIMain::ShowPageStatus(const char16_t* text, int elapsed, int count, int percent) {
    form_->ShowMessage(text, elapsed, count, percent);
}

void TUIMain::SetNotice(uint32_t id, int slot) { form_->SetWarning(id, slot); }

bool TUIMain::SelectPasteFormat(int* chosen) {
    TSelObjectDialog dialog(form_);
    if (ExecDialog(&dialog) != QDialog::Accepted) return false;
    if (chosen) *chosen = dialog.GetSelectedFormat();
    return true;
}

void TUIMain::SetWordText(const char16_t* text, bool search) {
    if (text && *text) {
        form_->SetWordAndSearch(text, search);
        return;
    }
    if (word_->GetLength() == 0) return;
    form_->ClearWordInput(false);
    word_->SetRecallable(true);
}

__tnstrW TUIMain::GetWordText() { return word_->GetText(); }

__tnstrW TUIMain::GetWordKey() { return word_->GetKeyText(); }

void TUIMain::RecallWord() { form_->RecallWord(); }

bool TUIMain::IsActive() { return form_->isActiveWindow(); }

void TUIMain::EnableMain(bool enable) { form_->setEnabled(enable); }

std::unique_ptr<ISearchingDlg> TUIMain::CreateSearchingDialog(QObject* owner, bool restart_mode) {
    return MakeSearchingDialog(owner ? owner : form_, restart_mode);
}

bool TUIMain::BringToFront() { return form_->BringToFront(); }

void TUIMain::EnableMainForSearch(bool enable) { EnableMain(enable); }

void TUIMain::SubSearch(const char16_t* text, bool use_text) {
    if (use_text) {
        form_->CmdSubSearch(text);
        return;
    }
    TSquareIF* page = GetSquareIF();
    if (!page || !page->IsOpen() || word_->GetLength() == 0) return;
    word_->SetRecallable(false);
    page->StartSpecialSearch(word_->GetText().c_str());
    word_->SetFocus();
}

void TUIMain::StopSubSearch() { form_->CmdStopSubSearch(); }

void TUIMain::PageChanged() { form_->OnViewPositionChanged(); }

QObject* TUIMain::OpenPopupSearchWindow() {
    MainCommandServices().ShowPopupSearchWindow();
    return MainCommandServices().PopupSearchWindowHandle();
}

QObject* TUIMain::GetPopupSearchWindowHandle() { return MainCommandServices().PopupSearchWindowHandle(); }

QObject* TUIMain::GetPopupEditHandle() {
    return OpenPopupSearchWindow() ? MainCommandServices().PopupSearchWindowEditor() : nullptr;
}

void TUIMain::SetPopupText(const char16_t* text) {
    if (MainCommandServices().PopupSearchWindowHandle()) MainCommandServices().SetPopupSearchWindowText(text);
}

void TUIMain::OpenSearchDialog(int kind, const char16_t* text) {
    TSquareIF* page = GetSquareIF();
    if (!page || !page->IsOpen()) return;
    __tnstrW word = text ? __tnstrW(text) : __tnstrW();
    if (kind == 1 && word.Length() == 0) word = word_->GetText();
    if (kind == 1) form_->FullTextSearch(form_, 0, word.c_str());
    if (kind == 2) form_->SearchAll(form_, true);
}

void TUIMain::PostOpenCommand(int kind) { PostAppMessage(form_, kMsgOpenSettings, static_cast<uintptr_t>(kind), 0); }

bool TUIMain::IsEnabled() { return form_->isEnabled(); }

void TUIMain::MarkViewChanged() { form_->MarkViewChanged(); }

void TUIMain::ApplyViewChanges() { form_->ApplyPendingViewRefresh(); }

int TUIMain::RepeatSearch() {
    TSquareIF* page = GetSquareIF();
    return page ? page->RepeatSearch() : -1;
}

TSquareFrame* TUIMain::GetSquareFrame() { return form_->Frame(); }

TSquareIF* TUIMain::GetSquareIF() { return form_->ActivePage(); }

void TUIMain::SetStatusCounts(uint32_t id, int count, int total) { form_->SetRightStatus(id, count, total); }

void TUIMain::SearchLastWord() { form_->RecallWord(); }

void TUIMain::ToggleWordMark(const char16_t* word, int bits) {
    if (TSquareIF* page = GetSquareIF()) page->ToggleMark(word, bits);
}

void TUIMain::SetWordMark(const char16_t* word, int bits, bool on) {
    if (TSquareIF* page = GetSquareIF()) page->SetMark(word, bits, on);
}

void TUIMain::SelectGroupByName(const char16_t* name) { form_->SelectGroupByName(name); }

void TUIMain::SelectGroup(int index) { form_->SelectGroup(index); }

void TUIMain::PostDicEditEvent(int dictionary) {
    PostAppMessage(form_, kMsgDicEdit, static_cast<uintptr_t>(dictionary), 0);
}

void TUIMain::InstallDictionaries(const tnstrW_vec& list) {
    if (!form_->TempClose(true)) return;
    RunDicWizard(form_, 1, &list, nullptr);
    form_->FillGroupSelector();
    form_->TempReopen(false);
}

bool TUIMain::CheckDictionary(const char16_t* path) {
    if (!form_->TempClose(true)) return false;
    const bool sound = CheckDictionaryFiles(form_, path);
    form_->TempReopen(false);
    return sound;
}

bool TUIMain::SaveGroupSettings() {
    if (!GetSquareIF() || !form_->IsGroupOpen()) return false;
    form_->SaveGroupSettings();
    return true;
}

void TUIMain::ApplyTrayIconSetting() { form_->ApplyTrayIconSetting(); }

bool TUIMain::GetUIState(TQarnMain::UIState* state) { return form_->GetUIState(state); }

void TUIMain::SetUIState(const TQarnMain::UIState& state) { form_->SetUIState(state); }

#include "app/ui/shell/main_adapter.h"

#include "app/ui/shell/qarn_main.h"
#include "app/ui/shell/word_edit.h"
#include "editing/ui/sel_object_dialog.h"
#include "editing/word_editor.h"
#include "foundation/message_texts.h"
#include "foundation/ui/dialog_exec.h"
#include "platform/ui/app_message.h"
#include "program/ui/main_commands.h"
#include "wordlist/searching_dialog_factory.h"
#include "wordlist/ui/square_frame.h"
#include "wordlist/ui/square_if.h"

namespace {

constexpr uint32_t kMsgOpenSettings = 0x8039;
constexpr uint32_t kMsgDicEdit = 0x8250;

}  // namespace

TQarnMainAdapter::TQarnMainAdapter(TQarnMain* form, IWordEdit* word) : form_(form), word_(word) { SetUIMain(this); }

TQarnMainAdapter::~TQarnMainAdapter() { Unregister(); }

void TQarnMainAdapter::Unregister() {
    if (UIMain() == this) SetUIMain(nullptr);
}

QObject* TQarnMainAdapter::GetHandle() { return form_; }

bool TQarnMainAdapter::EditWord(bool use_input, int dictionary, const char16_t* word, const Japa* entry, int flag1,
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

void TQarnMainAdapter::ShowStatusMessage(uint32_t id, int elapsed, int count, int percent) {
    form_->ShowMessageId(id, elapsed, count, percent);
}

void TQarnMainAdapter::SetStatus(const char16_t* text, int elapsed, int count, int percent) {
    form_->ShowMessage(text, elapsed, count, percent);
}

void TQarnMainAdapter::ShowPageStatus(const char16_t* text, int elapsed, int count, int percent) {
    form_->ShowMessage(text, elapsed, count, percent);
}

void TQarnMainAdapter::SetNotice(uint32_t id, int slot) { form_->SetWarning(id, slot); }

bool TQarnMainAdapter::SelectPasteFormat(int* chosen) {
    TSelObjectDialog dialog(form_);
    if (ExecDialog(&dialog) != QDialog::Accepted) return false;
    if (chosen) *chosen = dialog.GetSelectedFormat();
    return true;
}

void TQarnMainAdapter::SetWordText(const char16_t* text, bool search) {
    if (text && *text) {
        form_->SetWordAndSearch(text, search);
        return;
    }
    if (word_->GetLength() == 0) return;
    form_->ClearWordInput(false);
    word_->SetRecallable(true);
}

__tnstrW TQarnMainAdapter::GetWordText() { return word_->GetText(); }

__tnstrW TQarnMainAdapter::GetWordKey() { return word_->GetKeyText(); }

void TQarnMainAdapter::RecallWord() { form_->RecallWord(); }

bool TQarnMainAdapter::IsActive() { return form_->isActiveWindow(); }

void TQarnMainAdapter::EnableMain(bool enable) { form_->setEnabled(enable); }

std::unique_ptr<ISearchingDlg> TQarnMainAdapter::CreateSearchingDialog(QObject* owner, bool restart_mode) {
    return MakeSearchingDialog(owner ? owner : form_, restart_mode);
}

bool TQarnMainAdapter::BringToFront() { return form_->BringToFront(); }

void TQarnMainAdapter::EnableMainForSearch(bool enable) { EnableMain(enable); }

void TQarnMainAdapter::SubSearch(const char16_t* text, bool use_text) {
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

void TQarnMainAdapter::StopSubSearch() { form_->CmdStopSubSearch(); }

void TQarnMainAdapter::PageChanged() { form_->OnViewPositionChanged(); }

QObject* TQarnMainAdapter::OpenPopupSearchWindow() {
    MainCommandServices().ShowPopupSearchWindow();
    return MainCommandServices().PopupSearchWindowHandle();
}

QObject* TQarnMainAdapter::GetPopupSearchWindowHandle() { return MainCommandServices().PopupSearchWindowHandle(); }

QObject* TQarnMainAdapter::GetPopupEditHandle() {
    return OpenPopupSearchWindow() ? MainCommandServices().PopupSearchWindowEditor() : nullptr;
}

void TQarnMainAdapter::SetPopupText(const char16_t* text) {
    if (MainCommandServices().PopupSearchWindowHandle()) MainCommandServices().SetPopupSearchWindowText(text);
}

void TQarnMainAdapter::OpenSearchDialog(int kind, const char16_t* text) {
    TSquareIF* page = GetSquareIF();
    if (!page || !page->IsOpen()) return;
    __tnstrW word = text ? __tnstrW(text) : __tnstrW();
    if (kind == 1 && word.Length() == 0) word = word_->GetText();
    if (kind == 1) form_->FullTextSearch(form_, 0, word.c_str());
    if (kind == 2) form_->SearchAll(form_, true);
}

void TQarnMainAdapter::PostOpenCommand(int kind) { PostAppMessage(form_, kMsgOpenSettings, static_cast<uintptr_t>(kind), 0); }

bool TQarnMainAdapter::IsEnabled() { return form_->isEnabled(); }

void TQarnMainAdapter::MarkViewChanged() { form_->MarkViewChanged(); }

void TQarnMainAdapter::ApplyViewChanges() { form_->ApplyPendingViewRefresh(); }

int TQarnMainAdapter::RepeatSearch() {
    TSquareIF* page = GetSquareIF();
    return page ? page->RepeatSearch() : -1;
}

TSquareFrame* TQarnMainAdapter::GetSquareFrame() { return form_->Frame(); }

TSquareIF* TQarnMainAdapter::GetSquareIF() { return form_->ActivePage(); }

void TQarnMainAdapter::SetStatusCounts(uint32_t id, int count, int total) { form_->SetRightStatus(id, count, total); }

void TQarnMainAdapter::SearchLastWord() { form_->RecallWord(); }

void TQarnMainAdapter::ToggleWordMark(const char16_t* word, int bits) {
    if (TSquareIF* page = GetSquareIF()) page->ToggleMark(word, bits);
}

void TQarnMainAdapter::SetWordMark(const char16_t* word, int bits, bool on) {
    if (TSquareIF* page = GetSquareIF()) page->SetMark(word, bits, on);
}

void TQarnMainAdapter::SelectGroupByName(const char16_t* name) { form_->SelectGroupByName(name); }

void TQarnMainAdapter::SelectGroup(int index) { form_->SelectGroup(index); }

void TQarnMainAdapter::PostDicEditEvent(int dictionary) {
    PostAppMessage(form_, kMsgDicEdit, static_cast<uintptr_t>(dictionary), 0);
}

void TQarnMainAdapter::InstallDictionaries(const tnstrW_vec& list) {
    if (!form_->TempClose(true)) return;
    RunDicWizard(form_, 1, &list, nullptr);
    form_->FillGroupSelector();
    form_->TempReopen(false);
}

bool TQarnMainAdapter::CheckDictionary(const char16_t* path) {
    if (!form_->TempClose(true)) return false;
    const bool sound = CheckDictionaryFiles(form_, path);
    form_->TempReopen(false);
    return sound;
}

bool TQarnMainAdapter::SaveGroupSettings() {
    if (!GetSquareIF() || !form_->IsGroupOpen()) return false;
    form_->SaveGroupSettings();
    return true;
}

void TQarnMainAdapter::ApplyTrayIconSetting() { form_->ApplyTrayIconSetting(); }

bool TQarnMainAdapter::GetUIState(UIState* state) { return form_->GetUIState(state); }

void TQarnMainAdapter::SetUIState(const UIState& state) { form_->SetUIState(state); }

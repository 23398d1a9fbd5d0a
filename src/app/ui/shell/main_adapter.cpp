#include "app/ui/shell/main_adapter.h"

#include "app/ui/shell/qarn_main.h"
#include "app/ui/shell/word_edit.h"
#include "foundation/message_texts.h"
#include "platform/ui/app_message.h"
#include "wordlist/searching_dialog_factory.h"
#include "wordlist/ui/square_frame.h"
#include "wordlist/ui/square_if.h"

namespace {

TQarnUIMain* g_adapter = nullptr;

constexpr uint32_t kMsgOpenSettings = 0x8039;
constexpr uint32_t kMsgDicEdit = 0x8250;

}  // namespace

TQarnUIMain* UIMain() { return g_adapter; }

TQarnUIMain::TQarnUIMain(TQarnMain* form, TQarnWordEdit* word) : form_(form), word_(word) { g_adapter = this; }

TQarnUIMain::~TQarnUIMain() { Unregister(); }

void TQarnUIMain::Unregister() {
    if (g_adapter == this) g_adapter = nullptr;
}

QObject* TQarnUIMain::GetHandle() { return form_; }

bool TQarnUIMain::EditWord(bool use_input, int, const char16_t*, const Japa*, int, int) {
    // The word editor answers "nothing done" until it is part of the
    // program.
    if (use_input && word_->GetLength() == 0) return false;
    return false;
}

void TQarnUIMain::ShowStatusMessage(uint32_t id, int elapsed, int count, int percent) {
    form_->ShowMessageId(id, elapsed, count, percent);
}

void TQarnUIMain::SetStatus(const char16_t* text, int elapsed, int count, int percent) {
    form_->ShowMessage(text, elapsed, count, percent);
}

void TQarnUIMain::ShowPageStatus(const char16_t* text, int elapsed, int count, int percent) {
    form_->ShowMessage(text, elapsed, count, percent);
}

void TQarnUIMain::SetNotice(uint32_t id, int slot) { form_->SetWarning(id, slot); }

bool TQarnUIMain::SelectPasteFormat(int*) { return false; }

void TQarnUIMain::SetWordText(const char16_t* text, bool search) {
    if (text && *text) {
        form_->SetWordAndSearch(text, search);
        return;
    }
    if (word_->GetLength() == 0) return;
    form_->ClearWordInput(false);
    word_->SetRecallable(true);
}

__tnstrW TQarnUIMain::GetWordText() { return word_->GetText(); }

__tnstrW TQarnUIMain::GetWordKey() { return word_->GetKeyText(); }

void TQarnUIMain::RecallWord() { form_->RecallWord(); }

bool TQarnUIMain::IsActive() { return form_->isActiveWindow(); }

void TQarnUIMain::EnableMain(bool enable) { form_->setEnabled(enable); }

std::unique_ptr<ISearchingDlg> TQarnUIMain::CreateSearchingDialog(QObject* owner, bool restart_mode) {
    return MakeSearchingDialog(owner ? owner : form_, restart_mode);
}

bool TQarnUIMain::BringToFront() { return form_->BringToFront(); }

void TQarnUIMain::EnableMainForSearch(bool enable) { EnableMain(enable); }

void TQarnUIMain::SubSearch(const char16_t* text, bool use_text) {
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

void TQarnUIMain::StopSubSearch() { form_->CmdStopSubSearch(); }

void TQarnUIMain::PageChanged() { form_->OnViewPositionChanged(); }

QObject* TQarnUIMain::OpenPopupSearchWindow() { return nullptr; }

QObject* TQarnUIMain::GetPopupEditHandle() { return nullptr; }

void TQarnUIMain::SetPopupText(const char16_t*) {}

void TQarnUIMain::OpenSearchDialog(int kind, const char16_t* text) {
    TSquareIF* page = GetSquareIF();
    if (!page || !page->IsOpen()) return;
    __tnstrW word = text ? __tnstrW(text) : __tnstrW();
    if (kind == 1 && word.Length() == 0) word = word_->GetText();
    if (kind == 1) form_->FullTextSearch(form_, 0, word.c_str());
    if (kind == 2) form_->SearchAll(form_, true);
}

void TQarnUIMain::PostOpenCommand(int kind) { PostAppMessage(form_, kMsgOpenSettings, static_cast<uintptr_t>(kind), 0); }

bool TQarnUIMain::IsEnabled() { return form_->isEnabled(); }

void TQarnUIMain::MarkViewChanged() { form_->MarkViewChanged(); }

void TQarnUIMain::ApplyViewChanges() { form_->ApplyPendingViewRefresh(); }

int TQarnUIMain::RepeatSearch() {
    TSquareIF* page = GetSquareIF();
    return page ? page->RepeatSearch() : -1;
}

TSquareFrame* TQarnUIMain::GetSquareFrame() { return form_->Frame(); }

TSquareIF* TQarnUIMain::GetSquareIF() { return form_->ActivePage(); }

void TQarnUIMain::SetStatusCounts(uint32_t id, int count, int total) { form_->SetRightStatus(id, count, total); }

void TQarnUIMain::SearchLastWord() { form_->RecallWord(); }

void TQarnUIMain::ToggleWordMark(const char16_t* word, int bits) {
    if (TSquareIF* page = GetSquareIF()) page->ToggleMark(word, bits);
}

void TQarnUIMain::SetWordMark(const char16_t* word, int bits, bool on) {
    if (TSquareIF* page = GetSquareIF()) page->SetMark(word, bits, on);
}

void TQarnUIMain::SelectGroupByName(const char16_t* name) { form_->SelectGroupByName(name); }

void TQarnUIMain::SelectGroup(int index) { form_->SelectGroup(index); }

void TQarnUIMain::PostDicEditEvent(int dictionary) {
    PostAppMessage(form_, kMsgDicEdit, static_cast<uintptr_t>(dictionary), 0);
}

bool TQarnUIMain::SaveGroupSettings() {
    if (!GetSquareIF() || !form_->IsGroupOpen()) return false;
    form_->SaveGroupSettings();
    return true;
}

void TQarnUIMain::ApplyTrayIconSetting() { form_->ApplyTrayIconSetting(); }

bool TQarnUIMain::GetUIState(TQarnMain::UIState* state) { return form_->GetUIState(state); }

void TQarnUIMain::SetUIState(const TQarnMain::UIState& state) { form_->SetUIState(state); }

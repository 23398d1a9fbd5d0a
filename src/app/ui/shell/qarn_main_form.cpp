// The main window's answers to what the rest of the program asks of its
// form (TQarnMainForm) and that its parts - the word input, the message
// dispatch, the backup service and the menus - carry out.
#include "app/ui/shell/main_messages.h"
#include "app/ui/shell/qarn_main.h"
#include "app/ui/shell/qarn_main_menus.h"
#include "app/ui/shell/word_edit.h"
#include "conversion/dic_backup.h"

int TQarnMain::WordMaxHistory() const { return wordEdit_ ? wordEdit_->MaxHistory() : -1; }

bool TQarnMain::SetWordMaxHistory(int maximum) {
    if (!wordEdit_) return false;
    wordEdit_->SetMaxHistory(maximum);
    return true;
}

bool TQarnMain::SimulateInputWord(std::u16string text, int position, bool longest) {
    if (!messages_) return false;
    messages_->SimulateInputWord(std::move(text), position, longest);
    return true;
}

void TQarnMain::QueueClipWordEdit(const char16_t* word, const Japa* entry) {
    if (messages_) messages_->QueueClipWordEdit(word, entry);
}

bool TQarnMain::RequestPopupSearch(const char16_t* text) { return messages_ && messages_->RequestPopupSearch(text); }

__tnstrW TQarnMain::BrokenDicPath() const { return backup_ ? backup_->BrokenDicPath() : __tnstrW(); }

void TQarnMain::ApplyAltEnter() {
    if (menus_) menus_->ApplyAltEnter();
}

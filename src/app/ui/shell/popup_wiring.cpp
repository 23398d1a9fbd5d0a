// The pop-up search's services over the main window's adapter.

#include "app/ui/shell/popup_wiring.h"

#include "app/ui/shell/main_adapter.h"
#include "editing/ui/word_edit_host.h"
#include "groups/dic_group.h"
#include "history/history_main.h"
#include "history/que_history.h"
#include "popup/ui/popup_key_services.h"
#include "popup/ui/popup_services.h"
#include "wordlist/squre.h"
#include "wordlist/ui/square_frame.h"
#include "wordlist/ui/square_if.h"

void InstallPopupWiring() {
    TPopupServices& services = PopupServices();
    services.activeGroup = [] { return GetUIMainActiveGroup(); };
    services.openGroupKey = [](int* uniq) -> TRegKey* {
        TUIMain* ui = UIMain();
        TSquareIF* page = ui ? ui->GetSquareIF() : nullptr;
        if (!page) return nullptr;
        return OpenGroupKey(page->GetDicGroup().name.c_str(), uniq);
    };
    services.mainEnabled = [] {
        TUIMain* ui = UIMain();
        return ui && ui->IsEnabled();
    };
    services.registerWord = [](const std::u16string& text) { RegisterPopupWord(text.c_str()); };
    services.recordHistory = [](const std::u16string& word, const std::u16string& extra) {
        RecordWordHistory(word.c_str(), extra.c_str());
    };
    services.setNotice = [](uint32_t id, int slot) {
        if (TUIMain* ui = UIMain()) ui->SetNotice(id, slot);
    };
    SetSquPopupSettings({&LoadPopupSettings, &SavePopupSettings});
    LoadPopupSettings();
    InstallPopupKeyServices();
}

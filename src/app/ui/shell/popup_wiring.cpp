// The pop-up search's services over the main window's adapter.

#include "app/ui/shell/popup_wiring.h"

#include "app/ui/shell/main_adapter.h"
#include "editing/ui/word_edit_host.h"
#include "groups/dic_group.h"
#include "history/history_main.h"
#include "history/que_history.h"
#include "popup/popup_options.h"
#include "popup/ui/media_panel.h"
#include "popup/ui/page_popup.h"
#include "popup/ui/popup_key_services.h"
#include "popup/ui/popup_search.h"
#include "popup/ui/popup_services.h"
#include "program/ui/main_commands.h"
#include "program/ui/main_services.h"
#include "wordlist/squ_key_command.h"
#include "wordlist/squ_search_services.h"
#include "wordlist/squre.h"
#include "wordlist/ui/square_frame.h"
#include "wordlist/ui/square_if.h"

namespace {

// Every launch of the main window reports to the page frame, as made now.
TDirectPopup MainLaunchContext() {
    TDirectPopup context;
    context.ownerControl = SquareFrameWindow();
    if (IClipCapture* capture = GetMainWindowServices().capture) context.clipboardNoMenu = (capture->GetMode() & 0x80) != 0;
    return context;
}

void LaunchMainPopup(int kind, const PopupRequest& request, intptr_t) {
    const TDirectPopup context = MainLaunchContext();
    const int point[2] = {request.x, request.y};
    const int* at = request.x != -1 ? point : nullptr;
    const int flags = static_cast<int>(request.flags);
    switch (kind) {
        case 256:
            LaunchPopupSearch(&context, request.text, 0, 0, nullptr, at, nullptr, nullptr, flags, u"", u"", 0);
            break;
        case 257: LaunchPopupSearchWord(&context, request.text, 0, at, nullptr, nullptr, flags); break;
        case 258: LaunchPopupSearchSentence(&context, request.text, 0, -1, at, nullptr, nullptr, flags, u""); break;
        default: break;
    }
}

}  // namespace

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
    services.webWindowSearch = [](const std::u16string& word) { WebSearchInWindow(word.c_str()); };
    SetSquPopupSettings({&LoadPopupSettings, &SavePopupSettings});
    // The word list's longest-match and simulated-input searches look
    // inflections up as the pop-up options say.
    SetSquPopupSearchFlags([] { return GetPopupSearchFlags(); });
    LoadPopupSettings();
    InstallPopupKeyServices();
    InstallPagePopupSearch();
    InstallMediaAudioPlayer();
    MainWindowServices main = GetMainWindowServices();
    main.can_popup_search = [](const std::u16string& text) {
        const TDirectPopup context = MainLaunchContext();
        return CanPopupSearch(&context, text);
    };
    main.launch_popup = &LaunchMainPopup;
    SetMainWindowServices(main);
}

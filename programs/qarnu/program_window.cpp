/*
 * Binds the main window's service hooks to the entry editor, options, dropped files, sounds and
 * the Popup Search Window. Hooks that need the window reach it through one guarded pointer, set
 * first by the installer, so those that act on a page or the menus do nothing once the window is
 * gone.
 */
#include "program_window.h"

#include <QImage>
#include <QPointer>

#include "app/ui/shell/main_messages.h"
#include "app/ui/shell/qarn_main.h"
#include "app/ui/shell/qarn_main_menus.h"
#include "desktop/associate_execute.h"
#include "dictionary/file_link_view.h"
#include "editing/word_editor.h"
#include "foundation/ui/control_helpers.h"
#include "program/ui/main_commands.h"
#include "program/ui/main_services.h"
#include "wordlist/ui/square_if.h"

namespace {

// The window the services act on; null once it is gone.
QPointer<TQarnMain> g_form;

// Null when the window is gone, no page is active or the active page is not open, so callers need
// a single test.
TSquareIF* OpenPage() {
    TSquareIF* page = g_form ? g_form->ActivePage() : nullptr;
    return page && page->IsOpen() ? page : nullptr;
}

bool PastePicture(QWidget* owner, MultiQarn*, const char16_t* word, const QImage&) {
    return PastePictureToEntry(owner, word);
}

}  // namespace

void InstallMainWindowServices(TQarnMain& form) {
    g_form = &form;
    // Starts from the services already set, so fields not assigned below keep their values.
    MainWindowServices services = GetMainWindowServices();
    services.edit_current_entry = [](int flag) {
        if (g_form && g_form->Menus()) g_form->Menus()->EditCurrentEntry(flag);
    };
    services.show_options_dialog = [](int kind) { ShowOptionsDialog(g_form, kind); };
    services.import_dropped_file = [](const std::u16string& path) { return ImportDroppedFile(g_form, path.c_str()); };
    services.ev_dic_edit = [](int dictionary) {
        if (TSquareIF* page = OpenPage()) EvDicEdit(page->GetDic(), dictionary);
    };
    services.view_step = [](bool forward) {
        if (TSquareIF* page = OpenPage()) page->LinkMove(forward);
    };
    services.play_sound = [](const std::u16string& file) { AudioPlayer().Play(file.c_str(), true, 0); };
    services.send_text_to_popup_window = [](const std::u16string& text) { SendTextToPopupSearchWindow(text.c_str()); };
    SetMainWindowServices(services);
    // Focus requests of the foundation's controls arrive as 0x8223.
    SetPostTarget(&form, kMsgSetFocus);
    SetPicturePaster(&PastePicture);
    // Text links open in the Popup Search Window's editor at their place.
    SetOpenAtPositionHandler([](const char16_t* file, int line, int column) {
        // The place is given by line and column, so the position argument is -1.
        return OpenPopupSearchWindowAt(file, line, column, -1);
    });
}

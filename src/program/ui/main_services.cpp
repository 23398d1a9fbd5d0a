/*
 * Holds the process-wide table of main-window services and the one pending pop-up request. Both
 * are function-local statics, built at their first use, so a caller in another file's static
 * initialisation finds them ready.
 */
#include "program/ui/main_services.h"

#include "foundation/seams.h"

namespace {

MainWindowServices& Services() {
    static MainWindowServices services;
    return services;
}

}  // namespace

// Each predicate answers true while its member is null or holds no callable; it reads the table
// when it is run, so it sees what is installed by then.
QARN_SEAM("MainWindowServices.capture", [] { return !Services().capture; });
QARN_SEAM("MainWindowServices.hotkey_group_name", [] { return !Services().hotkey_group_name; });
QARN_SEAM("MainWindowServices.set_host64_window", [] { return !Services().set_host64_window; });
QARN_SEAM("MainWindowServices.play_sound", [] { return !Services().play_sound; });
QARN_SEAM("MainWindowServices.show_clip_history", [] { return !Services().show_clip_history; });
QARN_SEAM("MainWindowServices.send_text_to_popup_window", [] { return !Services().send_text_to_popup_window; });
QARN_SEAM("MainWindowServices.can_popup_search", [] { return !Services().can_popup_search; });
QARN_SEAM("MainWindowServices.launch_popup", [] { return !Services().launch_popup; });
QARN_SEAM("MainWindowServices.new_dde_dic_man", [] { return !Services().new_dde_dic_man; });
QARN_SEAM("MainWindowServices.import_dropped_file", [] { return !Services().import_dropped_file; });
QARN_SEAM("MainWindowServices.edit_current_entry", [] { return !Services().edit_current_entry; });
QARN_SEAM("MainWindowServices.show_options_dialog", [] { return !Services().show_options_dialog; });
QARN_SEAM("MainWindowServices.ev_dic_edit", [] { return !Services().ev_dic_edit; });
QARN_SEAM("MainWindowServices.update_backing_files", [] { return !Services().update_backing_files; });
QARN_SEAM("MainWindowServices.view_step", [] { return !Services().view_step; });

// Assigns the whole table: a member left unset in the argument also clears what was installed
// before. To change one service, copy GetMainWindowServices(), alter the copy and pass it here.
void SetMainWindowServices(const MainWindowServices& services) { Services() = services; }

const MainWindowServices& GetMainWindowServices() { return Services(); }

// There is one record and no queue: filling it again before it is read replaces the earlier
// request.
PopupRequest& PendingPopupRequest() {
    static PopupRequest request;
    return request;
}

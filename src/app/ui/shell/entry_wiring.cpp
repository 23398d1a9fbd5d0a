#include "app/ui/shell/entry_wiring.h"

#include <QWidget>

#include "foundation/message_texts.h"
#include "groups/ui/dic_select_frame.h"
#include "history/bookmark_man.h"
#include "history/custom_history.h"
#include "wordlist/squ_entry_services.h"
#include "wordlist/squre.h"
#include "wordlist/ui/batch_del_word_dialog.h"
#include "wordlist/ui/entry_services_ui.h"

namespace {

QWidget* PageWindow(const Squre& page) { return qobject_cast<QWidget*>(page.hwnd); }

// The dialog's choice within the dictionaries offered; empty when
// cancelled or when it keeps none of them.
DicSet ChooseDictionaries(const Squre& page, uint32_t caption, const DicSet& offered) {
    const DicSet answer = ShowDicSelectDialog(PageWindow(page), GetResText(caption), false, false);
    if (answer.flag) return DicSet();
    DicSet chosen;
    for (int i = 0; i < DicSet::kMaxDics; ++i) chosen.Set(i, offered.Has(i) && answer.Has(i));
    return chosen;
}

}  // namespace

void InstallEntryCommands() {
    SetEntryServices(&EntryServicesUi());
    SetSquPageSetup([](Squre& page) {
        page.dicChooser = [&page](uint32_t caption, const DicSet& offered) {
            return ChooseDictionaries(page, caption, offered);
        };
        page.batchDialog = [&page](Squre::BatchRequest& request) { RunBatchDelWordDialog(PageWindow(page), request); };
    });
    EditHistory().Enable(true);
    // The manager installs itself as the finder when it is first made.
    BookmarkMan();
}

#include "groups/ui/search_dialogs_ui.h"

#include "foundation/ui/dialog_exec.h"
#include "groups/dic_group.h"
#include "groups/multi_qarn.h"
#include "groups/srch_out.h"
#include "groups/ui/dic_select_frame.h"
#include "groups/ui/search_adv_dialogs.h"
#include "groups/ui/search_frames.h"
#include "groups/ui/search_word_dialogs.h"

namespace {

// The dialogs' results as TMainSearch reads them.
int Answer(int result) {
    if (result == TSearchDialogs::kDialogSwitch) return result;
    return result == QDialog::Accepted ? TSearchDialogs::kDialogOk : TSearchDialogs::kDialogCancel;
}

}  // namespace

TQarnSearchDialogs::TQarnSearchDialogs(ActiveGroupSource activeGroup) : activeGroup_(std::move(activeGroup)) {
    SetActiveGroupSource(activeGroup_);
}

TQarnSearchDialogs::~TQarnSearchDialogs() { SetActiveGroupSource(nullptr); }

int TQarnSearchDialogs::ShowExtended(QWidget* owner, SearchPatternSlot* slotArray, SearchWordSettings& settings,
                                     int initialPart) {
    TSearchWordConfigExDialog dialog(owner, slotArray, settings, initialPart);
    return Answer(ExecDialog(&dialog));
}

int TQarnSearchDialogs::ShowSimple(QWidget* owner, SearchWordSettings& settings, Regs& /*chain*/) {
    TSearchWordConfigDialog dialog(owner, settings);
    return Answer(ExecDialog(&dialog));
}

int TQarnSearchDialogs::GroupDicCount() {
    if (MultiQarn* group = activeGroup_ ? activeGroup_() : nullptr) return group->Count();
    DicNames names;
    AppGroups().ReadSel(names, false);
    return names.Count();
}

int TQarnSearchDialogs::ShowDicSelection(QWidget* owner, SearchWordSettings& settings) {
    DicSelection working;
    working.all = settings.allDics ? 1 : 0;
    working.mask = settings.dics;
    TDicSelectDialog dialog(owner, &working);
    const int answer = Answer(ExecDialog(&dialog));
    if (answer == kDialogOk) {
        settings.allDics = working.all != 0;
        settings.dics = working.mask;
    }
    return answer;
}

int TQarnSearchDialogs::ShowLevel(QWidget* owner, TLevelChoice& choice) {
    TLevelChoice working = choice;
    TSearchLevelDialog dialog(owner, working);
    const int answer = Answer(ExecDialog(&dialog));
    if (answer == kDialogOk) choice = working;
    return answer;
}

int TQarnSearchDialogs::ShowHistorySearch(QWidget* owner, bool bookmarks, SrchOut** output) {
    HistorySearchSettings settings;
    LoadHistorySearchSettings(settings);
    TSearchHistoryDialog dialog(owner, bookmarks, settings);
    const int answer = Answer(ExecDialog(&dialog));
    if (answer != kDialogOk) return answer;
    SaveHistorySearchSettings(settings);
    if (output) *output = MakeSearchOutput(settings.advanced.output, true);
    return answer;
}

SrchOut* TQarnSearchDialogs::NewOutput(const SearchWordSettings& settings) {
    return MakeSearchOutput(AdvancedOf(settings).output, false);
}

void TQarnSearchDialogs::DeleteOutput(SrchOut* output) { delete output; }

/*
 * Steers the migration wizard by one bit mask, Categories: it decides which pages are visited,
 * what the summary lists and which steps Execute runs. Moving to the group page first requires
 * that no older instance is running and then builds the group list. Execute passes through the
 * chosen steps in a fixed order and stops early when labels or templates fail; otherwise it
 * switches to finish mode and composes the result text from what the migration recorded.
 */
#include "wizards/w32_wzd_model.h"

#include "foundation/message_texts.h"
#include "program/running_instances.h"
#include "settings/qn_profile.h"

// Pages 1 and 3 have no row and page 0 has topic 0, so the Help button shows on pages 2 and 4
// alone.
const WzdPageEntry TW32WzdModel::kPageTable[] = {{0, 0}, {2, 0x2101}, {4, 0x2102}, {-1, 0}};

namespace {

const char16_t* Res(uint32_t id) {
    const char16_t* t = GetResText(id);
    return t ? t : u"";
}

}  // namespace

TW32WzdModel::TW32WzdModel(WzdHost* host, RegistryStore* store) : TWzdBaseModel(host, kPageTable), Migration(store) {}

// Pages of unchosen categories are skipped: with groups and other settings (0x09) the path is 0,
// 1, 3, 4. With nothing chosen, page 3 answers -1, which turns Next off.
int TW32WzdModel::GetNextPage() {
    switch (CurPage) {
        case 0: return Categories & W32_GROUPS ? 1 : Categories & W32_TEMPLATES ? 2 : 3;
        case 1: return Categories & W32_TEMPLATES ? 2 : 3;
        case 2: return 3;
        case 3: return Categories ? 4 : -1;
        default: return -1;
    }
}

// Must mirror GetNextPage, so that Back retraces the pages shown. The result page answers -1:
// there is no way back once Execute's page is reached.
int TW32WzdModel::GetBackPage() {
    switch (CurPage) {
        case 1: return 0;
        case 2: return Categories & W32_GROUPS ? 1 : 0;
        case 3: return Categories & W32_TEMPLATES ? 2 : Categories & W32_GROUPS ? 1 : 0;
        default: return -1;
    }
}

bool TW32WzdModel::CanNext(int page) {
    // The argument is the page about to be entered, not the current one.
    if (page != 1) return true;
    if (FindRunningAnsiInstance()) {
        Inform(0x10000194);
        return false;
    }
    Migration.BuildGroupList();
    return true;
}

void TW32WzdModel::PageChanged() {
    if (CurPage == 3) SetResultText(Categories ? 0x10000195 : 0x10000196);
}

__tnstrW TW32WzdModel::MakeConfirmText() {
    __tnstrW text;
    if (Categories & W32_LABELS) {
        text.tnstrAppend(FormatChecked(Res(0x10000197), "w", AppProfile().GetLabelFilePath(true).c_str()).c_str());
        text.tnstrAppend(u"\r\n");
    }
    if (Categories & W32_TEMPLATES) {
        text.tnstrAppend(FormatChecked(Res(0x10000198), "w", AppProfile().GetWorkingFile(u"tpl??.htm", true).c_str()).c_str());
        text.tnstrAppend(u"\r\n");
    }
    return text;
}

void TW32WzdModel::Execute() {
    if (Categories & W32_GROUPS) Migration.ExecDicGroup();
    // A label failure returns before Migrated and finish mode are set; groups written by the step
    // above stay written.
    if ((Categories & W32_LABELS) && !MigrateLabels(&Migration.OldProfile)) {
        Inform(0x10000199);
        return;
    }
    if (Categories & W32_TEMPLATES) {
        __tnstrW failed;
        int error = 0;
        if (!Migration.CopyTemplates(&failed, &error)) {
            ErrorBox(FormatChecked(Res(0x1000019F), "wi", failed.c_str(), error).c_str());
            Inform(0x1000019A);
            return;
        }
    }
    if (Categories & W32_OTHER) Migration.MigrateOther();
    // Finishing with no category chosen doesn't count as a migration.
    Migrated = Categories != 0;
    SetFinishMode(true);
    __tnstrW result(Res(0x100000BC));
    if (Migration.IrrDicRemoved) {
        result.tnstrAppend(u"\r\n\r\n");
        result.tnstrAppend(Res(0x1000019B));
        result.tnstrAppend(Res(0x1000019C));
    }
    if (Migration.HistoryImported) {
        result.tnstrAppend(u"\r\n\r\n");
        result.tnstrAppend(Res(0x1000019D));
        result.tnstrAppend(u"\r\n");
        result.tnstrAppend(Res(0x1000019E));
        result.tnstrAppend(Migration.HistoryPath.c_str());
    }
    SetResultText(result.c_str());
}

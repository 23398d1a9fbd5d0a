/*
 * Works through the CSV files named by the headwords in an editor, handing each record to
 * ApplyRecord and pausing between records while events are processed. One TBatchEditState travels
 * through all the files: lines restarts with each opened file, while the other counters add up. A
 * file that cannot be opened or a record that fails makes ApplyCsvFile return false and stops the
 * outer loop, yet the totals are still traced and copied to the caller.
 */
#include "popup/ui/ps_batch_edit.h"

#include <QApplication>
#include <QTextEdit>
#include <QTimer>

#include <memory>

#include "conversion/table_formats.h"
#include "conversion/text_dictionary.h"
#include "editing/ui/edit_control_seam.h"
#include "foundation/debug_monitor.h"
#include "foundation/edit_control_file.h"
#include "foundation/strings.h"
#include "settings/qn_profile.h"

namespace {

// The one-line text format read from the editor instead of a file.
class EditorText : public ExtQarnText {
public:
    // in_ is replaced only after Open succeeds, so on -1 the reader keeps what it had.
    int OpenOnEditor(EditControlSeam* seam) {
        auto file = std::make_unique<TRichEditIFile>();
        if (file->Open(seam) < 0) return -1;
        in_ = std::move(file);
        return 0;
    }
};

}  // namespace

void WaitWithMessages(int ms) {
    if (ms <= 0) {
        QApplication::processEvents();
        return;
    }
    // The lambda writes to this local, so the function must not return before the timer has fired;
    // the timer event itself wakes the blocking loop below.
    bool fired = false;
    QTimer::singleShot(ms, [&fired] { fired = true; });
    while (!fired) QApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

bool ApplyCsvFile(TBatchEditState& s, const char16_t* file) {
    CSVFile csv;
    if (csv.Open(file, kDicModeRead) != 0) {
        DbgPrintfW(u"Cannot open file [%ws]", file);
        return false;
    }
    const int wait = AppProfile().ReadInteger(u"Common", u"Wait", 0);
    s.lines = 0;
    DbgPrintfW(u"--- Open %ws", file);
    bool ok = true;
    __tnstrW word;
    Japa entry;
    while (csv.ReadNext(word, entry) == 0) {
        if (!ApplyRecord(s, word.ToWideString(), entry, true)) {
            ok = false;
            break;
        }
        WaitWithMessages(wait);
        // Empties the reused entry so that nothing of this record reaches the next one.
        entry.Clear();
    }
    csv.Close();
    return ok;
}

void BatchEditFromText(QTextEdit* editor, MultiQarn* group, TBatchEditState* result) {
    if (!group) {
        DbgPrintf("No active dictionary.");
        return;
    }
    // The edit-control file reads the selection: the whole text, for the
    // run, and the user's selection afterwards.
    const QTextCursor saved = editor->textCursor();
    editor->selectAll();
    TEditControlSeam seam(editor);
    EditorText text;
    const int opened = text.OpenOnEditor(&seam);
    editor->setTextCursor(saved);
    if (opened != 0) {
        DbgPrintf("Cannot open Edit control");
        return;
    }
    TBatchEditState state;
    state.group = group;
    __tnstrW name;
    Japa entry;
    while (text.ReadNext(name, entry) == 0) {
        if (name.view().empty()) continue;
        if (!ApplyCsvFile(state, name.c_str())) break;
    }
    text.Close();
    DbgPrintf("line=%d rec=%d upd=%d era=%d", state.lines, state.recorded, state.updated, state.erased);
    QApplication::beep();
    if (result) *result = state;
}

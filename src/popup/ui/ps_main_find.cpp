// The Popup Search Window's find commands, its reading-speed history and
// its help.
#include <QApplication>
#include <QTextEdit>

#include <memory>

#include "desktop/help.h"
#include "desktop/ui/find_word_dialog.h"
#include "editing/ui/rich_edit_helper.h"
#include "foundation/regexp_binding.h"
#include "foundation/ui/dialog_exec.h"
#include "groups/srch_stat.h"
#include "history/ui/wpm_history_dialog.h"
#include "popup/ui/pop_edit_frame.h"
#include "popup/ui/ps_main_form.h"
#include "wordlist/search_common.h"

namespace {

constexpr int kHelpEditor = 1280;
constexpr int kHelpEditorPopup = 1312;

// Searches the editor from the end of its selection with the most recent
// pattern; a beep when nothing is found.
void RunFind(TPSMainForm* form, TPopEditFrame* editor) {
    // The last entry counts as the most recent, so with three stored patterns index 2 is used. An
    // empty history, an empty pattern or a window with no tab ends the call without a beep.
    const HistoryArray& patterns = TPSMainForm::FindSettings().patterns;
    const char16_t* pattern = patterns.Count() > 0 ? patterns.Text(patterns.Count() - 1) : nullptr;
    if (!editor || !pattern || !*pattern) return;
    const FindWordSettings& settings = TPSMainForm::FindSettings();
    SrchStat state;
    state.text = pattern;
    state.mode = settings.case_sensitive ? 0 : kSearchIgnoreCase;
    if (settings.regular) {
        auto expression = std::make_unique<TBregonig>();
        if (!expression->Load()) {
            ShowSearchError(form, SearchCommonStruct::kNoRegExp, 0);
            return;
        }
        expression->SetPattern(pattern);
        state.mode |= kSearchRegExp;
        // The state takes over the expression here, so the pattern must be set on it before the
        // move.
        state.SetRegExp(std::move(expression));
    }
    // The flags and any expression must be in the state by now, because the search is built from
    // it.
    SearchCommonStruct search(state, nullptr, false);
    const int ready = search.Prepare(settings.regular);
    if (ShowSearchError(form, ready, search.errorCode)) return;
    int start = 0, end = 0;
    editor->Helper().GetSel(&start, &end);
    // Starting at the selection's end makes a repeated search go on to the next match: with 10 to
    // 14 selected, it starts at 14 and not at the same match again.
    if (editor->Helper().FindText(search, end) != 1) QApplication::beep();
}

}  // namespace

FindWordSettings& TPSMainForm::FindSettings() {
    static FindWordSettings settings;
    return settings;
}

void TPSMainForm::ShowFind() {
    TPopEditFrame* e = GetActiveEditor();
    if (!e) return;
    if (e->IsPopupOpen()) {
        e->HandPopupKey(70, 17);
        return;
    }
    FindWordSettings& settings = FindSettings();
    const std::u16string selected = e->Helper().SelectedText();
    // With no selection nothing is added, so a cancelled dialog then leaves the history alone.
    const bool added = !selected.empty() && settings.patterns.Add(selected.c_str()) >= 0;
    // Declared before the dialog that holds its address, so it is destroyed after it.
    TBregonig library;
    TFindWordDialog dialog(this, &library);
    dialog.SetSettings(&settings);
    if (ExecDialog(&dialog) == QDialog::Accepted) {
        RunFind(this, e);
    } else if (added && settings.patterns.Count() > 0) {
        settings.patterns.Delete(settings.patterns.Count() - 1);
    }
}

void TPSMainForm::FindNext() { RunFind(this, GetActiveEditor()); }

void TPSMainForm::ShowWpmHistory() {
    __tnstrW chosen;
    {
        TWpmHistoryDialog dialog(this);
        ExecDialog(&dialog);
        // The name is copied out before the block ends, as the dialog is gone by the time the file
        // opens.
        chosen = dialog.result();
    }
    // The empty test comes first because OpenFile would answer an empty name with its own file
    // dialog.
    if (chosen.IsEmpty() || !OpenFile(chosen.c_str(), -1, 0)) return;
    if (TPopEditFrame* e = GetActiveEditor()) {
        e->ResetWpm();
        e->SetWpmMeasuring(true);
    }
}

void TPSMainForm::ShowHelp() {
    TPopEditFrame* e = GetActiveEditor();
    ShowHelpTopic(this, e && e->IsPopupOpen() ? kHelpEditorPopup : kHelpEditor);
}

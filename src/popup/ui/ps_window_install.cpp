/*
 * Carries out the main window's commands on the pop-up search form and its active editor. No form
 * pointer is kept here: methods that need the form ask GetPSMainForm when they are called, so with
 * no form a command does nothing or answers false or null. Asking to close, hiding and deleting
 * are separate steps that the caller runs in that order. InstallPopupSearchWindow connects all
 * this at start-up.
 */
#include "popup/ui/ps_window_install.h"

#include <QTextEdit>

#include "history/custom_history.h"
#include "popup/ps_bookmark.h"
#include "popup/ui/pop_edit_frame.h"
#include "popup/ui/ps_main_form.h"

bool TPSWindowCommandServices::PopupSearchWindowVisible() { return IsPSMainFormVisible(); }

void TPSWindowCommandServices::ShowPopupSearchWindow() { ShowPSMainForm(nullptr); }

// False without a form. This does not make one, so the window has to be shown first.
bool TPSWindowCommandServices::PopupSearchWindowOpenFile(const char16_t* file) {
    TPSMainForm* form = GetPSMainForm();
    return form && form->OpenFile(file, -1, 0);
}

void TPSWindowCommandServices::PopupSearchWindowGotoLine(int line, int offset) {
    if (TPSMainForm* form = GetPSMainForm()) form->GotoLine(line, offset);
}

void TPSWindowCommandServices::PopupSearchWindowGotoPosition(int position) {
    if (TPSMainForm* form = GetPSMainForm()) form->GotoPosition(position);
}

bool TPSWindowCommandServices::PopupSearchWindowExists() { return GetPSMainForm() != nullptr; }

QObject* TPSWindowCommandServices::PopupSearchWindowHandle() { return GetPSMainForm(); }

QObject* TPSWindowCommandServices::PopupSearchWindowEditor() {
    TPSMainForm* form = GetPSMainForm();
    TPopEditFrame* editor = form ? form->GetActiveEditor() : nullptr;
    return editor ? editor->Editor() : nullptr;
}

void TPSWindowCommandServices::SetPopupSearchWindowText(const char16_t* text) {
    TPSMainForm* form = GetPSMainForm();
    TPopEditFrame* editor = form ? form->GetActiveEditor() : nullptr;
    if (!editor) return;
    // Read before the text changes, so that a measurement is started again only when one was
    // running.
    const bool measuring = editor->IsWpmMeasuring();
    editor->SetText(text ? std::u16string(text) : std::u16string(), false);
    // A running measurement starts again over the new text.
    editor->ResetWpm();
    if (measuring) editor->SetWpmMeasuring(true);
}

// No form counts as agreement to close. Otherwise close() answers false when the form refuses its
// close event.
bool TPSWindowCommandServices::PopupSearchWindowCloseQuery() {
    TPSMainForm* form = GetPSMainForm();
    return !form || form->close();
}

// Only hides: the form object stays, and PopupSearchWindowExists stays true until
// DeletePopupSearchWindow.
void TPSWindowCommandServices::ClosePopupSearchWindow() {
    if (TPSMainForm* form = GetPSMainForm()) form->hide();
}

void TPSWindowCommandServices::DeletePopupSearchWindow() { DeletePSMainForm(); }

void TPSWindowCommandServices::ForcePopupSearchWindowForeground() {
    if (TPSMainForm* form = GetPSMainForm()) {
        form->raise();
        form->activateWindow();
    }
}

void TPSWindowCommandServices::SetTextBookmarkFile(const char16_t* path) { OpenPSBookmark(path); }

void TPSWindowCommandServices::ReleaseTextBookmarkFile() { ClosePSBookmark(); }

void InstallPopupSearchWindow(bool services) {
    PSWPopupSearch();
    // Reading speeds of named files go into the reading-speed history.
    if (!TPopEditFrame::GetWpmRecorder())
        TPopEditFrame::SetWpmRecorder([](const std::u16string& file, int wpm) { WpmHistory().Add(file.c_str(), wpm); });
    if (services) {
        // Static because only its address is handed over, and it is used long after this call
        // returns.
        static TPSWindowCommandServices own;
        SetMainCommandServices(&own);
    }
}

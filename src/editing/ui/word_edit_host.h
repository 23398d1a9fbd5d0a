// The Qt host of the word edit controller: message boxes over the owner
// window, the dictionary choice and merge dialogs, the main window's active
// group, the -y switch and Common\OldJEdit, the edit history file, and the
// word-changed notice, sent as message 0x8005 (wParam 0, lParam the
// headword, valid during the call) to the owner's window. Also the
// two hooks the pop-up search uses: the translation pop-up it installs into
// the edit dialog, and the word registration it calls for launch flag 1.
// Threads: GUI thread only.
#pragma once

#include <QPoint>

#include "editing/word_editor.h"

class QWidget;

class TJEditorQtHost : public TJEditorHost {
public:
    MultiQarn* ActiveGroup() override;
    bool EditInFirstWritable() override;
    bool MarkChangedTexts() override;
    int AskMoveOrCopy(void* owner) override;
    void ShowChanged(int text) override;
    void ShowActiveError(void* owner) override;
    void ShowError(void* owner, int code, const char16_t* argument) override;
    bool ConfirmDelete(void* owner, const char16_t* headword, int index) override;
    bool ChooseDic(void* owner, const char16_t* headword, int* index, int title, bool* deleted) override;
    int Merge(void* owner, const char16_t* headword, int index, Japa* entry) override;
    bool ChoosePasteDic(void* owner, const char16_t* word, int* index) override;
    JLink* PasteClipboardObject(DicOwner* dictionary) override;
    void Notify(void* owner, const char16_t* headword) override;
    void RecordHistory(const char16_t* headword, int kind) override;
};


// The translation pop-up of the edit dialog: the cloud translation of
// `text` shown at the screen point `at` (asking for the key when none is
// set). The program installs the pop-up search's; the default shows
// nothing.
class TTranslationPopup {
public:
    virtual ~TTranslationPopup() = default;
    virtual void Show(QWidget* owner, QPoint at, const char16_t* text) {}
};
TTranslationPopup& TranslationPopup();
void SetTranslationPopup(TTranslationPopup* popup);

// Launch flag 1 of the pop-up search: registers the text as a word through
// EditWordDialog (no owner, brought to the front). Answers the result id.
int RegisterPopupWord(const char16_t* text);

// Installs the Qt host and the dialog-backed controller.
void InstallWordEditing();

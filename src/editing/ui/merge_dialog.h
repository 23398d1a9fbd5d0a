// Merging two versions of one entry by hand.
//
// TJEditMergeDialog: the word edit dialog with a second, read-only version
// beside the editable one; the radio buttons switch which of the two the
// pronunciation, translation, example and level rows show. The automatic
// merge appends the read-only texts to the editable ones after a comma.
// OK with nothing merged asks first.
//
// TJMerger: a word edit controller whose dialog is the merge dialog. With
// `automatic` (the controller's change check) the editable side is the
// other entry, the user's working entry, which receives the merged texts,
// and nothing is written; without it the editable side is the stored entry
// and the controller stores it as a normal change.
//
// Ownership: the other entry is borrowed for the call.
// Threads: GUI thread only.
#pragma once

#include "editing/ui/word_edit_dialog.h"

class QComboBox;
class QRadioButton;

struct JMergeRecord {
    JEditRecord* own = nullptr;  // the entry as the merger read it
    JEditRecord other;           // the other entry under the same headword
};

class TJEditMergeDialog : public TJEditDialog {
    Q_OBJECT
public:
    TJEditMergeDialog(QWidget* owner, bool automatic, MultiQarn* group);

    void SetMergeRecord(JMergeRecord* record);
    void LoadRecord() override;
    void StoreRecord() override;
    bool CheckInput(bool deleting) override;
    void AutoMerge();
    // Shows the editable side (true) or the read-only one.
    void ShowEditable(bool editable);

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    JEditRecord* ReadOnlySide() const;

    bool automatic_;
    JMergeRecord* merge_ = nullptr;
    QLineEdit* pron2_;
    QPlainTextEdit* japa2_;
    QPlainTextEdit* exp2_;
    QComboBox* level2_;
    QRadioButton* edit_;
    QRadioButton* server_;
    QPushButton* autoMerge_;
    QString loaded_[3];
    int loadedLevel_ = 0;
};

class TJMerger : public TJEditor {
public:
    TJMerger(void* owner, TJEditorHost* host, Japa* other, bool automatic)
        : TJEditor(owner, host), other_(other), automatic_(automatic) {}
    int ShowDialog(MultiQarn* group, int* index, bool* modified) override;
    bool SkipChangeCheck() override { return automatic_; }

private:
    Japa* other_;
    bool automatic_;
};

// The merge editor over the stored `headword` of dictionary `index` and
// `other`; answers a result id of the controller (0: cancelled).
int MergeWordDialog(void* owner, const char16_t* headword, int index, Japa* other, bool automatic);

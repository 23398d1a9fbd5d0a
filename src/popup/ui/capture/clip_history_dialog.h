// TClipHistoryDialog: the clipboard history, newest first, then the
// templates. The user filters the rows, copies entries back to the
// clipboard (checked rows joined by CR LF, else the selected one), copies a
// template with its fields asked on the spot, runs an entry as a shell
// command, registers entries as words, looks one up in the main window and
// deletes entries (every record of their text).
//
// Rows: one per shown entry, each with a check box; a row's string is the
// first 10 characters of the entry (after leading blanks), ":" and the
// entry's list index, which is how a row finds its entry.
//
// Controls (object names): lbSearch, edSearch, lbHistory, btnCopy,
// btnRecord, btnDelete, btnSetting, cbAll (hidden), btnToPSW (debug mode
// only, no action); pop-up menu pmHistory with miSearchMain,
// miTemplateCopy, miCommand, miOpenFile, miOpenTemplate (the last two in
// debug mode only, Common\Debug), miHelp.
//
// Ownership: borrows the capture's history; the caller runs it modally and
// deletes it. Threads: GUI thread only.
#pragma once

#include <QDialog>

#include <functional>
#include <string>

#include "foundation/string_list.h"

class QCheckBox;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QMenu;
class QPushButton;
class TClipHistory;

class TClipHistoryDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr uint32_t kMsgCopyFailed = 0x100001DD;
    static constexpr uint32_t kMsgTemplateCaption = 0x100001F3;
    static constexpr int kHelpContext = 864;

    TClipHistoryDialog(TClipHistory& history, QWidget* owner);

    // Reads the list and fills the rows (what showing the dialog does).
    void Reload();
    void FillList(const std::u16string& filter);
    // The entry text of a row.
    std::u16string RowText(int row) const;
    int TemplateCount() const { return templates_; }

    void Copy();
    void TemplateCopy();
    void ExecuteCommand();
    void SearchMain();
    void Record();
    void Delete();

    // The options dialog at the clipboard-history page (the program sets
    // it; none: the button does nothing).
    static void SetSettingsOpener(std::function<void(QWidget* owner)> opener);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void UpdateButtons();
    void OnFilterChanged(const QString& text);
    void OnItemChanged(QListWidgetItem* item);
    int EntryIndex(int row) const;
    std::vector<int> TargetRows(bool allWhileChecked) const;

    TClipHistory& history_;
    tnstrW_vec entries_;
    int templates_ = 0;
    std::u16string filter_;
    bool filling_ = false;

    QLineEdit* edSearch_;
    QListWidget* lbHistory_;
    QPushButton* btnCopy_;
    QPushButton* btnRecord_;
    QPushButton* btnDelete_;
    QPushButton* btnSetting_;
    QPushButton* btnToPSW_;
    QCheckBox* cbAll_;
    QMenu* pmHistory_;
};

// "&g(...)" fields of a template asked one by one in an input dialog;
// empty when the user cancelled.
std::u16string ExpandClipTemplate(QWidget* owner, const std::u16string& text);
// The dialog for the main window's command (null without a capture).
QDialog* NewClipHistoryDialog(QWidget* owner);

// TDicVupListDialog: the dictionary groups that have newer dictionaries on
// the update server (a news map of TDicVupNotify::CheckGroups): one row a
// group in lvGroups with its installed and newest versions. "インストール"
// (btnInstall) closes it with the install choice and the groups in
// Install(); "ダウンロードページ" (btnDownload) opens the selected group's
// download page; with cbNeverAsk ticked the listed versions are
// acknowledged when it closes, so that the notice does not come back for
// them. RunDicVupListDialog runs it modally (ExecDialog, so tests answer).
//
// Threads: GUI thread only.
#pragma once

#include <QDialog>

#include "foundation/string_list.h"
#include "wizards/dic_vup_notify.h"

class QCheckBox;
class QPushButton;
class QTreeWidget;

class TDicVupListDialog : public QDialog {
    Q_OBJECT
public:
    TDicVupListDialog(QWidget* owner, TDicVupNotify& check, const TDicVupNotify::NewsMap& news);
    // Set when the dialog closed with the install choice.
    bool InstallChosen() const { return install_; }
    const tnstrW_vec& Install() const { return groups_; }

    void done(int result) override;

private:
    TDicVupNotify& check_;
    tnstrW_vec groups_;
    bool install_ = false;
    QTreeWidget* lvGroups_;
    QCheckBox* cbNeverAsk_;
    QPushButton* btnInstall_;
    QPushButton* btnDownload_;
};

// True with `install` filled when the user chose to install the groups.
bool RunDicVupListDialog(QWidget* owner, TDicVupNotify& check, const TDicVupNotify::NewsMap& news,
                         tnstrW_vec* install);

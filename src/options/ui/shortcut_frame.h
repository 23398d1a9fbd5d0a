// TConfigShortcutFrame: the hot keys of 17 commands. The page edits a copy
// of ShortCut\PARAMS (TShortcutTable); switching commands keeps the edits
// in the copy; only saving the page writes the text, and the keys are
// registered again (ReinstallHotKeys) once every page of the dialog saved. The key list offers the keys of the key
// table that the checked modifiers allow.
//
// Threads: GUI thread only.
#pragma once

#include "options/shortcut_params.h"
#include "options/ui/config_dummy_frame.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QStackedWidget;

class TConfigShortcutFrame : public TConfigDummyFrame {
    Q_OBJECT
public:
    explicit TConfigShortcutFrame(QWidget* parent);
    void InitControls() override;
    void Transfer(bool save) override;
    void SaveSettings() override;
    void Saved() override;
    // Stores the shown command's edits into the table.
    virtual void StoreAction();

    const TShortcutTable& Table() const { return table_; }

    QStackedWidget* PageControl;
    QWidget* QarnTab;
    QListWidget* lbQarnAction;
    QWidget* ShortcutPanel;
    QCheckBox* Shift;
    QCheckBox* Control;
    QCheckBox* Alt;
    QListWidget* KeyList;
    QLabel* lbGroup;
    QLineEdit* edGroup;

private:
    int ModifierState() const;
    void FillKeyList();
    void ShowAction();
    void ModifierClick();

    TShortcutTable table_;
    int current_ = -1;
};

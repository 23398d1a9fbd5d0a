// TConfigViewItemFrame: the "view items" page: which parts of an entry the
// word list shows, its layout (line spacing, tab columns, level and
// file-link display) and the main window's bars. Its record comes from the
// slot (InstallSettingRecords); with an empty slot the page transfers
// nothing. The settings may belong to the current dictionary group
// (the dialog's cbUniq).
//
// Threads: GUI thread only.
#pragma once

#include "options/ui/config_dummy_frame.h"

class QCheckBox;
class QComboBox;
class QLineEdit;

class TConfigViewItemFrame : public TConfigDummyFrame {
    Q_OBJECT
public:
    explicit TConfigViewItemFrame(QWidget* parent);
    ~TConfigViewItemFrame() override;

    void InitControls() override;
    void Transfer(bool save) override;
    void SaveSettings() override;
    bool HasGroupSetting() override { return true; }
    TUpDown* FirstOutOfRange() override;

    QCheckBox *cbWordVisible, *cbStatusBar, *cbItemBar, *cbLongBar, *cbPronCR, *cbConcatExp, *cbJMerge;
    QCheckBox *cbViewAttr, *cbViewPron, *cbViewLevel, *cbViewExp, *cbDispDicName;
    QLineEdit *edLineInterval, *edTabCol;
    TUpDown *udLineInterval, *udTabCol;
    QComboBox *cbxLevelStyle, *cbxObjectIcon;

private:
    void JMergeRule();
};

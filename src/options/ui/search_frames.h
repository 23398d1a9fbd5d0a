// The search pages of the options dialog.
//
// TConfigSearchFrame: the background related-word search, the pop-up links
// of the word list and the multi-threaded search (record TRSearchConfig).
// TConfigAutoSearchFrame: the automatic search of copied text (record
// TRAutoSearch): on or off, the main window or the quick pop-up, how the
// text is cleaned, the pop-up length limit and the excluded windows. Each
// check box carries one bit of the capture's mode word; the other bits
// pass through. Both pages take their records from the slots and transfer
// nothing with an empty slot.
//
// Threads: GUI thread only.
#pragma once

#include "options/ui/config_dummy_frame.h"

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLineEdit;
class QPushButton;

class TConfigSearchFrame : public TConfigDummyFrame {
    Q_OBJECT
public:
    explicit TConfigSearchFrame(QWidget* parent);
    ~TConfigSearchFrame() override;
    void Transfer(bool save) override;
    void SaveSettings() override;

    QCheckBox *cbAutoSpecialSearch, *cbAutoLink, *cbMultiThread;
};

class TConfigAutoSearchFrame : public TConfigDummyFrame {
    Q_OBJECT
public:
    explicit TConfigAutoSearchFrame(QWidget* parent);
    ~TConfigAutoSearchFrame() override;
    void InitControls() override;
    void Transfer(bool save) override;
    void SaveSettings() override;
    TUpDown* FirstOutOfRange() override;
    // The enabling rule of the page's controls.
    void UpdateEnabling();

    QCheckBox* cbAutoSrch;
    QGroupBox* rgSrchMode;
    QButtonGroup* srchModes;
    QCheckBox *cbDeleteSpc, *cbWordOnly, *cbNotFound, *cbDupCheck, *cbTop, *cbHideWindow;
    QLineEdit* edNChar;
    TUpDown* udNChar;
    QLineEdit* edRestriction;
    QPushButton* btnPopupConfig;
};

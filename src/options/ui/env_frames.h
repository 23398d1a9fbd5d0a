// The general pages of the options dialog.
//
// TConfigEnvFrame: the environment switches (record TRConfigEnv from the
// slot; with an empty slot the page makes a plain one).
// TConfigPathFrame: the dictionary, file-link and working folders.
// TConfigAdvancedFrame: the character code of the text files the program
// writes; two hidden switches ride along unchanged.
//
// Threads: GUI thread only.
#pragma once

#include "options/setting_records.h"
#include "options/ui/config_dummy_frame.h"

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLineEdit;
class QPushButton;

class TConfigEnvFrame : public TConfigDummyFrame {
    Q_OBJECT
public:
    explicit TConfigEnvFrame(QWidget* parent);
    ~TConfigEnvFrame() override;
    void Transfer(bool save) override;
    void SaveSettings() override;

    QCheckBox *cbStayOnTray, *cbVUPNotify, *cbAltEnter, *cbUseOldMemory, *cbAutoDicCheck, *cbODA, *cbWheelScroll,
        *cbPlayAudioIssue;
};

class TConfigPathFrame : public TConfigDummyFrame {
    Q_OBJECT
public:
    explicit TConfigPathFrame(QWidget* parent);
    void Transfer(bool save) override;
    void SaveSettings() override;

    QLineEdit *edDefDicPath, *edFileLinkPath, *edWorkingPath;
    QPushButton *btnBrowseDicPath, *btnBrowseFileLinkPath, *btnBrowseWorkingPath;

private:
    TRConfigPath record_;
};

class TConfigAdvancedFrame : public TConfigDummyFrame {
    Q_OBJECT
public:
    explicit TConfigAdvancedFrame(QWidget* parent);
    void Transfer(bool save) override;
    void SaveSettings() override;

    QGroupBox* rgTextFileCode;
    QButtonGroup* textFileCodes;
    QCheckBox *cbTextFileBOM, *cbOleFull;

private:
    TRConfigAdvanced record_;
};

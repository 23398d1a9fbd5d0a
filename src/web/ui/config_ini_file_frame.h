// TConfigIniFileFrame: the settings-file page of the options dialog. It
// writes all settings into an INI file the user names (btnSave); in debug
// mode (Common\Debug) it also reads settings from such a file (btnLoad) and
// sends the settings and the logs for support (btnTransIni, UploadSettings).
// btnShowLog (the dump-log viewer) is never shown. The page keeps no
// settings record and saves nothing on OK; the buttons' visibility is
// decided anew at every activation.
//
// Ownership: owned by its sheet in the options dialog. Threads: GUI thread.
#pragma once

#include "options/ui/config_dummy_frame.h"

class QPushButton;

class TConfigIniFileFrame : public TConfigDummyFrame {
    Q_OBJECT
public:
    static constexpr int kHelpContext = 288;

    explicit TConfigIniFileFrame(QWidget* parent);

    void Activate() override;

private:
    void btnSaveClick();
    void btnLoadClick();

    QPushButton* btnSave_;
    QPushButton* btnLoad_;
    QPushButton* btnTransIni_;
    QPushButton* btnShowLog_;
};

// The settings-file page as page 18 of the options dialog, and the removal
// of the bug-report settings copy when the application ends. Start-up calls
// it once.
void InstallWebDiagnostics();

// The application's side of the book driver's user interface: the
// conversion's progress dialog (TEPConvertDialog), the driver's subbook
// dialog and gaiji table editor with their settings ("EPWING": "Option",
// "Table"; "GaijiEdit": "Height", "Width", "ExtFormat" and the editor's
// font), and InstallEPWingBridge, which start-up calls once the main
// window exists: it names the main window and the help to the bridge,
// puts the book references' drawing and links and the progress dialog
// behind their seams. (The OLE table source is the bridge's own,
// BridgeOleTable, which the composition root installs.)
//
// Threads: GUI thread only.
#pragma once

#include <QDialog>

class QCheckBox;
class QEventLoop;
class QLabel;
class QProgressBar;
class QPushButton;
class QWidget;

#include "conversion/ep_convert.h"

// The progress of one conversion: the subbook's title, the position, the
// records written so far; with `cbShowWord` the headword the driver hands
// over, with `cbStep` each part waits in `lbStep` until `btnNext` (or
// until step mode is switched off); `btnCancel`, Escape and closing stop
// the conversion. The owner is disabled while it shows. It handles the
// events that arrived meanwhile once it shows, so that the choices can be
// made before the first headword.
class TEPConvertDialog : public QDialog, public EPConvertProgress {
public:
    explicit TEPConvertDialog(QWidget* owner);

    void SetTitle(const char16_t* title) override;
    void SetPosition(int percent) override;
    bool Pump() override;
    bool Cancelled() const override { return cancelled_; }
    bool ShowsWords() const override;
    void ShowWord(const char16_t* word) override;
    void SetCount(int records) override;
    bool StepMode() const override;
    bool WaitStep(const char16_t* part) override;
    void Finish(int records, int added, int updated, int skipped) override;

    void reject() override;

private:
    void Stop();

    QLabel* lbTitle = nullptr;
    QLabel* lbCount = nullptr;
    QLabel* lbWord = nullptr;
    QLabel* lbStep = nullptr;
    QProgressBar* pbProgress = nullptr;
    QCheckBox* cbShowWord = nullptr;
    QCheckBox* cbStep = nullptr;
    QPushButton* btnNext = nullptr;
    QPushButton* btnCancel = nullptr;
    QWidget* owner_ = nullptr;
    QEventLoop* waiting_ = nullptr;   // the step's loop while a part waits
    bool cancelled_ = false;
};

// The test conversion of the driver's option dialog: the headword cleaned
// as the conversion cleans it, each part handed to `output`.
int32_t EPWingTestConversion(const char* headword, int32_t options, int32_t position, uint8_t* abort,
                             EPTestOutputFunc output, intptr_t user);

void LoadGaijiSettings();
void SaveGaijiSettings();
// Runs the driver's subbook dialog for the book; the driver's answer (-1
// cancelled). Stores "Option" and "Table" unless cancelled.
int SelectDocuments(const char16_t* book, QWidget* parent);
// Opens the driver's gaiji table editor.
void ShowGaijiEditor(QWidget* dialog, const char16_t* catalog, const char16_t* table);

void InstallEPWingBridge(QWidget* main_window);

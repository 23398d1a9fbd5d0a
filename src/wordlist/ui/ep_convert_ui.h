// The application's side of the book driver's user interface: the
// conversion's progress dialog (TEPConvertDialog), the driver's subbook
// dialog and gaiji table editor with their settings ("EPWING": "Option",
// "Table"; "GaijiEdit": "Height", "Width", "ExtFormat" and the editor's
// font), and InstallEPWingBridge, which start-up calls once the main
// window exists: it names the main window and the help to the bridge,
// puts the book references' drawing and links, the OLE table and the
// progress dialog behind their seams.
//
// Threads: GUI thread only.
#pragma once

#include <QDialog>

class QLabel;
class QProgressBar;
class QPushButton;
class QWidget;

#include "conversion/ep_convert.h"

class TEPConvertDialog : public QDialog, public EPConvertProgress {
public:
    explicit TEPConvertDialog(QWidget* owner);

    void SetTitle(const char16_t* title) override;
    void SetPosition(int percent) override;
    bool Pump() override;
    bool Cancelled() const override { return cancelled_; }
    void Finish(int records, int added, int updated, int skipped) override;

private:
    QLabel* lbTitle = nullptr;
    QLabel* lbCount = nullptr;
    QProgressBar* pbProgress = nullptr;
    QPushButton* btnCancel = nullptr;
    QWidget* owner_ = nullptr;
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

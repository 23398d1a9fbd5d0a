// TQarnAppVcl: the application object with its toolkit side - the
// QApplication and the main form. It hands the start's show command to the
// window-placement code, answers the main form's window handle, and at the
// end of the run shuts the main form down before the clean-up.
//
// The main form reaches it through TQarnMainForm (program/ui/main_form.h),
// which the main window implements.
//
// Ownership: the process owns the one object through CreateQarnApplication
// and DestroyQarnApplication; the QApplication and the form are borrowed.
// Threads: the GUI thread only.
#pragma once

#include <string>
#include <vector>

#include "app/qarn_application.h"
#include "program/ui/main_form.h"

class QApplication;
class QWidget;

class TQarnAppVcl : public TQarnApplication {
public:
    using TQarnApplication::TQarnApplication;

    // Keeps the class library's application; answers CheckVersion.
    bool SetVclApplication(QApplication* app);
    QApplication* VclApplication() const { return vcl_; }
    void SetMainForm(TQarnMainForm* form) { main_form_ = form; }
    TQarnMainForm* MainForm() const { return main_form_; }

    // The main form's shut-down when it exists, then the clean-up.
    void Shutdown() override;
    // Without a main form: an assertion box, and 0.
    WindowHandle GetMainWindowHandle() override;

protected:
    void ApplyShowCommand(int show) override;

private:
    QApplication* vcl_ = nullptr;
    TQarnMainForm* main_form_ = nullptr;
};

// Makes the process's application object and runs its start-up sequence;
// the answer is the sequence's. The object stays until DestroyQarnApplication.
bool CreateQarnApplication(std::vector<std::string> args, std::vector<std::string> restart_args, int show_command);
TQarnAppVcl* TheQarnAppVcl();
// Shut-down and delete, when the object exists.
void DestroyQarnApplication();

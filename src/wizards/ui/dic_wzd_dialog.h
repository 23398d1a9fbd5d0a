// The dictionary wizard's window: TDicWzdDialog registers the wizard's pages
// with its model (TDicWzdModel) and ExecDicWizard starts it in one of its
// three modes. TDicWzdMainFrame is the main menu (page 0): install, add or
// create, build a configuration file.
//
// Start modes of ExecDicWizard: 0 the main menu; 1 the server's dictionary
// list; 2 the configuration file `file`, loaded before anything shows (a
// file that cannot be loaded shows its error and no wizard; without a file
// nothing shows). For modes 1
// and 2 `groupKeys` (group name -> upgrade key, or null) tells the install
// pages which group a package upgrades.
//
// Ownership: the dialog owns its model and pages. Threads: GUI thread.
#pragma once

#include <map>
#include <string>

#include "wizards/dic_wzd_model.h"
#include "wizards/ui/wzd_base_dialog.h"

class QButtonGroup;

class TDicWzdMainFrame : public TWzdBaseFrame {
    Q_OBJECT
public:
    explicit TDicWzdMainFrame(QWidget* parent);
    void PageShown() override;

private:
    TDicWzdModel* Wzd() const { return static_cast<TDicWzdModel*>(Model); }
    QButtonGroup* menu_;
};

class TDicWzdDialog : public TWzdBaseDialog {
    Q_OBJECT
public:
    explicit TDicWzdDialog(QWidget* owner);
    TDicWzdModel* Wzd() const { return static_cast<TDicWzdModel*>(GetModel()); }
};

void ExecDicWizard(QWidget* owner, int mode, const std::map<std::u16string, std::u16string>* groupKeys,
                   const char16_t* file);

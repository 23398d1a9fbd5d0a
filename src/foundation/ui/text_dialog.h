// ShowTextDialog: runs a modal dialog registered under a template name; its
// control 120 (the widget named "120": a label, line edit or text edit)
// receives the text when it starts, and any button whose name is a number
// ends the dialog with that number as the answer. Callers register their
// forms at start-up. An unknown name answers -1.
//
// Threads: the GUI thread.
#pragma once

#include <functional>

#include <QString>

class QDialog;
class QWidget;

using DialogTemplate = std::function<QDialog*(QWidget* owner)>;

void RegisterDialogTemplate(const QString& name, DialogTemplate factory);
int ShowTextDialog(QWidget* owner, const QString& template_name, const char16_t* text);
// The text of the dialog that is open (empty when none).
const char16_t* TextDialogText();

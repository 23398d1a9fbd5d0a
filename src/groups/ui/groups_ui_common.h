// Small helpers shared by the search and selection dialogs: texts, message
// boxes by message id with the dialog's caption, the up-down range message,
// and the one way the dialogs' check boxes and edits are made.
//
// Threads: GUI thread.
#pragma once

#include <cstdint>

#include <QString>

#include "foundation/strings.h"

class QCheckBox;
class QLabel;
class QPushButton;
class QSpinBox;
class QWidget;

inline QString Qs(const char16_t* text) { return QString::fromUtf16(text ? text : u""); }
inline __tnstrW Tw(const QString& text) { return __tnstrW(reinterpret_cast<const char16_t*>(text.utf16())); }
// The message text of an id.
QString ResQ(uint32_t id);

// A message box (ShowMessageBox, so the program's box) with the text of
// `id` and the caption of the window of `control`; answers the button.
int ShowDialogMessage(QWidget* control, uint32_t id, unsigned flags);
// The message that an up-down's value must lie in its range, then the
// up-down focused; false when the value is out of range.
bool CheckUpDownRange(QSpinBox* spin);

QPushButton* NewButton(QWidget* parent, const char* name, const char16_t* caption);
// A label whose access key focuses `buddy`.
QLabel* NewLabel(QWidget* parent, const char16_t* caption, QWidget* buddy);
QCheckBox* NewCheck(QWidget* parent, const char* name, const char16_t* caption);
// A 0 to 15 up-down named `name` whose line edit is `editName`.
QSpinBox* NewLevelUpDown(QWidget* parent, const char* name, const char* editName);
// Shows a button's caption in bold or not.
void SetBold(QWidget* control, bool bold);

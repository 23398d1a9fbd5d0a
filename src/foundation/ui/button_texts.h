// The texts of the standard buttons (OK, Cancel, Yes, No, ...) of message
// boxes, button boxes and the shared dialogs, taken from the program's
// message texts, so that a box in the message language does not carry
// buttons in the toolkit's English. Installed once as a translator of the
// application; a text missing from the message file leaves the toolkit's.
//
// Threads: install on the GUI thread after the QApplication exists.
#pragma once

#include <cstdint>

class QString;

// The message id of a button text the toolkit or a dialog asks to have
// translated, 0 when it is none of them. `context` is the toolkit's
// translation context ("QPlatformTheme" for the standard buttons of boxes
// and button boxes; a dialog's class for its own tr() calls).
uint32_t ButtonTextId(const char* context, const char* source);

void InstallButtonTexts();

// The program's icon: the file beside the program that bears its name with
// the extension ".ico", or, when that file is missing or cannot be read as
// an image, the built-in icon (an open book on a blue tile, drawn here in
// the sizes a desktop asks for). A bad icon file never stops the start.
//
// Threads: the GUI thread, once the QGuiApplication exists.
#pragma once

#include <QIcon>

// The built-in icon.
QIcon BuiltInAppIcon();
// The icon of the file, or the built-in one when the file gives none;
// `from_file` tells which.
QIcon LoadAppIcon(const char16_t* ico_path, bool* from_file = nullptr);
// Loads the program's icon ("<program path without extension>.ico") and
// sets it as the application's window icon.
void SetApplicationIcon();

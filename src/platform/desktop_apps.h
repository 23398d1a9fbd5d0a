// DesktopApps: which program the desktop opens a kind of file or address
// with, from the desktop's own MIME associations: an extension's type from
// the shared MIME globs ("mime/globs2" in $XDG_DATA_HOME and each folder of
// $XDG_DATA_DIRS, the heaviest glob first), the type's default application
// from `xdg-mime query default`, and the program of that application's
// desktop file ("applications/<id>" in the same folders, its Exec line).
//
// Exec lines are split by the desktop-entry quoting rules; field codes (%f,
// %F, %u, %U and the others) are dropped, "%%" is a literal '%'.
//
// No state; every call reads the files again. Threads: any thread.
#pragma once

#include <string>
#include <vector>

// MIME type of a file extension (without its dot, any case); empty when no
// glob names it.
std::string MimeTypeForExtension(const std::string& extension);
// Desktop-file id of the type's default application; empty when none.
std::string DefaultApplicationFor(const std::string& mime_type);
// Full path of a desktop file by id; empty when none of the folders has it.
std::string FindDesktopFile(const std::string& desktop_id);
// The Exec line of a desktop file split into its arguments, field codes
// dropped; empty when the file has no Exec line in its [Desktop Entry].
std::vector<std::string> DesktopExecArguments(const std::string& desktop_path);
// The command (Exec arguments, the program made a full path) of the default
// application of a MIME type; empty when there is none or its program is
// not installed.
std::vector<std::string> DefaultCommandFor(const std::string& mime_type);

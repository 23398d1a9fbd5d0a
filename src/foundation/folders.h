// The folders the program lives with: its own folder (beside the running
// executable, where shipped data lies), and the private temporary folder
// where logs, request files and sockets go.
//
// ProgramFolder: found once from /proc/self/exe, with a trailing '/'; start-up
// or a test may set another one. The temporary folder is per user, mode 0700:
// "$XDG_RUNTIME_DIR/qarn/" when that variable names a folder where it can be
// made, else "$TMPDIR/qarn-<uid>/" (TMPDIR defaulting to /tmp). It is created on first
// use; an existing one is used only when it is a real folder owned by the
// user, and its mode is then narrowed to 0700.
//
// Threads: every function may be called from any thread.
#pragma once

#include <string>

#include "foundation/strings.h"

// Full path of the running executable ("" when it cannot be read).
const __tnstrW& ProgramPath();
// The folder of the running executable, with a trailing '/'.
const __tnstrW& ProgramFolder();
// Replaces both (path of a program file; its folder becomes ProgramFolder).
// For start-up and tests, before other threads read the two.
void SetProgramPath(const char16_t* path);

// The private temporary folder with a trailing '/'; empty when it cannot be
// made safe.
__tnstrW GetTempFolder();
// 8-bit (UTF-8) path: the temporary folder followed by `name`.
__tnstrA MakeTempPathA(const char* name);
__tnstrA TempPathFileA(const char* name);
// Makes (or checks) a folder for private files: a real folder, not a link,
// owned by the user, its mode narrowed to 0700; false when it cannot be.
bool MakePrivateFolder(const std::string& path);
// Creates a new empty file "<prefix><8 hex digits>.tmp" in the temporary
// folder and answers its path in `out`; false when that fails.
bool MakeTempFileName(const char16_t* prefix, __tnstrW& out);
// The same with another extension (".htm"): the file is made exclusively,
// so no other process can have put a file or a link there first.
bool MakeTempFileName(const char16_t* prefix, const char16_t* extension, __tnstrW& out);

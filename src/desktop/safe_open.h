// The safe opener: how text from outside the program (links in entries,
// rich-edit and web-view links, object files, addresses in messages) is
// opened. Two entries:
//
// SafeOpenUrl (a web or mail address, or a link target):
//   - any control character (below U+0020, U+007F to U+009F) refuses it;
//   - http:, https: and mailto: go to `xdg-open` as one argument;
//   - file: becomes its path and goes on as SafeOpenFile;
//   - any other scheme (javascript:, data:, smb:...) is refused;
//   - a target without a scheme that holds '|' (a verb, parameters or a
//     folder) would start a program: it asks first, with the full target
//     shown and No as the default, and only then goes to the general form
//     of AssociateExecuteEx; a plain target goes on as SafeOpenFile.
// SafeOpenFile (a path taken as a file, never parsed as "|verb|file|..."):
//   - control characters refuse it; a missing file answers false;
//   - a relative path (and so one that starts with '-') is made absolute;
//   - a file that would start a program (a regular file with an execute
//     permission, a desktop entry ".desktop", a script of a kind the
//     desktop runs) asks first as above; Yes starts an executable itself,
//     anything else goes to `xdg-open`.
// Both answer true when a program was started.
//
// Threads: the GUI thread (the question is a message box).
#pragma once

// owner: the window the question belongs to, or null.
bool SafeOpenUrl(void* owner, const char16_t* target);
bool SafeOpenFile(void* owner, const char16_t* path);

// What a target is taken for, for the callers that show it before opening.
enum class SafeTargetKind { Refused, WebOrMail, File, ProgramStart };
SafeTargetKind ClassifySafeTarget(const char16_t* target);

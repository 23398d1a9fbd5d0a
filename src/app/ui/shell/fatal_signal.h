// The program's last words on a fatal signal (segmentation fault, bus
// error, arithmetic fault, illegal instruction, abort): one line
// "fatal exception msg=0x%X 0x%X" with the last message handled by the
// main window and by the pop-up window, appended to the persistent log. The
// handler then gives the signal back to its default action, so the process
// ends as it would have and the core dump is kept.
//
// Only async-signal-safe calls run in the handler (open, write, close,
// raise); the log's path is fixed when the handler is installed, and the
// last message numbers are lock-free atomics. Lines still queued in the
// log's writer are lost; the line itself goes straight to the file.
//
// Threads: Note* may be called from any thread; install once at start-up.
#pragma once

#include <cstdint>
#include <string>

// Installs the handler; `logPath` is the persistent log's file.
void InstallFatalSignalHandler(const std::string& logPath);
void NoteMainWindowMessage(uint32_t message);
void NotePopupWindowMessage(uint32_t message);
// The line the handler writes, for the two numbers (without the line end).
std::string FatalSignalLine(uint32_t mainMessage, uint32_t popupMessage);

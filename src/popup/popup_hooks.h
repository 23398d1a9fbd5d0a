// Two extension points of the program for software outside it.
//
// Companion program: a command named in "QH.INI" of the program folder,
// section KickPrg (its first value), or for users of the older edition the
// value KICKPRG of section "Default" in that edition's "QARNSL.INI". The
// Popup Search Window's editor starts it with a word or a selected text;
// the text is appended after one blank, unquoted, and the line is split
// into arguments by the spawn layer's rules - never read by a shell.
//
// Pop-up hook plug-ins: the shared libraries "qh*.so" of the program folder
// (name and extension compared without case, in the folder's sorted order),
// then every value name of section PopupHook of "QH.INI" (relative names
// against the program folder). Each is loaded by its full path only. A
// library that loads and exports QHHookInit gets a zeroed record; when it
// also exports QHHook and its QHHookInit answers 0 it is told of every
// pop-up window that shows a search result. A library listed twice is
// loaded once and has two records, so it is told twice. Libraries stay
// loaded for the rest of the process.
//
// The record a plug-in receives, native sizes and alignment (x86-64):
//
//   offset  size  field
//        0     2  zero     0 (the whole record is zeroed before QHHookInit)
//        4     4  event    1 before each QHHook call (a pop-up was filled)
//        8     8  arg      event 1: the word the pop-up shows, UTF-16, NUL-ended
//       16     8  hook     the library's QHHook; null when it has none or refused
//       24     8  unused   never read or written by the program
//
// Exports (C calling convention): int QHHookInit(QHHookRecord*) answers 0
// to accept; int QHHook(QHHookRecord*) answers a value that is not used.
//
// Threads: the GUI thread (phase 3, the pop-up search, the clean-up).
#pragma once

#include <cstddef>
#include <cstdint>

#include "foundation/string_list.h"
#include "foundation/strings.h"

extern "C" {
struct QHHookRecord;
typedef int (*QHHookProc)(QHHookRecord* record);
struct QHHookRecord {
    uint16_t zero;
    uint32_t event;
    const void* arg;
    QHHookProc hook;
    void* unused;
};
}
static_assert(offsetof(QHHookRecord, event) == 4 && offsetof(QHHookRecord, arg) == 8 &&
                  offsetof(QHHookRecord, hook) == 16 && offsetof(QHHookRecord, unused) == 24 &&
                  sizeof(QHHookRecord) == 32,
              "the plug-in record's layout is shared with plug-ins");

inline constexpr uint32_t kQHEventPopup = 1;
inline constexpr char16_t kQHIniName[] = u"QH.INI";

// --- companion program -------------------------------------------------

// Set in phase 3 when a command was found.
extern bool KickProgramFlag;
bool FindKickProgram(__tnstrW& command);
// Starts the command with the argument (shown normally); nothing happens
// when there is no command or the start fails.
void KickProgram(const char16_t* argument);

// --- pop-up hook plug-ins ----------------------------------------------

// Phase 3: the list, the table and the libraries.
void LoadPopupHookPlugins();
// Tells every plug-in that accepted about a pop-up showing `word`; answers
// the number of records of the table.
int NotifyPopupHookPlugins(const char16_t* word);
// The clean-up: frees the table (the libraries stay loaded).
void FreePopupHookPlugins();
// The paths found by the last LoadPopupHookPlugins, in load order.
const tnstrW_vec& PopupHookPluginList();

// AssociateExecuteEx: the one place that opens a file, a folder, a web
// address or a mail address with the program the desktop associates with
// it. `type` says what the text is:
//   0, 4...  the general form "|verb|file|parameters|folder" (verb,
//            parameters and folder optional); type 0 with "http://" or
//            "https://" is a web address;
//   1, 2     nothing, true;            8  nothing, false;
//   3, 32    web address: `xdg-open`, else the default web browser's
//            command with the address as its last argument;
//   5        mail address: the default mail program's command;
//   6        file linked from an entry: resolved by the dictionary's
//            file-link folders, then opened by the safe opener (it is
//            outside text);
//   7        "file|line|column": the registered open-at-position handler;
//   9        text: the program associated with ".txt" started with the text.
// Every program is started through the spawn layer with an argument vector;
// outside text is always one argument and no shell is ever started. The
// general form is for the program's own texts (menus, settings): text from
// dictionaries and other outside sources goes through the safe opener
// (safe_open.h), which never parses it this way.
//
// Verbs: none or "open" open; "print" prints with `lp`; any other verb
// answers false. "The program itself" is a regular file with an execute
// permission; any other file without a verb is started with its
// associated program when the desktop names one, else with `xdg-open`.
//
// Threads: the GUI thread (the open-at-position handler and the active
// group are the main window's).
#pragma once

#include <functional>

#include "foundation/strings.h"

class Qarn;
class MultiQarn;

bool AssociateExecuteEx(void* owner, const char16_t* text, int type, bool activate, Qarn* dictionary);
bool AssociateExecute(void* owner, const char16_t* text, int type, bool activate);
// AssociateExecute (no owner, address, type 3, activate).
bool OpenUrl(const char16_t* address);

using OpenAtPositionHandler = std::function<bool(const char16_t* file, int line, int column)>;
void SetOpenAtPositionHandler(OpenAtPositionHandler handler);
// The group whose dictionaries resolve linked files when no dictionary is
// given (the main window's active group); null: none.
void SetActiveGroupProvider(std::function<MultiQarn*()> provider);

// Full path of the program the desktop opens files of the extension with
// (a leading "." is added when missing); empty when none or when the
// extension is empty.
__tnstrW GetAssociatedExecutable(const char16_t* extension);

// "file|line|column" with 1-based numbers split into the file and 0-based
// numbers; missing or non-positive numbers give 0.
void ParseFileLineColumn(const char16_t* text, __tnstrW& file, int& line, int& column);
// ParseFileLineColumn, then the file as the dictionary's file-link folders
// find it (kept as given when they do not).
void ResolveLinkedFileAt(const char16_t* text, __tnstrW& file, int& line, int& column, Qarn* dictionary);
// ParseFileLineColumn, then the file as the group's dictionaries find it,
// else as found in the base (working) folder.
void ResolveFileInGroup(const char16_t* text, __tnstrW& file, int& line, int& column, MultiQarn* group);

// The linked-file resolution of one dictionary: its own folder, its
// file-link folders, then the global file-link folder of the profile; a
// relative name never reaches out of them with "..".
bool ResolveLinkedFile(Qarn* dictionary, const char16_t* name, __tnstrW& out);

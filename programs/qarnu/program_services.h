// The program's own TMainCommandServices: the parts of the program that the
// main window's commands open, connected here because the shell library
// does not link the areas that build them (the wizards and later ones).
// Installed once at start-up, before the main window exists; lives for the
// process. Threads: GUI thread.
#pragma once

#include <map>
#include <string>

#include "foundation/string_list.h"

// Sets the program's services as the commands' services, the group
// panel's version source of the dictionary settings, and the start-up's
// migration from the older edition (after InstallWizardStartupServices).
void InstallProgramCommandServices();

// Group name -> upgrade key of every stored group with a valid key; with
// `names` non-null only the groups it names. The inverse of the groups'
// key -> name table, because the install pages look groups up by name.
std::map<std::u16string, std::u16string> UpgradeKeysByGroupName(const tnstrW_vec* names);

// The history's and bookmarks' services over the word editor, the Popup
// Search Window and the sound links, and the word source of the history
// and bookmark word searches; before the web services wrap them.
void InstallProgramHistoryServices();

// Links the options dialog and the text capture with each other and the
// capture's search-window target with the Popup Search Window; after the
// text capture is installed.
void InstallProgramLinks();

// Word editing's share with the areas that do not link it: the edit
// dialog's translation pop-up and the search dialogs' label menu.
void InstallProgramEditingServices();

// The word list's key services beneath the pop-up's and the web's: the
// history, the memory mark and help; before either installs its own.
void InstallProgramKeyServices();

// Connects the word list's entry commands to the program at start-up: the
// services of SquEntryServices (object makers, the objects dialog, the
// title question, the dictionary choice), every page's dictionary
// selection (the choice of a command's dictionaries) and its batch delete
// and copy dialog, the edit history, and the bookmark manager as the
// groups' finder of bookmarked words.
//
// Threads: GUI thread; once, before the main window makes its first page.
#pragma once

void InstallEntryCommands();

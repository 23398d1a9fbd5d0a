// Process-wide switches the command line sets at start-up for other parts
// of the program; the shell's parser (app/command_line.h) writes them.
//
// Threads: written on the GUI thread during start-up, read afterwards.
#pragma once

#include "foundation/strings.h"

// "-v": the word-list view takes a "file:" link of the entry it moves to as
// its current link.
extern bool FollowFileLinkFlag;
// "-y" / "-y-": the word editor edits an existing word in the first
// dictionary that holds it and is not read-only.
extern bool EditInHoldingDictionaryFlag;
// "-e": the name of the DDE service ("QARNU" by default).
__tnstrW& DdeServiceName();

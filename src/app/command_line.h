// The program's command line: a few options and one plain text.
//
//   -d NAME    group to select            -sw TEXT  text to search at start
//   -e NAME    DDE service name           -sp       open the Popup Search Window
//   -i PATH    settings in that INI file  -m        start without the menu bar
//   -i- PATH   settings in the registry   -u        no hand-over to a running one
//   -l X       read and dropped           -v        follow file links in the list
//   -y / -y-   edit a word in the first dictionary that holds it (on / off)
//   --         takes one token and reports it as an error
//
// The letter after '-' is compared without case; what follows it up to the
// next blank belongs to the option ("-dName" selects nothing). A token that
// begins with a double quote runs to the next one. An option waits for its
// argument until the next token or the next option. The plain text is the
// last token that was no argument.
//
// ParseCommandLine is applied to the process command line in phase 1 and
// to the stored option texts Common\CmdLine and Setup\CmdLine in phase 2.
// The first error stops it and every later parse. Relative INI paths, and
// a plain text that names a file of the base folder, become full paths
// against that folder (the folder the program was started from for the
// process command line). The INI options change the storage only while the
// profile is not open yet (the stored texts cannot move the settings they
// were read from); there they are read and dropped.
//
// Threads: the GUI thread, during start-up.
#pragma once

#include <string>
#include <vector>

#include "foundation/strings.h"
#include "program/startup_facts.h"

class TQarnApplication;

void ParseCommandLine(TQarnApplication& app, const char16_t* text, const char16_t* base_folder);
// After each parse: a plain text that is not a native dictionary (a text
// file, or no file at all) becomes the file to open, with flag 0x8.
void ClassifyInitialText(TQarnApplication& app);

// The parser's text of an argument vector: args[1..] joined with blanks,
// an argument holding a blank in double quotes.
__tnstrW JoinArgumentsForParser(const std::vector<std::string>& args);

// The program's help: the folder "help/" beside the program, one page a
// topic ("help/<topic>.html"), "help/index.html" for the contents, the index
// and a topic without a page of its own. Pages open in the desktop's
// browser through the safe opener. A missing page answers as a missing help
// library did: false (null), no message.
//
// The help callback is what other components are handed as their help
// function; HelpByCallback calls it. CurrentHelpTopic is the topic of the
// last message box with a Help button.
//
// Threads: the GUI thread.
#pragma once

#include <functional>

#include "foundation/strings.h"

// Help commands of the callers (their classic values).
enum : int { kHelpContext = 1, kHelpContents = 11, kHelpKey = 257 };

// The help folder's contents page ("<program folder>help/index.html").
__tnstrW GetHelpFilePath();
// The page a command shows: a topic's page when it exists, else the
// contents page; empty when that is missing too or the command is unknown.
// `file` is a page of the help folder or the folder's contents page.
__tnstrW HelpPageFor(const char16_t* file, int command, intptr_t data);

// Opens the page for the command; false when there is none or it cannot be
// opened.
bool WinHelpToHtmlHelp(void* window, const char16_t* file, int command, intptr_t data);
bool ShowHelp(const char16_t* file, int command, intptr_t data);
bool ShowHelpTopic(void* owner, int topic);
bool ShowHelpContents();
bool ShowHelpIndex();
bool HelpCommand(void* owner, int command, intptr_t data);
bool HelpCallback(void* window, int command, intptr_t data);

using HelpFunction = std::function<bool(void* window, int command, intptr_t data)>;
// Installs the help callback (empty: HelpCallback again).
void SetHelpCallback(HelpFunction callback);
bool HelpByCallback(void* owner, const char16_t* file, int command, intptr_t data);
bool HelpByCallbackDefault(void* owner, int command, intptr_t data);

// The topic of the last message box with a Help button (0: none).
int CurrentHelpTopic();
void SetCurrentHelpTopic(int topic);

// Start-up and shut-down: nothing to load or free; kept for the callers.
void HelpStart();
void HelpEnd();

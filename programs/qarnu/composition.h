// The composition root of the desktop program: every seam the program fills,
// in the order its start-up needs them. main() runs these phases and nothing
// else wires areas together; the wiring test runs the same phases and fails
// on any seam still at its inert default (foundation/seams.h) that is not on
// the list of seams inert on purpose (InertOnPurpose()).
//
// Threads: GUI thread, once per process, in the order below.
#pragma once

#include <string>
#include <vector>

class TQarnMain;

// Before the application object's start-up sequence: message boxes, the
// clipboard, window messages, rendering, word editing, the wizards' start-up
// services and the commands' services.
void ComposeServices();

// After the start-up sequence answered true and before the main window
// exists: the dialogs the pages open, the pop-up, the entry commands, the
// Popup Search Window and the options dialog.
void ComposeAfterStartup();

// The main window exists, before FormCreate: what reaches the window itself
// (its handle, its message and command services, the inter-process
// services).
void ComposeMainWindow(TQarnMain& form);

// After FormCreate, before the window is shown: the text capture, the
// links between areas that need the window's pages, and the idle step.
void ComposeAfterFormCreate(TQarnMain& form);

// What the program undoes before its window goes (the idle step, the text
// capture).
void DecomposeProgram();

// A seam left at its default on purpose, with the reason.
struct InertSeam {
    const char* name;
    const char* reason;
};
const std::vector<InertSeam>& InertOnPurpose();

// The seams at their default that are not on the list above, sorted; empty
// when the program is wired whole.
std::vector<std::string> UnfilledSeams();

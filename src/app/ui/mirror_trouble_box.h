// The message of a mirrored text dictionary whose text file falls behind
// its native copy (dictionary/mirror_notice.h): the dictionary's name, the
// cause, and that the edits are kept. The box does not block: the write-back
// runs in the idle step, which goes on while the box is up.
//
// Threads: MirrorTroubleText on any thread; ShowMirrorTrouble from any
// thread (the box is made on the GUI thread, over the main window).
#pragma once

#include <string>

#include "dictionary/mirror_notice.h"

// The message text: the dictionary (the text file's name), then the cause.
std::u16string MirrorTroubleText(const MirrorTrouble& trouble);
// Shows the message in a box of its own (object name "MirrorTroubleBox").
void ShowMirrorTrouble(const MirrorTrouble& trouble);

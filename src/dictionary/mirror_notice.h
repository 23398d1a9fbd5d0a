// MirrorTrouble: how the user learns that a mirrored text dictionary's text
// file is falling behind its native copy. A write-back that fails, or one
// that is held back because another program changed the text file since the
// last copy, is told once through the notice (the text file names the
// dictionary the user opened); the edits stay in the native copy, and the
// idle write-back tries again no sooner than the retry interval allows.
//
// The notice is a seam: the engine has no windows, and the program's
// composition root sets the function that shows the message. Without one
// nothing is shown (the troubles still reach the log).
//
// Threads: the notice runs on the thread of the write-back (the idle step,
// or whichever thread closes the dictionary): the function posts its
// message to the GUI thread itself.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

struct MirrorTrouble {
    enum Cause : int {
        kNotWritten = 1,        // the text file could not be written
        kChangedElsewhere = 2,  // the text file changed since the last copy
    };
    Cause cause = kNotWritten;
    std::u16string text_file;  // the text dictionary as the user opened it
    int error = 0;             // kNotWritten: the engine's error number, 0 unknown
};

using MirrorTroubleNotice = std::function<void(const MirrorTrouble&)>;
void SetMirrorTroubleNotice(MirrorTroubleNotice notice);
void TellMirrorTrouble(const MirrorTrouble& trouble);

// The least time between two idle write-backs of a mirror whose last one
// failed or was held back (30 seconds; tests shorten it).
uint64_t MirrorRetryIntervalMs();
void SetMirrorRetryIntervalMs(uint64_t ms);

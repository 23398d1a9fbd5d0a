// The check and optimisation drivers of qnconv32 over one native dictionary
// each: QncHooks answers the checks' questions from the console (Esc
// cancels, a progress line at most every 501 ms) and prints their findings
// on standard output.
//
// Ownership: each driver opens and closes its dictionary. Threads: one.
#pragma once

#include <cstdint>

#include "console.h"
#include "conversion/native_engine.h"

class QncHooks : public DicCheckHooks {
public:
    bool CancelRequested() override;
    bool ProgressDue() override;
    void ProgressStart() override;
    bool StopAfterFault() override { return false; }
    void Print(const char* text) override { OutText(text); }

private:
    ConsoleKeys keys_;
    int64_t last_tick_ = 0;
};

// True when the dictionary opened and both structure checks passed. The
// check opens read-only and changes nothing (a journal left by a crashed
// writer is reported, not rolled back).
bool CheckFile(const char16_t* path);
// With `pre_check` the block-link check runs first; true when the
// optimisation succeeded and kept every record the old header counted.
// The file must be one this user may write; a failure names its cause and
// leaves the file as it was.
bool CheckOrOptimizeFile(const char16_t* path, bool pre_check);

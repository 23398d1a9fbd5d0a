// _QNC: the state one caller keeps between QN calls, in the field order of
// the interface: the open dictionary, the error number of the last failed
// open or create, a reserved word, the incremental-search flag, the word
// and record of the latest hit (the pointers handed out point into them)
// and the four code-page numbers; behind them whether the handle holds a
// use of the EPWING driver bridge.
//
// Ownership: allocated by QNCreateHandle, owned by the caller until
// QNDeleteHandle; the handle owns its dictionary object and the objects of
// its latest record.
// Threads: one thread at a time.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/japa.h"
#include "engine/qarn.h"

struct _QNC {
    std::unique_ptr<qnapiu::Qarn> dictionary;
    int32_t lastError = 0;
    int32_t reserved = 0;
    int32_t incSearch = 0;
    std::u16string curWord;
    qnapiu::Japa curRecord;
    int32_t codePages[4] = {0, 0, 0, 0};
    bool bridgeUse = false;
};

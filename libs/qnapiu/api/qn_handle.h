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
#include "qnapi/handle_fields.h"

struct _QNC : qnapi::HandleFields<qnapiu::Qarn, std::u16string, qnapiu::Japa> {
    bool bridgeUse = false;
};

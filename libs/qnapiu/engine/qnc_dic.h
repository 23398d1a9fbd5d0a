// QncDic: the check and the optimisation of one generation-5 dictionary
// file. A dictionary object (Qarn) opened on the file for the run reports
// every finding, progress step and question to the caller through the
// control record's callback (QNCheckControl, QNOptimizeControl of
// include/qnapiu.h), with the numbered events of the interface.
//
// The check runs three steps in this order: the index-size test (nothing
// to test in this layout), the link check (the free-unit chain, which unit
// every block and free unit takes, the units the index names) and the
// data-block check (each block against its index entry, each record's
// lengths, keys and body). Findings carry the message number; this library
// has no message texts, so a finding's text is empty and never formatted
// from a missing pattern (the location text has a pattern of its own). A
// clean dictionary whose header counts its words wrongly gets the counted
// number written. Index entries that name units past the data area are
// removed when the caller answers so.
//
// The optimisation re-packs the data area so that the blocks lie in index
// order from unit 0 without gaps, the file ending after the last one. It
// works in place with at most 64 block images in memory, and the whole run
// is one change of the dictionary through its rollback journal: a run that
// is killed, or that ends with a fault, leaves the file as it was before
// it (the next writer's open rolls an unfinished run back); a finished or
// stopped run is committed at once.
//
// Ownership: the interface makes one object per call. Threads: one.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "dictionary/temp_buff.h"
#include "engine/qarn.h"
#include "qnapi/maintenance.h"
#include "qnapiu.h"

namespace qnapiu {

// The library's message texts by number: none in this library.
const char16_t* LibraryMessage(int32_t number);

// The message numbers and events of the check and the optimisation.
using enum qnapi::QncMessage;
using enum qnapi::QncEvent;

class QncDic : public Qarn {
public:
    // The check reports index entries that name units past the data area,
    // so its open loads them.
    QncDic() { accept_outside_index_ = true; }

    // Fault kinds of the optimisation (event 13).
    using enum qnapi::QncFault;

    // --- check --------------------------------------------------------------
    // 0: nothing to test for generation 5.
    int CheckIndexSize(QNCheckControl* control);
    // 0 no findings, -1 findings reported, -2 ended by an exception (event
    // 9), -3 stopped or a broken free-unit chain, -4 the last answer was 1.
    // The number of units the chain walk passed goes to *free_units.
    int CheckLinks(QNCheckControl* control, int answer, int* free_units);
    // 0 no findings, -1 findings reported, -2 a unit could not be read,
    // -3 stopped.
    int CheckDataBlocks(QNCheckControl* control, int free_units);
    // The caller's answer to a finding at entry `entry` (-1: none) and
    // `position` in its block.
    int ReportFinding(QNCheckControl* control, int entry, int32_t position, int32_t message,
                      const std::u16string& text);

    // --- optimisation ---------------------------------------------------------
    // 0 packed, 1 stopped, -1 fault.
    int Optimize(QNOptimizeControl* control);

    // The number of the last finding or status sent (for tests and logs).
    int32_t last_message() const { return last_message_; }
    int errors() const { return errors_; }
    int warnings() const { return warnings_; }

private:
    int Send(QNCheckControl* control, int32_t event);
    int Status(QNCheckControl* control, int32_t message);
    std::u16string Text(int32_t message);
    int32_t BlockWord(uint32_t unit);
    int FlushTempBuff(::TempBuff& buffer, int32_t limit, std::vector<int>& owner);

    int errors_ = 0;
    int warnings_ = 0;
    int32_t last_message_ = 0;
    std::u16string message_;
    std::u16string location_;
};

}  // namespace qnapiu

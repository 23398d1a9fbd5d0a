// Fuzz target: one input is the whole image of a dictionary file, kept in
// memory behind the file interface. It is opened read-only twice: through
// the dictionary object (Qarn), walking every record in key order with its
// entry decoded, one headword-prefix search and one full-text search; and
// through the layers one by one (header checks, extended header, index,
// data blocks, records, entries with compressed objects, free chain). Then
// it is opened read-write and edited once; last the converter checks the
// edited file and repairs it twice, which must give the same bytes but one
// more update in the header. Any crash, sanitizer report, leak or hang is
// a finding.
#include <cstddef>
#include <cstdint>

#include "dictionary_faults/check_repair.h"
#include "dictionary_faults/dictionary_walk.h"
#include "dictionary_faults/memory_file_io.h"
#include "dictionary_faults/qarn_walk.h"
#include "foundation/debug_trace.h"
#include "foundation/file_io.h"

namespace {
constexpr const char* kPath = "/fuzz/input.dic";
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool quiet = (SetDebugTraceSink(nullptr), true);
    (void)quiet;
    MemoryFileIo memory;
    memory.Put(kPath, data, size);
    ScopedFileIo scope(&memory);
    QarnWalkOutcome q = WalkQarn(u"/fuzz/input.dic", u"pe", u"example");
    WalkOutcome w = WalkDictionary(u"/fuzz/input.dic", "pe", u"example");
    // Every entry read came from a record that fits the file.
    if (w.records.size() > size || q.records.size() > size) __builtin_trap();
    {
        // Edits of the damaged file: record, erase and rename through the
        // rollback journal, on a disk of kMaxFileBytes.
        Qarn d;
        if (d.Open(u"/fuzz/input.dic", QarnBase::kReadWrite) == 0) {
            Japa e;
            e.translation = u"fuzz";
            d.Record(u"pear", &e, false);
            d.Erase(u"apple000");
            d.Rename(u"plum002", u"zz");
            d.Close();
        }
    }
    CheckFile(u"/fuzz/input.dic");
    if (RepairFile(u"/fuzz/input.dic") == 0) {
        std::vector<uint8_t> once = *memory.Get(kPath);
        if (RepairFile(u"/fuzz/input.dic") != 0 || !SameButUpdateCount(once, *memory.Get(kPath))) __builtin_trap();
    }
    return 0;
}

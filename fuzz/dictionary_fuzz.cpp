// Fuzz target: one input is the whole image of a dictionary file. It is
// opened read-only from memory and read the way the engine reads it: header
// and its checks, extended header, index, every data block and record,
// every entry decoded (compressed fields and objects included), a prefix
// search through the index, a text search over the entries and the free
// chain. Any crash, sanitizer report, leak or hang is a finding.
#include <cstddef>
#include <cstdint>

#include "dictionary_faults/dictionary_walk.h"
#include "dictionary_faults/memory_file_io.h"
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
    WalkOutcome w = WalkDictionary(u"/fuzz/input.dic", "pe", u"example");
    // Every entry read came from a record that fits the file.
    if (w.records.size() > size) __builtin_trap();
    return 0;
}

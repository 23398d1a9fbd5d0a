// Fuzz target: one input is the whole image of a generation-5 dictionary
// file, kept in memory behind the file interface and opened read-only by
// the Unicode access library's engine: every record is walked forwards with
// its entry decoded and backwards, a headword-prefix search, a text search
// over every field and a few look-ups run. Any crash, sanitizer report,
// leak or hang is a finding.
#include <cstddef>
#include <cstdint>
#include <string>

#include "dictionary_faults/memory_file_io.h"
#include "engine/qarn.h"
#include "foundation/debug_trace.h"
#include "foundation/file_io.h"

namespace {

constexpr const char* kPath = "/fuzz/input.dic";

// Steps until the end; every hit must be a key the file can hold.
void Steps(qnapiu::Qarn& q, bool forward, bool decode, size_t size) {
    std::string key;
    qnapiu::Japa record;
    for (size_t guard = 0; guard <= size + 16; ++guard) {
        int r = forward ? q.StepNext(&key, decode ? &record : nullptr) : q.StepPrev(&key, nullptr);
        if (r == -2 || r == -1) return;
        if (r == 1 && key.size() > qnapiu::kMaxKey) __builtin_trap();
    }
    __builtin_trap();  // more steps than the file has bytes: a loop
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool quiet = (SetDebugTraceSink(nullptr), true);
    (void)quiet;
    MemoryFileIo memory;
    memory.Put(kPath, data, size);
    ScopedFileIo scope(&memory);
    qnapiu::Qarn q;
    if (q.OpenReadOnly(u"/fuzz/input.dic") < 0) return 0;
    q.InitSearch(u"", qnapiu::kModeAll);
    Steps(q, true, true, size);
    q.SetSearchPosition(nullptr, true, false);
    Steps(q, false, false, size);
    q.InitSearch(u"ap", 1 | qnapiu::kSearchAtStart);
    Steps(q, true, false, size);
    q.InitSearch(u"e", 0x6A3 | qnapiu::kSearchIgnoreCase);  // headword, translation and every field
    Steps(q, true, false, size);
    q.Percent();
    qnapiu::Japa record;
    for (const char* key : {"apple", "\xB1", "zz"}) q.Find(reinterpret_cast<const uint8_t*>(key), &record);
    std::u16string text;
    q.GetExtHeaderStr("title", &text);
    return 0;
}

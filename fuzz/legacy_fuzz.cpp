// Fuzz target: one input is the whole image of a legacy dictionary file
// (generation 2, 3 or 4), kept in memory behind the file interface and
// opened read-only by the legacy engine: every record is walked forwards
// with its entry decoded and backwards, a prefix search, a text search over
// every field, the sequential scan and a few look-ups run; then the same
// image is opened for writing and changed (records added, replaced, renamed
// and erased, attributes set), and walked again. Any crash, sanitizer
// report, leak or hang is a finding.
#include <cstddef>
#include <cstdint>
#include <string>

#include "dictionary_faults/memory_file_io.h"
#include "engine/qarn.h"
#include "foundation/debug_trace.h"
#include "foundation/file_io.h"

namespace {

constexpr const char* kPath = "/fuzz/input.dic";

void Steps(qnapiw::Qarn& q, bool forward, bool decode, size_t size) {
    std::string key;
    qnapiw::Japa record;
    for (size_t guard = 0; guard <= size + 16; ++guard) {
        int r = forward ? q.NextHit(&key, decode ? &record : nullptr) : q.PrevHit(&key, nullptr);
        if (r == -2 || r == -1) return;
        if (r == 1 && key.size() > qnapiw::kMaxKey) __builtin_trap();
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
    qnapiw::Qarn q;
    if (q.OpenReadOnly(kPath) < 0) return 0;
    q.StartSearch("", qnapiw::kModeAll, nullptr);
    Steps(q, true, true, size);
    q.MoveSearch("", true, false);
    Steps(q, false, false, size);
    q.StartSearch("ap", qnapiw::kSearchWord | qnapiw::kSearchAtStart, nullptr);
    Steps(q, true, false, size);
    q.StartSearch("e", 0x6A3 | qnapiw::kSearchIgnoreCase, nullptr);  // headword, translation and every field
    Steps(q, true, false, size);
    q.StartSearch("31", qnapiw::kModeLevel, nullptr);
    Steps(q, true, false, size);
    q.InitScan();
    std::string word, text;
    for (size_t guard = 0; guard <= size + 16 && q.NextScan(&word, &text) == 1; ++guard) {
    }
    q.GetPercent();
    qnapiw::Japa record;
    for (const char* key : {"apple", "banana", "zz"}) q.Find(key, &record);
    q.Close();

    // Changes on the damaged image must fail cleanly or keep it readable.
    memory.Put(kPath, data, size);
    qnapiw::Qarn w;
    if (w.Open(kPath) < 0 || w.ReadOnly()) return 0;
    w.set_record_options(w.record_options() | qnapiw::kOptTypeBit | qnapiw::kOptCompress | qnapiw::kOptCompressWanted);
    qnapiw::Japa entry;
    entry.attribute = 3;
    entry.translation.assign(300, 't');
    w.Record("apple", &entry);
    entry.example.assign(1500, 'e');
    w.Record("apricot", &entry);
    entry.translation.assign(70000, 'h');
    w.Record("banana", &entry);
    w.Rename("apricot", "avocado");
    w.SetAttrBits("apple", 0x20, 0x20);
    w.AddLevel("avocado", 3, 0, 15);
    w.Erase("apple");
    w.Erase("banana");
    w.StartSearch("", qnapiw::kModeAll, nullptr);
    Steps(w, true, true, size + 70000);
    w.Close();
    return 0;
}

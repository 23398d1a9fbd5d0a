// Fuzz target: one input is the whole image of a generation-5 dictionary
// file, kept in memory behind the file interface and opened read-only by
// the Unicode access library's engine: every record is walked forwards with
// its entry (and its objects) decoded and backwards, a headword-prefix
// search, a text search over every field and a few look-ups run. The same
// bytes are then read as the stored form of each object kind, and the
// dictionary check runs over the image opened for writing, asking for
// every repair it offers. Any crash, sanitizer report, leak or hang is a
// finding.
#include <cstddef>
#include <cstdint>
#include <string>

#include "dictionary_faults/memory_file_io.h"
#include "engine/qarn.h"
#include "engine/qnc_dic.h"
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

// Every object kind reads the bytes as its stored form and writes what it
// holds back.
void StoredForms(const uint8_t* data, size_t size) {
    for (uint8_t kind : {qnapiu::kLinkBinary, qnapiu::kLinkOle, qnapiu::kLinkFile, qnapiu::kLinkVoice}) {
        auto link = qnapiu::JLink::Make(kind, nullptr);
        link->Set(data, size);
        std::vector<uint8_t> out(link->GetLength());
        if (!out.empty() && !link->Get(out.data(), static_cast<uint32_t>(out.size()))) __builtin_trap();
        link->Describe();
        link->Clone(nullptr);
    }
}

void Walks(qnapiu::Qarn& q, size_t size) {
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
}

// Findings are answered with "repair, and the same without asking".
int32_t AnswerAll(int32_t event, void*) { return event == 1 ? 2 : 0; }

void Check() {
    qnapiu::QncDic dic;
    if (dic.Open(u"/fuzz/input.dic") < 0) return;
    QNCheckControl control{};
    control.callback = &AnswerAll;
    int free_units = 0;
    if (dic.CheckIndexSize(&control) == 0 && dic.CheckLinks(&control, 0, &free_units) >= -1)
        dic.CheckDataBlocks(&control, free_units);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool quiet = (SetDebugTraceSink(nullptr), true);
    (void)quiet;
    MemoryFileIo memory;
    memory.Put(kPath, data, size);
    ScopedFileIo scope(&memory);
    StoredForms(data, size);
    {
        qnapiu::Qarn q;
        if (q.OpenReadOnly(u"/fuzz/input.dic") < 0) return 0;
        Walks(q, size);
    }
    Check();
    return 0;
}

// The converter's seam to the native dictionary engine. The converter, the
// check services and the console tool reach native dictionaries only through
// these two interfaces, so that they build and run before (and without) the
// engine's dictionary object: the engine installs its NativeDicEngine at
// start-up; while none is installed every native open fails with error 1
// (no such file) or 28 (this build cannot open native dictionaries), and
// nothing is created.
//
// NativeDicFile: one open native dictionary, as the converter uses it (walk
// in key order, merge an entry, counters, the dictionary id) and as the
// check services use it (header version and type, the block checks).
//
// DicCheckLinks, DicCheckBlocks, DicRepairBlocks: the structure check, the
// data-block check (which also decodes every entry) and the re-packing
// optimisation of a native dictionary; the engine's object does the work,
// the hooks decide on cancelling and progress and receive the printed
// findings.
//
// Ownership: the installed engine is not owned (it lives for the process);
// files from Open belong to the caller. Threads: one thread at a time per
// file; installing the engine happens before any use.
#pragma once

#include <cstddef>
#include <cstdint>
#include <shared_mutex>
#include <string>

#include "dictionary/encoded_body.h"
#include "dictionary/japa.h"
#include "foundation/strings.h"

class DicLangProc;

// The console hooks of a check (cancel, progress pacing) and its output.
class DicCheckHooks {
public:
    virtual ~DicCheckHooks() = default;
    virtual bool CancelRequested() { return false; }
    virtual bool ProgressDue() { return true; }
    virtual void ProgressStart() {}
    virtual bool StopAfterFault() { return false; }
    // A finding or progress text, UTF-8.
    virtual void Print(const char* text) {}
};

// The record handed to the optimisation's callback: code 6 progress (with
// `percent`), 7 may I stop, 11 done, 12 stopped, 13 failure of `kind` (0
// data left in the temporary buffer, 1 free blocks remain, 2 disk error),
// 14 a record that could not be kept (`text`, UTF-8, says which). Before
// code 11, `kept` holds the records the new file holds, `counted` the
// records the old header counted and `lost` the damaged records and
// blocks met on the way; a rewrite that lost nothing has lost 0 and kept
// == counted.
struct DicRepairRecord {
    int (*function)(DicRepairRecord* record, int code) = nullptr;
    int percent = 0;
    int kind = 0;
    void* user = nullptr;
    const char* text = nullptr;
    uint32_t kept = 0;
    uint32_t counted = 0;
    uint32_t lost = 0;
};

// Open modes of NativeDicEngine::Open.
enum NativeOpenMode : int {
    kNativeRead = 1,       // read-only
    kNativeWrite = 3,      // read-write, created when missing
    kNativeFallback = 0x10,  // read-write, else read-only
    kNativeUpdate = 0x13,    // read-write, never created
    // Read-only, and the file stays exactly as it is: a change a crashed
    // writer left in its journal is not rolled back (the open fails with
    // error 26 instead). What a check uses.
    kNativeInspect = 0x21,
};

// The writes a conversion's new file holds in memory before they reach it
// (NativeDicFile::HoldWrites).
inline constexpr size_t kHeldWriteBytes = size_t{4} << 20;

class NativeDicFile {
public:
    virtual ~NativeDicFile() = default;
    // 0 with the next entry; -1 at the end (error 0) or on failure. An entry
    // whose stored bytes are damaged is passed over and counted
    // (DefectedCount); a walk that ends with such entries, or with fewer
    // records than the header counts, ends with error 31.
    virtual int ReadNext(__tnstrW& word, Japa& japa) = 0;
    virtual int DefectedCount() const { return 0; }
    // Merges an entry into the dictionary: 0, or -1 (error number kept).
    virtual int Write(const char16_t* word, const Japa& japa) = 0;
    // The key bytes Write files `word` under, made the same way into *key;
    // false when the dictionary makes none ahead or is closed. Safe on any
    // thread under HoldAhead: it reads only the code context, which does not
    // change while the dictionary is open.
    virtual bool MakeKeyBytes(const char16_t* /*word*/, std::string* /*key*/) const { return false; }
    // What a thread beside the writer holds while it calls MakeKeyBytes,
    // EncodeAhead and LangProc for one entry: the dictionary stays as it is
    // meanwhile, open or closed. A Write may close and reopen the file to
    // undo a change that failed, and waits for the hold to do so. Empty for
    // a dictionary that makes nothing ahead.
    virtual std::shared_lock<std::shared_mutex> HoldAhead() const { return {}; }
    // The record body of `japa` for a key of `key_length` bytes, encoded as
    // Write would into *body; false when Write must encode it itself. Safe
    // on any thread as MakeKeyBytes is.
    virtual bool EncodeAhead(Japa& /*japa*/, size_t /*key_length*/, EncodedBody* /*body*/) const { return false; }
    // Write with the key bytes MakeKeyBytes made for `word` and, unless
    // null, the body EncodeAhead made for them.
    virtual int WriteKeyed(const char16_t* word, const uint8_t* /*key*/, const EncodedBody* /*body*/, const Japa& japa) {
        return Write(word, japa);
    }
    virtual int ErrorCode() const = 0;
    virtual int Progress() = 0;
    virtual int64_t FileSize() = 0;
    virtual int NewCount() const = 0;
    virtual int ModifiedCount() const = 0;
    virtual int RejectedCount() const = 0;
    // The 8 bytes of the dictionary id at header offset 216 (in memory; the
    // close writes the header of a changed dictionary).
    virtual void SetDictionaryId(const uint8_t id[8]) = 0;
    // The dictionary takes the place of one whose header counted `previous`
    // updates: its close leaves previous + 1 in the header.
    virtual void ContinueUpdateCount(uint32_t /*previous*/) {}
    // The file is new and nobody else reads it while it is written (the
    // scratch file of a conversion): its writes may be held in memory, up
    // to `limit` bytes, and reach it in runs (FileBuf::SetWriteBack).
    virtual void HoldWrites(size_t /*limit*/) {}
    virtual int Close() = 0;

    virtual uint16_t HeaderVersion() const = 0;
    virtual uint8_t HeaderTypeFlags() const = 0;
    virtual int CheckLinks(DicCheckHooks* hooks, bool repair) = 0;
    virtual int CheckBlocks(DicCheckHooks* hooks) = 0;
    virtual int RepairBlocks(DicRepairRecord* record) = 0;

    // The dictionary's language processor (the one its header names), null
    // when it has none; it forms the key texts of headwords.
    virtual DicLangProc* LangProc() const { return nullptr; }
};

class NativeDicEngine {
public:
    virtual ~NativeDicEngine() = default;
    // Open modes: NativeOpenMode. Null with the engine's error number in
    // *error.
    virtual NativeDicFile* Open(const char16_t* path, int mode, uint32_t lang_id, int* error) = 0;
    // Makes an empty native dictionary at the path, replacing a file there;
    // 0 or the engine's error number.
    virtual int Create(const char16_t* path, uint32_t lang_id) = 0;
};

void SetNativeDicEngine(NativeDicEngine* engine);
NativeDicEngine* GetNativeDicEngine();

// Opens through the installed engine; without one: error 1 for a missing
// file, else 28.
NativeDicFile* OpenNativeDic(const char16_t* path, int mode, uint32_t lang_id, int* error);
int CreateNativeDic(const char16_t* path, uint32_t lang_id);

// 0 sound, -1 a fault was found, -3 cancelled. With `repair`, the faults
// found are mended on a dictionary open for writing (native_blocks.h) and
// the outcome printed; the answer stays -1, a second check tells.
int DicCheckLinks(NativeDicFile* dic, DicCheckHooks* hooks, bool repair);
// 0 sound, -1 faults found, -2 read error, -3 cancelled.
int DicCheckBlocks(NativeDicFile* dic, DicCheckHooks* hooks);
// 0 on success (see the record's counts for what was kept), -1 on failure
// (after reporting code 13; the dictionary's error number tells why, and
// the file is as it was).
int DicRepairBlocks(NativeDicFile* dic, DicRepairRecord* record);

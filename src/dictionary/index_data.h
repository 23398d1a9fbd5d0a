// IndexData: the index layer and the data-block layer joined into a
// dictionary that can be searched by key, stepped through record by record
// in both directions, and changed record by record. It owns both layers and
// the built-in cursor, keeps the change count that tells cursors that the
// dictionary changed under them, grows the index area into the data area,
// compacts free space, and writes the dictionary's debug trace and backups.
// The dictionary object derives from it and adds the file, the header, the
// open and close steps and the locking of each operation.
//
// Ownership: owns the index, the data layer and the built-in cursor; the
// language processor is referenced through the hooks set by the program
// (SetLangProcHooks). Cursors passed in belong to their callers.
// Threads: searches and steps run under the reader side of lock(), edits
// under the writer side; the data layer's read lock lets cursors of several
// threads read blocks at once. The change count is atomic so that a cursor
// check on a reader thread sees the last writer's count.
// Invariants: index entry i names the data block whose first key it holds;
// the entries ascend; every change of records or index raises the change
// count, which never goes back while the object lives.
#pragma once

#include <atomic>
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <utility>
#include <vector>

#include "dictionary/dic_lang_proc.h"
#include "dictionary/encoded_body.h"
#include "dictionary/jlink.h"
#include "dictionary/plain_blocks.h"
#include "dictionary/qarn_data.h"
#include "dictionary/record_cursor.h"
#include "dictionary/rw_lock.h"
#include "foundation/strings.h"

class DicHeader;
class HitBatch;
class HQarnIndex;
class Japa;
struct CodeContext;

// Finds the language processor of a header's identifier (the exact one,
// else the last with the same low 8 bits): false when none; releases a
// processor the dictionary held.
using LangProcFinder = bool (*)(uint32_t id, DicLangProc** processor, const CodeContext** context);
using LangProcReleaser = void (*)(DicLangProc* processor);

class IndexData : public DicOwner {
public:
    static constexpr int kErrNoLangProc = 39;
    static constexpr int kErrChanged = 44;
    static constexpr int kErrKeyLength = 37;

    IndexData();
    ~IndexData() override;
    IndexData(const IndexData&) = delete;
    IndexData& operator=(const IndexData&) = delete;

    // The program's language-processor lookup; without it every dictionary
    // uses the default code context.
    static void SetLangProcHooks(LangProcFinder finder, LangProcReleaser releaser);
    // The setting Common\DicLog: low two bits 1 trace when "<file>.dbg"
    // exists, 2 always; bit 2 also keep backups.
    static void SetDicLog(int value);

    virtual int GetKindCode() { return 1; }
    static void ClearInfoRecord(void* record16);

    // Takes both layers (owned from here on, also on failure) and opens
    // them from the header; 0 or -1. The index borrows `decompressor` for
    // its load and the data layer of a distribution keeps it.
    int Open(HQarnIndex* index, HQarnData* data, DicHeader* header,
             std::unique_ptr<TDicDec> decompressor = nullptr);
    void Close();
    // Writes the cached block, the free chain and a dirty index; 0 or -1.
    int FlushLayers();

    // 1 positioned at the first key not below `key`, 0 above every key, 2
    // (quick) the block is one long-form record of the index key, -1.
    virtual int Search(const uint8_t* key, bool quick = false, AllSearchParam* cursor = nullptr);
    // Search on the dictionary's own cursor for the place of a record to
    // be stored under `key`: the same answers, but a key that no record
    // has and that falls after a block's last record and before the next
    // block's first is placed at the end of the first block (0), as the end
    // of the last block is, so that an ordered run of new keys below those
    // stored appends instead of going before the next block's records (and
    // moving them at every insert). The next block is not read: its first
    // record is its index key (the engine's check holds every file to it),
    // which lies above `key`.
    int SearchPlace(const uint8_t* key);
    // Decodes the record at the lookup result of the cursor; 0 or -1.
    virtual int ReadRecord(Japa* entry, AllSearchParam* cursor = nullptr);
    virtual bool StartSearch(const char16_t* text, uint32_t mode, QarnRegExp* regexp, AllSearchParam* cursor);
    int Jump(const uint8_t* key, bool backward, bool include, AllSearchParam* cursor = nullptr);
    int JumpWord(const char16_t* word, bool backward, bool include, AllSearchParam* cursor = nullptr);
    int SetBeforeEntry(int entry, AllSearchParam* cursor = nullptr);
    void StepBack(AllSearchParam* cursor);
    // Step answers: 1 a record, 0 a block boundary (call again), -2 the
    // end, -1 error (44 when the dictionary changed under the cursor).
    virtual int NextRecord(__tnstrbufA* key, Japa* entry, AllSearchParam* cursor = nullptr);
    virtual int PrevRecord(__tnstrbufA* key, Japa* entry, AllSearchParam* cursor = nullptr);
    // One step of a walk run by the cursor's worker thread: makes or reuses
    // the worker (decoding entries only when `entry` is given) and takes its
    // next queued hit (AllSearchThread::Fetch: 1 a hit, -1, -2 once the walk
    // has ended and every hit was taken, 0 after a stop, -4 / -5 while the
    // walk runs without a hit waiting); -1 with error 11 when no worker can
    // be made. With `word`, the hit's word as the worker decoded it.
    int ThreadedStep(__tnstrbufA* key, Japa* entry, AllSearchParam* cursor, bool forward,
                     __tnstrbufW* word = nullptr);
    // The threaded walk's queued hits at once: appends the words of up to
    // `most` of them to `hits` (as from `dictionary`) and the key of the
    // last into `last_key` (AllSearchThread::FetchWords); answers how many,
    // else as ThreadedStep.
    int ThreadedHits(HitBatch* hits, int most, int dictionary, __tnstrbufA* last_key, AllSearchParam* cursor,
                     bool forward);
    virtual int NextWord(__tnstrW* word, Japa* entry, AllSearchParam* cursor = nullptr);
    virtual int PrevWord(__tnstrW* word, Japa* entry, AllSearchParam* cursor = nullptr);
    // The cursor's key and record, also on a block's first record; 0.
    virtual int CurrentRecord(__tnstrbufA* key, Japa* entry, AllSearchParam* cursor = nullptr);

    // Edits at the built-in position left by Search for the same key.
    virtual int InsertRecord(const uint8_t* key, size_t key_length, Japa* entry);
    // Encodes `entry` for a key of `key_length` bytes as an insertion
    // would, into *body; false when the insertion must encode it itself (an
    // entry with objects, one too long, no memory) or the file is closed.
    // Reads only the block size and the encode flags, which stay while the
    // file is open, so it may run on any thread beside the writer's, under
    // HoldAhead.
    bool EncodeAhead(Japa* entry, size_t key_length, EncodedBody* body) const;
    // Held by a thread that makes keys and bodies ahead of the writer (with
    // the processor, the code context, the block size and the encode
    // flags): the file's opening and closing wait until it is let go. The
    // writer closes and reopens the file itself to undo a change that
    // failed, in the middle of an insertion, so a thread beside it cannot
    // rely on the file staying open between its calls; under the hold it
    // finds the file either open, with all of these as they are, or closed
    // (data() null).
    std::shared_lock<std::shared_mutex> HoldAhead() const { return std::shared_lock<std::shared_mutex>(ahead_lock_); }
    // The next encoding of `entry` (the same object) takes `body` when it
    // was made for the same key length, flags and block size; null offers
    // nothing. The offer lasts for one encoding.
    void OfferEncoded(const EncodedBody* body, const Japa* entry) {
        offered_ = body;
        offered_entry_ = entry;
    }
    virtual int ReplaceRecord(const uint8_t* key, size_t key_length, Japa* entry);
    virtual int EraseCurrent();
    int EraseAt(AllSearchParam* cursor);
    int RenameKey(const uint8_t* old_key, const uint8_t* new_key, size_t new_length);
    void SetEncodeFlags(uint32_t flags);

    bool ResizeExtHeader(int32_t blocks);
    int GrowIndex(uint32_t blocks);
    // The blocks gained, or 0xFFFF on failure.
    uint32_t GrowIndexArea(uint32_t blocks, bool move_forward);
    int AddIndexEntry(int entry, uint32_t block, const uint8_t* key);
    // The holes closed, or -1.
    int Compact(int holes);
    void TrimFreeSpace();

    void BuildProgressTable(bool quick);
    int ProgressPercent(AllSearchParam* cursor = nullptr);

    void Trace(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // Copies the dictionary file to the backup folder; true when done.
    bool BackupCopy();

    // DicOwner.
    uint32_t IncModifyCount() override { return modify_count_++; }
    uint64_t RecordRoom() const override;

    int error() const { return error_; }
    void set_error(int e) { error_ = e; }
    int* error_field() { return &error_; }
    HQarnIndex* index() const { return index_; }
    HQarnData* data() const { return data_; }
    TReadWriteLock* lock() { return &lock_; }
    AllSearchParam* builtin_cursor() { return &cursor_; }
    QarnBlockPos* position() { return position_; }
    uint32_t change_count() const { return change_count_.load(std::memory_order_acquire); }
    uint32_t encode_flags() const { return encode_flags_; }
    const CodeContext* code_context() const { return code_context_; }
    DicLangProc* lang_proc() const { return lang_proc_; }
    bool tracing() const { return tracing_; }
    const __tnstrW& trace_file() const { return trace_file_; }
    const __tnstrW& backup_folder() const { return backup_folder_; }
    bool changed_while_tracing() const { return changed_while_tracing_; }
    uint32_t modify_count() const { return modify_count_; }
    void set_modify_count(uint32_t v) { modify_count_ = v; }
    void set_change_callback(void (*callback)(void*), void* argument) {
        change_callback_ = callback;
        change_argument_ = argument;
    }

protected:
    // Search, or SearchPlace when `append`.
    int SearchFrom(const uint8_t* key, bool quick, AllSearchParam* c, bool append);
    void Changed();
    // Binds a buffer of this dictionary to the cursor; false when the
    // flush of its old image failed or no buffer can be had.
    bool BindBuffer(AllSearchParam* cursor);
    // The checks both walk directions make first: 0 to go on, else the answer.
    int BeginWalkStep(AllSearchParam* cursor);
    // Writes the data layer's cached block so that other cursors read it.
    bool FlushOwnBuffer();
    // Encodes into the dictionary's own buffer; null with error 29.
    const uint8_t* Encode(Japa* entry, size_t key_length, uint32_t* length, bool* long_form);
    // Decodes the record at `offset`; 0 or -1. *damaged (when asked) tells
    // whether its stored bytes were damaged.
    int DecodeAt(TDataBuf* buffer, int32_t offset, Japa* entry, bool* damaged = nullptr);
    bool RecordMatches(AllSearchParam* cursor, TDataBuf* buffer, int32_t offset);
    // For a cursor with the block scan, in a normal-form block: steps on
    // from the record at the cursor's offset (or, with `from_here`, from
    // that record itself) over the records the scan rules out, rebuilding
    // the cursor's key. 1: the cursor stands on the next record to test;
    // 0: on the block's end (offset -1 without an end mark); -1 with error
    // 31 for a record that does not fit. A walk that has seen every record
    // of the block store its key's shown part whole marks the block plain.
    int ScanToRecord(AllSearchParam* cursor, TDataBuf* buffer, bool from_here);
    // The plain-block table of the file as it stands, made on first use
    // after a change; the cursor keeps it while the file's state is the same.
    PlainBlocks* PlainTable(AllSearchParam* cursor) {
        const uint64_t epoch = plain_epoch_.load(std::memory_order_acquire);
        if (cursor->plainBlocks && cursor->plainBlocks->epoch == epoch) return cursor->plainBlocks.get();
        return NewPlainTable(cursor, epoch);
    }
    // PlainTable when the cursor's table is not the one of `epoch`.
    PlainBlocks* NewPlainTable(AllSearchParam* cursor, uint64_t epoch);
    // For a walk with the block scan, on entering the block in `buffer`:
    // true when the block is known plain and its scan shows no place of the
    // text, so that none of its records can match.
    bool PassesOver(AllSearchParam* cursor, TDataBuf* buffer);
    // Marks the file's state as new: tables of an older state are dropped.
    void RenewPlainEpoch() { plain_epoch_.fetch_add(1, std::memory_order_acq_rel); }
    bool AtRecord(TDataBuf* buffer, int32_t offset) const;
    void TakeIndexKey(AllSearchParam* cursor);
    // Puts the cursor on the record of the long-form block in `buffer`;
    // false with error 31 when the record is damaged.
    bool EnterLongBlock(AllSearchParam* cursor, TDataBuf* buffer);
    int StepWord(bool forward, __tnstrW* word, Japa* entry, AllSearchParam* cursor);
    int EnsureIndexRoom(uint32_t bytes, uint32_t blocks);
    // The end of a successful edit: 0, or -1 when blocks it freed were lost.
    int EditDone();
    int SetKeyGrowing(int entry, const uint8_t* key, uint32_t blocks);

    int error_ = 0;
    HQarnIndex* index_ = nullptr;
    HQarnData* data_ = nullptr;
    uint16_t version_ = 0;
    uint32_t encode_flags_ = 0;
    const EncodedBody* offered_ = nullptr;
    const Japa* offered_entry_ = nullptr;
    DicLangProc* lang_proc_ = nullptr;
    const CodeContext* code_context_ = nullptr;
    void (*change_callback_)(void*) = nullptr;
    void* change_argument_ = nullptr;
    QarnBlockPos* position_ = nullptr;
    TReadWriteLock lock_;
    AllSearchParam cursor_;
    std::atomic<uint32_t> change_count_{0};
    // The blocks full-text walks found plain (PlainBlocks), for the file's
    // state at plain_epoch_ (renewed by every change, open and close).
    std::atomic<uint64_t> plain_epoch_{0};
    std::mutex plain_lock_;
    std::shared_ptr<PlainBlocks> plain_;
    std::vector<uint32_t> progress_;
    bool tracing_ = false;
    __tnstrW trace_file_;
    __tnstrW backup_folder_;
    bool changed_while_tracing_ = false;
    uint32_t modify_count_ = 0;
    std::vector<uint8_t> encode_buffer_;
    // Compaction's window of blocks and the data blocks it holds (entry
    // number, block offset in the window); kept to spare allocations.
    std::vector<uint8_t> compact_image_;
    std::vector<std::pair<int, uint32_t>> moves_;
    // Serialises readers that write the cached block back for their cursors.
    std::mutex own_flush_lock_;
    // Shared by HoldAhead, taken alone by Open and Close.
    mutable std::shared_mutex ahead_lock_;
};

// The path of a backup copy of the dictionary file `file` in `folder` made
// at `when`: the file's name followed by ".yymmdd_hhmmss_bak" (local time).
std::string DicBackupName(const std::string& file, const std::string& folder, std::time_t when);

// Shortens a key longer than `max_length` bytes in place, at the last
// character boundary that fits.
void CutKey(uint8_t* key, size_t max_length);

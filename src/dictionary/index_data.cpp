/*
 * Opens a dictionary made of an index and data blocks, and searches, walks and edits it. A search
 * asks the index for the entry that should hold a key, then looks through that entry's block;
 * walks go on from a cursor's entry and record offset. Edits work at position_, the place found by
 * the built-in cursor, so a search must come before them. Edits raise a change count that cursors
 * compare with their own, and renew the epoch of the shared plain-block table. Block numbers count
 * from the start of the data area, so index growth and compaction must correct the entries and the
 * position.
 */
#include "dictionary/index_data.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <new>

#include "dictionary/all_search_thread.h"
#include "dictionary/block_format.h"
#include "dictionary/dic_header.h"
#include "dictionary/file_buf.h"
#include "dictionary/find_str.h"
#include "dictionary/japa.h"
#include "dictionary/kstr.h"
#include "dictionary/qarn_index.h"
#include "foundation/debug_trace.h"
#include "foundation/encodings.h"
#include "foundation/file_io.h"
#include "foundation/folders.h"

namespace {

// Plain blocks without a place of the text a forward step passes over
// before it returns.
constexpr int kPlainBlocksPerStep = 64;

// Tested against a cursor's mode: in a prefix walk with this bit set, a key that has the prefix
// must still pass RecordMatches before it is answered.
constexpr uint32_t kModeRegExp = 0x2000;
// Bytes compaction moves with one read and one write at most (a longer data
// block is moved whole).
constexpr uint32_t kCompactWindowBytes = 256 * 1024;

// Set once at start-up; read by every open, on any thread.
std::atomic<LangProcFinder> g_finder{nullptr};
std::atomic<LangProcReleaser> g_releaser{nullptr};
std::atomic<int> g_dic_log{0};

std::string Utf8(const char16_t* s) {
    __tnstrA a(s, true);
    return std::string(a.c_str());
}

bool FileExists(const std::string& path) {
    FileStatInfo info;
    return Fio().StatPath(path, &info) == 0;
}

}  // namespace

// The built-in cursor is declared after the position pointer, so it is
// reached only once it is constructed.
IndexData::IndexData() { position_ = &cursor_.found; }

IndexData::~IndexData() {
    Close();
}

// The release stores pair with the acquire loads in Open and Close, so a thread that sees a hook
// also sees what was set up before it was stored. With a null releaser a processor's pointer is
// dropped without a call.
void IndexData::SetLangProcHooks(LangProcFinder finder, LangProcReleaser releaser) {
    g_finder.store(finder, std::memory_order_release);
    g_releaser.store(releaser, std::memory_order_release);
}

// Open reads the value, so a change reaches dictionaries opened afterwards. The low two bits
// choose tracing: 2 turns it on, 1 asks for a ".dbg" file beside the dictionary; bit 4 adds a
// backup folder. For example, 5 traces when that file exists and sets the folder, while 3 matches
// neither case.
void IndexData::SetDicLog(int value) { g_dic_log.store(value, std::memory_order_release); }

// The caller's record must have at least 16 writable bytes.
void IndexData::ClearInfoRecord(void* record16) { std::memset(record16, 0, 16); }

// Walks compare their cursor's dicCount with this count and stop with kErrChanged when it has
// moved on, so an edit must call this even if it fails later on. A cursor goes on after being
// placed again by Jump or StartSearch.
void IndexData::Changed() {
    change_count_.fetch_add(1, std::memory_order_acq_rel);
    RenewPlainEpoch();
    if (tracing_) changed_while_tracing_ = true;
}

// Takes over `index` and `data` at once: a failed open deletes both, otherwise Close does. The
// former pointers are overwritten without being deleted, so an open dictionary has to be closed
// before it is opened again. The language processor comes first, then the index, then the data;
// the answer is 0, or -1 with the reason in error_.
int IndexData::Open(HQarnIndex* index, HQarnData* data, DicHeader* header, std::unique_ptr<TDicDec> decompressor) {
    std::unique_lock<std::shared_mutex> ahead(ahead_lock_);
    RenewPlainEpoch();
    index_ = index;
    data_ = data;
    version_ = header->Version();
    error_ = 0;
    auto fail = [&]() {
        delete data_;
        delete index_;
        data_ = nullptr;
        index_ = nullptr;
        // A processor taken for the failed open goes back at once: its
        // manager waits for every user before the program may end.
        if (lang_proc_) {
            if (LangProcReleaser release = g_releaser.load(std::memory_order_acquire)) release(lang_proc_);
            lang_proc_ = nullptr;
        }
        code_context_ = DefaultCodeContext();
        return -1;
    };
    LangProcFinder finder = g_finder.load(std::memory_order_acquire);
    lang_proc_ = nullptr;
    code_context_ = DefaultCodeContext();
    if (finder) {
        const CodeContext* context = nullptr;
        if (!finder(header->LangProcId(), &lang_proc_, &context)) {
            lang_proc_ = nullptr;  // nothing was taken
            error_ = kErrNoLangProc;
            DebugTrace("IndexData::Open - lang proc error:%d", error_);
            return fail();
        }
        // A finder may succeed without giving a context; the default set above then stays in
        // force.
        if (context) code_context_ = context;
    }
    index_->set_decompressor(decompressor.get());
    const int loaded = index_->Open(header);
    // The index only borrows the decompressor while it loads. Ownership moves to data_ a few lines
    // below, so the index's raw pointer is cleared first.
    index_->set_decompressor(nullptr);
    if (loaded < 0) {
        // The number must be fetched before fail() deletes the index. One that is already set is
        // kept, as it names the earlier cause.
        if (!error_) error_ = index_->error();
        return fail();
    }
    if (data_->Open(header, std::move(decompressor)) < 0) {
        if (!error_) error_ = data_->error();
        index_->Close();
        return fail();
    }
    encode_flags_ = (header->TypeFlags() & 0x01) | kEncodeWideLengths;
    cursor_.SetDataBuf(data_->buffer(), false);
    // The built-in buffer keeps a changed block until another is needed;
    // other cursors get it written at their search start.
    if (data_->file() && !data_->file()->read_only()) data_->buffer()->SetCacheMode(1);
    int log = g_dic_log.load(std::memory_order_acquire);
    tracing_ = false;
    changed_while_tracing_ = false;
    trace_file_.Clear();
    backup_folder_.Clear();
    if (data_->file()) {
        const std::u16string& name = data_->file()->name();
        bool on = (log & 3) == 2 || ((log & 3) == 1 && FileExists(Utf8((name + u".dbg").c_str())));
        if (on) {
            tracing_ = true;
            trace_file_.tnstrAssign((name + u".dbg.log").c_str());
            if (log & 4) backup_folder_ = GetTempFolder();
            Trace("opened : %s", Utf8(name.c_str()).c_str());
        }
    }
    return 0;
}

// Goes on after a failed step, so that the other parts still get their chance to be written, and
// answers -1 if one of them failed. The index comes last, after the blocks its entries name. With
// nothing open there is nothing to do and the answer is 0.
int IndexData::FlushLayers() {
    if (!data_ || !index_) return 0;
    int rc = 0;
    if (!data_->buffer()->Flush()) rc = -1;
    // Blocks appended for the buffer's image reach the file with its write;
    // one given back before that (or a failed write) must still be there.
    data_->CoverDataArea();
    if (data_->DropFreeList() < 0) rc = -1;
    if (index_->dirty() && index_->Write() < 0) rc = -1;
    return rc;
}

// Holds ahead_lock_ exclusively to its end, so a holder of the shared side cannot see the
// dictionary half closed. Each pointer is nulled once released, so the destructor's call after an
// explicit Close deletes nothing twice.
void IndexData::Close() {
    std::unique_lock<std::shared_mutex> ahead(ahead_lock_);
    RenewPlainEpoch();
    {
        std::lock_guard<std::mutex> hold(plain_lock_);
        plain_.reset();
    }
    if (lang_proc_) {
        if (LangProcReleaser release = g_releaser.load(std::memory_order_acquire)) release(lang_proc_);
        lang_proc_ = nullptr;
    }
    // The built-in cursor works on data_'s own buffer, so it lets go before data_ is deleted.
    cursor_.Release();
    cursor_.entryIndex = -1;
    cursor_.recordOffset = -1;
    if (data_) {
        data_->Close();
        delete data_;
        data_ = nullptr;
    }
    if (index_) {
        index_->WriteIfDirty();
        index_->Close();
        delete index_;
        index_ = nullptr;
    }
    progress_.clear();
    if (tracing_) Trace("closed");
}

// The built-in buffer may hold a changed block that is not in the file yet. Other cursors read
// with buffers of their own, so they call this first; the lock keeps two of them from writing the
// same image at once.
bool IndexData::FlushOwnBuffer() {
    std::lock_guard<std::mutex> hold(own_flush_lock_);
    return data_->buffer()->Flush();
}

// Gives the cursor a buffer that shows the present state of the dictionary and stamps the cursor
// with the change count. The built-in cursor shares data_'s buffer, so it sees unwritten edits and
// needs no flush; another cursor gets its own buffer on first use and has it emptied when its
// stamp or owner no longer fits.
bool IndexData::BindBuffer(AllSearchParam* c) {
    if (c == &cursor_) {
        if (c->dataBuf != data_->buffer()) c->SetDataBuf(data_->buffer(), false);
        c->dicCount = change_count();
        return true;
    }
    if (!FlushOwnBuffer()) return false;
    // One reading serves both the comparison and the stamp below. If a change comes in between,
    // the cursor keeps the older number and its next step reports kErrChanged instead of using a
    // stale image.
    uint32_t now = change_count();
    if (c->dataBuf) {
        // An image read before the last change, or from another dictionary,
        // is stale.
        if (c->dataBuf->owner() != data_ || c->dicCount != now) {
            c->dataBuf->set_owner(data_);
            if (!c->dataBuf->Invalidate()) return false;
        }
    } else {
        TDataBuf* b = data_->NewBuffer();
        if (!b) {
            error_ = kDicErrNoMemory;
            return false;
        }
        c->SetDataBuf(b, true);
    }
    c->dicCount = now;
    return true;
}

int IndexData::Search(const uint8_t* key, bool quick, AllSearchParam* c) { return SearchFrom(key, quick, c, false); }

// Finds where a new record belongs, for an insertion that follows. A key past the last record of
// its block stays at that block's end instead of moving to the next block's start.
int IndexData::SearchPlace(const uint8_t* key) { return SearchFrom(key, false, &cursor_, true); }

// Leaves the place in c->found. A negative answer is an error; 0 from the first block means no
// record was met there, and the search then tries the next entry's block unless `append` is set or
// there is no next entry. Failures before the block is read leave the cursor's buffer as it was.
int IndexData::SearchFrom(const uint8_t* key, bool quick, AllSearchParam* c, bool append) {
    if (!c) c = &cursor_;
    QarnBlockPos* pos = &c->found;
    if (!index_ || !data_) {
        error_ = kDicErrNoFile;
        return -1;
    }
    if (index_->Count() == 0) {
        pos->Reset();
        c->dicCount = change_count();
        return 0;
    }
    int i = index_->Find(key);
    pos->index = i;
    pos->block = static_cast<int32_t>(index_->Block(i));
    // A long-form block holds one record whose key is its entry's, so a quick search can answer
    // from the index without loading the block into the cursor's buffer. The 2 does not say that
    // the keys are equal: the caller has to compare pos->key itself.
    if (quick && data_->IsLongBlock(pos->block) == 1) {
        pos->offset = 0;
        std::strcpy(reinterpret_cast<char*>(pos->key), reinterpret_cast<const char*>(index_->Key(i)));
        return 2;
    }
    if (!BindBuffer(c)) return -1;
    if (data_->ReadBlock(pos->block, c->dataBuf) < 0) return -1;
    int r = data_->RecSearch(key, nullptr, pos, c->dataBuf);
    if (r != 0 || append) return r;
    if (i + 1 >= index_->Count()) return 0;
    pos->index = i + 1;
    pos->block = static_cast<int32_t>(index_->Block(i + 1));
    if (data_->ReadBlock(pos->block, c->dataBuf) < 0) return -1;
    return data_->RecSearch(key, nullptr, pos, c->dataBuf);
}

// Has three outcomes. A record whose frame cannot be read gives -1 with kDicErrDamaged; a body
// that does not decode gives 0 with *damaged set; an offset that is on no record gives 0 with a
// cleared entry. In a long-form block the offset is not looked at, as there is only one record.
int IndexData::DecodeAt(TDataBuf* b, int32_t offset, Japa* entry, bool* damaged) {
    bool ignored = false;
    bool& hurt = damaged ? *damaged : ignored;
    hurt = false;
    const uint8_t* img = b->image();
    uint32_t size = b->ImageBytes();
    BlockRecordWalker w(img, size);
    RecordView rv;
    if (b->IsLongForm()) {
        if (w.LongRecord(&rv) < 0) {
            error_ = kDicErrDamaged;
            return -1;
        }
        hurt = !entry->Decode(rv.body, rv.body_length, this, true, rv.attribute);
        return 0;
    }
    // A plain record starts with four bytes: a 16-bit length, one byte not used here, and the
    // attribute. Offsets 0 and 1 belong to the block's count word, so the first record starts at
    // 2.
    if (offset < 2 || static_cast<uint32_t>(offset) + 4 > size) {
        entry->Clear();
        return 0;
    }
    uint32_t n = ReadLE16(img + offset);
    if (n == 0 || uint64_t(offset) + 4 + n > size) {
        entry->Clear();
        return 0;
    }
    const uint8_t* suffix = img + offset + 4;
    // The search for the key's end is limited to the record's own length, so a suffix without its
    // zero byte is reported as damage and does not run on into the next record.
    const auto* nul = static_cast<const uint8_t*>(std::memchr(suffix, 0, n));
    if (!nul) {
        error_ = kDicErrDamaged;
        return -1;
    }
    // The length word covers the suffix, its zero byte and the body. With n = 10 and the suffix
    // "abc", the zero byte is at 3 and the body has 10 - 3 - 1 = 6 bytes.
    uint32_t body_length = n - static_cast<uint32_t>(nul - suffix) - 1;
    hurt = !entry->Decode(nul + 1, body_length, this, false, img[offset + 3]);
    return 0;
}

// Reads the record at the place a search left in c->found, so the search must come first and the
// cursor must have a buffer. The block is asked for again because the buffer may have been used
// for another one since.
int IndexData::ReadRecord(Japa* entry, AllSearchParam* c) {
    if (!c) c = &cursor_;
    QarnBlockPos* pos = &c->found;
    if (pos->index < 0 || !c->dataBuf) {
        error_ = kDicErrNoFile;
        return -1;
    }
    if (data_->ReadBlock(pos->block, c->dataBuf) < 0) return -1;
    return DecodeAt(c->dataBuf, pos->offset, entry, &c->entryDamaged);
}

bool IndexData::StartSearch(const char16_t* text, uint32_t mode, QarnRegExp* regexp, AllSearchParam* c) {
    if (!c) c = &cursor_;
    c->StopThread(true);  // its worker reads through the buffer bound below
    if (!BindBuffer(c)) return false;
    if (c != &cursor_ && !FlushOwnBuffer()) return false;
    c->dicCount = change_count();
    if (!c->Init(text, mode, regexp, code_context_, lang_proc_)) return false;
    // The cursor is placed just before the first key that is not below the prefix, so a forward
    // walk can stop at the first key that lacks it.
    if (c->prefixMode) Jump(reinterpret_cast<const uint8_t*>(c->prefixKey.c_str()), false, true, c);
    return true;
}

// Places the cursor between records: NextRecord answers the one after it, PrevRecord the one
// before. With records "a" and "c", a forward jump to "b" finds "c" and steps back to "a", so the
// next step answers "c"; a backward jump stays on "c" and the next step answers "a". A null or
// empty key means the very start or, backward, the very end.
int IndexData::Jump(const uint8_t* key, bool backward, bool include, AllSearchParam* c) {
    if (!c) c = &cursor_;
    c->ResetWorker();  // its queued hits lie on the old way
    if (!key || !key[0]) {
        if (!BindBuffer(c)) return -1;
        c->entryIndex = backward ? (index_ ? index_->Count() : 0) : -1;
        c->recordOffset = -1;
        c->key[0] = 0;
        c->dicCount = change_count();
        return 0;
    }
    int r = Search(key, false, c);
    if (r < 0) return -1;
    QarnBlockPos* pos = &c->found;
    c->entryIndex = pos->index;
    c->recordOffset = pos->index < 0 ? -1 : pos->offset;
    std::memcpy(c->key, pos->key, KeyLen(pos->key) + 1);
    // The place found must itself come out of the next forward step, except when it is an exact
    // match and the caller asked to leave that out. `include` has no effect on a backward jump.
    if (!backward && (include || KeyCompare(pos->key, key) != 0 || r == 0)) StepBack(c);
    c->dicCount = change_count();
    return 0;
}

int IndexData::JumpWord(const char16_t* word, bool backward, bool include, AllSearchParam* c) {
    kstr k(word, code_context_);
    const uint8_t* key = k.GetKey();
    // This has to be caught here, because Jump takes a null key as a request to go to the start or
    // the end of the dictionary.
    if (!key) {
        error_ = kDicErrNoMemory;
        return -1;
    }
    return Jump(key, backward, include, c);
}

// Answers 1 when the cursor was placed and 0 when there is no such entry. For entry 5 the cursor
// stands on entry 4 at no record, so the next forward step opens entry 5's block at its first
// record. The cursor's change stamp is left as it is.
int IndexData::SetBeforeEntry(int entry, AllSearchParam* c) {
    if (!c) c = &cursor_;
    c->ResetWorker();
    if (!index_ || entry >= index_->Count()) return 0;
    c->entryIndex = entry - 1;
    c->recordOffset = -1;
    return 1;
}

void IndexData::StepBack(AllSearchParam* c) {
    if (c->recordOffset > 2 && c->dataBuf && !c->dataBuf->IsLongForm() && c->PrevRecord(data_)) return;
    if (c->recordOffset > 2 && c->dataBuf && c->dataBuf->IsLongForm()) {
        // Past a long-form block's record: stand on it.
        c->recordOffset = 2;
        TakeIndexKey(c);
        return;
    }
    // Before a block's first record lies the previous entry. With offset -1 the cursor is on none
    // of its records, and NextRecord then enters the following block from its start.
    c->entryIndex -= 1;
    c->recordOffset = -1;
}

void IndexData::TakeIndexKey(AllSearchParam* c) {
    // A long-form block's key is its index entry's.
    std::strcpy(reinterpret_cast<char*>(c->key), reinterpret_cast<const char*>(index_->Key(c->entryIndex)));
}

bool IndexData::EnterLongBlock(AllSearchParam* c, TDataBuf* b) {
    // A walk reports a long-form record that does not fit its block, or
    // whose key is not its entry's, instead of passing over it.
    BlockRecordWalker w(b->image(), b->ImageBytes());
    if (w.LongRecord(nullptr) != 1 || index_->CompareKey(c->entryIndex, w.key()) != 0) {
        error_ = kDicErrDamaged;
        return false;
    }
    c->recordOffset = 2;
    TakeIndexKey(c);
    return true;
}

// In a plain block a zero length word is the end mark, so an offset there is on no record. The
// check covers just the length word; whether the whole record fits its block is left to the
// callers' readers.
bool IndexData::AtRecord(TDataBuf* b, int32_t offset) const {
    if (offset < 2 || !b->image()) return false;
    if (b->IsLongForm()) return offset == 2;
    if (static_cast<uint32_t>(offset) + 2 > b->ImageBytes()) return false;
    return ReadLE16(b->image() + offset) != 0;
}

// A true answer lets the walk skip the whole block, so each doubtful case (long form, no table, a
// block not marked plain) must answer false and have its records looked at one by one.
bool IndexData::PassesOver(AllSearchParam* c, TDataBuf* b) {
    // A plain block's records hold the text only where the block's scan
    // shows a place of it (in a key's shown part or a translation).
    if (b->IsLongForm() || b->ImageBytes() < 2) return false;
    PlainBlocks* table = PlainTable(c);
    if (!table || !table->IsPlain(b->current_block())) return false;
    const uint8_t* first = b->image() + 2;
    return !c->ScanHit(first, first, b->image() + b->ImageBytes(), b->current_block());
}

// Cursors of the same epoch share one table. Each keeps a shared pointer, so the raw pointer
// answered stays valid for its cursor even after another thread has replaced plain_. A null
// answer, on lack of memory or a closed dictionary, makes PassesOver answer false: the walk gets
// slower but finds the same records.
PlainBlocks* IndexData::NewPlainTable(AllSearchParam* c, uint64_t epoch) {
    std::lock_guard<std::mutex> hold(plain_lock_);
    if (!plain_ || plain_->epoch != epoch) {
        if (!data_) return nullptr;
        try {
            plain_ = std::make_shared<PlainBlocks>(epoch, data_->data_blocks());
        } catch (const std::bad_alloc&) {
            plain_.reset();
            c->plainBlocks.reset();
            return nullptr;
        }
    }
    c->plainBlocks = plain_;
    return plain_.get();
}

// Checks shared by both walk directions: the dictionary must be unchanged
// since the cursor was set up, hold records, and the cursor needs a buffer.
// Answers 0 to go on, else the step's answer (-1 error, -2 end).
int IndexData::BeginWalkStep(AllSearchParam* c) {
    c->entryDamaged = false;
    if (c->dicCount != change_count()) {
        error_ = kErrChanged;
        return -1;
    }
    if (!index_ || index_->Count() == 0) return -2;
    if (!c->dataBuf && !BindBuffer(c)) return -1;
    return 0;
}

// Answers 1 with a record, 0 when the step ended without one and should be repeated, and a
// negative number at the end or on an error. The 0 comes at block ends, among other places, and
// gives the caller a chance to stop a long search. The cursor keeps its place between calls, so a
// repeated call simply goes on.
int IndexData::NextRecord(__tnstrbufA* out_key, Japa* entry, AllSearchParam* c) {
    if (!c) c = &cursor_;
    if (int r = BeginWalkStep(c); r != 0) return r;
    TDataBuf* b = c->dataBuf;
    const int count = index_->Count();
    int passed = 0;
    for (;;) {
        bool in_block = c->entryIndex >= 0 && c->entryIndex < count && c->recordOffset >= 2;
        // The block is requested at each step, as the buffer may have been used for another one in
        // between. The memo saves looking up the block number while the entry stays the same.
        if (in_block && data_->ReadBlock(static_cast<int32_t>(index_->Block(c->entryIndex, &c->blockMemo)), b) < 0) return -1;
        if (in_block && AtRecord(b, c->recordOffset)) {
            // The record after the current one, or the block's end.
            if (b->IsLongForm()) {
                // Moves past the block's single record: a length of 100 gives offset 108. AtRecord
                // accepts just 2 in a long-form block, so the next forward step goes to the next
                // entry, while a backward one returns to this record.
                c->recordOffset = static_cast<int32_t>(8 + ReadLE32(b->image() + 2));
                return 0;
            }
            if (c->blockScan) {
                if (const int r = ScanToRecord(c, b, false); r <= 0) return r;
            } else {
                const int32_t next = data_->NextRecord(b, c->recordOffset, c->key);
                if (next < 0) return -1;
                if (next == 0) {
                    // The cursor rests on the end mark. The next forward call finds no record
                    // there and opens the next block, and a backward call finds this block's last
                    // record.
                    c->recordOffset = data_->EndOffset(b, c->recordOffset);
                    return 0;
                }
                c->recordOffset = next;
            }
        } else {
            // On the end mark or on no record: the next block's first record.
            if (c->entryIndex + 1 >= count) {
                // Behind the last entry the cursor stays in a stable state: another forward step
                // ends here again, and a backward step starts with entry count - 1.
                c->entryIndex = count;
                c->recordOffset = 2;
                return data_->EndWalk(b);
            }
            // SetBeforeEntry takes negative entries as well: -1 leaves entryIndex at -2, and
            // adding one would still give -1. The walk then starts with entry 0.
            c->entryIndex = std::max(c->entryIndex + 1, 0);
            if (data_->ReadBlock(static_cast<int32_t>(index_->Block(c->entryIndex, &c->blockMemo)), b) < 0) return -1;
            if (c->blockScan && PassesOver(c, b)) {
                // A step passes over a bounded number of blocks, so that
                // it still returns soon.
                c->recordOffset = -1;
                // The 64th block passed over in one call ends the step with 0. The cursor already
                // stands on that block's entry, so the next call continues with the one after it.
                if (++passed >= kPlainBlocksPerStep) return 0;
                continue;
            }
            c->recordOffset = 2;
            if (b->IsLongForm()) {
                if (!EnterLongBlock(c, b)) return -1;
            } else if (!data_->KeyAt(b, c->key, 2)) {
                // A first record that does not fit its block, or none: the
                // writer frees a block with its last record, in the same
                // change, so an entry never names an empty one.
                c->key[0] = 0;
                return data_->WalkDamage(b);
            } else if (index_->CompareKey(c->entryIndex, c->key) != 0) {
                // The entry names a block that is not the one it indexes.
                error_ = kDicErrDamaged;
                return -1;
            } else if (c->blockScan) {
                // The scan passes over the block's first records too.
                if (const int r = ScanToRecord(c, b, true); r <= 0) return r;
            }
        }
        // Keys come in ascending order and the walk started before the first key with the prefix,
        // so the first key without it ends the walk. Without a regular expression the prefix alone
        // decides and RecordMatches is not asked.
        if (c->prefixMode) {
            if (std::strncmp(reinterpret_cast<const char*>(c->key), c->prefixKey.c_str(), c->prefixLen) != 0)
                return data_->EndWalk(b);
            if (!(c->mode & kModeRegExp)) break;
        }
        if (RecordMatches(c, b, c->recordOffset)) break;
    }
    // The key is handed out before the entry is decoded, so the caller has it even when the entry
    // cannot be read and the answer is -1. A body that does not decode still counts as a record:
    // the answer is 1 with entryDamaged set.
    if (out_key) out_key->Set(reinterpret_cast<const char*>(c->key));
    if (entry && DecodeAt(b, c->recordOffset, entry, &c->entryDamaged) < 0) return -1;
    return 1;
}

// Unlike NextRecord, this needs a cursor from the caller: null is not replaced by the built-in
// one. Direction and the wish for entries go to EnsureWorker, and the result then comes from the
// worker.
int IndexData::ThreadedStep(__tnstrbufA* out_key, Japa* entry, AllSearchParam* c, bool forward,
                            __tnstrbufW* word) {
    if (!c->EnsureWorker(this, forward, entry != nullptr)) {
        error_ = kDicErrNoMemory;
        return -1;
    }
    return c->worker->Fetch(out_key, entry, word);
}

int IndexData::ThreadedHits(HitBatch* hits, int most, int dictionary, __tnstrbufA* last_key, AllSearchParam* c,
                            bool forward) {
    if (!c->EnsureWorker(this, forward, false, true)) {
        error_ = kDicErrNoMemory;
        return -1;
    }
    return c->worker->FetchWords(hits, most, dictionary, last_key);
}

// The mirror of NextRecord, with the same kinds of answers. At offset 2 or below, or outside the
// entries, the step goes to the previous entry's last record; otherwise it goes one record back
// within the block.
int IndexData::PrevRecord(__tnstrbufA* out_key, Japa* entry, AllSearchParam* c) {
    if (!c) c = &cursor_;
    if (int r = BeginWalkStep(c); r != 0) return r;
    TDataBuf* b = c->dataBuf;
    const int count = index_->Count();
    // Without the cap, taking one off an entry far behind the end would still give a number that
    // is not in the index.
    if (c->entryIndex > count) c->entryIndex = count;
    for (;;) {
        if (c->recordOffset <= 2 || c->entryIndex < 0 || c->entryIndex >= count) {
            if (c->entryIndex - 1 < 0) {
                c->entryIndex = -1;
                c->recordOffset = -1;
                return data_->EndWalk(b);
            }
            c->entryIndex -= 1;
            if (data_->ReadBlock(static_cast<int32_t>(index_->Block(c->entryIndex, &c->blockMemo)), b) < 0) return -1;
            if (b->IsLongForm()) {
                if (!EnterLongBlock(c, b)) return -1;
            } else {
                int32_t last = c->LastRecord(data_);
                if (last == 0) {  // an entry that names an empty block, as forward
                    c->recordOffset = -1;
                    return data_->WalkDamage(b);
                }
                c->recordOffset = last;
            }
        } else {
            if (data_->ReadBlock(static_cast<int32_t>(index_->Block(c->entryIndex, &c->blockMemo)), b) < 0) return -1;
            // An offset above 2 in a long-form block is the end left by a forward step, so going
            // back means standing on the block's own record again, not leaving the block.
            if (b->IsLongForm()) {
                if (!EnterLongBlock(c, b)) return -1;
            } else if (!c->PrevRecord(data_)) {
                return 0;
            }
        }
        // Going down, a key above the prefix range is passed over and one below it ends the walk.
        // A key inside the range is answered at once unless a regular expression has to confirm
        // it.
        if (c->prefixMode) {
            int cmp = std::strncmp(reinterpret_cast<const char*>(c->key), c->prefixKey.c_str(), c->prefixLen);
            if (cmp < 0) return data_->EndWalk(b);
            if (cmp == 0 && !(c->mode & kModeRegExp)) break;
            if (cmp > 0) {
                if (c->recordOffset <= 2) return 0;
                continue;
            }
        }
        if (RecordMatches(c, b, c->recordOffset)) break;
        // The block's first record has been tested without success. Returning 0 here keeps one
        // call within about one block's work; the next call goes to the previous entry.
        if (c->recordOffset <= 2) return 0;
    }
    if (out_key) out_key->Set(reinterpret_cast<const char*>(c->key));
    if (entry && DecodeAt(b, c->recordOffset, entry, &c->entryDamaged) < 0) return -1;
    return 1;
}

// `word` is written only when a record was found; for the other answers the caller's text stays as
// it was.
int IndexData::StepWord(bool forward, __tnstrW* word, Japa* entry, AllSearchParam* c) {
    __tnstrbufA key;
    int r = forward ? NextRecord(&key, entry, c) : PrevRecord(&key, entry, c);
    if (r == 1 && word) {
        kstr k(reinterpret_cast<const uint8_t*>(key.c_str()), code_context_);
        word->tnstrAssign(k.GetWide());
    }
    return r;
}

int IndexData::NextWord(__tnstrW* word, Japa* entry, AllSearchParam* c) { return StepWord(true, word, entry, c); }

int IndexData::PrevWord(__tnstrW* word, Japa* entry, AllSearchParam* c) { return StepWord(false, word, entry, c); }

// Uses what the cursor already holds and reads no block. If the buffer has moved to another block,
// or the cursor is on no record, the entry is cleared and the answer is still 0, so a 0 alone does
// not prove that a record was there.
int IndexData::CurrentRecord(__tnstrbufA* out_key, Japa* entry, AllSearchParam* c) {
    if (!c) c = &cursor_;
    if (out_key) out_key->Set(reinterpret_cast<const char*>(c->key));
    if (!entry) return 0;
    // The block's first record (offset 2) is a record like any other.
    if (c->recordOffset >= 2 && c->dataBuf && c->entryIndex >= 0 && index_ && c->entryIndex < index_->Count() &&
        c->dataBuf->current_block() == static_cast<int32_t>(index_->Block(c->entryIndex, &c->blockMemo)) &&
        AtRecord(c->dataBuf, c->recordOffset)) {
        return DecodeAt(c->dataBuf, c->recordOffset, entry, &c->entryDamaged) < 0 ? -1 : 0;
    }
    entry->Clear();
    return 0;
}

uint64_t IndexData::RecordRoom() const {
    // What Encode accepts at most, whatever the block size.
    if (!data_ || data_->block_size() == 0) return kDefaultRecordRoom;
    // A data block can span at most 0x7FFF blocks. With blocks of 1024 bytes that is 1024 * 32767
    // - 8 = 33553400 bytes, unless kDefaultRecordRoom is smaller. The key's length is not taken
    // off here, so a long key leaves a little less.
    return std::min<uint64_t>(uint64_t{data_->block_size()} * 0x7FFF - 8, kDefaultRecordRoom);
}

namespace {

// Encodes `entry` into *buffer (grown as needed) for a key of `key_length`
// bytes in blocks of `block_size` under `flags`: the body and attribute
// byte, or null with the error number in *error. `known_estimate` is the
// entry's EstimatedSize when the caller has it already (0: taken here):
// each takes a pass over the texts.
const uint8_t* EncodeInto(Japa* entry, size_t key_length, uint32_t block_size, uint32_t flags,
                          std::vector<uint8_t>* buffer, uint32_t* length, bool* long_form, int* error,
                          uint32_t known_estimate = 0) {
    // The key and 8 more bytes share the room with the body. For 1024-byte blocks and a 5-byte
    // key, 33553395 bytes remain.
    uint32_t maximum = static_cast<uint32_t>(uint64_t{block_size} * 0x7FFF - key_length - 8);
    uint64_t estimate = known_estimate ? known_estimate : entry->EstimatedSize();
    // A text-only entry's estimate is two bytes a unit of its translation.
    const uint64_t units = entry->IsTextOnly() ? estimate / 2
                                               : uint64_t{entry->translation.Length() + entry->example.Length() +
                                                          entry->pronunciation.Length()};
    // An upper bound for the output, summed in 64 bits so that large texts cannot wrap it before
    // the test below. For a text-only entry with an estimate of 200 there are 100 units, and the
    // sum is 300 + 200 + 100 + 117 = 717 plus what its objects add.
    uint64_t bound = 3 * units + entry->ObjectsSize(14) + estimate + estimate / 2 +
                     2 * uint64_t(entry->objects.Count()) + 117;
    if (bound > 0x7FFFFFFF) {
        *error = kDicErrTooLong;
        return nullptr;
    }
    try {
        // The buffer grows and does not shrink, so a run of insertions soon stops allocating.
        if (buffer->size() < bound) buffer->resize(bound);
    } catch (const std::bad_alloc&) {
        *error = kDicErrNoMemory;
        return nullptr;
    }
    // A non-negative answer carries two things: the body's length and the kEncodedWideLengths bit.
    // They are taken apart below, and the bit alone is enough to require the long form.
    int64_t n = entry->Encode(buffer->data(), buffer->size(), flags, maximum, static_cast<uint32_t>(estimate));
    if (n < 0) {
        *error = kDicErrTooLong;
        return nullptr;
    }
    *long_form = (static_cast<uint64_t>(n) & kEncodedWideLengths) != 0;
    *length = static_cast<uint32_t>(n) & ~kEncodedWideLengths;
    // A body this large is stored in long form even when it has no wide lengths.
    if (*length >= kLongFormBody) *long_form = true;
    return buffer->data();
}

}  // namespace

// Uses the body encoded ahead when it was offered for this very entry and made for the same key
// length, flags and block size; otherwise it encodes now. The offer is cleared in either case, so
// it cannot be applied to a later entry. The pointer answered lies in the offered body or in
// encode_buffer_, and the next encoding into that buffer overwrites it.
const uint8_t* IndexData::Encode(Japa* entry, size_t key_length, uint32_t* length, bool* long_form) {
    const EncodedBody* ahead = offered_entry_ == entry ? offered_ : nullptr;
    offered_ = nullptr;
    offered_entry_ = nullptr;
    if (ahead && ahead->key_length == key_length && ahead->flags == encode_flags_ &&
        ahead->block_size == data_->block_size()) {
        *length = ahead->length;
        *long_form = ahead->long_form;
        return ahead->bytes.data();
    }
    return EncodeInto(entry, key_length, data_->block_size(), encode_flags_, &encode_buffer_, length, long_form,
                      &error_);
}

// Does the costly part of an insertion beforehand without touching the object's own state: scratch
// belongs to the thread, and errors stay in a local. A false answer is no failure of the
// insertion, as Encode then does the work itself. The parameters are stored with the body so that
// Encode can tell whether it still fits.
bool IndexData::EncodeAhead(Japa* entry, size_t key_length, EncodedBody* body) const {
    // Bodies wait in numbers before their insertion: each keeps only its
    // own bytes, and the few large ones are left to the insertion.
    constexpr uint32_t kLargestAhead = 64 * 1024;
    if (!data_ || entry->objects.Count() > 0) return false;
    const uint32_t estimate = entry->EstimatedSize();
    if (estimate > kLargestAhead) return false;
    thread_local std::vector<uint8_t> scratch;
    int error = 0;
    body->key_length = key_length;
    body->flags = encode_flags_;
    body->block_size = data_->block_size();
    const uint8_t* bytes = EncodeInto(entry, key_length, body->block_size, body->flags, &scratch, &body->length,
                                      &body->long_form, &error, estimate);
    if (!bytes) return false;
    try {
        // The attribute byte follows the body and is not counted in its length, so a body of 10
        // bytes is copied as 11.
        body->bytes.assign(bytes, bytes + body->length + 1);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

// `bytes` decides whether to grow, `blocks` by how much. Growth shifts the numbers of the data
// blocks, so the edits call this before they split a block, not in the middle of it.
int IndexData::EnsureIndexRoom(uint32_t bytes, uint32_t blocks) {
    if (index_->FreeBytes() >= bytes) return 0;
    return GrowIndex(blocks);
}

// A new first key can be longer than the one it replaces. A refusal for lack of room is tried once
// more after the index has grown; other errors are answered at once.
int IndexData::SetKeyGrowing(int entry, const uint8_t* key, uint32_t blocks) {
    if (index_->SetKey(entry, key) == 0) return 0;
    if (index_->error() != kDicErrLimit || GrowIndex(blocks) < 0) return -1;
    return index_->SetKey(entry, key);
}

int IndexData::AddIndexEntry(int entry, uint32_t block, const uint8_t* key) {
    if (index_->Insert(entry, block, key) == 0) return 0;
    if (error_ != kDicErrLimit || GrowIndex(16) < 0) return -1;
    return index_->Insert(entry, block, key);
}

// Inserts at position_, which a search for this key must have set. Depending on the encoded size
// the record joins a plain block, which may have to be split, or gets a long-form block of its
// own. A key_length of 0 means it is to be measured here.
int IndexData::InsertRecord(const uint8_t* key, size_t key_length, Japa* entry) {
    if (!data_ || !index_) {
        error_ = kDicErrNoFile;
        return -1;
    }
    if (!key_length) key_length = KeyLen(key);
    if (key_length == 0 || key_length > kMaxKeyBytes) {
        error_ = kErrKeyLength;
        return -1;
    }
    uint32_t length = 0;
    bool long_form = false;
    const uint8_t* body = Encode(entry, key_length, &length, &long_form);
    if (!body) return -1;
    QarnBlockPos* pos = position_;
    if (index_->Count() == 0) pos->Reset();
    // Placed after the checks and the encoding, so an entry that is refused there changes nothing
    // and leaves running walks valid. From here on blocks may change even if the insertion fails.
    Changed();
    if (!long_form) {
        if (pos->index < 0 || index_->Count() == 0) {
            int32_t block = data_->NewDataBlock(1);
            if (block < 0) return -1;
            if (AddIndexEntry(0, static_cast<uint32_t>(block), key) < 0) {
                data_->FreeBlocks(block, 1);
                return -1;
            }
            pos->index = 0;
            pos->block = block;
            pos->offset = 2;
            pos->prev_key[0] = 0;
            pos->prev_shared = 0;
            pos->key[0] = 0;
        } else if (data_->IsLongBlock(pos->block) == 1) {
            int32_t block = data_->NewDataBlock(1);
            if (block < 0) return -1;
            // A long-form block takes no second record, so the new one gets a plain block beside
            // it. At entry 4, an offset above 2 puts it behind, as entry 5; otherwise it becomes
            // entry 4 and the long one moves up to 5.
            int at = pos->offset > 2 ? pos->index + 1 : pos->index;
            if (AddIndexEntry(at, static_cast<uint32_t>(block), key) < 0) {
                data_->FreeBlocks(block, 1);
                return -1;
            }
            pos->index = at;
            pos->block = block;
            pos->offset = 2;
            pos->prev_key[0] = 0;
            pos->prev_shared = 0;
            pos->key[0] = 0;
        }
        SplitRequest request;
        // The answers steer what follows: -1 is an error, -2 means the record does not fit and the
        // block must be split, and -3 means the record is in but its block has a new number, which
        // the index entry must take over.
        int r = data_->InsertRecord(key, key_length, body, length, pos, &request);
        if (r == -1) return -1;
        if (r == -3) {
            index_->SetBlock(pos->index, static_cast<uint32_t>(pos->block));
            r = 0;
        }
        if (r == 0) {
            // An entry's key must equal the first key of its block, or walks report damage. A
            // record that came in at offset 2 therefore renames the entry; if that fails, the
            // record is taken out again.
            if (pos->offset == 2 && KeyCompare(index_->Key(pos->index), key) != 0 &&
                SetKeyGrowing(pos->index, key, 2) < 0) {
                data_->DeleteRecord(pos->block, 2);
                return -1;
            }
        } else if (r == -2) {
            if (EnsureIndexRoom(2080, 16) < 0) return -1;
            if (data_->SplitBlock(key, body, length, pos, true, &request, index_, pos->index) < 0) return -1;
            // Splits use up blocks and can leave holes. Usually one hole at most is closed, to
            // keep the insertion quick; when the record count divides by ten, as at 120, up to
            // five are.
            if (Compact(data_->record_count() % 10 == 0 ? 5 : 1) < 0) return -1;
        }
    } else {
        if (EnsureIndexRoom(1040, 16) < 0) return -1;
        int at = 0;
        if (index_->Count() > 0 && pos->index >= 0) {
            // The place lies behind the block's first record. If records follow it, the block is
            // divided there without adding anything, so that the long-form block can stand between
            // the halves; at the block's end no split is needed. In both cases the new entry comes
            // directly after this one.
            if (pos->offset > 2) {
                if (data_->ReadBlock(pos->block) < 0) return -1;
                TDataBuf* b = data_->buffer();
                if (!b->IsLongForm() && AtRecord(b, pos->offset) &&
                    data_->SplitBlock(key, nullptr, 0, pos, false, nullptr, index_, pos->index) < 0)
                    return -1;
                at = pos->index + 1;
            } else {
                at = pos->index;
            }
        }
        uint32_t blocks = LongRecordBlocks(key_length, length, data_->block_size());
        int32_t block = data_->NewDataBlock(static_cast<uint16_t>(kLongFormFlag | blocks));
        if (block < 0) return -1;
        if (AddIndexEntry(at, static_cast<uint32_t>(block), key) < 0) {
            data_->FreeBlocks(block, blocks);
            return -1;
        }
        pos->index = at;
        pos->block = block;
        pos->offset = 2;
        if (data_->PutLongRecord(key, key_length, body, length, block) < 0) return -1;
    }
    return EditDone();
}

// Replaces the record at position_, so a search must have found it, and `key` must be its key.
// What happens depends on the old and the new form: plain stays in its block or splits it, long
// form is rewritten, and a change of form is an erase followed by an insertion.
int IndexData::ReplaceRecord(const uint8_t* key, size_t key_length, Japa* entry) {
    if (!data_ || !index_) {
        error_ = kDicErrNoFile;
        return -1;
    }
    if (!key_length) key_length = KeyLen(key);
    uint32_t length = 0;
    bool long_form = false;
    const uint8_t* body = Encode(entry, key_length, &length, &long_form);
    if (!body) return -1;
    QarnBlockPos* pos = position_;
    if (pos->index < 0 || index_->Count() == 0) {
        error_ = kDicErrNoFile;
        return -1;
    }
    int long_block = data_->IsLongBlock(pos->block);
    if (long_block < 0) return -1;
    Changed();
    if (!long_form && !long_block) {
        SplitRequest request;
        int r = data_->UpdateRecord(body, length, pos, &request);
        if (r == -1) return -1;
        if (r == -2) {
            if (EnsureIndexRoom(1040, 2) < 0) return -1;
            if (data_->SplitBlock(key, body, length, pos, false, &request, index_, pos->index) < 0) return -1;
        } else if (r == -3) {
            index_->SetBlock(pos->index, static_cast<uint32_t>(pos->block));
        }
    } else if (long_form && long_block) {
        if (EnsureIndexRoom(1040, 2) < 0) return -1;
        int32_t block = data_->ReplaceLongRecord(key, key_length, body, length, pos->block);
        if (block < 0) return -1;
        // The new body may have been stored under another block number; the entry and the position
        // follow it.
        if (block != pos->block) {
            index_->SetBlock(pos->index, static_cast<uint32_t>(block));
            pos->block = block;
        }
    } else {
        // The record changes form: it leaves its block and comes back in
        // the other form at the same key.
        Japa keep;
        keep.Assign(*entry);
        if (EraseCurrent() < 0) return -1;
        // The erase may have removed the entry or moved blocks, so the old position no longer
        // tells where the key belongs. InsertRecord needs a fresh one.
        if (Search(key) < 0) return -1;
        if (InsertRecord(key, key_length, &keep) < 0) return -1;
    }
    return EditDone();
}

// Erases the record at position_. In the long form the record count is lowered here, beside the
// freeing of the block. The position is not moved to a neighbour, so another edit needs a new
// search.
int IndexData::EraseCurrent() {
    QarnBlockPos* pos = position_;
    if (!data_ || !index_ || pos->index < 0 || pos->index >= index_->Count()) {
        error_ = kDicErrNoFile;
        return -1;
    }
    int long_block = data_->IsLongBlock(pos->block);
    if (long_block < 0) return -1;
    Changed();
    if (long_block) {
        data_->FreeBlock(pos->block);
        index_->Delete(pos->index);
        data_->set_record_count(data_->record_count() - 1);
    } else {
        int r = data_->DeleteRecord(pos->block, pos->offset);
        if (r < 0) return -1;
        TDataBuf* b = data_->buffer();
        if (data_->IsEmptyBlock(b)) {
            index_->Delete(pos->index);
            data_->FreeBlock(pos->block);
            if (Compact(1) < 0) return -1;
        } else {
            // With its first record gone, the block starts with another key, and the entry must be
            // renamed to match it.
            if (pos->offset == 2) {
                uint8_t first[kMaxKeyBytes + 1];
                if (data_->KeyAt(b, first, 2) && SetKeyGrowing(pos->index, first, 1) < 0) return -1;
            }
            if (r == 1 && Compact(1) < 0) return -1;
        }
    }
    return EditDone();
}

// Lets a walk erase the record it stands on and carry on. The cursor ends up before the erased
// place, so the next forward step answers a record that followed it. position_ is overwritten on
// the way, and the built-in cursor's found place with it.
int IndexData::EraseAt(AllSearchParam* c) {
    if (!c || c->entryIndex < 0 || !index_ || c->entryIndex >= index_->Count()) {
        error_ = kDicErrNoFile;
        return -1;
    }
    int entry = c->entryIndex;
    int32_t block = static_cast<int32_t>(index_->Block(entry));
    position_->index = entry;
    position_->block = block;
    position_->offset = c->recordOffset;
    int count_before = index_->Count();
    if (EraseCurrent() < 0) return -1;
    // The cursor reads the block again, as the erase left it.
    if (c != &cursor_ && (!FlushOwnBuffer() || (c->dataBuf && !c->dataBuf->Invalidate()))) return -1;
    // Without the new stamp the walk's next step would refuse to go on because of its own erase.
    c->dicCount = change_count();
    // The old offset has a meaning only if the entry still names the same block. If entry 7's
    // block lost its last record, the former entry 8 is now 7; the cursor is then put behind entry
    // 6 at no record, and the next step opens the new entry 7.
    bool same_block = index_->Count() == count_before && entry < index_->Count() &&
                      static_cast<int32_t>(index_->Block(entry)) == block;
    int32_t offset = c->recordOffset;
    if (same_block && offset > 2) {
        TDataBuf* b = c == &cursor_ ? data_->buffer() : c->dataBuf;
        if (data_->ReadBlock(block, b) < 0) return -1;
        c->recordOffset = offset;
        // Standing on the record before the erased one, the cursor answers the erased one's
        // successor next.
        if (c->PrevRecord(data_)) return 0;
    }
    c->entryIndex = entry - 1;
    c->recordOffset = -1;
    return 0;
}

// The entry is decoded into memory before its record is erased, since the erase destroys the
// stored copy. The second search is needed because the new key usually belongs elsewhere and the
// erase may have moved blocks.
int IndexData::RenameKey(const uint8_t* old_key, const uint8_t* new_key, size_t new_length) {
    if (Search(old_key) < 1) return -1;
    Japa entry;
    if (ReadRecord(&entry) < 0) return -1;
    if (EraseCurrent() < 0) return -1;
    if (Search(new_key) < 0) return -1;
    return InsertRecord(new_key, new_length, &entry);
}

// Does nothing while the flags are 0. Otherwise the wide-lengths bit is carried over from the
// present flags, bit 0 is forced on, and 0x10 is masked out last.
void IndexData::SetEncodeFlags(uint32_t flags) {
    if (encode_flags_ != 0) encode_flags_ = ((flags | 1) | (encode_flags_ & kEncodeWideLengths)) & ~0x10u;
}

// A negative number moves the index back by that many blocks; a positive one moves it forward,
// leaving the gained blocks in front of it. One round can gain less than asked, so 4 may come as 1
// and then 3. A gain of 0 counts as failure, as the loop would not end otherwise.
bool IndexData::ResizeExtHeader(int32_t blocks) {
    if (blocks < 0) {
        index_->MoveBack(static_cast<uint32_t>(-blocks));
        Changed();
        return true;
    }
    uint32_t gained = 0;
    while (gained < static_cast<uint32_t>(blocks)) {
        uint32_t g = GrowIndexArea(static_cast<uint32_t>(blocks) - gained, true);
        if (g == 0xFFFF || g == 0) return false;
        gained += g;
    }
    return true;
}

int IndexData::GrowIndex(uint32_t blocks) {
    uint32_t gained = 0;
    while (gained < blocks) {
        uint32_t g = GrowIndexArea(blocks - gained, false);
        if (g == 0xFFFF || g == 0) return -1;
        gained += g;
        // The data area now starts g blocks later, so its blocks are counted from there: with g =
        // 3, block 20 becomes 17. This is done after each round, because GrowIndexArea compares
        // the position with block 0 in the present numbering.
        position_->block -= static_cast<int32_t>(g);
    }
    return 0;
}

// Takes blocks from the start of the data area for the index in front of it and answers how many
// it got, or 0xFFFF on failure. What lies in block 0 is first moved elsewhere and its index entry
// corrected. With `move_forward` the index shifts by the gain; without it, it becomes larger.
uint32_t IndexData::GrowIndexArea(uint32_t blocks, bool move_forward) {
    if (!move_forward && !index_->CanGrow(blocks)) {
        error_ = kDicErrLimit;
        return 0xFFFF;
    }
    uint32_t gain = 0;
    if (data_->data_blocks() > 0) {
        EmptyList* list = data_->FreeList();
        if (!list) return 0xFFFF;
        int user = index_->FindBlock(0);
        int32_t offset_in_run = 0;
        bool zero_free = list->FindRun(0, &offset_in_run) != nullptr;
        // Block 0 is moved if an entry uses it or the free list does not have it. Only a free
        // block 0 that no entry names is taken directly, and that gains a single block.
        if (user >= 0 || !zero_free) {
            int32_t count = static_cast<int32_t>(blocks);
            int32_t moved = data_->MoveBlock(0, &count);
            if (moved < 0) return 0xFFFF;
            if (user >= 0) index_->SetBlock(user, static_cast<uint32_t>(moved));
            if (position_->block == 0) position_->block = moved;
            // More than was asked is not claimed: a moved data block of 3 blocks, with 2 wanted,
            // gains 2.
            gain = std::min<uint32_t>(blocks, static_cast<uint32_t>(count));
        } else {
            if (list->TakeBlock(0) < 0) return 0xFFFF;
            gain = 1;
        }
    } else {
        if (data_->AppendBlocks(blocks) < 0) return 0xFFFF;
        gain = blocks;
    }
    Changed();
    // Clearing comes before ShiftStart, while 0 to gain - 1 still name the blocks being handed
    // over. After the shift the same numbers would name the data that follows.
    if (data_->ZeroBlocks(0, gain) < 0) return 0xFFFF;
    data_->ShiftStart(static_cast<int32_t>(gain));
    if (move_forward)
        index_->MoveForward(gain);
    else
        index_->Resize(static_cast<int32_t>(gain));
    return gain;
}

int IndexData::EditDone() {
    // Blocks the edit gave back but could not register as free (the free
    // chain failed to load) would be lost to the file: the edit fails.
    if (data_->TakeFreeLoss()) {
        if (!error_) error_ = kDicErrRead;
        return -1;
    }
    // A step that was refused for lack of index room and succeeded after growth leaves its error
    // number behind, so a completed edit clears it.
    error_ = 0;
    return 0;
}

// Closes up to `holes` free runs and answers how many it closed, or -1. A hole is closed by moving
// the used blocks between it and the next free run down, which joins the two runs. The last run
// has no run after it and is left where it is.
int IndexData::Compact(int holes) {
    if (!index_ || index_->Count() == 0) return 0;
    TDataBuf* own = data_->buffer();
    EmptyList* list = data_->FreeList();
    if (!list) return -1;
    list->Normalize();
    int closed = 0;
    size_t i = 0;
    // The runs are listed again only after a hole was closed: passing over
    // holes left alone changes nothing, and listing them at each one made
    // a compaction quadratic in the free runs of a large file.
    auto runs = list->Runs();
    bool listed = true;
    while (closed < holes) {
        if (!listed) {
            runs = list->Runs();
            listed = true;
        }
        if (i + 1 >= runs.size()) break;
        int32_t hole = runs[i].first;
        int32_t hole_count = runs[i].second;
        int32_t from = hole + hole_count;
        int32_t next = runs[i + 1].first;
        // A hole is worth closing only if at most 20 blocks must be moved for each block of it.
        // With 50 used blocks behind it, a hole of 2 is passed over (40 < 50) and one of 3 is
        // closed.
        if (int64_t{20} * hole_count < next - from) {
            ++i;
            continue;
        }
        // The stretch moves down by the hole's size in windows of whole data
        // blocks, each taken in one read and put back in one write; after
        // each window the moved blocks' entries and the hole follow, so a
        // failure leaves every entry on its block and the hole free. A block
        // the buffer holds keeps its image, which the move leaves equal to
        // the file at the new place.
        const uint32_t window = std::max<uint32_t>(1, kCompactWindowBytes / data_->block_size());
        // Blocks are moved from the file: a changed image of one of them is
        // written first (any other stays in the buffer, unwritten).
        int32_t held = own->current_block();
        if (own->dirty() && held >= from && held < next && !own->Flush()) return -1;
        int32_t p = from;
        while (p < next) {
            uint32_t want = std::min<uint32_t>(window, static_cast<uint32_t>(next - p));
            if (!data_->ReadBlocks(p, want, &compact_image_)) return -1;
            // The data blocks the window holds whole (a longer one is read
            // whole on its own).
            moves_.clear();
            uint32_t at = 0;
            while (at < want) {
                // The low 15 bits of the first word give the data block's size in blocks, with 0
                // standing for 1. The remaining bit does not belong to the count.
                uint32_t word = ReadLE16(compact_image_.data() + size_t{at} * data_->block_size());
                uint32_t c = (word & 0x7FFF) ? (word & 0x7FFF) : 1;
                // A data block that would cross the window's end waits for the next window, unless
                // it is the first. With a window of 256 and sizes 100, 100, 100, two are moved; a
                // first one of 300 makes `at` 300, and the window is read again at that size.
                if (at + c > want && at > 0) break;
                int e = index_->FindBlock(static_cast<uint32_t>(p) + at);
                // A stretch without free runs should consist of blocks that entries name, ending
                // exactly at the next run. Anything else is reported before this window is
                // written.
                if (e < 0 || p + static_cast<int64_t>(at) + c > next) {
                    error_ = kDicErrDamaged;
                    return -1;
                }
                moves_.push_back({e, at});
                at += c;
            }
            if (at > want && !data_->ReadBlocks(p, at, &compact_image_)) return -1;
            // The hole travels upward as the data moves down. With a hole of 3 at block 10, the
            // window from 13 goes to 10; after 200 blocks the hole is at 210, and the window from
            // 213 goes there.
            int32_t to = p - hole_count;
            if (!data_->WriteBlocks(to, compact_image_.data(), at)) {
                // The write may have replaced part of a block the buffer holds, so the buffer
                // forgets its block and reads from the file next time.
                own->set_current_block(-1);
                return -1;
            }
            for (auto [e, offset] : moves_) {
                if (held == p + static_cast<int32_t>(offset)) own->set_current_block(to + static_cast<int32_t>(offset));
                index_->SetBlock(e, static_cast<uint32_t>(to) + offset);
            }
            // The hole, a whole run of the normalised list, follows the
            // window up; sorting the whole list again at every window cost
            // more than the move itself.
            if (list->MoveRunUp(to, static_cast<int32_t>(at)) < 0) {
                list->TakeBlocks(to, hole_count);
                list->Register(to + static_cast<int32_t>(at), hole_count);
                list->Normalize();
            }
            p += static_cast<int32_t>(at);
        }
        Changed();
        ++closed;
        // The closed hole has merged with the run behind it. Since i stays, the larger run is
        // judged next, which may now be worth closing.
        listed = false;
    }
    return closed;
}

void IndexData::TrimFreeSpace() {
    if (!data_ || !data_->HasFreeList()) return;
    EmptyList* list = data_->FreeList();
    uint32_t bs = data_->block_size();
    // The index gives back 8 blocks when at least 16 are free, so 8 or more remain for new entries
    // and the area does not shrink and grow by turns. Once the start has moved down, these are
    // data blocks 0 to 7 and are registered as free.
    if (index_->FreeBytes() >= 16 * bs && index_->AreaSize() >= 16 * bs) {
        data_->ShiftStart(-8);
        index_->Resize(-8);
        list->Register(0, 8);
        list->Normalize();
        Changed();
    }
    auto runs = list->Runs();
    if (runs.empty()) return;
    auto run = runs.back();
    for (auto& r : runs)
        if (r.second >= 0x7FFF) {
            run = r;
            break;
        }
    // The file can be shortened only by a run that reaches its end: in 500 blocks, a run of 20 at
    // 480 is cut. The run leaves the free list first, so that the list does not name blocks beyond
    // the end.
    if (static_cast<uint32_t>(run.first + run.second) == data_->data_blocks()) {
        list->TakeBlocks(run.first, run.second);
        data_->CutAt(run.first);
        data_->TruncateToEnd();
    }
}

// Stores for each entry the number of blocks up to and including its own. With 500 entries or more
// and `quick` not set, the count word is read for one entry in eight and the seven after it reuse
// that size, so the sums are an estimate. A word that cannot be read, or a count of 0, is taken as
// 1.
void IndexData::BuildProgressTable(bool quick) {
    int count = index_ ? index_->Count() : 0;
    progress_.assign(static_cast<size_t>(count), 0);
    uint32_t sum = 0;
    uint32_t last = 1;
    for (int i = 0; i < count; ++i) {
        if (quick || count < 500 || i % 8 == 0) {
            int32_t word = data_->buffer()->GetCountWord(static_cast<int32_t>(index_->Block(i)));
            last = word > 0 && (word & 0x7FFF) ? static_cast<uint32_t>(word & 0x7FFF) : 1;
        }
        sum += last;
        progress_[static_cast<size_t>(i)] = sum;
    }
}

int IndexData::ProgressPercent(AllSearchParam* c) {
    if (!c) c = &cursor_;
    int count = index_ ? index_->Count() : 0;
    if (count == 0) return 0;
    // The table is rebuilt when the number of entries differs from its size, so after an edit that
    // keeps that number the old sums go on serving. For sizes 1, 1, 1 and 5 the sums are 1, 2, 3
    // and 8, and the third entry shows 300 / 8 = 37 percent.
    if (progress_.size() != static_cast<size_t>(count)) BuildProgressTable(false);
    // Before the first entry nothing is done; after the last all of it.
    if (c->entryIndex < 0) return 0;
    if (c->entryIndex >= count) return 100;
    uint64_t total = progress_.back() ? progress_.back() : 1;
    return static_cast<int>(uint64_t{progress_[static_cast<size_t>(c->entryIndex)]} * 100 / total);
}

// Does nothing without a trace file name, so callers need no check of their own. Problems with the
// log file are ignored, because tracing must not make a dictionary call fail.
void IndexData::Trace(const char* format, ...) {
    if (trace_file_.IsEmpty()) return;
    char line[4096 * 3];
    std::time_t now = std::time(nullptr);
    std::tm t;
    localtime_r(&now, &t);
    int head = std::snprintf(line, sizeof line, "%02d/%02d/%02d %02d:%02d:%02d : ", t.tm_year % 100, t.tm_mon + 1,
                             t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec);
    va_list args;
    va_start(args, format);
    std::vsnprintf(line + head, sizeof line - static_cast<size_t>(head), format, args);
    va_end(args);
    __tnstrW text(line, true);
    // The time stamp takes 20 characters, so the message itself is cut at 4096 units.
    std::u16string out(text.c_str(), std::min<size_t>(text.Length(), 4096 + static_cast<size_t>(head)));
    out += u"\r\n";
    std::string bytes;
    for (char16_t u : out) {
        // The log is UTF-16 with the low byte first, whatever the byte order of the machine.
        bytes.push_back(static_cast<char>(u & 0xFF));
        bytes.push_back(static_cast<char>(u >> 8));
    }
    // Opening in append mode for each line means that lines already written do not depend on a
    // later close.
    int fd = Fio().Open(Utf8(trace_file_.c_str()), kFioWrite | kFioCreate | kFioAppend, 0600);
    if (fd < 0) return;
    for (size_t done = 0; done < bytes.size();) {
        ssize_t w = Fio().Write(fd, bytes.data() + done, bytes.size() - done);
        if (w <= 0) break;
        done += static_cast<size_t>(w);
    }
    Fio().Close(fd);
}

// Copies the file as it is on disk, so edits still held in memory are not in the copy unless
// FlushLayers ran before. It acts only if the dictionary was changed while traced and Open was
// told to set a backup folder.
bool IndexData::BackupCopy() {
    if (!tracing_ || !changed_while_tracing_ || backup_folder_.IsEmpty() || !data_ || !data_->file()) return false;
    const std::u16string& name = data_->file()->name();
    std::string source = Utf8(name.c_str());
    std::string target = DicBackupName(source, Utf8(backup_folder_.c_str()), std::time(nullptr));
    int in = Fio().Open(source, kFioRead);
    if (in < 0) {
        Trace("Open error for the backup");
        return false;
    }
    int out = Fio().Open(target, kFioWrite | kFioCreate | kFioTruncate, 0600);
    if (out < 0) {
        Fio().Close(in);
        Trace("Cannot backup : %s", target.c_str());
        return false;
    }
    std::unique_ptr<uint8_t[]> piece(new (std::nothrow) uint8_t[0x10000]);
    bool ok = piece != nullptr;
    if (!ok) Trace("Memory error for the backup");
    while (ok) {
        ssize_t r = Fio().Read(in, piece.get(), 0x10000);
        if (r <= 0) break;
        ssize_t w = Fio().Write(out, piece.get(), static_cast<size_t>(r));
        if (w != r) {
            Trace("write length error : %d->%d", static_cast<int>(r), static_cast<int>(w));
            ok = false;
        }
    }
    Fio().Close(in);
    Fio().Close(out);
    // Cleared after a copy that was made, so another call copies again only after a further
    // change; when writing failed, the flag stays and the next call tries again.
    if (ok) changed_while_tracing_ = false;
    return ok;
}

// Drops the file's own folder and adds a local time stamp: "a/b.dic" with the folder "t" gives
// "t/b.dic" followed by the stamp. The stamp counts whole seconds, so two calls for one file
// within a second give the same name.
std::string DicBackupName(const std::string& file, const std::string& folder, std::time_t when) {
    std::tm t;
    localtime_r(&when, &t);
    char stamp[64];
    std::snprintf(stamp, sizeof stamp, ".%02d%02d%02d_%02d%02d%02d_bak", t.tm_year % 100, t.tm_mon + 1, t.tm_mday,
                  t.tm_hour, t.tm_min, t.tm_sec);
    size_t slash = file.rfind('/');
    std::string base = slash == std::string::npos ? file : file.substr(slash + 1);
    std::string path = folder;
    if (!path.empty() && path.back() != '/') path += '/';
    return path + base + stamp;
}

// Shortens the key in place. With max_length 10 and a two-byte character in the tenth and eleventh
// bytes, the cut falls after the ninth, so no half character remains. If the key cannot be turned
// into text, it is cut at max_length bytes.
void CutKey(uint8_t* key, size_t max_length) {
    size_t length = KeyLen(key);
    if (length <= max_length) return;
    // Key bytes decode and re-encode unchanged on the default context, so
    // the cut can be made between characters.
    kstr k(key, DefaultCodeContext());
    const char16_t* wide = k.GetWide();
    size_t cut = wide ? EncodeCutAtCharacter(wide, key, max_length) : max_length;
    key[cut] = 0;
}

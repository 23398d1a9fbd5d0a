/*
 * Runs one dictionary file from creation or opening, through lookups and edits, to closing. A
 * lookup takes the read lock, makes sure a file handle exists, and brings the copy up to date with
 * its text mirror before it searches. An edit reopens the file for writing if need be, changes a
 * record, then flushes layers, header and journal in that order; a failed edit goes to
 * AbandonChange, which drops the layers and opens the file again. Between uses the handle may be
 * given up while the layers stay in memory, and the saved time and size decide whether those
 * layers still match the file. Two process-wide lists, each under its own mutex, hold the
 * dictionaries waiting for a temporary close and those whose mirror text is behind.
 */
#include "dictionary/qarn_base.h"

#include <sys/random.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <map>
#include <mutex>
#include <string_view>
#include <thread>
#include <vector>

#include "dictionary/dic_bytes.h"
#include "dictionary/dic_dec.h"
#include "dictionary/kstr.h"
#include "dictionary/linked_file_path.h"
#include "dictionary/mirror_notice.h"
#include "dictionary/qarn_index.h"
#include "dictionary/shared_dic_client.h"
#include "foundation/file_io.h"
#include "foundation/logs.h"

namespace {

// Null until a converter is set; ReloadMirror and WriteMirrorBack then return false and leave both
// copies as they are.
std::atomic<MirrorConverter*> g_converter{nullptr};

// Guards the list head and the next_listed_ and listed_time_ fields of the dictionaries linked
// into it. It is not recursive, so TempClose must not be called with it held.
std::mutex g_list_lock;
QarnBase* g_list_head = nullptr;
// Milliseconds a dictionary stays on the list before TempCloseIdle closes its file.
std::atomic<uint32_t> g_close_delay{500};
std::atomic<uint32_t> g_default_lang_id{0};

// Guards g_modified_mirrors, whose keys are plain pointers: a dictionary must be erased from the
// map before it is destroyed.
std::mutex g_mirror_lock;
std::map<QarnBase*, int> g_modified_mirrors;

// Seconds from the start of 1601 to the start of 1970, added to a Unix time so that StatFile can
// count from the earlier date.
constexpr int64_t kEpochDelta = 11644473600LL;
constexpr int kRetries = 32;

// A steady clock, so setting the system time neither shortens nor stretches a delay. The values
// are good only for differences within this process and are not comparable with file times.
uint64_t TickMs() {
    return static_cast<uint64_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count());
}

// A null key counts as empty, which lets CheckEditKey and RenameKey refuse both with the same
// test.
size_t KeyLength(const uint8_t* key) { return key ? std::strlen(reinterpret_cast<const char*>(key)) : 0; }

// Gives the time in units of 100 ns since 1601. Both outputs are left untouched on failure, so a
// caller that ignores the result must set them first.
bool StatFile(const char16_t* name, uint64_t* time, int64_t* size) {
    FileStatInfo info;
    if (!name || Fio().StatPath(U16ToUtf8(name), &info) != 0) return false;
    *time = static_cast<uint64_t>(info.mtime_sec + kEpochDelta) * 10000000ULL +
            static_cast<uint64_t>(info.mtime_nsec / 100);
    *size = info.size;
    return true;
}

}  // namespace

void SetMirrorConverter(MirrorConverter* converter) { g_converter.store(converter); }
MirrorConverter* GetMirrorConverter() { return g_converter.load(); }

// Mixes random bytes with bytes picked from the file name. The first eight random bytes are the
// base of the identifier, the last eight choose which name byte is XORed into each position.
void MakeDictionaryIdentifier(const char16_t* file_name, uint8_t out[8]) {
    uint8_t random[16];
    size_t got = 0;
    // getrandom may deliver fewer bytes than asked for or be interrupted by a signal, hence the
    // loop that continues behind what has already arrived.
    while (got < sizeof random) {
        ssize_t r = getrandom(random + got, sizeof random - got, 0);
        if (r < 0) {
            if (errno == EINTR) continue;
            break;
        }
        got += static_cast<size_t>(r);
    }
    if (got < sizeof random) {
        // No system source: the clock still tells two files apart.
        uint64_t t = static_cast<uint64_t>(std::chrono::system_clock::now().time_since_epoch().count());
        // Bytes i and i + 8 take the same clock byte; the XOR with i keeps the two halves from
        // being equal.
        for (size_t i = got; i < sizeof random; ++i) random[i] = static_cast<uint8_t>(t >> (8 * (i % 8))) ^ uint8_t(i);
    }
    size_t name_bytes = 0;
    if (file_name)
        while (file_name[name_bytes / 2]) name_bytes += 2;
    for (int i = 0; i < 8; ++i) {
        uint8_t from_name = 0;
        // An empty or null name leaves from_name at 0, so the identifier is then the random bytes
        // alone, and the remainder below never divides by zero.
        if (name_bytes) {
            // Picks a byte of the UTF-16 name. With the name "ab" name_bytes is 4: a random 6
            // gives 6 % 4 = 2, the low byte of 'b' (0x62), and a random 7 gives 3, the high byte
            // of 'b' (0).
            char16_t unit = file_name[(random[8 + i] % name_bytes) / 2];
            from_name = (random[8 + i] % name_bytes) % 2 ? static_cast<uint8_t>(unit >> 8) : static_cast<uint8_t>(unit);
        }
        out[i] = random[i] ^ from_name;
    }
}

// True for sizes such as 16 or 272 (256 + 16), false for 256, for an empty file and for one that
// cannot be examined.
bool IsSize16Mod256(const char16_t* name) {
    uint64_t t;
    int64_t size;
    return StatFile(name, &t, &size) && size > 0 && size % 256 == 16;
}

// The file buffer reports into this object's error field and is tied to the journal from the
// start, but the journal has no path until CreateFile, OpenFile or EnsureOpenForWrite attaches
// one.
QarnBase::QarnBase() : header_(std::make_unique<DicHeader>()), file_(error_field()) { file_.set_journal(&journal_); }

// CloseFile returns early for a dictionary that is not open, so the map entry is erased here as
// well; otherwise WriteBackAllMirrors could follow a dead pointer.
QarnBase::~QarnBase() {
    QarnBase::Close();
    std::lock_guard<std::mutex> hold(g_mirror_lock);
    g_modified_mirrors.erase(this);
}

bool QarnBase::FindLinkedFile(const char16_t* name, uint32_t flags, __tnstrW& out) {
    return FindLinkedFileIn(name, GetFileName(), link_folders_.c_str(), flags, out);
}

bool QarnBase::ShortLinkName(const char16_t* path, __tnstrW& relative) {
    const __tnstrW global = GlobalLinkFolder();
    return ::ShortLinkName(path, GetFileName(), link_folders_.c_str(), global.c_str(), relative);
}

// In shared mode 2 the new count goes to the file's header at once instead of waiting for the next
// flush.
uint32_t QarnBase::IncModifyCount() {
    uint32_t v = IndexData::IncModifyCount();
    if (shared_mode_ == 2 && file_.IsOpen() && !file_.read_only()) WriteHeader();
    return v;
}

// --- file life -------------------------------------------------------------

HQarnIndex* QarnBase::NewIndex() {
    auto* index = new HQarnIndex(error_field(), &file_);
    if (index_budget_ != kProcessBudget) index->set_resident_budget(index_budget_);
    return index;
}

// Builds an empty dictionary: file, header, then the layers on top. It is shared by Create and
// Clear and does not check whether a dictionary is open, so the caller has to see to that. A
// failure after the file exists closes it again but does not delete it.
int QarnBase::CreateFile(const char16_t* name, const char16_t* title, uint8_t type_flags, int32_t lang_id) {
    if (!header_) {
        set_error(kDicErrNoMemory);
        return -1;
    }
    if (file_.Create(name) < 0) return -1;
    // Forgets extended header items of whatever file this object held before.
    ext_loaded_ = false;
    ext_.Clear();
    ext_dirty_ = false;
    // A lang_id of -1 selects the process-wide default set by SetDefaultLangProcId.
    header_->MakeNew(type_flags, lang_id == -1 ? g_default_lang_id.load() : static_cast<uint32_t>(lang_id));
    header_->SetTitle(title ? title : u"");
    uint8_t id[8];
    MakeDictionaryIdentifier(name, id);
    header_->SetIdentifier(id);
    header_->UpdateCheck();
    if (header_->WriteTo(file_) != 0) {
        file_.Close();
        return -1;
    }
    if (IndexData::Open(NewIndex(), new HQarnData(error_field(), &file_), header_.get()) < 0) {
        file_.Close();
        return -1;
    }
    open_mode_ = kReadWrite;
    open_name_ = name;
    // Attached last, so the writes that create the file come before the journal has a path.
    journal_.Attach(file_.path());
    return 0;
}

// Unlike Clear, which calls CreateFile directly, this refuses an open dictionary and registers the
// name.
int QarnBase::Create(const char16_t* name, const char16_t* title, int /*unused*/, uint8_t type_flags,
                     int32_t lang_id) {
    if (IsOpen()) {
        set_error(kDicErrBadName);
        return -1;
    }
    if (CreateFile(name, title, type_flags, lang_id) < 0) return -1;
    Register(name);
    return PostOpen();
}

// Opens in a fixed order: recovery of an unfinished change, file handle, header, size checks,
// layers, journal, shared client. Each step relies on the one before it, and a failure undoes what
// was set up and returns -1 with the error set.
int QarnBase::OpenFile(const char16_t* name, int mode) {
    if (IsOpen()) {
        set_error(kDicErrBadName);
        return -1;
    }
    // The items belong to the previous file; LoadExtHeader reads the new ones when they are first
    // asked for.
    ext_loaded_ = false;
    ext_.Clear();
    ext_dirty_ = false;
    // In shared mode 2 the client is prepared before the file is touched, but it is opened only
    // once the layers stand.
    if (shared_mode_ == 2) {
        client_ = std::make_unique<Skylex>(this);
        client_->Prepare(name, nullptr);
    }
    // Set before ReadHeader, which passes the read-only bit on to the header's validation.
    open_mode_ = mode;
    DebugLogPrintf("QarnBase::Open: %s", U16ToUtf8(name ? name : u"").c_str());
    // A change that a crashed writer left unfinished is rolled back before
    // anything reads the file.
    if (name && *name) {
        // A relative name is made absolute before recovery: "d.dic" opened from "/home/u" becomes
        // "/home/u/d.dic". If the current folder cannot be read the name is used as given.
        std::string path = U16ToUtf8(name);
        if (!path.empty() && path[0] != '/') {
            char cwd[4096];
            if (::getcwd(cwd, sizeof cwd)) path = std::string(cwd) + "/" + path;
        }
        // With roll_back_on_open_ off nothing is undone here; a journal found once the file is
        // held makes the open fail instead.
        int recovered = roll_back_on_open_ ? RollbackJournal::Recover(path) : 0;
        if (recovered < 0) {
            // The file is whole as of its last change or not at all: either
            // way its structure says nothing yet.
            set_error(recovered == -2 ? kDicErrJournal : kDicErrRead);
            client_.reset();
            return -1;
        }
    }
    bool read_only = (mode & kReadOnly) != 0;
    if ((read_only ? file_.OpenReadOnly(name) : file_.OpenReadWrite(name)) < 0) {
        client_.reset();
        return -1;
    }
    // Undoes the file and the client only. It sets no error, so that must be done before the call,
    // and a failure after IndexData::Open has to close the layers first.
    auto fail = [&] {
        file_.Close();
        client_.reset();
        return -1;
    };
    // Held now, the file has no writer: a journal beside it was left by one
    // that died, and the file may hold half of that change.
    if (!roll_back_on_open_ && RollbackJournal::Pending(file_.path())) {
        set_error(kDicErrJournal);
        return fail();
    }
    if (ReadHeader() < 0) return fail();
    int64_t size = file_.Size();
    int e = header_->CheckAreasStart(size);
    // A writer would put new blocks behind a data area that starts past
    // the end of the file (the file was cut, or the sizes are damaged), and
    // grow the file by as much.
    if (e == 0 && !read_only && size >= 0 && header_->DataAreaOffset() > static_cast<uint64_t>(size)) e = kDicErrRead;
    if (e != 0) {
        set_error(e);
        return fail();
    }
    // A stored index or distribution's blocks are read through a
    // decompressor; without a usable one such a file gives error 28.
    std::unique_ptr<TDicDec> decompressor;
    if (header_->NeedsDecompressor()) {
        decompressor = std::make_unique<TDicDec>();
        if (!decompressor->usable()) decompressor.reset();
    }
    if (IndexData::Open(NewIndex(), new HQarnData(error_field(), &file_), header_.get(),
                        std::move(decompressor)) < 0)
        return fail();
    open_name_ = name;
    // A read-only dictionary gets no journal, as it has no change to undo.
    if (!read_only) journal_.Attach(file_.path());
    PostOpen();
    // The client comes last; if it cannot connect, the local open is taken back as well, and its
    // status is turned into one of the error numbers below.
    if (client_ && !client_->Open(read_only)) {
        int status = client_->status();
        if (status == Skylex::kNoLibrary) {
            DebugLogPrintf("No Skylex.dll");
            set_error(41);
        } else if (status == Skylex::kOpenFailed) {
            set_error(36);
        } else if (status == Skylex::kUnreachable) {
            set_error(42);
        } else {
            DebugLogPrintf("%s:%s:%d", "Dic", "QarnBase::Open", 527);
            set_error(42);
        }
        // Kept aside because the closing steps share the error field and could replace the cause.
        int e = error();
        IndexData::Close();
        journal_.Detach();
        fail();
        set_error(e);
        return -1;
    }
    // Cleared only after every step has succeeded, so a failed open leaves a pending full reopen
    // pending.
    full_reopen_ = false;
    return 0;
}

int QarnBase::Open(const char16_t* name, int mode) { return OpenFile(name, mode); }

// Hands the stored modify count to the index layer, so that FlushOnClose finds a difference only
// after a real change. It also turns write-through back on: a SetFastMode(false) does not outlast
// a reopen.
int QarnBase::PostOpen() {
    set_modify_count(header_->ModifyCount());
    write_through_ = true;
    return 0;
}

// The order matters: the mirror text is written while the converter can still read the dictionary,
// the flush needs the layers, and the file goes only after both. Does nothing on a dictionary that
// is not open.
void QarnBase::CloseFile() {
    if (!IsOpen()) return;
    if (mirror_dirty_) WriteMirrorBack();
    // -1 means not known; the next RefreshMirror or WriteMirrorBack reads the time from the
    // extended header.
    mirror_time_ = -1;
    if (client_) client_->Close();
    // An abandoned change must not be flushed, as that would commit the very edit being thrown
    // away. During a temporary close there is no handle and TempClose has already done the flush.
    close_failed_ = file_.IsOpen() && !abandoning_ && FlushOnClose() < 0;
    IndexData::Close();
    if (client_) client_->AfterClose(&file_);
    if (file_.Close() < 0) close_failed_ = true;
    journal_.Detach();
    client_.reset();
    LeaveTempCloseList();
    temp_closed_ = false;
    opened_for_reading_ = false;
    // Taken only at the end, because WriteMirrorBack above locks the same non-recursive mutex.
    std::lock_guard<std::mutex> hold(g_mirror_lock);
    g_modified_mirrors.erase(this);
}

void QarnBase::Close() { CloseFile(); }

// Throws away the layers without flushing and opens the file again, so that OpenFile can run its
// recovery step and rebuild them from the file. It returns -1 in every case, which lets an edit
// end with "return AbandonChange()". Positions and cached items from before the call are gone.
int QarnBase::AbandonChange() {
    // The reopen would overwrite the error that made the edit fail, and that is the one the caller
    // needs.
    int e = error();
    // The abandoning_ test keeps a failure inside the reopen from starting the whole sequence
    // again.
    if (!file_.IsOpen() || file_.read_only() || abandoning_) return -1;
    __tnstrW name = open_name_;
    int32_t mode = open_mode_;
    bool mirror_dirty = mirror_dirty_;
    abandoning_ = true;
    mirror_dirty_ = false;  // nothing of the failed change goes back to the text
    CloseFile();
    abandoning_ = false;
    if (OpenFile(name.c_str(), mode) < 0)
        DebugLogPrintf("reopen after a failed change: error %d", error());
    else
        mirror_dirty_ = mirror_dirty;
    set_error(e);
    return -1;
}

// Last step of a flush. A failed write-back leaves the journal in place, so the change can still
// be undone; with no active journal the write-back alone is the commit.
bool QarnBase::Commit() {
    // The journal goes only once the file itself holds the change.
    if (file_.WriteBack() < 0) return false;
    if (!journal_.active() || journal_.Commit() == 0) return true;
    DebugLogPrintf("journal commit failed: %s", file_.path().c_str());
    set_error(kDicErrRead);
    return false;
}

// Writes out the layers and, only if something changed, the header. Returns 0 or -1, and goes on
// after a failed step but then withholds the commit.
int QarnBase::FlushOnClose() {
    if (!file_.IsOpen() || file_.read_only() || !data()) return 0;
    int rc = FlushLayers();
    bool header_changed = false;
    // Catches changes that raised the modify count without a block having been written yet.
    if (modify_count() != header_->ModifyCount()) {
        header_->SetModifyCount(modify_count());
        header_changed = true;
    }
    // A failed step of the extended header keeps the change from counting
    // as committed; a resize wrote the file, so the header follows below.
    if (ext_dirty_ && SaveExtHeader() < 0) rc = -1;
    // Opening a dictionary just to read it passes this test as unchanged, so its header and update
    // count stay as they were. Otherwise the update count rises by one here, however many blocks
    // were written.
    if (file_.write_count() != file_.write_count_at_open() || header_changed) {
        header_->SetUpdateCount(header_->UpdateCount() + 1);
        if (WriteHeader() < 0) rc = -1;
        if (tracing() && changed_while_tracing()) BackupCopy();
        // Moves the baseline, so that a second call without new writes does not raise the update
        // count again.
        file_.set_write_count_at_open(file_.write_count());
    }
    if (rc == 0 && !Commit()) rc = -1;
    return rc;
}

int QarnBase::ReadHeader() {
    int e = header_->ReadFrom(file_);
    if (e == 0) e = header_->Validate(DicHeader::kKindQarn, (open_mode_ & kReadOnly) != 0);
    if (e != 0) {
        set_error(e);
        return -1;
    }
    return 0;
}

int QarnBase::WriteHeader() {
    // With both layers present the header is filled from their current counts, so a flush has to
    // run FlushLayers first. Without them only the header's check is renewed.
    if (data() && index()) {
        DicHeader::Counts counts;
        counts.records = data()->record_count();
        counts.index_area_bytes = index()->AreaSize();
        counts.index_entries = static_cast<uint32_t>(index()->Count());
        counts.data_blocks = data()->data_blocks();
        counts.first_free = data()->first_free();
        counts.wide_index = index()->NeedsWideNumbers();
        counts.modify_count = modify_count();
        header_->PrepareWrite(counts);
    } else {
        header_->UpdateCheck();
    }
    if (header_->WriteTo(file_) != 0) return -1;
    return 0;
}

// On a closed object the named file is read into this object's own header. The pointer returned is
// that header, so the next open or GetHeader changes what it shows.
const DicHeader* QarnBase::GetHeader(const char16_t* name, int64_t* out_size) {
    if (IsOpen()) {
        // During a temporary close there is no handle to ask, so the size noted at that close is
        // given.
        if (out_size) *out_size = file_.IsOpen() ? file_.Size() : saved_size_;
        return header_.get();
    }
    // Only a regular file can be a dictionary: a FIFO would block the
    // reader and a device answer anything.
    FileStatInfo info;
    std::string path = name ? U16ToUtf8(name) : std::string();
    if (path.empty() || Fio().StatPath(path, &info) != 0) {
        set_error(kDicErrNoFile1);
        return nullptr;
    }
    if (!info.is_regular) {
        set_error(info.is_dir ? kDicErrFolder : kDicErrNotDictionary);
        return nullptr;
    }
    FileBuf probe(error_field());
    if (probe.OpenReadOnly(name) < 0) return nullptr;
    int e = header_->ReadFrom(probe);
    if (e == 0) e = header_->Validate(DicHeader::kKindQarn, true);
    if (out_size) *out_size = probe.Size();
    probe.Close();
    if (e != 0) {
        set_error(e);
        return nullptr;
    }
    return header_.get();
}

// The name member keeps its text after a close, but a closed dictionary answers with an empty
// string.
const char16_t* QarnBase::GetFileName() const { return IsOpen() ? open_name_.c_str() : u""; }

// Empties the dictionary by creating its file anew under the same name. Title bytes, identifier,
// language, type flags and extended header items are carried over; the records are not. Returns -1
// if creating, opening or saving the kept items fails.
int QarnBase::Clear(bool reopen_read_write) {
    if (!IsOpen()) {
        set_error(kErrClosed);
        return -1;
    }
    __tnstrW name = open_name_;
    int mode = open_mode_;
    // A full copy, because CreateFile builds a new header in place of the old one.
    DicHeader kept = *header_;
    LoadExtHeader();
    // Both CreateFile and OpenFile clear ext_, so the items are copied one by one into a separate
    // array first. Each item's bytes begin with its name, which serves as the key for reading its
    // value.
    THeaderArray kept_items;
    for (int i = 0; i < ext_.Count(); ++i) {
        const THeaderItem& item = ext_.Item(i);
        const char* item_name = reinterpret_cast<const char*>(item.bytes.get());
        uint32_t value_length = 0;
        const uint8_t* value = ext_.Get(item_name, &value_length);
        kept_items.Set(item_name, value, value_length);
    }
    CloseFile();
    __tnstrW mirror = mirror_source_;
    // With no source set, AfterChange and ReadyToRead leave the mirror alone while the file is
    // being rebuilt. It is put back at the end on success and failure alike.
    mirror_source_.Clear();
    int rc = 0;
    if (CreateFile(name.c_str(), u"", kept.TypeFlags(), static_cast<int32_t>(kept.LangProcId())) < 0) {
        DebugLogPrintf("%d: Create error : %d", 666, error());
        rc = -1;
    } else {
        PostOpen();
        header_->SetTitleBytes(kept.bytes() + DicHeader::kTitle, kept.TitleByteLength());
        // CreateFile has just drawn a new random identifier; the old one is restored so that the
        // emptied file is still the same dictionary.
        header_->SetIdentifier(kept.Identifier());
        CloseFile();
        // ReloadMirror asks for read-write here whatever the former mode was, since it fills the
        // emptied file next.
        if (OpenFile(name.c_str(), reopen_read_write ? kReadWrite : mode) < 0) {
            DebugLogPrintf("%d: Open error : %d", 675, error());
            rc = -1;
        } else if (LoadExtHeader()) {
            ext_ = std::move(kept_items);
            ext_dirty_ = true;
            if (SaveExtHeader() < 0 || !Flush()) rc = -1;
        }
    }
    mirror_source_ = mirror;
    return rc;
}

// Commits the change so far. It writes the header each time and leaves the update count alone,
// unlike FlushOnClose. A closed or read-only dictionary has nothing to write and counts as
// success.
bool QarnBase::Flush() {
    if (temp_closed_) return true;
    if (!file_.IsOpen() || file_.read_only() || !data()) return true;
    int rc = FlushLayers();
    header_->SetModifyCount(modify_count());
    if (WriteHeader() < 0) rc = -1;
    if (rc == 0 && !Commit()) rc = -1;
    return rc == 0;
}

void QarnBase::BeginChange() { ++change_depth_; }

// Only the outermost call decides: at depth 2 the inner call lowers it to 1 and returns true, the
// outer one reaches 0 and flushes. False means the change was dropped, either because keep was
// false or because the flush failed. With write-through off a kept change waits for a later flush.
bool QarnBase::CommitChange(bool keep) {
    if (change_depth_ > 0 && --change_depth_ > 0) return true;
    if (keep && (!write_through_ || Flush())) return true;
    AbandonChange();
    return false;
}

int QarnBase::SetFastMode(bool write_through, bool block_cache) {
    // Edits gathered while write-through was off are flushed before it comes on again.
    if (!write_through_ && write_through) Flush();
    // Shared mode 2 does not allow write-through to be switched off.
    write_through_ = shared_mode_ == 2 ? true : write_through;
    (void)block_cache;  // the data layer keeps its own block cache policy
    return 0;
}

// --- temporary close -------------------------------------------------------

void QarnBase::SetTempCloseDelay(uint32_t ms) { g_close_delay.store(ms); }

void QarnBase::LeaveTempCloseList() {
    // The dictionary goes on the list only through its own deferred
    // TempClose, on the thread that reads and writes it and never inside one
    // of its reads or writes, so a false seen here is not stale.
    if (!listed_.load(std::memory_order_acquire)) return;
    std::lock_guard<std::mutex> hold(g_list_lock);
    // Tested again under the lock, as the first look was made without it.
    if (!listed_) return;
    // Walking the links rather than the nodes lets the head and a middle entry be unlinked in the
    // same way.
    for (QarnBase** p = &g_list_head; *p; p = &(*p)->next_listed_) {
        if (*p == this) {
            *p = next_listed_;
            break;
        }
    }
    next_listed_ = nullptr;
    listed_.store(false, std::memory_order_release);
}

// With defer set this only puts the dictionary on the list; TempCloseIdle later calls it again
// with defer off to release the file. The layers stay in memory, so a reopen costs little if the
// file has not changed meanwhile.
bool QarnBase::TempClose(bool defer) {
    if (!file_.IsOpen() || temp_closed_) {
        set_error(kErrNotOpen);
        return false;
    }
    if (full_reopen_) {
        temp_closed_ = true;
        return true;
    }
    if (defer) {
        std::lock_guard<std::mutex> hold(g_list_lock);
        // A second deferred close keeps the first time stamp. Reads and writes take the dictionary
        // off the list, so the delay runs anew after each use.
        if (!listed_) {
            listed_time_ = TickMs();
            listed_.store(true, std::memory_order_release);
            next_listed_ = g_list_head;
            g_list_head = this;
        }
        return true;
    }
    LeaveTempCloseList();
    // Must be worked out before FlushOnClose, which moves the baseline this compares with.
    bool was_written = !file_.read_only() && file_.write_count() != file_.write_count_at_open();
    // A handle reopened just for reading has nothing to flush.
    if (!opened_for_reading_) FlushOnClose();
    file_.Flush();
    // ReopenCheck compares this time and size with the file to tell whether the layers in memory
    // are still good.
    saved_time_ = file_.GetFileTime();
    saved_size_ = file_.Size();
    file_.Close();
    journal_.Detach();
    // Closing a written file can still move its time, so it is read again through a fresh handle;
    // a stale value would make the next use reload everything. If the probe fails the earlier
    // value stands.
    if (was_written) {
        FileBuf probe(error_field());
        if (probe.OpenReadOnly(open_name_.c_str()) == 0) {
            saved_time_ = probe.GetFileTime();
            probe.Close();
        } else {
            DebugLogPrintf("Failed to open to get filetime: %s", U16ToUtf8(open_name_.c_str()).c_str());
        }
    }
    opened_for_reading_ = false;
    temp_closed_ = true;
    return true;
}

// Closes every dictionary whose delay has run out and returns true while others still wait, which
// tells the caller to come back.
bool QarnBase::TempCloseIdle() {
    for (;;) {
        QarnBase* due = nullptr;
        {
            std::lock_guard<std::mutex> hold(g_list_lock);
            uint64_t now = TickMs();
            // With the default delay of 500, a dictionary listed at tick 1000 is due from tick
            // 1500 on.
            for (QarnBase* p = g_list_head; p; p = p->next_listed_)
                if (now - p->listed_time_ >= g_close_delay.load()) {
                    due = p;
                    break;
                }
            if (!due) return g_list_head != nullptr;
        }
        // Called outside the lock, since TempClose takes it again to leave the list. A dictionary
        // that cannot be closed is unlinked, or the loop would pick it forever.
        if (!due->TempClose(false)) due->LeaveTempCloseList();
    }
}

bool QarnBase::RetryOpen(const char16_t* name, bool read_only, int id_byte) {
    // The low six bits of the chosen header byte lengthen the pause: 0x45 gives 5 and so 105 ms,
    // and the range is 100 to 163 ms. With 32 tries and no wait after the last, the pauses add up
    // to between 3.1 and about 5.1 seconds.
    int pause = 100 + (header_->bytes()[id_byte] & 0x3F);
    for (int attempt = 0; attempt < kRetries; ++attempt) {
        if ((read_only ? file_.OpenReadOnly(name) : file_.OpenReadWrite(name)) == 0) return true;
        if (attempt + 1 < kRetries) std::this_thread::sleep_for(std::chrono::milliseconds(pause));
    }
    return false;
}

// Decides whether the layers in memory may go on being used. If time and size are as saved it
// returns true with the file still closed, and the caller opens a handle; otherwise everything is
// closed and opened anew, and the file is then open. Callers tell the two apart by file_.IsOpen().
bool QarnBase::ReopenCheck() {
    if (!full_reopen_) {
        FileBuf probe(error_field());
        bool opened = false;
        int pause = 100 + (header_->bytes()[219] & 0x3F);
        for (int attempt = 0; attempt < kRetries && !opened; ++attempt) {
            opened = probe.OpenReadOnly(open_name_.c_str()) == 0;
            if (!opened && attempt + 1 < kRetries) std::this_thread::sleep_for(std::chrono::milliseconds(pause));
        }
        if (!opened) {
            DebugLogPrintf("Open erorr : %d : %s", error(), U16ToUtf8(open_name_.c_str()).c_str());
            set_error(kDicErrBadName);
            return false;
        }
        uint64_t t = probe.GetFileTime();
        int64_t size = probe.Size();
        probe.Close();
        if (t == saved_time_ && size == saved_size_) return true;
    }
    DebugLogPrintf("Change length or date - full open: %d", full_reopen_ ? 1 : 0);
    // Stops a nested call made from within the close and open below.
    if (reopening_) return false;
    reopening_ = true;
    __tnstrW name = open_name_;
    int mode = open_mode_;
    CloseFile();
    bool ok = false;
    int pause = 100 + (header_->bytes()[220] & 0x3F);
    for (int attempt = 0; attempt < kRetries && !ok; ++attempt) {
        ok = OpenFile(name.c_str(), mode) == 0;
        // Only a sharing conflict is worth waiting for; another error ends the tries at once.
        if (!ok && error() != kDicErrSharing) break;
        if (!ok && attempt + 1 < kRetries) std::this_thread::sleep_for(std::chrono::milliseconds(pause));
    }
    if (!ok) {
        // Keep the object pointing at its file, so that a later check tries
        // the full open again.
        open_name_ = name;
        open_mode_ = mode;
        full_reopen_ = true;
        temp_closed_ = true;
        // No real file has this size, so a later comparison cannot match by accident.
        saved_size_ = -1;
        DebugLogPrintf("ODA Open retry error!! : %s, %d", U16ToUtf8(name.c_str()).c_str(), error());
    }
    reopening_ = false;
    opened_for_reading_ = false;
    return ok;
}

bool QarnBase::EnsureOpenForRead() {
    // While the converter works on the dictionary its own lookups come through here; they must use
    // it as it stands and not start a reopen.
    if (mirror_busy_) return true;
    // A dictionary closed outright has no layers left to read from; only a
    // temporary close is undone here.
    if (!IsOpen()) {
        set_error(kDicErrNotReady);
        return false;
    }
    LeaveTempCloseList();
    // A handle opened for reading is enough here, even though EnsureOpenForWrite would replace it.
    if ((!temp_closed_ || opened_for_reading_) && !full_reopen_) return true;
    if (!ReopenCheck()) return false;
    // ReopenCheck leaves the file open only after a full reopen. When the layers were kept, a
    // read-only handle will do, and the flag set below tells a later write to swap it.
    if (!file_.IsOpen()) {
        uint64_t started = TickMs();
        if (!RetryOpen(open_name_.c_str(), true, 218)) {
            DebugLogPrintf("Open error@ODAROnlyOpen : %d %d %d", error(), static_cast<int>(TickMs() - started), kRetries);
            set_error(kDicErrBadName);
            return false;
        }
        opened_for_reading_ = true;
    }
    temp_closed_ = false;
    return true;
}

// Returns 1 when the file is ready to be written and 0 on failure. The second round is for a file
// that changed between the check and the moment the write handle was obtained.
int QarnBase::EnsureOpenForWrite() {
    for (int round = 0; round < 2; ++round) {
        LeaveTempCloseList();
        if (!temp_closed_ && !opened_for_reading_ && !full_reopen_) return 1;
        // EnsureOpenForRead has already matched the layers with the file, so only the handle is
        // exchanged. A dictionary opened read-only keeps the one it has.
        if (opened_for_reading_) {
            if ((open_mode_ & kReadOnly) == 0) file_.Close();
            opened_for_reading_ = false;
        } else if (!ReopenCheck()) {
            DebugLogPrintf("ODAReopenCommon error");
            return 0;
        }
        if (file_.IsOpen()) {
            temp_closed_ = false;
            return 1;
        }
        bool read_only = (open_mode_ & kReadOnly) != 0;
        if (RetryOpen(open_name_.c_str(), read_only, 217)) {
            // Looked at again now that the write handle is held: another program may have written
            // in between, and the layers would then be out of date. The next round does a full
            // reopen.
            if (!read_only && file_.GetFileTime() != saved_time_) {
                DebugLogPrintf("Full Reopen: %d %d", 0, 0);
                file_.Close();
                full_reopen_ = true;
                continue;
            }
            // TempClose detached the journal; without this the next edit could not be rolled back.
            if (!read_only) journal_.Attach(file_.path());
            file_.set_write_count_at_open(file_.write_count());
            temp_closed_ = false;
            return 1;
        }
        DebugLogPrintf("Open error@ODAReopen : %d", error());
        // Leaves the dictionary marked as temporarily closed, with a size that cannot match, so
        // the next use goes through a full reopen.
        if (!temp_closed_) {
            temp_closed_ = true;
            saved_size_ = -1;
        }
        return 0;
    }
    return 0;
}

// --- extended header -------------------------------------------------------

bool QarnBase::LoadExtHeader() {
    // The items are read once per open. A dictionary without a file handle fails here with a read
    // error, so call this only while the file is open.
    if (ext_loaded_) return true;
    if (!file_.IsOpen()) {
        set_error(kDicErrRead);
        return false;
    }
    ext_dirty_ = false;
    ext_.Clear();
    // The items are parsed only inside the area the header gives: a damaged
    // length ends the list instead of reading into the index area.
    int e = ext_.Load(file_, header_->HeaderSize(), header_->ExtHeaderSize());
    if (e != 0) {
        set_error(e);
        return false;
    }
    ext_loaded_ = true;
    return true;
}

// 0 can also mean that the items have not been loaded yet.
uint32_t QarnBase::GetExtHeaderSize() const { return ext_loaded_ ? ext_.StoredSize() : 0; }

// Writes the items directly behind the fixed header. SaveExtHeader must have fitted the area
// first, as no size is checked here. Returns the stored size, 0 when there was nothing to write,
// or -1.
int QarnBase::WriteExtHeader() {
    if (!ext_loaded_) return 0;
    if (ext_.Count() == 0) {
        ext_dirty_ = false;
        return 0;
    }
    std::vector<uint8_t> image = ext_.Serialize();
    if (file_.WriteAt(header_->HeaderSize(), image.data(), static_cast<uint32_t>(image.size())) < 0) {
        set_error(kDicErrRead);
        return -1;
    }
    ext_dirty_ = false;
    return static_cast<int>(ext_.StoredSize());
}

// Returns 1 if the area had to change size, 0 if the items fitted where they were or none were
// loaded, and -1 on failure.
int QarnBase::SaveExtHeader() {
    if (!ext_loaded_) return 0;
    uint32_t wanted = ext_.AreaSize();
    uint32_t have = header_->ExtHeaderSize();
    int rewrote = 0;
    if (wanted != have) {
        // Signed, because the area can shrink: from 1024 to 3072 bytes gives 2 blocks, the other
        // way round gives -2. Unsigned subtraction would wrap in the second case.
        int32_t blocks = (static_cast<int32_t>(wanted) - static_cast<int32_t>(have)) / 1024;
        if (!ResizeExtHeader(blocks)) return -1;
        // Recorded only after the resize has succeeded, so the header does not claim room that is
        // not there.
        header_->SetExtHeaderSize(wanted);
        if (write_through_) {
            // Done before the header is written, since WriteHeader stores the layers' counts as
            // they are at that moment.
            TrimFreeSpace();
            if (WriteHeader() < 0) return -1;
        }
        rewrote = 1;
    }
    if (WriteExtHeader() < 0) return -1;
    if (wanted == 0) ext_dirty_ = false;
    return rewrote;
}

// Reads an optional minus sign and then digits up to the first other character, so "-12x" gives
// -12. A missing item, a failed load and a stored zero all give 0.
int64_t QarnBase::GetExtHeaderInt(const char* name) {
    if (!LoadExtHeader()) return 0;
    const uint8_t* v = ext_.Get(name);
    if (!v) return 0;
    const char* p = reinterpret_cast<const char*>(v);
    bool negative = *p == '-';
    if (negative) ++p;
    int64_t value = 0;
    // Digits are no longer taken once the value is too large to be multiplied by ten, so a long
    // number cannot overflow.
    for (; *p >= '0' && *p <= '9'; ++p)
        if (value < (INT64_MAX - 9) / 10) value = value * 10 + (*p - '0');
    return negative ? -value : value;
}

// Sets one item and saves it; a null value is stored as an empty one. If saving or committing
// fails the change is abandoned, and the items are read from the file again when next needed.
bool QarnBase::SetExtHeaderRaw(const char* name, const char* value) {
    if (!LoadExtHeader()) return false;
    if (!ext_.Set(name, reinterpret_cast<const uint8_t*>(value ? value : ""), static_cast<uint32_t>(SafeStrLen(value)))) {
        set_error(kDicErrNoMemory);
        return false;
    }
    ext_dirty_ = true;
    if (SaveExtHeader() < 0 || (CommitsEachEdit() && !Flush())) {
        ext_dirty_ = false;
        AbandonChange();
        return false;
    }
    return true;
}

bool QarnBase::SetExtHeaderInt(const char* name, int64_t value) {
    return SetExtHeaderRaw(name, std::to_string(value).c_str());
}

// True means only that the items could be loaded: for a missing or empty item out keeps its old
// content. The text is in the default code context, not the dictionary's own, which is used for
// words.
bool QarnBase::GetExtHeaderStr(const char* name, __tnstrW& out) {
    if (!LoadExtHeader()) return false;
    uint32_t n = 0;
    const uint8_t* v = ext_.Get(name, &n);
    if (!v || n == 0) return true;
    kstr text(v, DefaultCodeContext());
    out = text.GetWide();
    return true;
}

bool QarnBase::SetExtHeaderStr(const char* name, const char16_t* value) {
    kstr text(value ? value : u"", DefaultCodeContext());
    const uint8_t* bytes = text.GetKey();
    if (!bytes) {
        set_error(kDicErrNoMemory);
        return false;
    }
    return SetExtHeaderRaw(name, reinterpret_cast<const char*>(bytes));
}

// As with GetExtHeaderStr, a missing item still returns true and leaves out unchanged.
bool QarnBase::GetExtHeaderRaw(const char* name, __tnstrA& out) {
    if (!LoadExtHeader()) return false;
    uint32_t n = 0;
    const uint8_t* v = ext_.Get(name, &n);
    if (v) out.tnstrAssign(reinterpret_cast<const char*>(v), n);
    return true;
}

// --- lookups ---------------------------------------------------------------

bool QarnBase::ReadyToRead() {
    if (!EnsureOpenForRead()) return false;
    // The result is ignored on purpose of the lookup: if the text cannot be loaded, the search
    // runs on whatever the dictionary holds.
    if (!mirror_source_.IsEmpty() && !mirror_busy_) RefreshMirror();
    return true;
}

int QarnBase::Search(const uint8_t* key, bool quick, AllSearchParam* cursor) {
    autolock<TReadWriteLockR> hold(lock());
    if (!ReadyToRead()) return -1;
    return IndexData::Search(key, quick, cursor);
}

int QarnBase::SearchPlace(const uint8_t* key) {
    autolock<TReadWriteLockR> hold(lock());
    if (!ReadyToRead()) return -1;
    return IndexData::SearchPlace(key);
}

bool QarnBase::StartSearch(const char16_t* text, uint32_t mode, QarnRegExp* regexp, AllSearchParam* cursor) {
    autolock<TReadWriteLockR> hold(lock());
    if (!ReadyToRead()) return false;
    return IndexData::StartSearch(text, mode, regexp, cursor);
}

int QarnBase::SearchAt(const char16_t* word, bool backward, bool include, AllSearchParam* cursor) {
    autolock<TReadWriteLockR> hold(lock());
    if (!ReadyToRead()) return -1;
    return JumpWord(word, backward, include, cursor);
}

void QarnBase::SetDefaultLangProcId(uint32_t id) { g_default_lang_id.store(id); }

// Compares the full key bytes at the found place, as callers do not take a result of 1 from Search
// as proof of an exact match. Without a cursor the built-in position is used.
bool QarnBase::KeyAtCursorIs(const uint8_t* key, AllSearchParam* cursor) {
    const QarnBlockPos* pos = cursor ? &cursor->found : position();
    return std::strcmp(reinterpret_cast<const char*>(pos->key), reinterpret_cast<const char*>(key)) == 0;
}

// Returns 1 for an exact match, 0 if the key is absent and -1 on failure. The lock spans search
// and read so that no writer moves the record in between; Search takes it again, so it has to
// allow nesting within a thread.
int QarnBase::ReadKey(const uint8_t* key, Japa* entry, AllSearchParam* cursor) {
    autolock<TReadWriteLockR> hold(lock());
    int r = Search(key, false, cursor);
    if (r < 0) return -1;
    if (r != 1 || !KeyAtCursorIs(key, cursor)) return 0;
    if (entry && ReadRecord(entry, cursor) < 0) return -1;
    return 1;
}

int QarnBase::FindKey(const uint8_t* key, Japa* entry) { return ReadKey(key, entry, nullptr); }

int QarnBase::FindWord(const char16_t* word, Japa* entry) {
    kstr k(word, code_context());
    return FindKey(k.GetKey(), entry);
}

int QarnBase::ReadWord(const char16_t* word, Japa* entry, AllSearchParam* cursor) {
    kstr k(word, code_context());
    return ReadKey(k.GetKey(), entry, cursor);
}

int QarnBase::ExistKey(const uint8_t* key) {
    autolock<TReadWriteLockR> hold(lock());
    int r = Search(key);
    if (r < 0) return -1;
    return r == 1 && KeyAtCursorIs(key) ? 1 : 0;
}

int QarnBase::ExistWord(const char16_t* word) {
    kstr k(word, code_context());
    return ExistKey(k.GetKey());
}

// An absent word and a failed lookup give 0, the same as a word with no bits set.
uint8_t QarnBase::GetAttr(const char16_t* word) {
    Japa entry;
    return FindWord(word, &entry) == 1 ? entry.attribute : 0;
}

// --- edits -----------------------------------------------------------------

bool QarnBase::SharedConnecting() {
    // Edits wait until the shared client has settled its connection; until then they fail as not
    // ready.
    if (shared_mode_ == 2 && client_ && client_->GetConnectState() == Skylex::kConnecting) {
        set_error(kDicErrNotReady);
        return true;
    }
    return false;
}

bool QarnBase::RefuseReadOnly() {
    if (!(open_mode_ & kReadOnly)) return false;
    set_error(kDicErrReadOnly);
    return true;
}

// The writer lock may not be obtained; the edit then ends with a busy error before anything has
// changed.
bool QarnBase::WriterRefused(const autolock<TReadWriteLockW>& hold) {
    if (hold.locked()) return false;
    set_error(kDicErrLockBusy);
    return true;
}

// Refuses read-only files, keys over kMaxKeyBytes and, when record is set, empty keys. The length
// is filled in only on success.
bool QarnBase::CheckEditKey(const uint8_t* key, size_t* length, bool record) {
    if (RefuseReadOnly()) return false;
    size_t n = KeyLength(key);
    if (n > kMaxKeyBytes) {
        set_error(open_mode_ == kLimitedKeys ? kErrLimitedKey : kErrKey);
        return false;
    }
    if (n == 0 && record) {
        set_error(kErrKey);
        return false;
    }
    *length = n;
    return true;
}

void QarnBase::AfterChange(bool flush, bool listener_and_mirror) {
    if (flush && CommitsEachEdit()) Flush();
    if (!listener_and_mirror) return;
    if (listener_) listener_->DictionaryChanged(this);
    // Only the first edit since the last write-back is counted; later ones find mirror_dirty_ set
    // already. WriteMirrorBack takes the count down again.
    if (!mirror_dirty_ && !mirror_source_.IsEmpty()) {
        mirror_dirty_ = true;
        std::lock_guard<std::mutex> hold(g_mirror_lock);
        g_modified_mirrors[this] += 1;
    }
}

// The caller has checked the key, reopened the file and taken the lock if one is used. If stored
// is given and the key exists, the old record is read into it, nothing is changed and 1 is
// returned. Otherwise 0 means the entry was stored.
int QarnBase::DoRecord(const uint8_t* key, size_t length, Japa* entry, Japa* stored) {
    if (SharedConnecting()) return -1;
    int r = SearchPlace(key);
    if (r < 0) return -1;
    if (stored && r == 1 && KeyAtCursorIs(key)) return ReadRecord(stored) < 0 ? -1 : 1;
    // A key that is there already is replaced, never stored twice.
    if (r == 1 && KeyAtCursorIs(key)) {
        if (ReplaceRecord(key, 0, entry) < 0) return AbandonChange();
        if (client_) client_->Update(key, entry);
    } else {
        if (InsertRecord(key, length, entry) < 0) return AbandonChange();
        if (client_) client_->Record(key, entry);
    }
    if (CommitsEachEdit() && !Flush()) return AbandonChange();
    // The flush has been done and checked just above, so only the listener and the mirror remain.
    AfterChange(false, true);
    return 0;
}

int QarnBase::DoUpdate(const uint8_t* key, size_t length, Japa* entry) {
    if (SharedConnecting()) return -1;
    if (ReplaceRecord(key, length, entry) < 0) return AbandonChange();
    if (client_) client_->Update(key, entry);
    if (CommitsEachEdit() && !Flush()) return AbandonChange();
    AfterChange(false, true);
    return 0;
}

int QarnBase::RecordKey(const uint8_t* key, Japa* entry, bool /*check_existing*/) {
    return RecordNewKey(key, entry, nullptr);
}

// The file is made writable before the lock is taken. With use_writer_lock_ off no lock is taken
// here, so the caller must keep other threads away.
int QarnBase::RecordNewKey(const uint8_t* key, Japa* entry, Japa* stored) {
    size_t n = 0;
    if (!CheckEditKey(key, &n, true)) return -1;
    if (!EnsureOpenForWrite()) return -1;
    if (!use_writer_lock_) return DoRecord(key, n, entry, stored);
    autolock<TReadWriteLockW> hold(lock());
    if (WriterRefused(hold)) return -1;
    return DoRecord(key, n, entry, stored);
}

// The entry must not be null while tracing is on, as its texts are read.
void QarnBase::TraceEdit(const char* verb, const char16_t* word, const Japa* entry) {
    if (!tracing()) return;
    Trace("%s : %s /// %s / %s", verb, U16ToUtf8(word ? word : u"").c_str(), entry->translation.ToUtf8().c_str(),
          entry->example.ToUtf8().c_str());
}

int QarnBase::RecordNew(const char16_t* word, Japa* entry, Japa* stored) {
    kstr k(word, code_context());
    return RecordNew(word, k.GetKey(), entry, stored);
}

int QarnBase::RecordNew(const char16_t* word, const uint8_t* key, Japa* entry, Japa* stored) {
    int r = RecordNewKey(key, entry, stored);
    // Traced as a record only when it was one (or failed as one).
    if (r != 1) TraceEdit("record", word, entry);
    // The callback runs only for a record that was stored, not when an existing one was returned
    // with 1.
    if (r == 0 && change_callback_) change_callback_(change_argument_);
    return r;
}

int QarnBase::Record(const char16_t* word, Japa* entry, bool check_existing) {
    TraceEdit("record", word, entry);
    kstr k(word, code_context());
    int r = RecordKey(k.GetKey(), entry, check_existing);
    if (r == 0 && change_callback_) change_callback_(change_argument_);
    return r;
}

// With must_exist set, a key that is not found is recorded as new rather than refused. Without it
// the replacement is tried straight away.
int QarnBase::UpdateKey(const uint8_t* key, Japa* entry, bool must_exist) {
    size_t n = 0;
    if (!CheckEditKey(key, &n, true)) return -1;
    if (!EnsureOpenForWrite()) return -1;
    // A null lock means none is taken, which is why WriterRefused is asked only when one was
    // wanted.
    autolock<TReadWriteLockW> hold(use_writer_lock_ ? lock() : nullptr);
    if (use_writer_lock_ && WriterRefused(hold)) return -1;
    if (must_exist) {
        int r = Search(key);
        if (r < 0) return -1;
        if (r != 1 || !KeyAtCursorIs(key)) return DoRecord(key, n, entry);
    }
    return DoUpdate(key, n, entry);
}

int QarnBase::Update(const char16_t* word, Japa* entry) {
    TraceEdit("update", word, entry);
    kstr k(word, code_context());
    int r = UpdateKey(k.GetKey(), entry, true);
    if (r == 0 && change_callback_) change_callback_(change_argument_);
    return r;
}

int QarnBase::EraseKey(const uint8_t* key) {
    if (RefuseReadOnly()) return -1;
    if (!EnsureOpenForWrite()) return -1;
    autolock<TReadWriteLockW> hold(lock());
    if (WriterRefused(hold)) return -1;
    int r = Search(key);
    if (r < 0) return -1;
    if (r == 1 && KeyAtCursorIs(key)) return EraseCurrent() < 0 ? -1 : 0;
    // Erasing a key that is not there also counts as success, so Erase runs its callback then too.
    return 0;
}

int QarnBase::EraseCurrent() {
    if (RefuseReadOnly()) return -1;
    if (SharedConnecting()) return -1;
    if (!EnsureOpenForWrite()) return -1;
    // Taken before the erase, after which the position no longer has to name this key; the client
    // is told about it further down.
    __tnstrA key(reinterpret_cast<const char*>(position()->key));
    // Within a rename the error is passed up, so that RenameKey abandons the change once and not
    // twice.
    if (IndexData::EraseCurrent() < 0) return renaming_ ? -1 : AbandonChange();
    // Inside a rename the record is stored again under its new key before
    // anything reaches the file's commit point.
    if (renaming_) return 0;
    if (CommitsEachEdit() && !Flush()) return AbandonChange();
    if (client_) client_->Erase(reinterpret_cast<const uint8_t*>(key.c_str()));
    AfterChange(false, true);
    return 0;
}

int QarnBase::Erase(const char16_t* word) {
    if (tracing()) Trace("erase : %s", U16ToUtf8(word ? word : u"").c_str());
    kstr k(word, code_context());
    int r = EraseKey(k.GetKey());
    if (r == 0 && change_callback_) change_callback_(change_argument_);
    return r;
}

// A new_length of 0 means that the key's length is measured here. An empty new key and one over
// kMaxKeyBytes are refused.
int QarnBase::RenameKey(const uint8_t* old_key, const uint8_t* new_key, size_t new_length) {
    if (RefuseReadOnly()) return -1;
    if (SharedConnecting()) return -1;
    if (!new_length) new_length = KeyLength(new_key);
    if (new_length == 0 || new_length > kMaxKeyBytes) {
        set_error(kErrKey);
        return -1;
    }
    if (!EnsureOpenForWrite()) return -1;
    autolock<TReadWriteLockW> hold(lock());
    if (WriterRefused(hold)) return -1;
    // While this is set, EraseCurrent skips its own commit, client message and notifications. It
    // is cleared before the result is looked at, so a failure cannot leave later erases
    // uncommitted.
    renaming_ = true;
    int r = IndexData::RenameKey(old_key, new_key, new_length);
    renaming_ = false;
    if (r < 0) return AbandonChange();
    if (CommitsEachEdit() && !Flush()) return AbandonChange();
    if (client_) client_->Rename(old_key, new_key);
    AfterChange(false, true);
    return 0;
}

int QarnBase::Rename(const char16_t* old_word, const char16_t* new_word) {
    kstr old_k(old_word, code_context());
    kstr new_k(new_word, code_context());
    int r = RenameKey(old_k.GetKey(), new_k.GetKey(), new_k.KeyLength());
    if (r == 0 && change_callback_) change_callback_(change_argument_);
    return r;
}

// --- attached objects --------------------------------------------------------

namespace {

// The bytes an object stores for itself.
std::vector<uint8_t> StoredBytes(JLink* link) {
    std::vector<uint8_t> bytes(link->GetStoredSize());
    uint8_t* end = link->WriteStored(bytes.data(), static_cast<uint32_t>(bytes.size()));
    // The object may write fewer bytes than it announced; a null end means failure and gives an
    // empty result.
    bytes.resize(end ? static_cast<size_t>(end - bytes.data()) : 0);
    return bytes;
}

}  // namespace

// A null title deletes the object, any other title replaces the old one. Returns 1 when the object
// is as asked, 0 if the key or the object is absent, and -1 on failure.
int QarnBase::EditObject(const uint8_t* key, uint32_t id, const char16_t* title) {
    // Without this refusal a read-only file would fail the write after the
    // cached block had changed, and the cache would show what the file
    // does not hold.
    if (RefuseReadOnly()) return -1;
    if (!EnsureOpenForWrite()) return -1;
    autolock<TReadWriteLockW> hold(lock());
    if (WriterRefused(hold)) return -1;
    // Readers wait on the writer side, so none meets the cleared filter.
    const uint32_t filter = load_filter_;
    load_filter_ = 0;
    Japa entry;
    int r = FindKey(key, &entry);
    load_filter_ = filter;
    if (r <= 0) return r;
    const int i = entry.objects.FindById(id);
    if (i < 0) return 0;
    if (!title) {
        entry.objects.Delete(i);
    } else {
        JLink* link = entry.objects.Get(i);
        // Tested first, because an equal title would leave the stored bytes equal too and be taken
        // for an error below.
        if (link->title().view() == std::u16string_view(title)) return 1;
        const std::vector<uint8_t> before = StoredBytes(link);
        link->title() = title;
        // If the new title makes no difference to the stored bytes, this object's stored form does
        // not carry it. The edit fails rather than report a title that would be lost.
        if (StoredBytes(link) == before) {
            set_error(kDicErrOther);
            return -1;
        }
    }
    if (ReplaceRecord(key, 0, &entry) < 0) return AbandonChange();
    if (CommitsEachEdit() && !Flush()) return AbandonChange();
    return 1;
}

int QarnBase::DeleteObject(const uint8_t* key, uint32_t id) { return EditObject(key, id, nullptr); }

int QarnBase::SetObjectTitle(const uint8_t* key, uint32_t id, const char16_t* title) {
    // Null is turned into an empty title here, since EditObject would take it as an order to
    // delete.
    return EditObject(key, id, title ? title : u"");
}

// --- attributes --------------------------------------------------------------

int QarnBase::ChangeAttrKey(const uint8_t* key, int op, uint8_t a, uint8_t b) {
    if (RefuseReadOnly()) return -1;
    if (op == 0 && SharedConnecting()) return -1;
    if (!EnsureOpenForWrite()) return -1;
    autolock<TReadWriteLockW> hold(lock());
    if (WriterRefused(hold)) return -1;
    Japa entry;
    int r = ReadKey(key, &entry, nullptr);
    if (r <= 0) return r;
    uint8_t old_attr = entry.attribute;
    uint8_t new_attr = old_attr;
    // Case 0 clears the bits in b and then sets those in a, so a wins where they overlap: with old
    // 0x15, a 0x02 and b 0x07 the result is 0x10 | 0x02 = 0x12. The others set, clear and toggle
    // the bits in a.
    switch (op) {
    case 0: new_attr = static_cast<uint8_t>(a | (old_attr & ~b)); break;
    case 1: new_attr = static_cast<uint8_t>(old_attr | a); break;
    case 2: new_attr = static_cast<uint8_t>(old_attr & ~a); break;
    default: new_attr = static_cast<uint8_t>(old_attr ^ a); break;
    }
    // Nothing to write, so the file, the client and the mirror are left alone.
    if (new_attr == old_attr) return 1;
    // The byte sits right before the record's key suffix in a normal block;
    // a long-form record is stored again whole.
    TDataBuf* b_image = builtin_cursor()->dataBuf;
    const QarnBlockPos* pos = position();
    // The patch is allowed only if the buffer still holds the block that was found and the byte
    // lies inside it: at offset 100 byte 103 is written, so the image needs at least 104 bytes.
    bool in_place = b_image && !b_image->IsLongForm() && pos->offset >= 2 &&
                    static_cast<uint32_t>(pos->offset) + 4 <= b_image->ImageBytes() &&
                    b_image->current_block() == pos->block;
    if (in_place) {
        b_image->image()[pos->offset + 3] = new_attr;
        Changed();
        // The cached block has been altered already, so if the write fails the layers must be
        // thrown away.
        if (data()->WriteBlock(*b_image, pos->block) < 0) return AbandonChange();
    } else {
        entry.attribute = new_attr;
        if (ReplaceRecord(key, 0, &entry) < 0) return AbandonChange();
    }
    if (client_) client_->Attr(key, old_attr, new_attr);
    if (CommitsEachEdit() && !Flush()) return AbandonChange();
    // Case 0, reached through ChangeAttrBits, tells neither the listener nor the mirror; setting,
    // clearing and toggling tell both.
    AfterChange(false, op != 0);
    return 1;
}

int QarnBase::ChangeAttrBits(const char16_t* word, uint8_t set_bits, uint8_t clear_bits) {
    kstr k(word, code_context());
    return ChangeAttrKey(k.GetKey(), 0, set_bits, clear_bits);
}
int QarnBase::SetAttrKey(const uint8_t* key, uint8_t bits) { return ChangeAttrKey(key, 1, bits, 0); }
int QarnBase::ResetAttrKey(const uint8_t* key, uint8_t bits) { return ChangeAttrKey(key, 2, bits, 0); }
int QarnBase::SetAttr(const char16_t* word, uint8_t bits) {
    kstr k(word, code_context());
    return SetAttrKey(k.GetKey(), bits);
}
int QarnBase::ResetAttr(const char16_t* word, uint8_t bits) {
    kstr k(word, code_context());
    return ResetAttrKey(k.GetKey(), bits);
}
int QarnBase::ToggleAttr(const char16_t* word, uint8_t bits) {
    kstr k(word, code_context());
    return ChangeAttrKey(k.GetKey(), 3, bits, 0);
}

// --- other -------------------------------------------------------------------

int QarnBase::GetUsagePercent(int64_t file_size) {
    if (!IsOpen()) return -1;
    // -1 asks for the current size; during a temporary close the size saved at that time stands
    // in.
    if (file_size == -1) file_size = file_.IsOpen() ? file_.Size() : saved_size_;
    return UsagePercentOf(*header_, file_size);
}

// Reports the fuller of two limits, index blocks and file size.
int QarnBase::UsagePercentOf(const DicHeader& header, int64_t file_size) {
    if (file_size < 0) file_size = 0;
    // The added 65400 rounds almost all fractions up: 2 blocks give 65600 / 65535 = 1 percent,
    // while 1 block still gives 0 and 65535 blocks give 100.
    int64_t by_index = (int64_t{header.IndexBlocks()} * 100 + 65400) / 65535;
    // Counts 256-byte units against 2^23 of them, that is 2 GiB: a file of 1 GiB gives 50. Larger
    // files go above 100, as the result is not capped.
    int64_t by_size = ((file_size / 256) * 100) / (int64_t{1} << 23);
    return static_cast<int>(std::max(by_index, by_size));
}

// Returns whether any of the given bits was set before, not whether all of them were.
bool QarnBase::SetLoadFilter(uint32_t bits, bool set) {
    bool before = (load_filter_ & bits) != 0;
    if (set) load_filter_ |= bits;
    else load_filter_ &= ~bits;
    return before;
}

// Bit 8 shuts out read-only dictionaries before the other bits are looked at, so 12 (8 + 4)
// rejects one although 4 alone accepts it. Bit 2 alone accepts only read-only ones, 8 alone only
// writable ones, and 0 accepts none.
bool QarnBase::IsTarget(int32_t flags) const {
    if (flags == -1) return true;
    bool read_only = (open_mode_ & kReadOnly) != 0;
    if (read_only && (flags & 8)) return false;
    if (flags & 4) return true;
    if ((flags & 2) && read_only) return true;
    return (flags & 8) != 0;
}

// Outside shared mode there is nobody to lock against, so the answer is success.
int QarnBase::LockWord(const uint8_t* key) {
    if (shared_mode_ != 2 || !client_) return 1;
    return client_->LockWord(key) ? 1 : 0;
}

void QarnBase::UnlockWord() {
    if (shared_mode_ == 2 && client_) client_->UnlockWord();
}

int QarnBase::CheckSharedTemp() {
    if (shared_mode_ != 2 || !client_) return 1;
    return client_->CheckLocalCopy(open_name_.c_str());
}

// --- mirrors -----------------------------------------------------------------

void QarnBase::SetMirrorSource(const char16_t* source, int type, bool load_highlight) {
    mirror_source_ = source ? source : u"";
    // Type 0 means that the known type is kept; a different one is also stored in the dictionary,
    // where GetMirrorType finds it later.
    if (type && type != GetMirrorType()) {
        mirror_type_ = type;
        SetExtHeaderInt("qarn-txd-type", type);
    }
    if (load_highlight) LoadHLDic();
}

int QarnBase::GetMirrorType() {
    if (!mirror_type_ && IsOpen()) mirror_type_ = static_cast<int>(GetExtHeaderInt("qarn-txd-type"));
    return mirror_type_;
}

// Keeps the low 32 bits of the file time, so the value is a stamp to test for equality and says
// nothing about which text is newer. 0 stands for a text that cannot be examined.
uint32_t QarnBase::MirrorSourceTime() const {
    uint64_t t = 0;
    int64_t size = 0;
    if (!StatFile(mirror_source_.c_str(), &t, &size)) return 0;
    return static_cast<uint32_t>(t);
}

bool QarnBase::RefreshMirror() {
    if (mirror_source_.IsEmpty() || !IsOpen() || mirror_busy_) return true;
    // The time can be read only while the file is open; during a temporary close it stays unknown.
    if (mirror_time_ < 0 && !temp_closed_) mirror_time_ = GetExtHeaderInt("qarn-txd-time");
    uint32_t now = MirrorSourceTime();
    if (static_cast<int64_t>(now) == mirror_time_) return true;
    // Edits not yet in the text stay: a reload would drop them. The text
    // is not written over either (WriteMirrorBack holds back).
    if (mirror_dirty_) {
        TellMirrorOnce(MirrorTrouble::kChangedElsewhere, 0);
        return true;
    }
    // Keeps the converter's own lookups and edits from starting another refresh.
    mirror_busy_ = true;
    bool ok = ReloadMirror();
    if (ok) {
        // Set after the reload because CloseFile resets it. The stamp was taken before the reload,
        // so a text saved meanwhile differs from it and is loaded again next time.
        mirror_time_ = now;
        SetExtHeaderInt("qarn-txd-time", now);
        Flush();
    }
    mirror_busy_ = false;
    return ok;
}

bool QarnBase::ReloadMirror() {
    MirrorConverter* converter = GetMirrorConverter();
    if (!converter) return false;
    // With no handle open the converter can write the dictionary file itself, without going
    // through this object's layers.
    if (temp_closed_) {
        bool ok = converter->TextToFile(mirror_source_.c_str(), open_name_.c_str(), header_->LangProcId(), GetMirrorType());
        if (ok) mirror_dirty_ = false;
        return ok;
    }
    int mode = open_mode_;
    __tnstrW name = open_name_;
    // Opened for writing whatever the mode was; the mode saved above is used again for the final
    // open.
    if (Clear(true) < 0) return false;
    if (!converter->TextToDic(mirror_source_.c_str(), this, GetMirrorType())) return false;
    // Filling the dictionary marked it as edited. Without this CloseFile would write the text just
    // read straight back.
    mirror_dirty_ = false;
    __tnstrW source = mirror_source_;
    CloseFile();
    mirror_source_ = source;
    return OpenFile(name.c_str(), mode) == 0;
}

// Copies the dictionary's edits into its text file. Returns false, with the dictionary still
// marked as changed, if it is temporarily closed, has no converter, or the text is not the one
// last seen.
bool QarnBase::WriteMirrorBack() {
    if (temp_closed_) {
        DebugLogPrintf("TXDUpdate : TempClosed");
        return false;
    }
    MirrorConverter* converter = GetMirrorConverter();
    if (!converter) return false;
    // Only over the text the mirror was last in step with: a text that
    // another program changed since, or one whose reload failed part-way,
    // is not overwritten (a missing text is written anew).
    if (mirror_time_ < 0) mirror_time_ = GetExtHeaderInt("qarn-txd-time");
    uint32_t now = MirrorSourceTime();
    if (now != 0 && static_cast<int64_t>(now) != mirror_time_) {
        DebugLogPrintf("TXDUpdate : %s changed since the last copy", mirror_source_.ToUtf8().c_str());
        MirrorHeldBack(MirrorTrouble::kChangedElsewhere, 0);
        return false;
    }
    // The converter reads the dictionary through the usual lookups, which must not try to reload
    // the text it is writing.
    mirror_busy_ = true;
    bool ok = converter->DicToText(this, mirror_source_.c_str(), GetMirrorType());
    if (ok) {
        mirror_dirty_ = false;
        mirror_told_ = 0;
        mirror_retry_at_ = 0;
        {
            std::lock_guard<std::mutex> hold(g_mirror_lock);
            auto it = g_modified_mirrors.find(this);
            if (it != g_modified_mirrors.end() && it->second > 0) --it->second;
        }
        // Writing has given the text a new time; without noting it the next lookup would take the
        // text for changed and reload it.
        mirror_time_ = MirrorSourceTime();
        SetExtHeaderInt("qarn-txd-time", mirror_time_);
    } else {
        // The edits stay in the native copy (still marked changed, so the
        // next write-back tries again); the text file is as it was.
        DebugLogPrintf("TXDUpdate : cannot write %s", mirror_source_.ToUtf8().c_str());
        MirrorHeldBack(MirrorTrouble::kNotWritten, converter->LastWriteError());
    }
    mirror_busy_ = false;
    return ok;
}

// Delays the next attempt by the retry interval and reports the trouble if this cause is new.
void QarnBase::MirrorHeldBack(int cause, int error) {
    mirror_retry_at_ = TickMs() + MirrorRetryIntervalMs();
    TellMirrorOnce(cause, error);
}

void QarnBase::TellMirrorOnce(int cause, int error) {
    // Once for each cause until a write-back succeeds: the idle step tries
    // again and again, the user hears it once.
    if (mirror_told_ & cause) return;
    // Causes are gathered as bits, so their values must not overlap. A successful write-back
    // clears them all.
    mirror_told_ |= cause;
    MirrorTrouble trouble;
    trouble.cause = static_cast<MirrorTrouble::Cause>(cause);
    trouble.text_file = mirror_source_.ToWideString();
    trouble.error = error;
    TellMirrorTrouble(trouble);
}

// 0 means that no attempt has failed since the last success, so there is nothing to wait for.
bool QarnBase::MirrorWriteBackDue() const { return mirror_retry_at_ == 0 || TickMs() >= mirror_retry_at_; }

bool QarnBase::SaveMirrorIfDirty() { return !mirror_dirty_ || WriteMirrorBack(); }

// Tries to write back each changed mirror and returns true only if none is left behind.
bool WriteBackAllMirrors() {
    std::vector<QarnBase*> due;
    {
        // The pointers are copied out and the lock released before any writing, because
        // WriteMirrorBack takes the same mutex to lower the count.
        std::lock_guard<std::mutex> hold(g_mirror_lock);
        for (auto& [dictionary, count] : g_modified_mirrors)
            if (count) due.push_back(dictionary);
    }
    bool all = true;
    for (QarnBase* d : due) {
        // One that failed waits out the retry interval (it is still due).
        if (!d->MirrorWriteBackDue()) {
            all = false;
            continue;
        }
        // The save stands first in the expression; the other way round one earlier failure would
        // skip all the dictionaries after it.
        all = d->SaveMirrorIfDirty() && all;
    }
    return all;
}

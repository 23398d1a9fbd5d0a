// QarnBase: one native dictionary file as an object. Over the joined index
// and data layers (IndexData) it adds the file and its 1024-byte header, the
// extended header of named values, the open mode, creating, opening and
// closing, emptying, the temporary close that lets other programs reach the
// file and the transparent re-open before the next use, the edit operations
// with their checks and after-change steps, and the entry attribute
// operations. Mirrored text dictionaries reach their converter through
// MirrorConverter (set by the converter; without one, a mirror cannot be
// refreshed or written back).
//
// Crash safety: a read-write dictionary writes through a RollbackJournal;
// every change ends with a flush that writes the header and commits, so the
// file always reopens as of its last finished change.
//
// Ownership: owns its header, its file, its journal and (through IndexData)
// its layers; the change listener and the shared-dictionary client's
// dictionary pointer are borrowed.
// Threads: edits take the writer side of lock(), lookups the reader side
// (Qarn::Search); the temporary-close list is guarded by its own mutex.
// Results: 0 success, -1 failure with error() set; lookups 1 / 0 / -1.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "dictionary/dic_header.h"
#include "dictionary/ext_header.h"
#include "dictionary/file_buf.h"
#include "dictionary/index_data.h"
#include "dictionary/japa.h"
#include "dictionary/rollback_journal.h"
#include "foundation/strings.h"

class QarnBase;
class Skylex;

// The converter's copies between a text dictionary and its native mirror.
class MirrorConverter {
public:
    virtual ~MirrorConverter() = default;
    // Fills the (closed) native file from the text; true when done.
    virtual bool TextToFile(const char16_t* text_file, const char16_t* dic_file, uint32_t lang_id, int type) = 0;
    virtual bool TextToDic(const char16_t* text_file, QarnBase* dictionary, int type) = 0;
    virtual bool DicToText(QarnBase* dictionary, const char16_t* text_file, int type) = 0;
    // The text type of a file, 0 when it is none the converter knows.
    virtual int GetDicFileType(const char16_t* /*file*/) { return 0; }
    // The engine's error number of the last DicToText that failed, 0 when
    // it named none.
    virtual int LastWriteError() const { return 0; }
};
void SetMirrorConverter(MirrorConverter* converter);
MirrorConverter* GetMirrorConverter();

class ChangeListener {
public:
    virtual ~ChangeListener() = default;
    virtual void DictionaryChanged(QarnBase* dictionary) = 0;
};

class QarnBase : public IndexData {
public:
    enum OpenMode : int32_t { kReadWrite = 0, kReadOnly = 1, kLimitedKeys = 2 };
    static constexpr int kErrNoBook = 33;
    static constexpr int kErrKey = 37;
    static constexpr int kErrLimitedKey = 27;
    static constexpr int kErrClosed = 22;
    static constexpr int kErrNotOpen = 98;

    QarnBase();
    ~QarnBase() override;

    int GetKindCode() override { return 65; }
    int IsEPWingBook() override { return 0; }
    uint32_t LoadFilter() const override { return load_filter_; }
    // Answers the modification counter and advances it.
    uint32_t IncModifyCount() override;
    bool IsReadOnly() const override { return (open_mode_ & kReadOnly) != 0; }
    // The file a link of this dictionary names, looked for in the
    // dictionary file's folder, its link folder and the global link folder
    // (and with kLinkInBaseFolder the program folder), by the rules of
    // linked_file_path.h; true when found.
    bool FindLinkedFile(const char16_t* name, uint32_t flags, __tnstrW& out) override;
    bool ShortLinkName(const char16_t* path, __tnstrW& relative) override;

    // --- file life -------------------------------------------------------
    virtual int Create(const char16_t* name, const char16_t* title, int unused, uint8_t type_flags, int32_t lang_id);
    virtual int Open(const char16_t* name, int mode);
    virtual void Close();
    // Whether the last close failed to write the dictionary's last change
    // (its header, what the file still held): a new file closed so is not
    // whole, and must not take the place of another.
    bool CloseFailed() const { return close_failed_; }
    virtual void Register(const char16_t* /*name*/) {}
    virtual void Unregister() {}
    virtual bool LoadHLDic() { return false; }
    int PostOpen();
    int ReadHeader();
    int WriteHeader();
    const DicHeader* header() const { return header_.get(); }
    // The header of an open dictionary, else read from the file (null when
    // it cannot be read); `out_size` gets the file size when asked. Only a
    // regular file is read (anything else is error 19, a folder 25), so a
    // FIFO typed as a name never blocks; nothing is created or changed.
    const DicHeader* GetHeader(const char16_t* name, int64_t* out_size);
    const char16_t* GetFileName() const;
    int Clear(bool reopen_read_write);
    bool IsOpen() const { return file_.IsOpen() || temp_closed_; }
    int32_t open_mode() const { return open_mode_; }
    bool Flush();
    int SetFastMode(bool write_through, bool block_cache);
    // A change scope: the edits made between BeginChange and the matching
    // CommitChange reach the file's commit point once, at the outermost
    // CommitChange, so a crash before it rolls all of them back at the next
    // open and one after it keeps all of them. Scopes nest. CommitChange
    // answers false with the error set when the commit failed; the scope's
    // edits are then undone, as they are with `keep` false.
    void BeginChange();
    bool CommitChange(bool keep = true);
    // Whether an open rolls back the change a crashed writer left in its
    // journal (on by default; the roll-back writes the file). Off, an open
    // that finds such a journal fails with error 26 and changes nothing:
    // what a check that must leave the file alone asks for.
    void set_roll_back_on_open(bool on) { roll_back_on_open_ = on; }
    // The working set of the index that the next Open or Create loads or
    // makes (IndexPages): kProcessBudget takes the process's (unbounded
    // unless a test set one); a bulk pass over the file (an import, a
    // check, an optimisation) asks for IndexPages::kBulkBudget, so that its
    // memory does not grow with the file.
    static constexpr size_t kProcessBudget = 0;
    void set_index_budget(size_t bytes) { index_budget_ = bytes; }
    // Durable commits: every change is flushed to the disk before it counts
    // as done, so that it also outlives a loss of power (off by default:
    // a change then outlives the death of the process only).
    void SetDurableCommits(bool on) { journal_.set_durable(on); }

    // --- temporary close -------------------------------------------------
    bool TempClose(bool defer);
    bool EnsureOpenForRead();
    int EnsureOpenForWrite();
    bool ReopenCheck();
    bool temp_closed() const { return temp_closed_; }
    bool full_reopen_pending() const { return full_reopen_; }

    // --- extended header -------------------------------------------------
    bool LoadExtHeader();
    int WriteExtHeader();
    uint32_t GetExtHeaderSize() const;
    int SaveExtHeader();
    int64_t GetExtHeaderInt(const char* name);
    bool SetExtHeaderInt(const char* name, int64_t value);
    bool GetExtHeaderStr(const char* name, __tnstrW& out);
    bool SetExtHeaderStr(const char* name, const char16_t* value);
    bool GetExtHeaderRaw(const char* name, __tnstrA& out);
    bool SetExtHeaderRaw(const char* name, const char* value);

    // --- lookups ---------------------------------------------------------
    int Search(const uint8_t* key, bool quick = false, AllSearchParam* cursor = nullptr) override;
    // IndexData::SearchPlace under the reader lock, as Search.
    int SearchPlace(const uint8_t* key);
    bool StartSearch(const char16_t* text, uint32_t mode, QarnRegExp* regexp, AllSearchParam* cursor) override;
    int FindKey(const uint8_t* key, Japa* entry);
    int FindWord(const char16_t* word, Japa* entry);
    int ExistKey(const uint8_t* key);
    int ExistWord(const char16_t* word);
    int ReadKey(const uint8_t* key, Japa* entry, AllSearchParam* cursor = nullptr);
    int ReadWord(const char16_t* word, Japa* entry, AllSearchParam* cursor = nullptr);
    // The attribute byte of a word's record, 0 when absent.
    uint8_t GetAttr(const char16_t* word);

    // --- edits -----------------------------------------------------------
    virtual int Record(const char16_t* word, Japa* entry, bool check_existing);
    int RecordKey(const uint8_t* key, Japa* entry, bool check_existing);
    // Records a word that is not there yet with one lookup: 0 recorded, 1
    // the word is there (its entry goes to `stored`, nothing changes), -1.
    int RecordNew(const char16_t* word, Japa* entry, Japa* stored);
    // The same with the word's key bytes made already (kstr with this
    // dictionary's code context), as an importer makes them ahead.
    int RecordNew(const char16_t* word, const uint8_t* key, Japa* entry, Japa* stored);
    // The same for key bytes, without the trace line and the change callback.
    int RecordNewKey(const uint8_t* key, Japa* entry, Japa* stored);
    virtual int Update(const char16_t* word, Japa* entry);
    int UpdateKey(const uint8_t* key, Japa* entry, bool must_exist);
    virtual int Erase(const char16_t* word);
    int EraseKey(const uint8_t* key);
    int EraseCurrent() override;
    int Rename(const char16_t* old_word, const char16_t* new_word);
    int RenameKey(const uint8_t* old_key, const uint8_t* new_key, size_t new_length);

    // --- attached objects: 1 done, 0 no such word or object, -1 ----------
    // The object with identifier `id` of the key's entry is removed, or
    // given a new title, and the record stored again; the change commits
    // like every edit but runs no after-change steps. Refused with error 23
    // on a read-only dictionary, and a title with error 20 for an object
    // whose stored form keeps none (objects of unknown kinds, EPWING
    // references). Every object of the entry is read, whatever the load
    // filter leaves out, so that none is lost when the record is stored.
    int DeleteObject(const uint8_t* key, uint32_t id);
    int SetObjectTitle(const uint8_t* key, uint32_t id, const char16_t* title);

    // --- attributes: 1 changed or already so, 0 absent, -1 ----------------
    int ChangeAttrBits(const char16_t* word, uint8_t set_bits, uint8_t clear_bits);
    int SetAttr(const char16_t* word, uint8_t bits);
    int SetAttrKey(const uint8_t* key, uint8_t bits);
    int ResetAttr(const char16_t* word, uint8_t bits);
    int ResetAttrKey(const uint8_t* key, uint8_t bits);
    int ToggleAttr(const char16_t* word, uint8_t bits);

    // --- other -----------------------------------------------------------
    int GetUsagePercent(int64_t file_size);
    // The same figure from a header read without opening the file.
    static int UsagePercentOf(const DicHeader& header, int64_t file_size);
    bool SetLoadFilter(uint32_t bits, bool set);
    bool IsTarget(int32_t flags) const;
    int LockWord(const uint8_t* key);
    void UnlockWord();
    int CheckSharedTemp();

    // --- mirrored text dictionaries --------------------------------------
    void SetMirrorSource(const char16_t* source, int type, bool load_highlight);
    int GetMirrorType();
    bool RefreshMirror();
    bool ReloadMirror();
    bool WriteMirrorBack();
    // True when nothing was waiting or the write-back succeeded.
    bool SaveMirrorIfDirty();
    // Whether the idle write-back may try now: false while the retry
    // interval after a failed or held-back write-back runs.
    bool MirrorWriteBackDue() const;
    uint32_t MirrorSourceTime() const;
    const __tnstrW& mirror_source() const { return mirror_source_; }
    bool mirror_dirty() const { return mirror_dirty_; }

    void set_change_listener(ChangeListener* l) { listener_ = l; }
    void set_shared_mode(int mode) { shared_mode_ = mode; }
    int shared_mode() const { return shared_mode_; }
    // The client of a shared internet dictionary (shared mode 2), else null.
    Skylex* shared_client() const { return client_.get(); }
    void set_link_folders(const char16_t* folders) { link_folders_ = folders ? folders : u""; }
    const __tnstrW& link_folders() const { return link_folders_; }
    void set_no_thread_wait(bool v) { no_thread_wait_ = v; }
    FileBuf& file() { return file_; }
    bool write_through() const { return write_through_; }
    // Off while a mirror copy fills the dictionary from inside a lookup
    // (which holds the reader side): its writes then take no writer lock.
    void set_use_writer_lock(bool on) { use_writer_lock_ = on; }

    // Positions the cursor at a word (IndexData::JumpWord) once the file is
    // open again.
    int SearchAt(const char16_t* word, bool backward, bool include, AllSearchParam* cursor = nullptr);
    // The identifier a new dictionary takes for language -1 (set by the
    // language-processor manager to its default processor's; 0 before).
    static void SetDefaultLangProcId(uint32_t id);

    // The temporary-close list (GUI thread) and its delay in milliseconds.
    static bool TempCloseIdle();
    static void SetTempCloseDelay(uint32_t ms);

    // A change that failed part-way may leave the layers in memory apart
    // from the file: the file is rolled back to its last commit (from the
    // journal) and opened again, or stays closed when that fails. Keeps the
    // error; always -1. (Public for the repairing link check, which changes
    // the layers directly.)
    int AbandonChange();

protected:
    // The file steps of Create and Open without registering.
    int CreateFile(const char16_t* name, const char16_t* title, uint8_t type_flags, int32_t lang_id);
    int OpenFile(const char16_t* name, int mode);
    void CloseFile();
    // One trace line for an edit of `word` ("record", "update"), when tracing.
    void TraceEdit(const char* verb, const char16_t* word, const Japa* entry);
    int FlushOnClose();
    // With `stored`, a key that is there is read into it (answer 1)
    // instead of replaced.
    int DoRecord(const uint8_t* key, size_t length, Japa* entry, Japa* stored = nullptr);
    int DoUpdate(const uint8_t* key, size_t length, Japa* entry);
    // After-change steps: flush (write-through), listener, mirror mark.
    void AfterChange(bool flush, bool listener_and_mirror);
    // A write-back that failed or was held back (MirrorTrouble cause, the
    // engine's error number): the retry waits, and the user is told once.
    void MirrorHeldBack(int cause, int error);
    void TellMirrorOnce(int cause, int error);
    bool CheckEditKey(const uint8_t* key, size_t* length, bool record);
    // Set error 23 (read-only) or 18 (the writer side was refused).
    bool RefuseReadOnly();
    bool WriterRefused(const autolock<TReadWriteLockW>& hold);
    bool SharedConnecting();
    // The re-open check and the mirror refresh that come before a read.
    bool ReadyToRead();
    bool KeyAtCursorIs(const uint8_t* key, AllSearchParam* cursor = nullptr);
    int ChangeAttrKey(const uint8_t* key, int op, uint8_t a, uint8_t b);
    // DeleteObject (`title` null) and SetObjectTitle.
    int EditObject(const uint8_t* key, uint32_t id, const char16_t* title);
    bool RetryOpen(const char16_t* name, bool read_only, int id_byte);
    void LeaveTempCloseList();
    // Ends the change in the journal; false with error 5 when that failed
    // (the change then rolls back at the next open).
    bool Commit();

    ChangeListener* listener_ = nullptr;
    int32_t open_mode_ = kReadWrite;
    bool temp_closed_ = false;
    bool no_thread_wait_ = false;
    // On the list of deferred closes; written under the list's lock, read
    // without it by LeaveTempCloseList, which every read and write of the
    // dictionary calls (a dictionary seldom is on the list).
    std::atomic<bool> listed_{false};
    uint64_t listed_time_ = 0;
    QarnBase* next_listed_ = nullptr;
    bool opened_for_reading_ = false;
    bool full_reopen_ = false;
    bool reopening_ = false;
    uint64_t saved_time_ = 0;
    int64_t saved_size_ = 0;
    __tnstrW mirror_source_;
    int mirror_type_ = 0;
    int64_t mirror_time_ = -1;
    bool mirror_dirty_ = false;
    bool mirror_busy_ = false;
    // The troubles of the write-back told to the user since its last
    // success (MirrorTrouble causes as bits), and the earliest time of the
    // next idle write-back after one that failed or was held back.
    int mirror_told_ = 0;
    uint64_t mirror_retry_at_ = 0;
    bool use_writer_lock_ = true;
    std::unique_ptr<DicHeader> header_;
    uint32_t load_filter_ = 0;
    bool ext_loaded_ = false;
    THeaderArray ext_;
    bool ext_dirty_ = false;
    FileBuf file_;
    RollbackJournal journal_;
    bool write_through_ = true;
    // Open change scopes (BeginChange); edits commit one by one only at 0.
    int change_depth_ = 0;
    bool CommitsEachEdit() const { return write_through_ && change_depth_ == 0; }
    __tnstrW link_folders_;
    bool renaming_ = false;
    bool abandoning_ = false;
    bool close_failed_ = false;
    bool roll_back_on_open_ = true;
    size_t index_budget_ = kProcessBudget;
    // A new index for the file, with the working set asked for.
    HQarnIndex* NewIndex();
    int shared_mode_ = 0;
    std::unique_ptr<Skylex> client_;
    __tnstrW open_name_;
};

// Writes back every mirror with changes; true when all were written.
bool WriteBackAllMirrors();
// True when the file's size is positive and leaves 16 modulo 256.
bool IsSize16Mod256(const char16_t* name);
// 8 bytes for a new dictionary's identifier: random bytes from the system
// source, each mixed with a randomly chosen byte of the file name.
void MakeDictionaryIdentifier(const char16_t* file_name, uint8_t out[8]);

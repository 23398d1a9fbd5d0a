// Qarn: one open legacy dictionary file of generation 2, 3 or 4. It owns
// the file (the native engine's FileBuf: the Fio() seam, flock sharing,
// errno-mapped errors), the 256-byte header in its working form and,
// through IndexData, the index and data layers; it opens, creates and
// closes the file, writes the header back, and makes the record changes
// (record, update, erase, rename, attribute and level) with the index-area
// moves of generation 4 (qarn_write.cpp).
//
// Sharing on one machine: a read-write open takes an exclusive lock, a
// read-only open a shared one; a file in use elsewhere is error 17. Open
// falls back to read-only exactly when the read-write open failed with 16.
// LAN sharing (sharing mode 1, lan_dic.h) works on a private local copy and
// keeps it in step with the shared file; no call of the exported interface
// turns it on.
//
// Ownership: the caller owns the object; the object owns everything above.
// Threads: one thread at a time. Results: 0 / -1 with ErrorCode() set;
// lookups and steps as TUniversalDic says.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "dictionary/file_buf.h"
#include "engine/index_data.h"
#include "engine/legacy_layout.h"

namespace qnapiw {

class TLanDic;
class WriteLockObject;

class Qarn : public IndexData {
public:
    enum OpenMode : int { kReadOnlyMode = 1, kGen2Limits = 2 };

    Qarn();
    ~Qarn() override;

    // --- file life (names are UTF-8 paths) --------------------------------
    int Open(const std::string& name);
    int OpenReadOnly(const std::string& name);
    int OpenFile(const std::string& name, bool read_only);
    // A new generation-4 file (an existing one is cut to the new header),
    // open read-write. `type` is 0 or 128 from the exported call.
    int Create(const std::string& name, std::string_view title, uint8_t type);
    void Close() override;
    bool IsOpen() const { return file_.IsOpen(); }
    // The header of the open file, else of the named file through a
    // temporary read-only open (false when it is no legacy dictionary).
    bool ReadHeaderOnly(const std::string& name, uint8_t* out);
    int WriteHeader();
    int Flush();
    void SetFastMode(bool on) override;
    void SetWriteThrough(bool write_through, bool deferred);
    uint32_t NextObjectId();
    void ClearV2Limits() { open_mode_ &= ~kGen2Limits; }

    const uint8_t* header() const { return header_; }
    int open_mode() const { return open_mode_; }
    FileBuf& file() { return file_; }

    // --- TUniversalDic ----------------------------------------------------
    std::string FileName() const override;
    bool ReadOnly() const override { return open_mode_ & kReadOnlyMode; }
    bool MayClose() const override { return borrow_ == 0; }
    int ErrorCode() const override { return error_; }
    int Position(std::string_view word) override;
    std::string CurrentWord() const override { return find_.key.str(); }
    int Read(Japa* record) override { return ReadFound(record); }
    int StartSearch(std::string_view text, uint32_t flags, SearchMatcher* matcher) override;
    int NextHit(std::string* word, Japa* record) override { return Next(word, record); }
    int PrevHit(std::string* word, Japa* record) override { return Prev(word, record); }
    int MoveSearch(std::string_view word, bool to_end, bool one_before) override;
    std::string SearchText() const override { return search_text_; }
    int Record(std::string_view word, Japa* record) override { return Record(word, record, true); }
    int Update(std::string_view word, Japa* record) override;
    int Erase(std::string_view word) override;
    int Rename(std::string_view old_word, std::string_view new_word) override;
    bool Modified() const override { return file_.write_count() != file_.write_count_at_open(); }
    void ClearModified() override { file_.set_write_count_at_open(file_.write_count()); }
    uint32_t WordCount() const override { return data_ ? data_->words() : 0; }

    // --- record writing (qarn_write.cpp) -----------------------------------
    // Adds the word, or replaces its record. Without the check the callers
    // mean to insert at their own position; the place is looked up all the
    // same, so that neither a stale position nor an existing word can break
    // the key order.
    int Record(std::string_view word, Japa* record, bool check);
    int EraseCurrent();
    // 1 done or unchanged, 0 not there, -1.
    int SetAttrBits(std::string_view word, uint8_t value, uint8_t mask);
    int AddLevel(std::string_view word, int delta, int minimum, int maximum);
    // Generation 4: 1 blocks moved, 0 nothing to do, -1 (40 below 4).
    int Gather();

    // --- LAN sharing (lan_dic.cpp) -----------------------------------------
    // 0 plain, 1 LAN-shared; read at the next open.
    void SetSharingMode(int mode) { sharing_mode_ = mode; }
    int sharing_mode() const { return sharing_mode_; }
    const std::string& local_name() const { return local_name_; }
    TLanDic* lan() const { return lan_.get(); }

private:
    friend class WriteLockObject;
    friend class TLanDic;

    int ReadHeader();
    int InitLayers();
    void AfterOpen();
    // The end of an open or create: on failure (`ok` false) the layers and
    // the file go and the error stays; 0 or -1.
    int FinishOpen(const std::string& name, bool ok);
    int OpenFailed();
    void CloseLayers(bool written);
    // Writes back and releases the layers; the file stays open.
    void CloseContent();
    void ShrinkAtClose();

    // The common first step of a change: 0, or -1 with 23 / 27 / 37.
    int CheckChange(std::string_view word, const Japa* record);
    // The frame of a change: `checked` (and the record) checked, the write
    // lock taken, `word` positioned. 1 when the word is there, 0 when not,
    // -1 with the error set.
    int BeginChange(std::string_view checked, const Japa* record, std::string_view word, WriteLockObject& lock);
    int FinishChange(int result);
    int Insert(std::string_view word, Japa* record);
    int Replace(std::string_view word, Japa* record);
    int EncodeFor(std::string_view word, Japa* record, uint32_t* length);
    int InsertHuge(std::string_view word, uint32_t length);
    int InsertIntoBlock(std::string_view word, uint32_t length);
    int Overflow(std::string_view word, uint32_t length, bool insert, uint32_t growth);
    int Split23(int entry, std::vector<WholeRecord>& records);
    int Divide4(int entry, std::vector<WholeRecord>& records, size_t cut);
    int Cut4(int entry, uint32_t offset);
    // Generation 4: the loaded block to `span` units (grown, perhaps moved,
    // or its tail given back), records cleared; its value or -1.
    int64_t ResizeLoaded(uint32_t span);
    int SetFirstKey(int entry, const std::string& key, uint32_t grow_units);
    int InsertIndexEntry(int entry, uint32_t value, const std::string& key);
    int GrowIndex(uint32_t units);
    int AttrPlace(std::string_view word, uint8_t** place);
    HQarnData* data4() const { return static_cast<HQarnData*>(data_.get()); }

    // LAN: before a search, around every change and at close.
    void LanReadCheck();
    int Reopen();
    int LanOpen(const std::string& shared, bool read_only);
    void LanClose();

    int borrow_ = 0;
    uint8_t header_[kHeaderSize] = {0};
    int open_mode_ = 0;
    uint32_t object_counter_ = 0;
    FileBuf file_;
    bool write_through_ = true;
    bool deferred_ = false;
    std::string name_;
    std::string encode_;

    int sharing_mode_ = 0;
    std::unique_ptr<TLanDic> lan_;
    std::string shared_name_;
    std::string local_name_;
    bool local_given_ = false;
    int lock_count_ = 0;
};

// The write lock of a LAN-shared dictionary for one scope (nothing for a
// plain one). ok() is false when the lock could not be had (error 20).
class WriteLockObject {
public:
    // Takes the lock at once, or with `take` false at Take().
    explicit WriteLockObject(Qarn& q, bool take = true);
    ~WriteLockObject();
    bool ok() const { return ok_; }
    bool Take();
    // Releases the lock (publishing the changes) and answers `rc`, or -1
    // with error 20 when the shared file could not be brought up to date.
    int Finish(int rc);

private:
    Qarn& q_;
    bool ok_ = true;
    bool took_ = false;
};

}  // namespace qnapiw

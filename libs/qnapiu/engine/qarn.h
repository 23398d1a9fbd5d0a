// Qarn: one open generation-5 dictionary file. It owns the file (the native
// engine's FileBuf: Fio() seam, flock sharing, errno-mapped errors), the
// 256-byte header, the extended header of named values and, through
// IndexData, the index and data layers; it opens, creates and closes the
// file, writes the header back, and makes the record changes (add, replace,
// erase, rename, attribute and level) with the moves of the index and
// extended-header areas that keep the file compact.
//
// Crash safety: a read-write dictionary writes through the native engine's
// rollback journal ("<file>-journal"); every change ends with a flush that
// commits it (in fast mode, the next flush commits), and an open rolls a
// journal left by a killed writer back. A change that fails part-way is
// abandoned: the file goes back to its last commit and is opened again, so
// that memory and file never part. The layout of the file is untouched.
//
// Sharing: a read-write open takes an exclusive lock, a read-only open a
// shared one; a file in use elsewhere is error 17, and Open falls back to
// read-only exactly when the read-write open failed with error 16.
//
// Internet mode (SetInternetMode before a read-write open): the dictionary
// is the local copy of a shared internet dictionary. It always writes
// through, keeps a temporary file ("TD...") for its client (Skylex,
// engine/inet_client.h), lets the client catch up before every positioning
// and search start, and reports every change to it. Opened read-only it is
// a plain local dictionary.
//
// Ownership: the caller owns the object; the object owns everything above.
// Threads: one thread at a time. Results: 0 / -1 with error() set, lookups
// and steps as IndexData says.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "dictionary/dic_header.h"
#include "dictionary/ext_header.h"
#include "dictionary/file_buf.h"
#include "dictionary/rollback_journal.h"
#include "engine/index_data.h"
#include "engine/inet_client.h"
#include "engine/japa.h"

namespace qnapiu {

class Qarn : public IndexData {
public:
    enum OpenMode : int { kReadWrite = 0, kReadOnly = 1 };

    Qarn();
    ~Qarn() override;

    // --- file life --------------------------------------------------------
    int Open(const char16_t* file);
    int OpenReadOnly(const char16_t* file);
    int OpenFile(const char16_t* file, bool read_only);
    // A new file (an existing one is cut to the new header); open read-write.
    int Create(const char16_t* file, const char16_t* title, int type, int reserved);
    void Close();
    bool IsOpen() const { return file_.IsOpen(); }
    // The header of the open file, else read from the named file (null when
    // it is no dictionary this engine opens).
    const uint8_t* ReadHeaderOnly(const char16_t* file);
    int ReadHeader();
    int WriteHeader();
    void SetFastMode(bool write_through, bool defer_blocks);
    // Writes the pending block, the index, the free chain and the header and
    // commits the change; 0 or -1.
    int Flush();
    // The next attachment-object id (in internet mode the header is
    // written at once).
    uint32_t NextObjectId();
    void SetRecordOptions(uint32_t options);
    // Internet mode for the next read-write open; cleared at close.
    void SetInternetMode(bool on) { shared_mode_ = on ? kSharedInternet : 0; }
    bool internet() const { return shared_mode_ == kSharedInternet; }
    Skylex* client() const { return client_.get(); }

    // Positioning at a key (Position) after letting an internet dictionary
    // catch up; Find and InitSearchHooked the same.
    int Search(const uint8_t* key);
    int Find(const uint8_t* key, Japa* record);
    void InitSearchHooked(const char16_t* text, uint32_t flags);
    // 1 when the dictionary holds exactly this word, 0 when not, -1 on an
    // engine error.
    int ExistWord(const char16_t* word);
    // The 256-byte header of a file, read without opening it for use (no
    // lock is taken: a file another program writes can be looked at) and
    // checked as an open for reading checks it: 0, or the error number.
    static int PeekHeader(const char16_t* file, uint8_t out[256]);

    uint8_t* header() { return header_.bytes(); }
    int open_mode() const { return open_mode_; }
    const char16_t* file_name() const { return name_.c_str(); }
    FileBuf& file() { return file_; }
    bool write_through() const { return write_through_; }

    // --- extended header --------------------------------------------------
    bool ReadExtHeader();
    int WriteExtHeader();
    uint32_t ExtHeaderSize() const;
    int StoreExtHeader();
    bool ResizeExtArea(int32_t units);
    int64_t GetExtHeaderInt(const char* name);
    bool SetExtHeaderInt(const char* name, int64_t value);
    bool GetExtHeaderStr(const char* name, std::u16string* out);
    bool SetExtHeaderStr(const char* name, const char16_t* text);
    // The item's value bytes as stored; false when it is missing (or the
    // extended header cannot be read).
    bool GetExtHeaderRaw(const char* name, std::string* out);

    // --- record changes (key bytes: BOCU-1, at most 248) -------------------
    int Record(const uint8_t* key, Japa* record, bool overwrite);
    // Adds a word the dictionary does not hold at the place Search(key)
    // left, which the caller made no change since (an import that looked
    // the word up first); a place that cannot be the word's is looked up
    // again. 0 / -1.
    int AddAtFind(const uint8_t* key, Japa* record);
    int Update(const uint8_t* key, Japa* record);
    // 0 done or not there, -1.
    int Erase(const uint8_t* key);
    int EraseCurrent();
    int Rename(const uint8_t* old_key, const uint8_t* new_key);
    // 1 done or unchanged, 0 not there, -1.
    int SetAttrBits(const uint8_t* key, uint8_t bits, uint8_t mask);
    int AddLevel(const uint8_t* key, int delta, int minimum, int maximum);
    int Record(const char16_t* word, Japa* record, bool overwrite);
    int Update(const char16_t* word, Japa* record);
    int Erase(const char16_t* word);

    // One compaction step: 1 blocks moved, 0 nothing to do, -1.
    int Defragment();
    void TrimFile();

protected:
    Qarn* LinkOwner() override { return this; }

private:
    friend class QncDic;
    static constexpr int kSharedInternet = 2;

    int AddRecord(const uint8_t* key, size_t key_length, Japa* record);
    int UpdateRecord(const uint8_t* key, size_t key_length, Japa* record);
    int EraseRecord();
    int RenameWord(const uint8_t* old_key, const uint8_t* new_key);
    int InsertIndexEntry(int entry, uint32_t block, const uint8_t* key);
    int SetIndexKey(int entry, const uint8_t* key, uint32_t grow_units);
    int TakeUnits(uint32_t count, bool for_ext_header);
    int GrowIndexArea(uint32_t units);
    // The body (attribute byte behind it) in encode_; null with error 29.
    const uint8_t* EncodeRecord(Japa* record, size_t key_length, uint32_t* length, bool* huge);
    // The common checks of a change: 0 to go on, else error 23 / 37 set.
    int CheckChange(const uint8_t* key, bool check_key);
    // Ends a change: flush with write-through; a failure abandons it.
    int FinishChange(int result);
    // Goes back to the last commit and opens the file again; always -1.
    int AbandonChange();
    int AttrPlace(const uint8_t* key, uint8_t** place);
    int PrepareLayerHeader();
    // The first step of an open or a create: error 8 when a file is open.
    int BeginOpen();
    int OpenFailed();
    // Ends the client of an internet open and removes its temporary file.
    void DropClient();

    DicHeader header_;
    // The copy the layers are opened from: the same fields, the data units
    // limited to what the file holds and the native engine's compression
    // bytes (200-207, no meaning in this layout) cleared.
    DicHeader layer_header_;
    int open_mode_ = kReadWrite;
    uint32_t object_counter_ = 0;
    FileBuf file_;
    RollbackJournal journal_;
    std::u16string name_;
    bool write_through_ = true;
    // A change was made since the open: in fast mode one may have written
    // nothing yet (an erase that emptied blocks), and the close must still
    // write the index, the free chain and the header together.
    bool changed_ = false;
    bool ext_loaded_ = false;
    bool ext_dirty_ = false;
    THeaderArray ext_;
    std::vector<uint8_t> encode_;
    std::vector<uint8_t> moving_;  // blocks on their way down (compaction)
    std::vector<std::pair<int, int32_t>> moved_;  // their entries and units
    int shared_mode_ = 0;          // 0 a plain file, 2 an internet dictionary
    std::unique_ptr<Skylex> client_;
    std::u16string temp_name_;     // the client's temporary file

};

}  // namespace qnapiu

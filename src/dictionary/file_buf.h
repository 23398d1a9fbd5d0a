// FileBuf: the open file of one native dictionary. It opens, reads, writes,
// seeks and truncates through the foundation's file seam (Fio()), counts its
// writes, and reports failures as engine error numbers into the error field
// of the dictionary object that owns it.
//
// Sharing: a read-write open (OpenReadWrite, Create) takes an exclusive
// flock and a read-only open a shared one, both without waiting; a file that
// another opener holds in a conflicting way fails with error 17, as a
// sharing violation does.
//
// Views: walks through the data area read the file through a read-only
// view of it (foundation/mapped_region.h) instead of copying it, made at
// the first walk read and covering the file as long as it was then. The
// views live until Close, so that images borrowed from them stay readable
// while their buffers still hold them; a file grown past the newest view
// gets a new one (a few at most, then walks read the usual way). Our own
// truncations lower the length a view serves; a view that a cut by another
// program damaged serves nothing more.
//
// Write-back: with SetWriteBack the writes are held in memory
// (WriteBackPages) and reach the file in runs when the held bytes reach the
// limit, at Flush, WriteBack, Close, and before a view or a sequential read
// or write needs the file itself; reads, the length and the journal see
// them at once. For a file that nobody else reads while it is written (an
// import into a new file).
//
// Ownership: one FileBuf per dictionary object, reused for every re-open;
// the error field belongs to the owner and outlives the FileBuf.
// Threads: not synchronised; the data layer serialises reads (MappedSpan
// included) with its lock. The served length is atomic, for truncations
// under the writer lock.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class MappedRegion;
class WriteBackPages;

// What a write-ahead journal needs to see before the file changes: the
// range a write is about to overwrite, or the length a truncation cuts the
// file to. A negative answer refuses the change (the error is set then).
class FileBufJournal {
public:
    virtual ~FileBufJournal() = default;
    virtual int BeforeWrite(int fd, int64_t offset, uint32_t count) = 0;
    virtual int BeforeTruncate(int fd, int64_t length) = 0;
};

class FileBuf {
public:
    enum Mode : unsigned { kRead = 1, kReadWrite = 3, kCreate = 4 };

    // `error_field` receives the error numbers; null uses a private field.
    explicit FileBuf(int* error_field = nullptr);
    virtual ~FileBuf();
    FileBuf(const FileBuf&) = delete;
    FileBuf& operator=(const FileBuf&) = delete;

    int OpenReadWrite(const char16_t* name) { return Open(name, kReadWrite); }
    int OpenReadOnly(const char16_t* name) { return Open(name, kRead); }
    int Create(const char16_t* name) { return Open(name, kReadWrite | kCreate); }
    // 0, or -1 with the error set: 8 when already open, 16 for an empty or
    // unusable name, 17 when the file is in use, else MapOpenError's number.
    int Open(const char16_t* name, unsigned mode);
    // 0, or -1 (error 4 or 5) when writes it still held could not be
    // written out; the file is closed either way.
    int Close();

    // Bytes read (0 at the end of the file), or -1 with error 5.
    int32_t Read(void* buffer, uint32_t count);
    // The count, or -1: error 4 when fewer bytes were written or the disk is
    // full, 5 for any other failure. Counts the call first.
    int32_t Write(const void* buffer, uint32_t count);
    // Positional forms of Read and Write: they leave the file position
    // alone, so that reader threads never race over a shared seek.
    int32_t ReadAt(int64_t offset, void* buffer, uint32_t count);
    int32_t WriteAt(int64_t offset, const void* buffer, uint32_t count);
    // 0, or -1 with error 6.
    int Seek(int64_t offset);
    // Seeks there and ends the file there; 0 or -1 (no error set).
    int Truncate(int64_t offset);
    // Makes written data durable; 0, or -1 with error 4 when the disk is
    // full, else 5.
    int Flush();
    // Last-write time in 100-ns units since 1601-01-01; 0 when unknown.
    uint64_t GetFileTime() const;
    // Current size of the open file, -1 when unknown.
    int64_t Size() const;

    // The file's bytes [offset, offset + count) in the newest view, with
    // the view in *view; null when they are to be read instead: no view
    // (one is made only when `may_map`), the bytes lie past what the view
    // serves, or views failed or were damaged in this open.
    const uint8_t* MappedSpan(int64_t offset, uint32_t count, bool may_map, const MappedRegion** view);
    // The bytes [offset, offset + count) in `view`, a view of this open that
    // a borrowed image names, while it still serves them and no held write
    // waits; null otherwise (MappedSpan decides then). Takes no lock: views
    // stand until Close and the served length is atomic.
    const uint8_t* SpanIn(const MappedRegion* view, int64_t offset, uint32_t count) const;
    // Whether the file is now shorter than what the newest view serves: it
    // was cut under the view (a cut inside a page leaves no fault, the
    // rest of that page reads as zeros). False without views.
    bool ViewCut() const;
    // Changes at every Close: an image borrowed from a view is valid only
    // while the epoch it was borrowed in lasts. Unique in the process.
    uint64_t map_epoch() const { return map_epoch_; }
    static constexpr size_t kMaxViews = 4;

    bool IsOpen() const { return handle_ >= 0; }
    bool read_only() const { return read_only_; }
    int handle() const { return handle_; }
    const std::u16string& name() const { return name_; }
    const std::string& path() const { return path_; }
    uint32_t write_count() const { return write_count_; }
    uint32_t write_count_at_open() const { return write_count_at_open_; }
    void set_write_count_at_open(uint32_t v) { write_count_at_open_ = v; }
    uint32_t last_count() const { return last_count_; }
    int error() const { return *error_; }
    void set_error(int e) { *error_ = e; }
    // Every later write and truncation is shown to the journal first (null:
    // none). The journal belongs to the caller.
    void set_journal(FileBufJournal* journal) { journal_ = journal; }
    // Holds up to `limit` bytes of writes (0: writes go out at once, after
    // what is held). Ends with the open file.
    int SetWriteBack(size_t limit);
    // Writes out what is held; 0, or -1 with error 4 (disk full) or 5.
    int WriteBack();

private:
    // WriteBack with the error left to the caller: 0 or -1 (errno set).
    int WriteBackRaw();
    std::unique_ptr<WriteBackPages> write_back_;
    FileBufJournal* journal_ = nullptr;
    int handle_ = -1;
    std::u16string name_;
    std::string path_;
    bool read_only_ = false;
    uint32_t write_count_ = 0;
    uint32_t write_count_at_open_ = 0;
    uint32_t last_count_ = 0;
    int own_error_ = 0;
    int* error_;
    std::vector<std::unique_ptr<MappedRegion>> views_;  // the newest last
    std::atomic<int64_t> view_served_{0};  // bytes of the newest view to serve
    bool views_off_ = false;
    uint64_t map_epoch_;
};

// Engine error number of a Windows error code (the table the engine's
// numbers were defined by): codes below 56 by the table, 123 to 35, every
// other code to 20.
int MapWindowsError(uint32_t code);
// Engine error number of an errno value: the errno is first taken to the
// Windows code that stands for the same failure.
int MapFileError(int errno_value);
// Engine error number of a failed open, naming its cause where the Windows
// table folds causes together: no permission is 9 for a read-write open
// (the file may still open read-only) and 24 for a read-only one, a folder
// is 25, a read-only file system 23; the rest as MapFileError.
int MapOpenError(int errno_value, bool read_only);

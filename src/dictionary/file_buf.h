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
// Ownership: one FileBuf per dictionary object, reused for every re-open;
// the error field belongs to the owner and outlives the FileBuf.
// Threads: not synchronised; the data layer serialises reads with its lock.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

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
    // unusable name, 17 when the file is in use, else the mapped errno.
    int Open(const char16_t* name, unsigned mode);
    void Close();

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

private:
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
};

// Engine error number of a Windows error code (the table the engine's
// numbers were defined by): codes below 56 by the table, 123 to 35, every
// other code to 20.
int MapWindowsError(uint32_t code);
// Engine error number of an errno value: the errno is first taken to the
// Windows code that stands for the same failure.
int MapFileError(int errno_value);

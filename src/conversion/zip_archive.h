// TZip / TUnzip: a zip writer and reader over libzip.
//
// Entry names are never used as paths: TZip stores a file under its bare
// name unless `keep_paths` is set (and even then a leading '/' and any ".."
// component are dropped); TUnzip::ExtractItem writes an entry only under the
// bare file-name part of its stored name, inside the given folder, and
// refuses names whose bare part is empty, "." or "..".
//
// Error codes (Error()): 256 an archive is already open (or none is, for the
// calls that need one), 258 a bad entry name or index, 259 the target file
// could not be written; other values are libzip's own codes.
//
// Ownership: each object owns its open archive; the destructor closes it
// (TZip writes the archive then). Threads: one thread at a time.
#pragma once

#include <cstdint>
#include <string>

#include "foundation/strings.h"

struct zip;

struct ZipEntry {
    int64_t index = -1;
    uint32_t attributes = 0;
    int64_t mtime = 0;  // seconds since 1970
    uint64_t compressed_size = 0;
    uint64_t size = 0;
    __tnstrW name;  // as stored
};

class TZip {
public:
    TZip() = default;
    ~TZip();
    TZip(const TZip&) = delete;
    TZip& operator=(const TZip&) = delete;

    bool Create(const char16_t* path);
    bool AddFile(const char16_t* path);
    // Writes the archive; false with the code when that failed.
    bool Close();
    // Drops the archive unwritten (nothing is left at the path).
    void Discard();
    int Error() const { return error_; }
    bool keep_paths = false;

private:
    zip* archive_ = nullptr;
    int error_ = 0;
};

class TUnzip {
public:
    TUnzip() = default;
    ~TUnzip();
    TUnzip(const TUnzip&) = delete;
    TUnzip& operator=(const TUnzip&) = delete;

    bool Open(const char16_t* path);
    void Close();
    int64_t Count() const { return count_; }
    // Entries in archive order; false after the last one.
    bool NextItem(ZipEntry& entry);
    // Index of the first entry whose file-name part equals `name` ignoring
    // case; -1 when none.
    int64_t FindItem(const char16_t* name);
    // Writes the entry into `folder` under its bare name; an existing file
    // of that name is replaced. An entry whose data runs past the size the
    // archive's directory gives it fails with ZIP_ER_INCONS, so that size
    // bounds what an extraction writes.
    bool ExtractItem(int64_t index, const char16_t* folder, bool flag = false);
    // The same under another bare name (refused like a stored one when it
    // is "", "." or "..", or holds a separator).
    bool ExtractItemAs(int64_t index, const char16_t* folder, const char16_t* bare_name);
    // The first bytes of an entry's content, at most n; -1 with the code
    // when the entry cannot be read.
    int64_t ReadHead(int64_t index, void* buffer, size_t n);
    int Error() const { return error_; }

    // The file-name part of a stored name (after the last '/' or '\'); empty
    // for names that must not be written ("", ".", "..").
    static std::u16string BareName(std::u16string_view stored);

private:
    bool Fill(int64_t index, ZipEntry& entry);

    zip* archive_ = nullptr;
    int64_t count_ = 0;
    int64_t next_ = 0;
    int error_ = 0;
};

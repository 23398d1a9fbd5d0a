/*
 * Writes zip archives with TZip and reads them with TUnzip, each around one libzip handle that is
 * null while no archive is open. TZip collects files after Create, and the archive is produced in
 * Close; Discard abandons it instead. TUnzip walks the entries with NextItem or finds one with
 * FindItem, and the index gained that way leads to extraction or to ReadHead.
 */
#include "conversion/zip_archive.h"

#include <zip.h>

#include <vector>

#include "foundation/file_io.h"
#include "foundation/path_utils.h"

namespace {

constexpr int kErrOpen = 256;
constexpr int kErrName = 258;
constexpr int kErrWrite = 259;

// Stored form of a name written with its path: '/' separators, no leading
// '/', no "." or ".." parts.
std::string SafeStoredPath(const std::string& path) {
    // Parts are dropped, not resolved: "/home/a/../b.txt" becomes "home/a/b.txt". A path made of
    // such parts alone comes out empty, and AddFile refuses it.
    std::string out;
    size_t i = 0;
    while (i <= path.size()) {
        size_t end = path.find('/', i);
        if (end == std::string::npos) end = path.size();
        std::string part = path.substr(i, end - i);
        if (!part.empty() && part != "." && part != "..") {
            if (!out.empty()) out.push_back('/');
            out += part;
        }
        i = end + 1;
    }
    return out;
}

}  // namespace

TZip::~TZip() { Close(); }

bool TZip::Create(const char16_t* path) {
    // An open archive has to be closed or discarded first; overwriting the handle would leak it
    // with its pending files.
    if (archive_) {
        error_ = kErrOpen;
        return false;
    }
    int code = 0;
    archive_ = zip_open(__tnstrW(path).ToUtf8().c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!archive_) {
        error_ = code;
        return false;
    }
    error_ = 0;
    return true;
}

bool TZip::AddFile(const char16_t* path) {
    if (!archive_) {
        error_ = kErrOpen;
        return false;
    }
    std::string full = __tnstrW(path).ToUtf8();
    std::string stored = keep_paths ? SafeStoredPath(full) : __tnstrW(GetFileNamePtr(path)).ToUtf8();
    if (stored.empty()) {
        error_ = kErrName;
        return false;
    }
    // Covers the file from offset 0 to its end. The data is read when the archive is closed, so
    // the file must still be there then.
    zip_source_t* source = zip_source_file(archive_, full.c_str(), 0, -1);
    if (!source) {
        error_ = zip_error_code_zip(zip_get_error(archive_));
        return false;
    }
    // On success the archive owns the source; on failure it is still ours to free. A stored name
    // already present is replaced: without keep_paths, "/a/x.txt" and "/b/x.txt" share the name
    // "x.txt" and the later one stays.
    if (zip_file_add(archive_, stored.c_str(), source, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8) < 0) {
        zip_source_free(source);
        error_ = zip_error_code_zip(zip_get_error(archive_));
        return false;
    }
    return true;
}

bool TZip::Close() {
    if (!archive_) return true;
    if (zip_close(archive_) != 0) {
        error_ = zip_error_code_zip(zip_get_error(archive_));
        // A failed zip_close leaves the handle allocated, so it is released here; with the handle
        // null the destructor does not try again.
        zip_discard(archive_);
        archive_ = nullptr;
        return false;
    }
    archive_ = nullptr;
    return true;
}

void TZip::Discard() {
    if (archive_) zip_discard(archive_);
    archive_ = nullptr;
}

TUnzip::~TUnzip() { Close(); }

bool TUnzip::Open(const char16_t* path) {
    if (archive_) {
        error_ = kErrOpen;
        return false;
    }
    int code = 0;
    // The extra consistency checks make an archive that contradicts itself fail here rather than
    // in the middle of later work.
    archive_ = zip_open(__tnstrW(path).ToUtf8().c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
    if (!archive_) {
        error_ = code;
        return false;
    }
    count_ = zip_get_num_entries(archive_, 0);
    if (count_ < 0) count_ = 0;
    next_ = 0;
    error_ = 0;
    return true;
}

void TUnzip::Close() {
    if (archive_) zip_discard(archive_);
    archive_ = nullptr;
    count_ = 0;
    next_ = 0;
}

bool TUnzip::Fill(int64_t index, ZipEntry& entry) {
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(archive_, static_cast<zip_uint64_t>(index), 0, &st) != 0) {
        error_ = zip_error_code_zip(zip_get_error(archive_));
        return false;
    }
    entry.index = index;
    entry.name.SetUtf8(st.name ? st.name : "");
    // libzip marks which values it knows. An unknown size becomes 0, and ExtractItemAs then
    // refuses the entry at its first byte of data.
    entry.size = (st.valid & ZIP_STAT_SIZE) ? st.size : 0;
    entry.compressed_size = (st.valid & ZIP_STAT_COMP_SIZE) ? st.comp_size : 0;
    entry.mtime = (st.valid & ZIP_STAT_MTIME) ? static_cast<int64_t>(st.mtime) : 0;
    zip_uint8_t os = 0;
    zip_uint32_t attributes = 0;
    entry.attributes = zip_file_get_external_attributes(archive_, static_cast<zip_uint64_t>(index), 0, &os,
                                                        &attributes) == 0
                           ? attributes
                           : 0;
    return true;
}

bool TUnzip::NextItem(ZipEntry& entry) {
    if (!archive_ || next_ >= count_) return false;
    // The position moves on before the entry is read, so after an entry that fails the next call
    // gets the following one.
    return Fill(next_++, entry);
}

std::u16string TUnzip::BareName(std::u16string_view stored) {
    // Both separators count, whatever system made the archive: "docs\a.txt" and "docs/a.txt" give
    // "a.txt", and a folder entry "docs/" gives nothing.
    size_t cut = stored.find_last_of(u"/\\");
    std::u16string_view bare = cut == std::u16string_view::npos ? stored : stored.substr(cut + 1);
    if (bare.empty() || bare == u"." || bare == u"..") return {};
    for (char16_t c : bare)
        if (c == 0 || c == u':') return {};
    return std::u16string(bare);
}

int64_t TUnzip::FindItem(const char16_t* name) {
    if (!archive_ || !name) return -1;
    for (int64_t i = 0; i < count_; ++i) {
        const char* stored = zip_get_name(archive_, static_cast<zip_uint64_t>(i), 0);
        if (!stored) continue;
        std::u16string bare = BareName(Utf8ToU16(stored));
        if (!bare.empty() && CompareNoCaseW(bare.c_str(), name) == 0) return i;
    }
    return -1;
}

bool TUnzip::ExtractItem(int64_t index, const char16_t* folder, bool) { return ExtractItemAs(index, folder, nullptr); }

bool TUnzip::ExtractItemAs(int64_t index, const char16_t* folder, const char16_t* bare_name) {
    if (!archive_) {
        error_ = kErrOpen;
        return false;
    }
    if (index < 0 || index >= count_) {
        error_ = kErrName;
        return false;
    }
    ZipEntry entry;
    if (!Fill(index, entry)) return false;
    std::u16string bare = BareName(entry.name.view());
    // A given name must equal its own bare part, so "sub/a.txt" is refused, not shortened to
    // "a.txt".
    if (bare_name) bare = BareName(bare_name) == bare_name ? std::u16string(bare_name) : std::u16string();
    if (bare.empty()) {
        error_ = kErrName;
        return false;
    }
    std::string target = __tnstrW(folder ? folder : u"").ToUtf8();
    // An empty folder leaves the path relative to the current directory.
    if (!target.empty() && target.back() != '/') target.push_back('/');
    target += U16ToUtf8(bare);

    zip_file_t* in = zip_fopen_index(archive_, static_cast<zip_uint64_t>(index), 0);
    if (!in) {
        error_ = zip_error_code_zip(zip_get_error(archive_));
        return false;
    }
    // Written beside the target first, so a failed extraction leaves an
    // existing file as it was.
    std::string temp = target + ".part";
    // Creation below is exclusive, so a leftover of an interrupted extraction would block it.
    Fio().Remove(temp);
    int fd = Fio().Open(temp, kFioWrite | kFioCreate | kFioTruncate | kFioExclusive, 0644);
    bool ok = fd >= 0;
    std::vector<char> buffer(64 * 1024);
    uint64_t written = 0;
    while (ok) {
        zip_int64_t n = zip_fread(in, buffer.data(), buffer.size());
        if (n < 0) {
            error_ = zip_error_code_zip(zip_file_get_error(in));
            ok = false;
            break;
        }
        if (n == 0) break;
        // The reader does not hold an entry to the size the directory gives
        // it; callers check that size against the free space, so more data
        // than declared is a damaged (or hostile) archive.
        written += static_cast<uint64_t>(n);
        // Tested before the write, so the file on disk does not grow past the declared size.
        if (written > entry.size) {
            error_ = ZIP_ER_INCONS;
            ok = false;
            break;
        }
        if (Fio().Write(fd, buffer.data(), static_cast<size_t>(n)) != n) {
            error_ = kErrWrite;
            ok = false;
        }
    }
    zip_fclose(in);
    // Closed before the rename, because a close can still report a write error. The test of ok
    // comes last, so the file is closed after a failure too and the earlier error code is kept.
    if (fd >= 0 && Fio().Close(fd) != 0 && ok) {
        error_ = kErrWrite;
        ok = false;
    }
    if (ok && Fio().Rename(temp, target) != 0) {
        error_ = kErrWrite;
        ok = false;
    }
    if (!ok && fd >= 0) Fio().Remove(temp);
    return ok;
}

// A shorter entry gives fewer bytes and an empty one 0, so the result, not n, tells how much of
// the buffer is filled.
int64_t TUnzip::ReadHead(int64_t index, void* buffer, size_t n) {
    if (!archive_ || index < 0 || index >= count_) {
        error_ = archive_ ? kErrName : kErrOpen;
        return -1;
    }
    zip_file_t* in = zip_fopen_index(archive_, static_cast<zip_uint64_t>(index), 0);
    if (!in) {
        error_ = zip_error_code_zip(zip_get_error(archive_));
        return -1;
    }
    zip_int64_t got = zip_fread(in, buffer, n);
    if (got < 0) error_ = zip_error_code_zip(zip_file_get_error(in));
    zip_fclose(in);
    return got;
}

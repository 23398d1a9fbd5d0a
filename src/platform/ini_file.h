// IniStore: reads and writes INI files the way the Windows profile calls do
// (GetPrivateProfileString and its siblings), which the settings back end
// and the installer files rely on.
//
// - Section and key names compare ignoring case (upper-case folding of each
//   unit); the first section and the first key of a name win.
// - Lines: "[name]" starts a section, "key=value" is an entry (key and value
//   trimmed of spaces and tabs; one pair of enclosing quotes is taken off the
//   value); lines starting with ';' and lines before the first section are
//   kept but never read as entries. CR LF, LF and CR all end a line.
// - Encodings: FF FE is UTF-16LE, FE FF UTF-16BE, EF BB BF UTF-8; a file
//   without a mark is UTF-8 when it is valid UTF-8, else the ANSI code page
//   (CP932). A rewrite keeps the file's encoding and mark; a BOM-less ANSI
//   file whose new content does not fit the code page is written as UTF-8.
// - Writes replace the file atomically (temporary file, flush, rename) while
//   an exclusive flock on the file is held; comments and unknown lines are
//   kept. A value that begins or ends with a space or quote is written inside
//   quotes so that it reads back unchanged. Texts that cannot be stored (a
//   line break anywhere, '=' in a key, ']' in a section name) are refused.
// - Changes are pending operations replayed on the file's current content,
//   so two processes that write distinct entries never lose each other's.
//
// Files are cached and re-read when their inode, size or modification time
// changes. A file over 64 MiB is refused (reads find nothing, writes fail).
//
// Threads: one process-wide store; every call takes its mutex.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "foundation/file_io.h"

enum class IniEncoding { kUtf16LE, kUtf16BE, kUtf8Bom, kUtf8, kAnsi };

class IniStore {
public:
    static IniStore& Instance();

    // Paths are file-system paths (UTF-8). Answers whether the entry exists.
    bool GetString(const std::string& path, const std::u16string& section, const std::u16string& key,
                   std::u16string* value);
    // value null: deletes the entry. Creates the file and the section when
    // missing. False when the text cannot be stored or the file not written.
    bool WriteString(const std::string& path, const std::u16string& section, const std::u16string& key,
                     const std::u16string* value);
    bool DeleteSection(const std::string& path, const std::u16string& section);
    // Section names in file order (each name once, as first written).
    bool SectionNames(const std::string& path, std::vector<std::u16string>* names);
    // Entry names of the first section of that name, in file order.
    bool KeyNames(const std::string& path, const std::u16string& section, std::vector<std::u16string>* names);
    // True when the section exists and holds at least one entry.
    bool SectionHasValues(const std::string& path, const std::u16string& section);
    // Encoding the file was read with (kUtf8 for a missing or empty file).
    IniEncoding EncodingOf(const std::string& path);

    // Writes pending changes of one file (or of all when path is empty).
    bool Flush(const std::string& path);
    // Drops the cached copy of a file (or all), so the next call re-reads.
    void Forget(const std::string& path);

    // Changes made while one exists are written once at the end of the
    // outermost scope.
    class DeferCommits {
    public:
        DeferCommits();
        ~DeferCommits();
        DeferCommits(const DeferCommits&) = delete;
        DeferCommits& operator=(const DeferCommits&) = delete;
    };

    struct Doc;
    struct Op;

    // Decodes the bytes of an INI file; exposed for tests.
    static bool Decode(const std::vector<uint8_t>& bytes, std::u16string* text, IniEncoding* encoding);

private:
    IniStore() = default;
    Doc* Load(const std::string& path);
    bool Apply(const std::string& path, Op op);
    bool CommitLocked(const std::string& path, Doc* doc);

    std::mutex mutex_;
    std::map<std::string, std::unique_ptr<Doc>> docs_;
    int defer_depth_ = 0;
};

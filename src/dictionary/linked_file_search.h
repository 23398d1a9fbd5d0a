// Full-text search inside the files that entries refer to: the file behind
// a file link (kind 2) and the bytes of an embedded file (kind 5). The
// record walk hands every attached-object field of a record here when the
// search's selector has 0x2000000; the file is turned into lines of UTF-16
// text that the cursor's text test looks at, until one matches.
//
// Text files (the extensions of the text-extension list) are decoded by the
// cursor's code converter; an embedded text file that starts with FF FE is
// tested as UTF-16 directly. Office documents, PDF, web pages and mail go
// through an outside converter first: the program "qarn-doc2txt" shipped in
// the program folder (looked up only there), started through the spawn
// layer with an argument vector (no shell ever reads a name), its standard
// input from /dev/null, its standard output into a new private file, in a
// process group of its own. The search polls it every 20 ms; when it runs
// past the time limit (30 s), its output passes 64 MiB, or the search is
// cancelled, the whole group is killed and the file gives no hit. The
// output is UTF-8 ("utf8"), read by the code converter.
//
// Only regular files are read (a FIFO, a device or a folder gives no hit,
// without blocking), at most 64 MiB of one file. A relative link name is
// looked for only in the dictionary's link folders (linked_file_path.h).
// An embedded file that needs the converter is copied under its bare name
// into a fresh private folder (mkdtemp), so that tests running at once on
// several workers never meet; the copy, its folder and the converter's
// output are deleted after each test.
//
// Threads: tests run on the walking thread (the GUI thread or a cursor's
// worker), several at once in different dictionaries. The converter states
// are atomics; each test uses its own temporary files.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/strings.h"

class AllSearchParam;
class DicOwner;
class TNkf;

// One outside converter: the extensions it takes (comma-separated, no
// dots), its argument vector (argv[0] a program of the program folder;
// "%1" stands for the file to convert), the file its standard output goes
// into ("%2"), the character set it writes, and its state in the current
// search: 0 untried, 1 started at least once, -1 could not be started.
struct FileConverter {
    const char16_t* extensions;
    const char16_t* const* arguments;
    const char16_t* output;
    const char* charset;
    std::atomic<int32_t> state;
};

// The process-wide table, ended by an entry whose extension list is null.
FileConverter* FileConverterTable();
void ResetFileConverters();
// The first entry whose list holds `extension` as a whole item, ignoring
// case, with its character set copied out; null when none.
FileConverter* FindFileConverter(const char16_t* extension, __tnstrA* charset);
// The template with each "%1" replaced by `source` and each "%2" by
// `output`; a '%' before any other character stays as it is. Works inside
// one argument: the result is one argument whatever the paths hold.
__tnstrW ExpandConverterCommand(const char16_t* pattern, const char16_t* source, const char16_t* output);

// Bounds of one converter run (for tests; the defaults are the program's).
struct ConverterLimits {
    int timeout_ms = 30000;
    uint64_t max_output = uint64_t{64} << 20;
    int poll_ms = 20;
};
ConverterLimits GetConverterLimits();
void SetConverterLimits(const ConverterLimits& limits);

// The most bytes one file gives the search.
inline constexpr uint64_t kMaxSearchedFileBytes = uint64_t{64} << 20;

// The steps, as the walk uses them.
bool SearchLinkedFileField(DicOwner* dictionary, AllSearchParam* cursor, const uint8_t* field, uint8_t type,
                           uint32_t length);
// The path of a new temporary file the converter wrote, or empty.
__tnstrW ConvertFileToText(AllSearchParam* cursor, const char16_t* path, __tnstrA* charset);
bool SearchFileThroughConverter(AllSearchParam* cursor, const char16_t* path);
bool SearchFileByCodeConverter(AllSearchParam* cursor, const char16_t* path);
bool SearchBytesByCodeConverter(AllSearchParam* cursor, const uint8_t* bytes, size_t count);
bool SearchUtf16TextFile(AllSearchParam* cursor, const char16_t* path);
bool SearchAnsiTextFile(AllSearchParam* cursor, const char16_t* path);
bool MatchTextLine(AllSearchParam* cursor, const char16_t* text, size_t length);
bool MatchAnsiLine(AllSearchParam* cursor, const char* bytes, size_t count);
int MatchConvertedLine(const char16_t* line, int length, TNkf* nkf);
// Writes the bytes into a new file at `path` (created exclusively, mode
// 0600); true when all were written.
bool WriteBytesToFile(const uint8_t* bytes, size_t count, const char16_t* path);

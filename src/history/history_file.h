// THistoryFile: one history text file ("History.txt", "EditHistory.txt",
// "WpmHistory.txt", the pop-up search's clipboard history): one entry per
// line, CR LF line ends, in the code of Common\TextFileCode with its
// byte-order mark when Common\TextFileBOM is on. It resolves its path,
// appends, rewrites, re-encodes, merges and deletes lines, counts and reads.
//
// Every rewrite (deletion, shrink, import, SaveList) writes a scratch file
// beside the history, makes it durable and renames it over the old file
// (THistoryRewrite), so a crash or a failed write leaves the old file whole;
// History\DirectSave = 0 keeps a ".bak" copy of the old file as well. A
// scratch file left by a killed rewrite is removed by the first rewrite or
// append of the next run. Before an append, a last line cut short by a
// killed append gets its line end (MendTornLastLine), so the next line is
// never glued to it.
//
// Line format of the search history (docs/history-files.md): word, TAB,
// the UTC stamp "YYYYMMDDhhmm", and optionally TAB and the source address.
//
// Ownership: the object owns its names and lock; it holds no file between
// calls except from OpenRewrite to CloseRewrite, and the files OpenAppend
// and CreateRetry hand out belong to the caller.
// Threads: the re-entrant lock serialises the object's operations; the
// application calls them on the GUI thread.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "conversion/file_replacement.h"
#include "foundation/string_list.h"
#include "foundation/strings.h"
#include "foundation/text_ofile.h"

class TIFile;
class MultiQarn;
class TQueHistory;
class TWordHistory;
class TWordUrlList;

// The parameter block of a line deletion.
struct DELETEWORDPARAM {
    std::map<std::u16string, bool> words;  // words to remove
    bool delete_all = false;                // every line of a word, else its oldest
    MultiQarn* group = nullptr;             // the group words are tested against
    TQueHistory* owner = nullptr;           // whose limits a shrink consults
    int64_t size = 0;                       // file length in bytes at the start
    const int* line_length = nullptr;       // length of the line being examined
    __tnstrW last_kept;                     // the last line that stays
};

// 0 keeps the line, 1 removes it, -1 removes it and keeps every later line.
using DeleteWordCallback = int (*)(const char16_t* line, DELETEWORDPARAM* param);

// A rewrite in progress: lines go to `file` (a scratch file beside the
// target); Commit makes them the target's content in one rename.
class THistoryRewrite {
public:
    THistoryRewrite() = default;
    ~THistoryRewrite();
    THistoryRewrite(const THistoryRewrite&) = delete;
    THistoryRewrite& operator=(const THistoryRewrite&) = delete;

    // Prepares the scratch file for `path` (UTF-16) in the configured code
    // with its byte-order mark; false when it cannot be made.
    bool Begin(const char16_t* path);
    TOFile& file() { return file_; }
    // Closes the scratch file (every buffered write checked), keeps a
    // ".bak" copy of the old file when `keep_backup`, and renames the new
    // file into place. False leaves the old file as it was.
    bool Commit(bool keep_backup);
    void Abandon();

private:
    FileReplacement replacement_;
    TOFile file_;
    __tnstrW target_;
    bool begun_ = false;
};

class THistoryFile {
public:
    explicit THistoryFile(const char16_t* name);
    virtual ~THistoryFile();
    THistoryFile(const THistoryFile&) = delete;
    THistoryFile& operator=(const THistoryFile&) = delete;

    // The full path: a bare name lives in the working folder.
    virtual __tnstrW GetFileName();
    // The next line of an open file: its length, or -1 at the end.
    virtual int ReadLine(TIFile& in, std::u16string& line);
    // One line with CR LF: 0, or -1 on an error.
    virtual int WriteLine(TOFile& out, const char16_t* text);

    void SetFileName(const char16_t* name);

    // Opens for appending (created when missing), at the end. The caller
    // sets the code. Null on failure.
    TOFile* OpenAppend();
    // Creates (truncating) `path`, retrying `retries` more times 50 ms
    // apart; the configured code and mark are set. Null on failure. Used
    // for files that are not histories' own (exports).
    TOFile* CreateRetry(const char16_t* path, int retries);
    // A rewrite of the whole file, with the lock held until CloseRewrite.
    // Null (lock released) when the scratch file cannot be made.
    THistoryRewrite* OpenRewrite();
    // Commits (or, with commit false, abandons) and releases the lock;
    // answers whether the new content is in place. Null does nothing.
    bool CloseRewrite(THistoryRewrite* rewrite, bool commit = true);

    bool Delete();
    int CountLines();
    // Appends every non-empty line; with `duplicates`, also the index of
    // the earlier occurrence of each repeated line (see index_map).
    bool ReadAllLines(tnstrW_vec& list, std::map<std::u16string, int>* index_map, std::vector<int>* duplicates);
    // Puts the lines of `source` before the file's own (convert_only: the
    // file itself re-encoded when its code is not the configured one).
    bool Import(const char16_t* source, bool convert_only);
    int DeleteWords(DeleteWordCallback callback, DELETEWORDPARAM* param);
    // Reads into a word list (word_history.cpp).
    bool Read(TWordHistory& list, uint32_t flags, int64_t tail_bytes, TWordUrlList* urls);

    // Re-encodes the file when it changed since the last check.
    void CheckCode();
    int _DeleteWords(DeleteWordCallback callback, DELETEWORDPARAM* param);

    std::recursive_mutex& lock() { return lock_; }

protected:
    // Once per object: removes scratch files a killed rewrite left behind.
    void CleanLeftovers();

    std::recursive_mutex lock_;
    __tnstrW name_;
    __tnstrW seen_name_;
    int seen_code_ = -1;
    int64_t seen_time_ = -1;
    bool cleaned_ = false;
};

// The text before the first TAB (all of it without one).
__tnstrW GetHistoryWord(const char16_t* line);
// word TAB stamp [TAB source], stamped now (UTC).
__tnstrW MakeHistoryLine(const char16_t* word, const char16_t* source);
// Splits a search-history line; outputs may be null and are left alone
// when their piece is missing. A stamp of 8 to 11 digits is the date at
// 00:00; a stamp that is no date gives 0.
void ParseHistoryLine(const char16_t* line, __tnstrW* word, __tnstrW* source, int64_t* time);
// Cuts at every separator character: empty inner and first pieces are
// kept, a separator at the very end gives no last piece.
void SplitString(tnstrW_vec& list, const char16_t* text, const char16_t* separators);
// Moves `from` to `to`, or deletes `from` without a target; up to 20
// attempts 50 ms apart.
bool MoveFileRetry(const char16_t* from, const char16_t* to);
// Gives a last line cut short by a killed append its line end (dropping a
// stray odd byte of a UTF-16 file); `code` is the configured one, used when
// the file has no byte-order mark. False when the file cannot be mended.
bool MendTornLastLine(const char16_t* path, int code);
// Removes the scratch files of interrupted rewrites of `path`.
void RemoveLeftoverRewrites(const char16_t* path);
// The configured text code and byte-order-mark switch of written files.
int HistoryTextCode();
bool HistoryTextBOM();
// Sets the configured code; at position 0 also writes the mark.
void PrepareHistoryFile(TOFile& out);
// The last-write time (0 when the file cannot be read).
int64_t HistoryFileTime(const char16_t* path);

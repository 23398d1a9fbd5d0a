// The text bookmarks of the Popup Search Window and the remembered caret
// position of each text file, kept in one TAB-separated text file (layout:
// docs/ps-bookmark-file.md).
//
// TPSBookmark is the open store: it holds only the bookmark file's path, so
// every query reads the file afresh and every change rewrites it at once.
// A rewrite goes to a scratch file beside the bookmark file, is flushed and
// renamed over it: an interruption leaves the old file or the new one, and
// a failed write answers false with the bookmark file as it was.
//
// Paths handed in are the portable form of a text file's path (see
// ps_bookmark_utils.h); they are stored and compared exactly as given.
//
// Ownership: at most one TPSBookmark exists; OpenPSBookmark makes it and
// ClosePSBookmark deletes it (callers pair them through the main window's
// shared open and close). Threads: GUI thread only.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// One bookmark: a range of a text file with its marks and comment.
struct TPSBMItem {
    int32_t position = 0;  // start of the range, in stored positions
    int32_t length = 0;
    int32_t style = 0;     // 1 bold, 2 italic, 4 underline, 8 strike-out
    int32_t colour = 0;    // 0xRRGGBB, 0 for none
    std::u16string text;   // at most kPSBookmarkTextMax units are stored
    std::u16string comment;
};

// One section line: a text file and its remembered caret position.
struct TPSBMFile {
    std::u16string path;
    int32_t position = 0;
    int64_t time = 0;      // the digits YYYYMMDDhhmm as a number
    std::u16string extra;
};

constexpr int kPSBookmarkTextMax = 40;

// Exchanges bits 0-7 with bits 16-23; bits 8-15 and 24-31 stay.
uint32_t SwapRedBlue(uint32_t colour);

// Line feed -> "\n", TAB -> "\t", backslash -> "\\"; other units below
// U+0020 are dropped.
std::u16string EscapeBookmarkText(std::u16string_view text);
// "\t", "\n" and "\\" back; a backslash before any other unit is dropped
// with that unit, and a final backslash is dropped.
std::u16string UnescapeBookmarkText(std::u16string_view text);

// The line forms (without line end). `time` is the "YYYYMMDDhhmm" stamp.
std::u16string FormatPSBMItemLine(const TPSBMItem& item, std::u16string_view time);
std::u16string FormatPSBMFileLine(std::u16string_view path, int32_t position, const char16_t* extra,
                                  std::u16string_view time);
// Missing trailing fields read as 0 or empty.
TPSBMItem ParsePSBMItemLine(std::u16string_view line);
TPSBMFile ParsePSBMFileLine(std::u16string_view line);
// The local time now as "YYYYMMDDhhmm".
std::u16string PSBookmarkTimeNow();

class TPSBookmark {
public:
    explicit TPSBookmark(std::u16string file_name) : file_name_(std::move(file_name)) {}

    // path's section: position -1 leaves the section line as it is; item
    // null changes no bookmark; with `erase` the item at item->position is
    // removed. True when the file was written (or, for an erase, when there
    // is no bookmark file).
    bool Update(std::u16string_view path, int32_t position, const char16_t* extra, const TPSBMItem* item, bool erase);
    // The first section of `path`: its position and extra text, and its
    // items appended to `items` (when not null). False when the bookmark
    // file cannot be read.
    bool Read(std::u16string_view path, int32_t* position, std::u16string* extra, std::vector<TPSBMItem>* items);
    bool ReadFiles(std::vector<std::u16string>& files);
    const std::u16string& FileName() const { return file_name_; }

private:
    std::u16string file_name_;
};

// The process-wide store: made by the first open (later opens change
// nothing), deleted by the close.
void OpenPSBookmark(const char16_t* file_name);
void ClosePSBookmark();
TPSBookmark* PSBookmarkStore();

// Without an open store these trace "!!!Need OpenPSBookmark" and answer false.
bool PSBookmarkPutItem(const char16_t* path, const TPSBMItem& item);
bool PSBookmarkDeleteItem(const char16_t* path, const TPSBMItem& item);
bool PSBookmarkPutFileInfo(const char16_t* path, int32_t position, const char16_t* extra);
bool PSBookmarkGetItems(const char16_t* path, std::vector<TPSBMItem>& items);
bool PSBookmarkGetFileInfo(const char16_t* path, int32_t* position, std::u16string* extra);
bool PSBookmarkGetFiles(std::vector<std::u16string>& files);
// Null while the store is closed.
const char16_t* PSBookmarkGetFileName();

// Index of the item at exactly `position`, else of the last item before
// it (0 when none is before it); -1 for an empty list. `items` ascend.
int PSBookmarkFindIndex(int32_t position, const std::vector<TPSBMItem>& items);

// Message texts by numeric id:
//   id 0 .. 0x0FFFFFFF          compiled string resources of the program
//                               (RegisterStringResources), null when missing;
//   0x10000000 .. 0x1FFFFFFF    lines of the text-resource file (TTextResource);
//   0x20000000 .. 0x2000000F    texts set at run time (SetVariableText);
//   0x30000000 .. 0x30000007    the last eight texts looked up in the file.
// Other ids give the empty text (and a note to the debug monitor).
//
// Text-resource file: any encoding the text reader recognises (a byte-order
// mark, else UTF-8 when valid, else the ANSI code page). Empty lines and
// lines beginning with '#' or ';' are comments and not counted; counted line
// n holds id first-id + n as "key=text" (everything up to the first '=' is
// dropped; no '=' gives the empty text). In the text "\n", "\r" and "\t"
// stand for LF, CR and TAB; a backslash before any other character is
// dropped and the character kept; a backslash at the end is dropped.
//
// Lifetime: every text handed out stays valid for the rest of the process,
// even after further lookups, SetVariableText or TextResClose, so threads
// may keep the pointers they got. Equal texts share their storage, so the
// memory held is bounded by the distinct texts ever seen.
// Threads: every function may be called from any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "foundation/string_list.h"
#include "foundation/strings.h"

inline constexpr uint32_t kTextResFirstId = 0x10000000;
inline constexpr uint32_t kVariableTextFirst = 0x20000000;
inline constexpr uint32_t kVariableTextLast = 0x2000000F;
inline constexpr uint32_t kRecentTextFirst = 0x30000000;
inline constexpr uint32_t kRecentTextLast = 0x30000007;

// The text-resource file held as its counted lines. One global instance
// while a file is open (TextResOpen); tests may make their own.
class TTextResource {
public:
    explicit TTextResource(uint32_t first_id = kTextResFirstId) : first_id_(first_id) {}
    TTextResource(const TTextResource&) = delete;
    TTextResource& operator=(const TTextResource&) = delete;

    // Loads the file (at most 16 MB); false when it cannot be read.
    bool Open(const char16_t* path);
    bool IsOpen() const;
    uint32_t FirstId() const { return first_id_; }
    // The whole counted line of `id` ("key=text", escapes not resolved);
    // false when no file is open or the file ends before that line.
    bool Read(uint32_t id, __tnstrW& line) const;
    // Number of counted lines.
    size_t Count() const;

    // The text of a "key=text" line with its escapes resolved.
    static std::u16string TextOfLine(std::u16string_view line);

private:
    mutable std::mutex lock_;
    uint32_t first_id_;
    bool open_ = false;
    std::vector<std::u16string> lines_;
};

// One compiled string resource.
struct StringResource {
    uint32_t id;
    const char16_t* text;
};
// Installs the program's table (static storage, sorted or not).
void RegisterStringResources(const StringResource* table, size_t count);

const char16_t* GetResText(uint32_t id);
// id 0: the empty text; null when the resource does not exist.
const char16_t* LoadResString(uint32_t id);
// Clears `list` and fills it with the non-empty tokens of the text of `id`
// split at any of the separator characters; answers the count.
int LoadResTextList(tnstrW_vec& list, uint32_t id, const char16_t* separators);

// Opens the text resource once (later calls answer at once). first_id < 0
// keeps 0x10000000. The object stays even when the file cannot be read, so
// file ids then give the empty text. Answers whether the file is loaded.
bool TextResOpen(const char16_t* path, int64_t first_id, int expected_count);
void TextResClose();
bool TextResIsLoaded();
const char16_t* TextResGet(uint32_t id);
// Stores a copy of text (null clears) for 0x20000000 <= id <= 0x2000000F and
// answers id; any other id: -1.
int64_t SetVariableText(const char16_t* text, uint32_t id);
// The text-resource path of a program file: its extension replaced by "txr".
__tnstrW TextResourcePathOf(const char16_t* program_path);
// Opens the running program's own text resource (ProgramPath with "txr").
bool OpenProgramTextResource();

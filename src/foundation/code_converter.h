// TNkf: turns a file or a memory block in any Japanese or Western character
// code into lines of UTF-16 text, through the run-time loaded
// code-conversion library ("nkfu.dll", the interface of nkf_api.h), and
// hands each line to the caller's callback. TNkfLoader binds the library.
//
// Lines: CR LF, a lone CR and a lone LF each end exactly one line; a line
// reaches the callback without its line end, an empty line as length 0, and
// a last line without a line end is handed on when the input ends. A
// non-zero answer of the callback stops the conversion: no further line is
// handed on for that call.
//
// Ownership: a TNkf owns its loader and holds one use of the library for
// its whole life. The context and found fields are the caller's; TNkf never
// reads them.
// Threads: one TNkf belongs to one search and is used by one thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "foundation/dll_loader.h"
#include "foundation/nkf_api.h"
#include "foundation/strings.h"

class TNkfLoader : public TDllLoader {
public:
    explicit TNkfLoader(const char16_t* library_name) : name(library_name) {}
    // Binds the entry points; true when GetNkfVersion and NkfConvertStream,
    // the ones the program cannot do without, were found.
    bool BindFunctions() override;
    // Loads the library under the name given at construction.
    bool Load() { return TDllLoader::Load(name.c_str()); }

    SetNkfOptionProc SetNkfOption = nullptr;
    NkfGetKanjiCodeProc NkfGetKanjiCode = nullptr;
    GetNkfVersionProc GetNkfVersion = nullptr;
    NkfConvertFileWProc NkfConvertFileW = nullptr;
    NkfConvertStringProc NkfConvertString = nullptr;
    NkfConvertStreamProc NkfConvertStream = nullptr;
    GetNkfGuessProc GetNkfGuess = nullptr;

private:
    __tnstrW name;
};

// The library file name the program's converters use: "nkfu.dll" until the
// start-up replaces it by the program folder followed by "nkfu.dll".
__tnstrW& NkfLibraryName();

class TNkf {
public:
    // Answers 0 to go on; any other answer stops the conversion.
    using LineCallback = int (*)(const char16_t* line, int length, TNkf* nkf);

    explicit TNkf(const char16_t* library_name);
    virtual ~TNkf();
    TNkf(const TNkf&) = delete;
    TNkf& operator=(const TNkf&) = delete;

    bool IsLoaded() const;
    // False when the library is not loaded or the file cannot be opened or
    // read; true when the whole file went through (or the callback stopped).
    // Only a regular file is read (a FIFO or a device fails at once), and
    // at most `read_limit` bytes of it.
    bool ConvertFile(const char16_t* path, LineCallback callback);
    // False when the library is not loaded.
    bool ConvertBuffer(const uint8_t* bytes, size_t length, LineCallback callback);

    void* context = nullptr;  // the caller's
    bool found = false;       // the caller's
    uint64_t read_limit = UINT64_MAX;

private:
    static int ReadFileByte(void* self);
    int RefillFileBlock();
    static int ReadMemoryByte(void* self);
    static int WriteUnit(char16_t unit, void* self);
    bool Run(NkfReadProc read);
    int HandLine();

    std::unique_ptr<TNkfLoader> loader;
    bool holds_use = false;
    LineCallback callback_ = nullptr;
    // File input: descriptor of the seam and a read-ahead block.
    int file = -1;
    bool read_error = false;
    std::unique_ptr<uint8_t[]> file_block;
    size_t file_pos = 0;
    size_t file_end = 0;
    uint64_t file_left = 0;
    // Memory input.
    const uint8_t* mem_pos = nullptr;
    const uint8_t* mem_end = nullptr;
    std::u16string line;  // grows geometrically: a file without line ends is one long line
    bool line_end_pending = false;
    bool stopped = false;
};

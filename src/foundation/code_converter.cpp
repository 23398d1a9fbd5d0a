/*
 * Turns a byte source into text lines by letting the converter library pull and push through
 * callbacks. ConvertFile and ConvertBuffer set up their source and hand Run a read function; Run
 * then calls NkfConvertStream, which gets bytes from that function and passes converted units to
 * WriteUnit. WriteUnit gathers them in `line` until HandLine gives the line to the caller. All of
 * this state lives in the TNkf object, so a callback must not start another conversion on the same
 * object.
 */
#include "foundation/code_converter.h"

#include <algorithm>
#include <climits>
#include <new>

#include "foundation/file_io.h"

namespace {

constexpr size_t kFileBlock = 64 * 1024;

}  // namespace

bool TNkfLoader::BindFunctions() {
    Bind(SetNkfOption, "SetNkfOption");
    Bind(NkfGetKanjiCode, "NkfGetKanjiCode");
    Bind(GetNkfVersion, "GetNkfVersion");
    Bind(NkfConvertFileW, "NkfConvertFileW");
    Bind(NkfConvertString, "NkfConvertString");
    Bind(NkfConvertStream, "NkfConvertStream");
    Bind(GetNkfGuess, "GetNkfGuess");
    // The other five pointers may still be null after a successful load, so test them before
    // calling.
    return GetNkfVersion != nullptr && NkfConvertStream != nullptr;
}

__tnstrW& NkfLibraryName() {
    static auto* name = new __tnstrW(u"nkfu.dll");
    return *name;
}

TNkf::TNkf(const char16_t* library_name) : loader(std::make_unique<TNkfLoader>(library_name)) {
    holds_use = loader->Load();
}

TNkf::~TNkf() {
    // Must come before the loader member is destroyed: its destructor would otherwise count this
    // use and wait for it.
    if (holds_use) loader->Unload();
}

bool TNkf::IsLoaded() const { return holds_use && loader->IsLoaded(); }

bool TNkf::ConvertFile(const char16_t* path, LineCallback callback) {
    if (!IsLoaded() || !path) return false;
    file = Fio().Open(__tnstrW(path).ToUtf8(), kFioRead | kFioRegularOnly);
    if (file < 0) return false;
    file_left = read_limit;
    file_block = std::make_unique_for_overwrite<uint8_t[]>(kFileBlock);
    // Equal positions mean an empty block, so the first read goes straight to RefillFileBlock.
    file_pos = 0;
    file_end = 0;
    read_error = false;
    callback_ = callback;
    Run(&TNkf::ReadFileByte);
    Fio().Close(file);
    file = -1;
    file_block.reset();
    // Run's answer is left out because a stop by the callback counts as success here.
    return !read_error;
}

bool TNkf::ConvertBuffer(const uint8_t* bytes, size_t length, LineCallback callback) {
    if (!IsLoaded()) return false;
    mem_pos = bytes;
    // Null bytes make an empty input, whatever length says.
    mem_end = bytes ? bytes + length : bytes;
    callback_ = callback;
    Run(&TNkf::ReadMemoryByte);
    mem_pos = mem_end = nullptr;
    return true;
}

bool TNkf::Run(NkfReadProc read) {
    line.clear();
    line_end_pending = false;
    stopped = false;
    loader->NkfConvertStream(read, &TNkf::WriteUnit, this);
    // A last line without a line end is a line all the same.
    if (!stopped && (line_end_pending || !line.empty())) HandLine();
    line.clear();
    line_end_pending = false;
    return !stopped;
}

int TNkf::ReadFileByte(void* self) {
    auto* nkf = static_cast<TNkf*>(self);
    if (nkf->file_pos != nkf->file_end) return nkf->file_block[nkf->file_pos++];
    return nkf->RefillFileBlock();
}

// Out of the per-byte path, which then needs no frame of its own.
__attribute__((noinline)) int TNkf::RefillFileBlock() {
    if (read_error || file_left == 0) return -1;
    ssize_t n = Fio().Read(file, file_block.get(), static_cast<size_t>(std::min<uint64_t>(kFileBlock, file_left)));
    if (n <= 0) {
        if (n < 0) read_error = true;
        file_pos = file_end = 0;
        return -1;
    }
    // Byte 0 is returned right here, so the next read starts at 1; with n = 1 that equals file_end
    // and refills again.
    file_pos = 1;
    file_end = static_cast<size_t>(n);
    file_left -= static_cast<uint64_t>(n);
    return file_block[0];
}

int TNkf::ReadMemoryByte(void* self) {
    auto* nkf = static_cast<TNkf*>(self);
    if (nkf->mem_pos >= nkf->mem_end) return -1;
    return *nkf->mem_pos++;
}

int TNkf::HandLine() {
    size_t n = line.size();
    int answer = callback_ ? callback_(line.c_str(), n > INT_MAX ? INT_MAX : static_cast<int>(n), this) : 0;
    // Clearing comes after the callback, so the text it received is valid only during that call.
    line.clear();
    line_end_pending = false;
    if (answer != 0) stopped = true;
    return answer;
}

int TNkf::WriteUnit(char16_t unit, void* self) {
    auto* nkf = static_cast<TNkf*>(self);
    if (nkf->stopped) return 1;
    // For "a\r\rb" the second CR hands on "a" and stays pending, b then hands on an empty line,
    // and Run hands on "b" at the end.
    if (unit == u'\r') {
        // A CR ends the line; whether an LF follows decides nothing more.
        if (nkf->line_end_pending) {
            int answer = nkf->HandLine();
            if (answer != 0) return answer;
        }
        nkf->line_end_pending = true;
        return 0;
    }
    // After a pending CR this hands on the same single line, so CR LF counts once.
    if (unit == u'\n') return nkf->HandLine();
    if (nkf->line_end_pending) {
        int answer = nkf->HandLine();
        if (answer != 0) return answer;
    }
    // A NUL cannot be part of a line handed on as a C text.
    if (unit == 0) return 0;
    try {
        nkf->line.push_back(unit);
    } catch (const std::bad_alloc&) {
        // The conversion cannot go on without losing text.
        nkf->stopped = true;
        return 1;
    }
    return 0;
}

#include "foundation/file.h"

#include "foundation/file_io.h"

File::~File() { File::Close(); }

int File::OpenHandle(const char16_t* path, unsigned flags) {
    name = path;
    error = false;
    if (handle >= 0) return 0;
    handle = Fio().Open(name.ToUtf8(), flags, 0666);
    if (handle < 0) {
        error = true;
        return -1;
    }
    return 0;
}

int File::Close() {
    if (handle < 0) return -1;
    int r = Fio().Close(handle);
    handle = -1;
    return r;
}

int File::Rewind() { return Seek(0) < 0 ? -1 : 0; }

int64_t File::SeekEnd() { return handle < 0 ? -1 : Fio().Seek(handle, 0, kFioSeekEnd); }

int64_t File::Seek(int64_t position) { return handle < 0 ? -1 : Fio().Seek(handle, position, kFioSeekSet); }

int64_t File::Tell() { return handle < 0 ? -1 : Fio().Seek(handle, 0, kFioSeekCur); }

int OFile::Open(const char16_t* path, bool truncate) {
    return OpenHandle(path, kFioRead | kFioWrite | kFioCreate | (truncate ? kFioTruncate : 0u));
}

BIFile::~BIFile() { Close(); }

int BIFile::Open(const char16_t* path) {
    crlf = false;
    return OpenHandle(path, kFioRead);
}

int BIFile::Read(void* buffer, int n) {
    if (handle < 0 || n <= 0) return -1;
    ssize_t r = Fio().Read(handle, buffer, static_cast<size_t>(n));
    return r > 0 ? static_cast<int>(r) : -1;
}

BOFile::~BOFile() { Close(); }

int BOFile::Open(const char16_t* path) {
    crlf = false;
    return OFile::Open(path, false);
}

int BOFile::Create(const char16_t* path) {
    crlf = false;
    return OFile::Open(path, true);
}

int BOFile::Write(const void* bytes, int n) {
    if (handle < 0 || n < 0) return -1;
    return WriteFull(handle, bytes, static_cast<size_t>(n)) == 0 ? 0 : -1;
}

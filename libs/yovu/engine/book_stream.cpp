/*
 * Serves bytes of a book file from one current window, which is either the mapped file or one of
 * the cached blocks. Seek only moves pos_; when a read finds pos_ outside the window, Fill makes
 * the right one current. Forget empties every window and has to run whenever the file changes.
 * FindBookFile stands apart and yields a path that Open can take.
 */
#include "engine/book_stream.h"

#include <dirent.h>

#include <climits>
#include <cstring>

#include "foundation/file_io.h"
#include "foundation/mapped_region.h"

namespace yovu {

BookStream::BookStream() = default;
BookStream::~BookStream() { Close(); }

bool BookStream::Open(const std::string& path) {
    // The old file goes first, so a failed Open leaves the stream closed.
    Close();
    FileStatInfo info;
    if (Fio().StatPath(path, &info) != 0 || !info.is_regular) return false;
    int fd = Fio().Open(path, kFioRead);
    if (fd < 0) return false;
    fd_ = fd;
    path_ = path;
    size_ = info.size;
    pos_ = 0;
    Forget();
    // The view is the window: a file the window cannot span is read.
    if (size_ > 0 && size_ <= INT32_MAX) view_ = MappedRegion::Map(fd, size_t(size_));
    if (view_) {
        buffer_ = view_->data();
        window_len_ = int(size_);
    }
    return true;
}

void BookStream::Forget() {
    view_.reset();
    // Length 0 marks a window as empty, so Fill cannot match a block of the previous file.
    for (Window& w : windows_) w.len = 0;
    window_start_ = 0;
    window_len_ = 0;
    buffer_ = nullptr;
}

void BookStream::Close() {
    Forget();
    if (fd_ >= 0) Fio().Close(fd_);
    fd_ = -1;
    path_.clear();
    size_ = 0;
    pos_ = 0;
    Forget();
}

bool BookStream::Seek(int64_t position) {
    // The position just past the last byte is allowed; the next read there reports the end.
    if (fd_ < 0 || position < 0 || position > size_) return false;
    pos_ = position;
    return true;
}

bool BookStream::Fill(int64_t position) {
    if (fd_ < 0 || position < 0 || position >= size_) return false;
    if (view_) return position < window_len_;
    // Rounds down to a block start, which needs kWindow to be a power of two: 20000 becomes 16384.
    int64_t start = position & ~int64_t(kWindow - 1);
    Window* w = nullptr;
    for (Window& candidate : windows_)
        if (candidate.len > 0 && candidate.start == start) w = &candidate;
    if (w == nullptr) {
        w = &windows_[0];
        for (Window& candidate : windows_)
            if (candidate.used < w->used) w = &candidate;
        ssize_t got = Fio().PRead(fd_, w->bytes, kWindow, start);
        w->start = start;
        // A failed read leaves the window empty, so a later Fill tries the file again.
        w->len = got > 0 ? int(got) : 0;
    }
    w->used = ++clock_;
    window_start_ = w->start;
    window_len_ = w->len;
    buffer_ = w->bytes;
    // A short read may end before the wanted byte, even though the block is right.
    return position < window_start_ + window_len_;
}

int BookStream::ReadByteSlow() {
    if (!Fill(pos_)) return -1;
    return buffer_[pos_++ - window_start_];
}

int BookStream::Read(uint8_t* out, int n) {
    int done = 0;
    while (done < n) {
        // A read may cross blocks: without a view, 10 bytes at 8190 take 2 from the first block
        // and 8 from the next.
        if (!(pos_ >= window_start_ && pos_ < window_start_ + window_len_) && !Fill(pos_)) break;
        int avail = int(window_start_ + window_len_ - pos_);
        int take = avail < n - done ? avail : n - done;
        memcpy(out + done, buffer_ + (pos_ - window_start_), size_t(take));
        pos_ += take;
        done += take;
    }
    return done;
}

namespace {

bool SameBookName(const char* entry, const std::string& want) {
    size_t n = strlen(entry);
    // "HONMON;1" is compared by its first 6 characters.
    if (n >= 2 && entry[n - 2] == ';' && entry[n - 1] == '1') n -= 2;
    if (n != want.size()) return false;
    return strncasecmp(entry, want.c_str(), n) == 0;
}

}  // namespace

std::string FindBookFile(const std::string& folder, const std::string& relative) {
    // The name as written is the common case and costs no folder listing.
    FileStatInfo info;
    if (Fio().StatPath(folder + relative, &info) == 0) return folder + relative;
    std::string path = folder;
    size_t start = 0;
    while (start <= relative.size()) {
        size_t slash = relative.find('/', start);
        std::string part = relative.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        // One past the end stops the loop after the last component; for "DATA/HONMON" start goes
        // 0, 5, 12.
        start = slash == std::string::npos ? relative.size() + 1 : slash + 1;
        if (part.empty()) continue;
        DIR* dir = opendir(path.empty() ? "." : path.c_str());
        if (dir == nullptr) return std::string();
        std::string found;
        while (struct dirent* e = readdir(dir)) {
            if (SameBookName(e->d_name, part)) {
                found = e->d_name;
                if (found.size() == part.size()) break;   // the exact spelling wins over ";1"
            }
        }
        closedir(dir);
        if (found.empty()) return std::string();
        path += found;
        if (start <= relative.size()) path += '/';
    }
    return path;
}

}  // namespace yovu

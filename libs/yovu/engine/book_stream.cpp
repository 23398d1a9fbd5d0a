#include "engine/book_stream.h"

#include <dirent.h>

#include <cstring>

#include "foundation/file_io.h"

namespace yovu {

bool BookStream::Open(const std::string& path) {
    Close();
    FileStatInfo info;
    if (Fio().StatPath(path, &info) != 0 || !info.is_regular) return false;
    int fd = Fio().Open(path, kFioRead);
    if (fd < 0) return false;
    fd_ = fd;
    path_ = path;
    size_ = info.size;
    pos_ = 0;
    window_start_ = 0;
    window_len_ = 0;
    return true;
}

void BookStream::Close() {
    if (fd_ >= 0) Fio().Close(fd_);
    fd_ = -1;
    path_.clear();
    size_ = 0;
    pos_ = 0;
    window_len_ = 0;
}

bool BookStream::Seek(int64_t position) {
    if (fd_ < 0 || position < 0 || position > size_) return false;
    pos_ = position;
    return true;
}

bool BookStream::Fill(int64_t position) {
    if (fd_ < 0 || position >= size_) return false;
    int64_t start = position & ~int64_t(kWindow - 1);
    ssize_t got = Fio().PRead(fd_, buffer_, kWindow, start);
    if (got <= 0) {
        window_len_ = 0;
        return false;
    }
    window_start_ = start;
    window_len_ = int(got);
    return position < window_start_ + window_len_;
}

int BookStream::ReadByteSlow() {
    if (!Fill(pos_)) return -1;
    return buffer_[pos_++ - window_start_];
}

int BookStream::Read(uint8_t* out, int n) {
    int done = 0;
    while (done < n) {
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

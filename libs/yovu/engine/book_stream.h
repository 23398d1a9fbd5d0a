// BookStream: a buffered, read-only byte stream over one book file, read
// through the foundation's file seam (FileIo). The reader's primitives (a
// byte, a big-endian u16, whole pages) sit on it; it keeps one 8 KB window
// of the file so that byte-at-a-time decoding costs no system call.
//
// FindBookFile resolves a relative book name ("DATA/HONMON") below a folder
// the way book media name their files: every component is matched without
// regard to letter case, with or without a trailing ";1".
//
// Where the file can be viewed (foundation/mapped_region.h, which keeps a
// file cut short underneath it readable as zeros), the view is the one
// window and nothing is copied. Otherwise the stream keeps four windows,
// the least recently used one giving way: a reader that moves between an
// index page, headings and entry texts (the whole-index walk of a
// conversion) reads each region once instead of refilling one window at
// every step.
//
// Ownership: the stream owns its descriptor. Threads: one thread at a time.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

class MappedRegion;

namespace yovu {

class BookStream {
public:
    BookStream();
    ~BookStream();
    BookStream(const BookStream&) = delete;
    BookStream& operator=(const BookStream&) = delete;

    // Opens a regular file for reading; false when it is missing, not a
    // regular file or unreadable.
    bool Open(const std::string& path);
    void Close();
    bool IsOpen() const { return fd_ >= 0; }
    const std::string& Path() const { return path_; }
    int64_t Size() const { return size_; }

    // Absolute position; false outside 0..size.
    bool Seek(int64_t position);
    int64_t Tell() const { return pos_; }
    // The next byte, or -1 at the end of the file or on a read error.
    int ReadByte() {
        if (pos_ >= window_start_ && pos_ < window_start_ + window_len_) return buffer_[pos_++ - window_start_];
        return ReadByteSlow();
    }
    // Up to n bytes; answers the count read (short at the end).
    int Read(uint8_t* out, int n);

private:
    int ReadByteSlow();
    void Forget();
    // Makes the window holding `position` current (reading it when no
    // window holds it); false past the end or on a read error.
    bool Fill(int64_t position);

    static constexpr int kWindow = 8192;
    static constexpr int kWindows = 4;
    struct Window {
        int64_t start = 0;
        int len = 0;
        uint64_t used = 0;
        uint8_t bytes[kWindow];
    };
    int fd_ = -1;
    std::string path_;
    int64_t size_ = 0;
    int64_t pos_ = 0;
    // The current window, copied for the fast path.
    int64_t window_start_ = 0;
    int window_len_ = 0;
    const uint8_t* buffer_ = nullptr;
    uint64_t clock_ = 0;
    std::unique_ptr<MappedRegion> view_;
    Window windows_[kWindows];
};

// The path of `relative` (components separated by '/') below `folder`
// (ending in '/'), each component matched ignoring case and an optional
// ";1"; empty when some component is not found. The name as written is
// tried first through the file seam, then each folder is listed.
std::string FindBookFile(const std::string& folder, const std::string& relative);

}  // namespace yovu

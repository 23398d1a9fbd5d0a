/*
 * Serves a borrowed block of memory through two interfaces, the picture stream calls and
 * QIODevice, over one cursor, position_. Read and Seek move position_ first and then pass it to
 * QIODevice::seek, so the base class's own position agrees whichever interface is used next. The
 * cursor stays between 0 and size_, and a null block counts as empty.
 */
#include "render/memory_stream.h"

#include <algorithm>
#include <cstring>

MemoryStream::MemoryStream(const void* block, size_t size)
    : begin_(static_cast<const uint8_t*>(block)), size_(block ? int64_t(size) : 0) {
    QIODevice::open(QIODevice::ReadOnly | QIODevice::Unbuffered);
}

MemoryStream::~MemoryStream() = default;

int32_t MemoryStream::Read(void* buffer, uint32_t count, uint32_t* read) {
    // n is at most count, so it fits the 32-bit result: with 10 bytes, position 8 and count 5, n
    // is 2.
    int64_t n = std::min<int64_t>(count, size_ - position_);
    if (n > 0 && buffer) {
        std::memcpy(buffer, begin_ + position_, size_t(n));
        position_ += n;
    } else {
        n = 0;
    }
    if (read) *read = uint32_t(n);
    QIODevice::seek(position_);
    return n == 0 ? kStreamFalse : kStreamOk;
}

int32_t MemoryStream::Write(const void*, uint32_t, uint32_t* written) {
    if (written) *written = 0;
    return kStreamAccessDenied;
}

int32_t MemoryStream::Seek(int64_t offset, int origin, uint64_t* new_position) {
    int64_t base;
    switch (origin) {
    case kStreamSeekSet: base = 0; break;
    case kStreamSeekCur: base = position_; break;
    case kStreamSeekEnd: base = size_; break;
    default: return kStreamInvalidArg;
    }
    // base + offset within [0, size], without overflow.
    if (offset < -base || offset > size_ - base) return kStreamInvalidPointer;
    position_ = base + offset;
    QIODevice::seek(position_);
    if (new_position) *new_position = uint64_t(position_);
    return kStreamOk;
}

int32_t MemoryStream::Stat(StreamStat* out) const {
    if (!out) return kStreamInvalidPointer;
    *out = StreamStat{};
    out->size = uint64_t(size_);
    return kStreamOk;
}

std::unique_ptr<MemoryStream> MemoryStream::Clone() const {
    return std::make_unique<MemoryStream>(begin_, size_t(size_));
}

bool MemoryStream::seek(qint64 pos) {
    if (pos < 0 || pos > size_) return false;
    position_ = pos;
    return QIODevice::seek(pos);
}

qint64 MemoryStream::readData(char* data, qint64 max_length) {
    int64_t n = std::clamp<int64_t>(max_length, 0, size_ - position_);
    if (n > 0) std::memcpy(data, begin_ + position_, size_t(n));
    // QIODevice::read moves the base position by the amount returned here, so only position_ is
    // advanced.
    position_ += n;
    return n;
}

qint64 MemoryStream::writeData(const char*, qint64) { return -1; }

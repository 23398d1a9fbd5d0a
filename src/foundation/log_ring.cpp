/*
 * Keeps length-prefixed records in a circular byte buffer. Push checks the space for a whole
 * record before Write copies header and text; Pop reads the header first, since its length tells
 * Read how much text follows. The used count tells a full ring from an empty one, as both
 * positions are equal in either case.
 */
#include "foundation/log_ring.h"

#include <algorithm>
#include <cstring>

LogRing::LogRing(size_t size) : ring_(size ? size : 8192) {}

void LogRing::Write(const void* data, size_t n) {
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    while (n) {
        // With size 100, write_ 90 and n 25, the first pass copies 10 bytes and wraps to 0, the
        // second copies 15.
        size_t chunk = std::min(n, ring_.size() - write_);
        std::memcpy(ring_.data() + write_, bytes, chunk);
        write_ = (write_ + chunk) % ring_.size();
        used_ += chunk;
        bytes += chunk;
        n -= chunk;
    }
}

void LogRing::Read(void* data, size_t n) {
    uint8_t* bytes = static_cast<uint8_t*>(data);
    while (n) {
        size_t chunk = std::min(n, ring_.size() - read_);
        std::memcpy(bytes, ring_.data() + read_, chunk);
        read_ = (read_ + chunk) % ring_.size();
        used_ -= chunk;
        bytes += chunk;
        n -= chunk;
    }
}

bool LogRing::Push(uint32_t stamp_ms, const char* text, size_t n) {
    if (n > kMaxText || ring_.size() - used_ < n + kHeaderBytes) return false;
    const uint8_t header[kHeaderBytes] = {
        static_cast<uint8_t>(n),         static_cast<uint8_t>(n >> 8),
        static_cast<uint8_t>(stamp_ms),  static_cast<uint8_t>(stamp_ms >> 8),
        static_cast<uint8_t>(stamp_ms >> 16), static_cast<uint8_t>(stamp_ms >> 24)};
    Write(header, sizeof header);
    Write(text, n);
    return true;
}

bool LogRing::Pop(uint32_t* stamp_ms, std::string* text) {
    // Push queues whole records only, so a header's worth of bytes means its text is there too.
    if (used_ < kHeaderBytes) return false;
    uint8_t header[kHeaderBytes];
    Read(header, sizeof header);
    size_t n = header[0] | (header[1] << 8);
    *stamp_ms = static_cast<uint32_t>(header[2]) | (static_cast<uint32_t>(header[3]) << 8) |
                (static_cast<uint32_t>(header[4]) << 16) | (static_cast<uint32_t>(header[5]) << 24);
    text->resize(n);
    Read(text->data(), n);
    return true;
}

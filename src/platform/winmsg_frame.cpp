/*
 * Turns window messages and their answers into little-endian bytes and back. The encoders put
 * header and data into one buffer; the decoders read just the fixed-size header and hand on flags
 * and length as they came.
 */
#include "platform/winmsg_frame.h"

#include <cstring>

void PutLE32(uint8_t* p, uint32_t v) {
    // Shifting gives the same order on any host: 0x01020304 is stored as 04 03 02 01.
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

void PutLE64(uint8_t* p, uint64_t v) {
    for (int i = 0; i < 8; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

uint32_t GetLE32(const uint8_t* p) {
    uint32_t v = 0;
    // Goes from the top byte down, so p[0] ends up lowest.
    for (int i = 3; i >= 0; --i) v = (v << 8) | p[i];
    return v;
}

uint64_t GetLE64(const uint8_t* p) {
    uint64_t v = 0;
    for (int i = 7; i >= 0; --i) v = (v << 8) | p[i];
    return v;
}

std::vector<uint8_t> EncodeFrame(const FrameHeader& header, const void* data, size_t bytes) {
    std::vector<uint8_t> out(kFrameHeaderSize + bytes);
    PutLE32(&out[0], header.message);
    PutLE32(&out[4], header.flags);
    PutLE64(&out[8], header.wparam);
    PutLE64(&out[16], header.lparam);
    // The count comes from bytes; header.length is ignored.
    PutLE32(&out[24], static_cast<uint32_t>(bytes));
    // Without data the index would lie past the buffer, and data may be null.
    if (bytes) std::memcpy(&out[kFrameHeaderSize], data, bytes);
    return out;
}

FrameHeader DecodeFrameHeader(const uint8_t* bytes) {
    FrameHeader h;
    h.message = GetLE32(bytes);
    h.flags = GetLE32(bytes + 4);
    h.wparam = GetLE64(bytes + 8);
    h.lparam = GetLE64(bytes + 16);
    h.length = GetLE32(bytes + 24);
    return h;
}

std::vector<uint8_t> EncodeReply(int64_t result, const void* data, size_t bytes) {
    std::vector<uint8_t> out(kReplyHeaderSize + bytes);
    PutLE64(&out[0], static_cast<uint64_t>(result));
    PutLE32(&out[8], static_cast<uint32_t>(bytes));
    if (bytes) std::memcpy(&out[kReplyHeaderSize], data, bytes);
    return out;
}

void DecodeReplyHeader(const uint8_t* bytes, int64_t* result, uint32_t* length) {
    *result = static_cast<int64_t>(GetLE64(bytes));
    *length = GetLE32(bytes + 8);
}

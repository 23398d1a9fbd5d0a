// The bytes of one window message on its socket and of its answer,
// little-endian and written byte by byte (docs/window-messages.md):
//
//   frame:  message u32 | flags u32 | wParam u64 | lParam u64 | length u32 | data
//   answer: result i64 | length u32 | data
//
// Threads: pure functions.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

inline constexpr size_t kFrameHeaderSize = 28;
inline constexpr size_t kReplyHeaderSize = 12;

// Frame flags. A frame with any other bit set is refused.
inline constexpr uint32_t kFramePost = 1u << 0;   // no answer is wanted
inline constexpr uint32_t kFrameQuery = 1u << 1;  // the listener itself answers: class NUL title
inline constexpr uint32_t kFrameKnownFlags = kFramePost | kFrameQuery;

struct FrameHeader {
    uint32_t message = 0;
    uint32_t flags = 0;
    uint64_t wparam = 0;
    uint64_t lparam = 0;
    uint32_t length = 0;
};

void PutLE32(uint8_t* p, uint32_t v);
void PutLE64(uint8_t* p, uint64_t v);
uint32_t GetLE32(const uint8_t* p);
uint64_t GetLE64(const uint8_t* p);

// Header and data in one buffer, ready to write.
std::vector<uint8_t> EncodeFrame(const FrameHeader& header, const void* data, size_t bytes);
FrameHeader DecodeFrameHeader(const uint8_t* bytes);  // kFrameHeaderSize bytes
std::vector<uint8_t> EncodeReply(int64_t result, const void* data, size_t bytes);
// Decodes the 12-byte reply header.
void DecodeReplyHeader(const uint8_t* bytes, int64_t* result, uint32_t* length);

// The bytes of one DDE transaction inside a window message's data, and of
// its answer (docs/dde-messages.md). Little-endian, written and read byte
// by byte; decoding checks every length against the bytes that remain.
//
// Threads: pure functions.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/dde/dde.h"

// The window message that carries transactions to a service's endpoint.
inline constexpr uint32_t kWmDdeTransaction = 0x03E0;
inline constexpr size_t kDdeFrameHeaderSize = 24;

struct DdeFrame {
    uint32_t type = 0;
    uint32_t format = 0;
    uint32_t conversation = 0;
    std::u16string topic;
    std::u16string item;  // the service name for connects
    std::optional<CONVCONTEXT> context;
    std::vector<uint8_t> data;
};

std::vector<uint8_t> EncodeDdeFrame(const DdeFrame& frame);
// False for a frame that is short, long, names over kDdeMaxName units, or
// a context whose size is not 36.
bool DecodeDdeFrame(const uint8_t* bytes, size_t size, DdeFrame* frame);
// The conversation field alone (0 when the frame is shorter than it).
uint32_t PeekDdeConversation(const uint8_t* bytes, size_t size);

// Answer data of a request: format u32, then the bytes.
std::vector<uint8_t> EncodeDdeData(uint32_t format, const uint8_t* bytes, size_t size);
bool DecodeDdeData(const std::vector<uint8_t>& reply, uint32_t* format, std::vector<uint8_t>* bytes);

// Answer data of a wild connect: per pair, service and topic as
// length-prefixed (u16 units) UTF-16.
std::vector<uint8_t> EncodeDdePairs(const std::vector<std::pair<std::u16string, std::u16string>>& pairs);
bool DecodeDdePairs(const std::vector<uint8_t>& reply,
                    std::vector<std::pair<std::u16string, std::u16string>>* pairs);

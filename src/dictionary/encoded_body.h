// EncodedBody: an entry's record body encoded ahead of its insertion, on a
// thread other than the writer's (IndexData::EncodeAhead), with what it was
// encoded for; the insertion takes it only when all of that still holds.
//
// Ownership: the caller's; it must outlive the insertion it is offered to.
// Threads: filled by one thread, then read by the writer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct EncodedBody {
    std::vector<uint8_t> bytes;  // the body, then the attribute byte
    uint32_t length = 0;
    bool long_form = false;
    size_t key_length = 0;
    uint32_t flags = 0;
    uint32_t block_size = 0;
};

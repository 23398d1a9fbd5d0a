// Fuzz target: the LHA block decoder on any bytes, with an output buffer
// whose size the input's first byte chooses; the decoder must never write
// past it, read past the block or loop. A block that decodes must have
// filled no more than the buffer.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/lha.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    size_t capacity = static_cast<size_t>(data[0] >> 1) * 193;
    std::vector<uint8_t> block(data + 1, data + size);  // exact size: reads past it are reported
    // Mostly the header's checksum is made right, so that the stream
    // decoder behind it gets the damaged data.
    if ((data[0] & 1) == 0 && block.size() >= 18 && block[0] != 20) {
        uint8_t sum = 0;
        for (size_t i = 2; i < 18; ++i) sum = static_cast<uint8_t>(sum + block[i]);
        block[1] = sum;
    }
    std::vector<uint8_t> out(capacity);
    size_t written = 0;
    if (qnapiw::LhaDecompress(block.data(), block.size(), out.data(), out.size(), &written) && written > capacity)
        __builtin_trap();
    return 0;
}

// Fuzz target: the decompressor of distribution dictionaries on one stored
// area. The first two bytes of an input give the block size (64 and up),
// the rest is a data block as read from the file: its count word and its
// stored area. The block is expanded into a buffer of exactly the size the
// decompressor asks for, and the area alone into one of exactly its checked
// length under the index limit. Any read or write past a buffer, a size
// above the limits, an answer that is not the stated length, a raw area
// that does not come back as it was, or a terminator missing behind the
// expansion is a finding; so is a hang (inflate sees bounded input).
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

#include "dictionary/dic_bytes.h"
#include "dictionary/dic_dec.h"

namespace {

void Require(bool condition) {
    if (!condition) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    static TDicDec* dec = new TDicDec;  // one stream for every input, as a data layer keeps it
    Require(dec->usable());
    const uint32_t block_size = 64 + (data[0] | (data[1] << 8)) % (65536 - 64);
    // The block in a buffer of its own, so that reading past it is seen.
    const size_t n = size - 2;
    std::unique_ptr<uint8_t[]> block(new uint8_t[n ? n : 1]);
    if (n) std::memcpy(block.get(), data + 2, n);

    const uint32_t need = TDicDec::ExpandedSize(block.get(), n, block_size);
    if (need) {
        Require(need >= 5 && need - 4 <= TDicDec::DataLimit(block_size));
        std::unique_ptr<uint8_t[]> image(new uint8_t[need]);
        const uint32_t got = dec->ExpandBlock(block.get(), n, image.get(), need);
        Require(got == 0 || got == need - 4);
        if (got) {
            Require(ReadLE16(image.get() + 2 + got) == 0);
            if (ReadLE32(block.get() + 2) & TDicDec::kRawArea)
                Require(std::memcmp(image.get() + 2, block.get() + 6, got) == 0);
        }
    }
    if (n >= 2) {
        const uint8_t* area = block.get() + 2;
        const uint32_t length = TDicDec::ExpandedLength(area, n - 2, TDicDec::IndexLimit(block_size));
        if (length) {
            std::unique_ptr<uint8_t[]> out(new uint8_t[length]);
            const uint32_t got = dec->Expand(area, n - 2, out.get(), length);
            Require(got == 0 || got == length);
        }
    }
    return 0;
}

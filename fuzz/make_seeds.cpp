// Writes small dictionaries made by the engine's writers into a folder, as
// the fuzzer's seed corpus: a few records in one block, several blocks with
// a free run, a long-form record, compressed objects, an extended header,
// an empty dictionary, and compressed distributions made from two of them.
// With a second folder, the stored data blocks of a distribution go there
// one a file (block size first), as seeds of the decompressor's target.
#include <cstdio>
#include <fstream>
#include <string>

#include "dictionary/compressed_distribution.h"
#include "dictionary_faults/sample_dictionary.h"

namespace {

std::u16string Wide(const std::string& s) { return std::u16string(s.begin(), s.end()); }

// Each stored block of the distribution at `path`, as "<block size><run>".
bool WriteStoredBlocks(const std::string& path, const std::string& folder) {
    Qarn q;
    if (q.Open(Wide(path).c_str(), QarnBase::kReadOnly) != 0) return false;
    const uint32_t bs = q.header()->BlockSize();
    for (int e = 0; e < q.index()->Count(); ++e) {
        const uint32_t block = q.index()->Block(e);
        uint8_t word[2];
        if (q.data()->ReadAt(static_cast<int32_t>(block), word, 2, 0) != 2) return false;
        const uint32_t bytes = ((ReadLE16(word) & 0x7FFF) ? (ReadLE16(word) & 0x7FFF) : 1) * bs;
        std::string seed(2 + bytes, '\0');
        seed[0] = static_cast<char>((bs - 64) & 0xFF);
        seed[1] = static_cast<char>((bs - 64) >> 8);
        if (q.data()->ReadAt(static_cast<int32_t>(block), seed.data() + 2, bytes, 0) != static_cast<int32_t>(bytes))
            return false;
        std::ofstream(folder + "/stored" + std::to_string(e) + ".bin", std::ios::binary) << seed;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: %s folder [stored-area-folder]\n", argv[0]);
        return 2;
    }
    struct Seed {
        const char* name;
        SampleOptions options;
    };
    SampleOptions tiny;
    tiny.records = 3;
    tiny.long_record = false;
    tiny.ext_items = false;
    tiny.free_blocks = 0;
    tiny.compress = false;
    SampleOptions blocks = tiny;
    blocks.records = 12;
    blocks.records_per_block = 3;
    blocks.free_blocks = 2;
    SampleOptions full;
    full.records = 24;
    SampleOptions empty = tiny;
    empty.records = 0;
    empty.ext_items = true;
    const Seed seeds[] = {{"tiny.dic", tiny}, {"blocks.dic", blocks}, {"full.dic", full}, {"empty.dic", empty}};
    for (const Seed& s : seeds) {
        std::string path = std::string(argv[1]) + "/" + s.name;
        std::u16string wide(path.begin(), path.end());
        if (int e = WriteSampleDictionary(wide.c_str(), s.options)) {
            std::fprintf(stderr, "%s: error %d\n", path.c_str(), e);
            return 1;
        }
    }
    const std::string folder = argv[1];
    for (const char* name : {"blocks", "full"}) {
        const std::string source = folder + "/" + name + ".dic", target = folder + "/" + name + "-dist.dic";
        if (int e = MakeCompressedDistribution(Wide(source).c_str(), Wide(target).c_str())) {
            std::fprintf(stderr, "%s: error %d\n", target.c_str(), e);
            return 1;
        }
    }
    if (argc == 3 && !WriteStoredBlocks(folder + "/full-dist.dic", argv[2])) {
        std::fprintf(stderr, "%s: the stored blocks could not be written\n", argv[2]);
        return 1;
    }
    return 0;
}

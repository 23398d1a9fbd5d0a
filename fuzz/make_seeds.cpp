// Writes small dictionaries made by the engine's writers into a folder, as
// the fuzzer's seed corpus: a few records in one block, several blocks with
// a free run, a long-form record, compressed objects, an extended header,
// and an empty dictionary.
#include <cstdio>
#include <string>

#include "dictionary_faults/sample_dictionary.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s folder\n", argv[0]);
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
    return 0;
}

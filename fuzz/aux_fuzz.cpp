// Fuzz target: the readers of the legacy library's auxiliary text files
// (two-line, one-line, marked and comma-separated) on any bytes. The first
// byte chooses the format (its value 2 to 5 is the type); the rest is the
// file, read to its end. Every entry must come out with its texts inside
// the input's size (a reader never invents bytes), and the reading must
// end.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "engine/aux_files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    static const std::string path = "/tmp/qarn-aux-fuzz-" + std::to_string(getpid());
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return 0;
    std::fwrite(data + 1, 1, size - 1, f);
    std::fclose(f);
    auto aux = qnapiw::MakeAuxDictionary(2 + (data[0] + 2) % 4);
    if (aux->Open(path, 1) == 0) {
        std::string word;
        qnapiw::Japa body;
        // Each entry takes at least one byte of the file.
        for (size_t entries = 0; aux->ReadEntry(&word, &body) == 0; ++entries) {
            if (entries > size) __builtin_trap();
            // A CSV record joins lines with an LF of its own and a headword
            // alone reads "?": allow for those.
            if (word.size() + body.translation.size() + body.example.size() > 2 * size + 2) __builtin_trap();
        }
        aux->Close();
    }
    std::remove(path.c_str());
    return 0;
}

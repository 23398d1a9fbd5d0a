// Writes the seed images of the legacy fuzz targets into the folders given
// on its command line (dictionaries, then LHA blocks): generation-2, -3
// (multi-unit blocks) and -4 files (huge record, 32-bit index, free units)
// from the tests' image writer, and -lh6- blocks of text.
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "engine/lha.h"
#include "qnapiw/legacy_image.h"

namespace li = legacy_image;

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s dictionary-folder lha-folder\n", argv[0]);
        return 2;
    }
    std::string extended("\x13tr\x00\x01" "example\x00\x02pron\x00\x80", 20);
    for (uint16_t version : {uint16_t{0x0200}, uint16_t{0x0300}, uint16_t{0x0400}}) {
        li::Layout l;
        l.version = version;
        l.unit_field = version == 0x0300 ? 16 : version == 0x0200 ? 1024 : 256;
        l.blocks.push_back({{{"apple", li::Plain(1, "ringo")}, {"applet", extended}, {"apply", li::Plain(0x25, "x")}},
                            1, false, 1});
        l.blocks.push_back({{{"banana", li::Plain(3, std::string(400, 'b'))}}, version == 0x0200 ? 1u : 2u, false, 0});
        if (version == 0x0400) {
            l.blocks.push_back({{{"cherry", li::Plain(0, std::string(600, 'c'))}}, 3, true, 1});
            l.wide_index = true;
        }
        l.index_room = 8;
        std::vector<uint8_t> image = li::Build(l);
        std::ofstream(std::string(argv[1]) + "/gen" + std::to_string(version >> 8) + ".dic", std::ios::binary)
            .write(reinterpret_cast<const char*>(image.data()), static_cast<std::streamsize>(image.size()));
    }
    std::string text;
    while (text.size() < 3000) text += "the quick brown fox jumps over the lazy dog ";
    std::vector<uint8_t> out(text.size() + 18);
    size_t n = 0;
    if (qnapiw::LhaCompress(reinterpret_cast<const uint8_t*>(text.data()), text.size(), out.data(), out.size(), &n)) {
        std::ofstream f(std::string(argv[2]) + "/text.lh6", std::ios::binary);
        f.put(static_cast<char>(40));  // room for 3860 bytes, the checksum made right
        f.write(reinterpret_cast<const char*>(out.data()), static_cast<std::streamsize>(n));
    }
    return 0;
}

// Writes the seed images of the generation-5 fuzz target into the folder
// given on its command line: shared prefixes over several blocks, a huge
// record, free units and extended-header items, in both index forms.
#include <cstdio>
#include <fstream>
#include <string>

#include "qnapiu/gen5_image.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s folder\n", argv[0]);
        return 2;
    }
    gen5::Layout layout;
    layout.ext_items = {{"title", "\xB1\xB2"}, {"count", "3"}};
    gen5::Block a, huge, b;
    for (const char* w : {"apple", "applet", "apply", "apricot"}) a.records.push_back({w, 0x13, std::string("\xB1\x00\x01\xB2\x00\x80", 6)});
    a.free_after = 1;
    huge.records.push_back({"banana", 2, std::string(600, '\xB3')});
    huge.huge = true;
    for (const char* w : {"cherry", "chestnut"}) b.records.push_back({w, 5, "\xB4\xB5"});
    layout.blocks = {a, huge, b};
    for (bool wide : {false, true}) {
        layout.wide_index = wide;
        std::ofstream(std::string(argv[1]) + (wide ? "/wide.dic" : "/narrow.dic"), std::ios::binary) << gen5::Write(layout);
    }
    return 0;
}

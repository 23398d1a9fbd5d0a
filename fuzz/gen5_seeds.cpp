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
    // Objects of every kind in one entry: binary data, an OLE object (its
    // 77-byte head and an image), a file link and a linked sound.
    auto field = [](char kind, const std::string& form) {
        std::string f(3, '\0');
        gen5::Put16(f, 1, static_cast<uint32_t>(form.size() + 1));
        f[0] = '\x14';
        return f + kind + form;
    };
    const std::string id("\x01\0\0\0", 4);
    std::string ole_head(77, '\0');
    gen5::Put16(ole_head, 0, 77);
    gen5::Put16(ole_head, 73, 100);
    gen5::Put16(ole_head, 75, 100);
    std::string file_head(6, '\0');
    gen5::Put16(file_head, 0, 6);
    std::string voice_head(22, '\0');
    gen5::Put16(voice_head, 0, 22);
    const std::string body = std::string("\xB1\0", 2) + field('\0', id + std::string("\x02\0\0\0", 4) + "abcd") +
                             field('\x01', id + '\0' + ole_head + "IMG") +
                             field('\x02', id + std::string("t\0", 2) + file_head + std::string("p\0", 2)) +
                             field('\x03', id + '\0' + voice_head + std::string("w\0", 2)) + '\x80';
    gen5::Layout objects;
    gen5::Block one;
    one.records.push_back({"item", 0x10, body});
    objects.blocks = {one};
    std::ofstream(std::string(argv[1]) + "/objects.dic", std::ios::binary) << gen5::Write(objects);
    return 0;
}

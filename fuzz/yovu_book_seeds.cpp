// Writes the seed books of the book-driver fuzz target into the folder
// given on the command line: books of the test writer (plain, group and
// fixed-length leaves, a multi-search table, latin text, EB fonts, gaiji,
// references and the tag-writing codes), packed as yovu_book.h says.
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "yovu/book_writer.h"
#include "yovu_book.h"

using namespace yovu_test;

namespace {

// A file that cannot be opened gives an empty string, so a part the writer did not produce becomes
// an empty section of the packed book.
std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Each variant switches on one group of features: 1 has group leaves, 2 has fixed keys of 8 with
// the multi-search table, 3 has the EB layout and 4 has latin text. Variant 0 leaves them all off.
WBook Sample(int variant) {
    WBook b;
    b.title = variant == 4 ? std::string("Latin Sample Book") : Jis("かなの辞書");
    b.layout = variant == 3 ? WLayout::kEB : WLayout::kEpwing;
    b.groupLeaves = variant == 1;
    b.fixedKeyLength = variant == 2 ? 8 : 0;
    b.multiSearch = variant == 2;
    WFont wide;
    // One bit a dot: a wide glyph of 16 by 16 dots takes 32 bytes, a narrow one of 8 by 16 takes
    // 16.
    wide.glyphs.assign(3, std::vector<uint8_t>(32, 0x5A));
    b.wide = wide;
    WFont narrow;
    narrow.width = 8;
    narrow.glyphs.assign(2, std::vector<uint8_t>(16, 0x3C));
    b.narrow = narrow;
    const char* words[] = {"あい", "あいう", "かき", "さ"};
    for (int i = 0; i < 4; ++i) {
        // The codes with zero bytes in their arguments are built with an explicit length, since a
        // plain literal would end at its first zero.
        std::string body = Jis(words[i]) + "\x1F\x0A" + "\x1F\x04" + Jis("アイ１") + "\x1F\x05" + "\xA1\x21" +
                           "\x1F\x42" + Jis("参") + "\x1F\x63" + BcdPosition(2048) + std::string("\x1F\x4D\x00\x01\x00\x02", 6) +
                           std::string("\x1F\x09\x00\x02", 4) + "\x1F\x44" + std::string(10, '\x01') + Jis("終");
        if (variant == 4) body = std::string("latin \xE9 ") + words[i % 2] + "\x1F\x0A" + "\x0F\x21" + "end";
        // The latin keys become BANDA, APPLEB, BANDC and APPLED; the added letter keeps them
        // distinct.
        b.entries.push_back({{variant == 4 ? std::string(i % 2 ? "APPLE" : "BAND") + char('A' + i) : Jis(words[i])},
                             Jis(words[i]), body});
    }
    return b;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: fuzz_yovu_seeds FOLDER\n");
        return 2;
    }
    std::string out = argv[1];
    for (int variant = 0; variant < 5; ++variant) {
        // The trailing slash is needed because file names are appended to this path as they are.
        std::string scratch = out + "/.book" + std::to_string(variant) + "/";
        WBook b = Sample(variant);
        WrittenBook w = WriteBook(b, scratch);
        yovu_fuzz::PackedBook packed;
        packed.eb = b.layout == WLayout::kEB;
        packed.catalog = Slurp(w.catalog);
        // The layout decides the name of the text file, just as the fuzz target chooses the name
        // under which it stores this section.
        packed.text = Slurp(scratch + (packed.eb ? "SUB1/START" : "SUB1/DATA/HONMON"));
        packed.font = Slurp(scratch + "SUB1/GAIJI/GAI16F");
        packed.table = variant == 0 ? ":encoding=utf8\r\nA121=(1)\r\nZA122:2460 41\r\n# A123=\r\n" : "HA121:E9\r\n";
        std::ofstream(out + "/seed" + std::to_string(variant), std::ios::binary) << yovu_fuzz::Pack(packed);
        std::system(("rm -rf '" + scratch + "'").c_str());
    }
    return 0;
}

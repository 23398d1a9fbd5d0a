// Writes the character-code table of a Windows code page ("CP932" or
// "CP1252") as the driver reads it: one "0xCODE 0xUNICODE" line per
// character the page defines, from glibc's iconv.
//   cp_table_gen CP932 out/CP932.TXT
#include <iconv.h>

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "engine/iconv_char.h"

namespace {

bool IsLead932(int b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        fprintf(stderr, "usage: cp_table_gen CP932|CP1252 output\n");
        return 2;
    }
    const bool dbcs = strcmp(argv[1], "CP932") == 0;
    iconv_t cd = iconv_open("UTF-16LE", argv[1]);
    if (cd == iconv_t(-1)) {
        fprintf(stderr, "cp_table_gen: iconv has no %s\n", argv[1]);
        return 1;
    }
    FILE* out = fopen(argv[2], "wb");
    if (out == nullptr) {
        perror(argv[2]);
        return 1;
    }
    fprintf(out, "# Name: %s\n# Windows code page %s to UTF-16, generated from iconv.\n", argv[1], argv[1] + 2);
    for (int b = 0; b < 256; ++b) {
        if (dbcs && IsLead932(b)) continue;
        char c = char(b);
        unsigned u = b == 0 ? 0 : yovu::ConvertOneChar(cd, &c, 1);
        if (u != 0 || b == 0) fprintf(out, "0x%02X\t0x%04X\n", b, u);
    }
    if (dbcs) {
        for (int lead = 0x81; lead <= 0xFC; ++lead) {
            if (!IsLead932(lead)) continue;
            for (int trail = 0x40; trail <= 0xFC; ++trail) {
                char pair[2] = {char(lead), char(trail)};
                unsigned u = yovu::ConvertOneChar(cd, pair, 2);
                if (u != 0) fprintf(out, "0x%04X\t0x%04X\n", lead << 8 | trail, u);
            }
        }
    }
    iconv_close(cd);
    return fclose(out) == 0 ? 0 : 1;
}

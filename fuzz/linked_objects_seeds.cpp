// Writes seed inputs of the linked-object fuzzer into a folder: stored
// forms of file links, embedded files (text, UTF-16 and a document) and
// OLE objects with headers of the usual lengths.
#include <cstdio>
#include <string>
#include <vector>

namespace {

void Put16(std::string& s, unsigned v) {
    s += static_cast<char>(v & 0xFF);
    s += static_cast<char>(v >> 8);
}

// id, title (ASCII is its own BOCU-1), header, name, bytes.
std::string FileForm(unsigned header, const std::string& name, const std::string& bytes) {
    std::string f = std::string("\x07\0\0\0", 4) + "title" + '\0';
    Put16(f, header);
    if (header >= 6) {
        Put16(f, 100);
        Put16(f, 100);
    }
    f += std::string(header > 6 ? header - 6 : header > 2 && header < 6 ? header - 2 : 0, 'x');
    return f + name + '\0' + bytes;
}

std::string OleForm(unsigned header) {
    std::string f = std::string("\x09\0\0\0", 4) + "ole" + '\0';
    std::string h(header, '\0');
    h[0] = static_cast<char>(header & 0xFF);
    h[1] = static_cast<char>(header >> 8);
    h[2] = 'P';
    return f + h + "ole data";
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s folder\n", argv[0]);
        return 2;
    }
    const std::string utf16 = std::string("\xFF\xFEn\0e\0e\0d\0l\0e\0", 14);
    const std::vector<std::pair<const char*, std::string>> seeds = {
        {"link", std::string(1, 1) + FileForm(6, "docs/a.txt", "")},
        {"link2", std::string(1, 1) + FileForm(2, "C:\\x\\b.pdf", "")},
        {"image_text", std::string(1, 2) + FileForm(6, "k.txt", "a needle\nline")},
        {"image_utf16", std::string(1, 2) + FileForm(10, "u.txt", utf16)},
        {"image_doc", std::string(1, 2) + FileForm(6, "r.docx", "PK")},
        {"ole80", std::string(1, 0) + OleForm(80)},
        {"ole96", std::string(1, 0) + OleForm(96)},
    };
    for (const auto& [name, bytes] : seeds) {
        std::string path = std::string(argv[1]) + "/" + name;
        FILE* f = std::fopen(path.c_str(), "wb");
        if (!f) return 1;
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
    return 0;
}

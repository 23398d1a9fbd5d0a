// Imports a TSV file (headword, TAB, translation with \\, \t and \n
// escapes) into a new generation-5 dictionary through libqnapiu.so, as a
// program would: the library is loaded with dlopen and every record goes
// through QNQueryRecord (mode 1, translations merged), with fast mode on.
// bench/gen5_import_bench.sh times it beside qnconv32's native import of
// the same file. The tool's own reading is kept lean (one pass from UTF-8
// to UTF-16, escapes undone on the way), so that the time is the library's.
//   usage: bench_gen5_import LIBRARY TSV DICTIONARY
#include <dlfcn.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "foundation/strings.h"
#include "qnapiu.h"

namespace {

// UTF-16 of UTF-8 bytes [p, end) with the TSV escapes undone (\n becomes
// CR LF); a byte that starts no sequence becomes U+FFFD.
void Decode(const char* p, const char* end, bool unescape, std::u16string& out) {
    out.clear();
    while (p < end) {
        uint32_t c = static_cast<uint8_t>(*p++);
        if (c < 0x80) {
            if (unescape && c == '\\' && p < end) {
                const char e = *p++;
                if (e == 'n') {
                    out += u"\r\n";
                    continue;
                }
                c = e == 't' ? '\t' : static_cast<uint8_t>(e);
            }
            out += static_cast<char16_t>(c);
            continue;
        }
        const int n = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : -1;
        if (n < 0 || end - p < n) {
            out += u'\uFFFD';
            continue;
        }
        c &= 0x3F >> n;
        for (int k = 0; k < n; ++k) c = c << 6 | (static_cast<uint8_t>(*p++) & 0x3F);
        if (c >= 0x10000) {
            out += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
            out += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
        } else {
            out += static_cast<char16_t>(c);
        }
    }
}

template <typename F>
bool Bind(void* lib, F*& f, const char* name) {
    f = reinterpret_cast<F*>(dlsym(lib, name));
    if (!f) std::fprintf(stderr, "missing %s\n", name);
    return f != nullptr;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s LIBRARY TSV DICTIONARY\n", argv[0]);
        return 2;
    }
    void* lib = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
    if (!lib) {
        std::fprintf(stderr, "%s\n", dlerror());
        return 1;
    }
    decltype(&QNCreateHandle) create_handle;
    decltype(&QNCreate) create;
    decltype(&QNSetFastMode) fast_mode;
    decltype(&QNQueryRecord) query;
    decltype(&QNClose) close_dictionary;
    decltype(&QNGetWordNum) words;
    decltype(&QNDeleteHandle) delete_handle;
    if (!Bind(lib, create_handle, "QNCreateHandle") || !Bind(lib, create, "QNCreate") ||
        !Bind(lib, fast_mode, "QNSetFastMode") || !Bind(lib, query, "QNQueryRecord") ||
        !Bind(lib, close_dictionary, "QNClose") || !Bind(lib, words, "QNGetWordNum") ||
        !Bind(lib, delete_handle, "QNDeleteHandle"))
        return 1;
    std::ifstream in(argv[2], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "cannot read %s\n", argv[2]);
        return 1;
    }
    _QNC* h = create_handle();
    const std::u16string path = Utf8ToU16(argv[3]);
    const int32_t plain = 0;
    if (!create(h, path.c_str(), &plain)) {
        std::fprintf(stderr, "cannot create %s\n", argv[3]);
        return 1;
    }
    fast_mode(h, 1);
    QNQueryBlock block{};
    block.mode = QN_QUERY_MERGE;
    block.mergeFlags = 0x10000;
    int failed = 0;
    std::u16string word, text;
    for (std::string line; std::getline(in, line);) {
        const size_t tab = line.find('\t');
        if (tab == std::string::npos || tab == 0) continue;
        Decode(line.data(), line.data() + tab, false, word);
        Decode(line.data() + tab + 1, line.data() + line.size(), true, text);
        QNEntryRec r{};
        r.word = word.c_str();
        r.translation = text.c_str();
        if (query(h, &r, &block) < 0) ++failed;
    }
    const int held = words(h);
    close_dictionary(h);
    delete_handle(h);
    std::printf("%d words, %d added, %d merged, %d over-long, %d failed\n", held, block.added, block.existing,
                block.tooLong, failed);
    return failed ? 1 : 0;
}

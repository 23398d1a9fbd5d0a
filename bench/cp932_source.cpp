// Writes the two inputs of bench/cp932_convert_bench.sh: N entries as an
// older-generation dictionary with 8-bit CP932 texts, recorded through
// libqnapiw.so as another program would (dlopen, every call by name), and
// the same entries as a UTF-8 TSV file for `qnconv32 -c`. The texts mix
// ASCII with kana and kanji, as such dictionaries do.
//   usage: bench_cp932_source LIBRARY N DICTIONARY TSV
#include <iconv.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "qnapiu/client/qn_client.h"

namespace {

std::string ToCp932(iconv_t cd, const std::string& utf8) {
    std::string out(utf8.size() * 2 + 4, '\0');
    char* in = const_cast<char*>(utf8.data());
    size_t in_left = utf8.size();
    char* to = out.data();
    size_t to_left = out.size();
    if (iconv(cd, &in, &in_left, &to, &to_left) == static_cast<size_t>(-1)) return {};
    out.resize(out.size() - to_left);
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: %s LIBRARY N DICTIONARY TSV\n", argv[0]);
        return 2;
    }
    qnclient::Calls<char> api;
    std::string missing;
    if (!api.Load(argv[1], &missing)) {
        std::fprintf(stderr, "cannot load %s: %s\n", argv[1], missing.c_str());
        return 1;
    }
    iconv_t cd = iconv_open("CP932", "UTF-8");
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        std::perror("iconv_open");
        return 1;
    }
    const long n = std::strtol(argv[2], nullptr, 10);
    void* h = api.CreateHandle();
    const int32_t plain = 0;
    if (api.Create(h, argv[3], &plain) != 1) {
        std::fprintf(stderr, "cannot create %s\n", argv[3]);
        return 1;
    }
    std::ofstream tsv(argv[4], std::ios::binary);
    for (long i = 0; i < n; ++i) {
        const std::string id = std::to_string(i);
        const std::string word = "w" + std::string(6 - std::min<size_t>(6, id.size()), '0') + id + " 単語";
        const std::string trans = "訳語" + id + "：日本語の説明です、カタカナとひらがな";
        const std::string example = "例文" + id + "です。This is example " + id + ".";
        const std::string pron = "pron" + id;
        const std::string w = ToCp932(cd, word), t = ToCp932(cd, trans), e = ToCp932(cd, example), p = ToCp932(cd, pron);
        qnclient::EntryRecord<char> r;
        r.word = w.c_str();
        r.translation = t.c_str();
        r.example = e.c_str();
        r.pronunciation = p.c_str();
        if (api.RecordEntry(h, &r) != 1) {
            std::fprintf(stderr, "cannot record entry %ld\n", i);
            return 1;
        }
        tsv << word << '\t' << trans << '\t' << example << "\t0\t0\t0\t" << pron << '\n';
    }
    api.DeleteHandle(h);
    iconv_close(cd);
    std::printf("%ld entries\n", n);
    return tsv.good() ? 0 : 1;
}

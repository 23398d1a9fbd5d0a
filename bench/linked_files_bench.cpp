// Driver of bench/linked_files_bench.sh: the search inside linked files.
//
//   bench_linked_files make DIR
//       writes 2,000 text files of about 50 KB each into DIR/links/ (half of
//       them UTF-8, half Shift_JIS; lists in DIR/utf8.list and
//       DIR/sjis.list) and the dictionary DIR/words/links.dic, whose 2,000
//       entries each link one of them by its bare name (the dictionary's
//       link folder is DIR/links).
//   bench_linked_files search [--repeat N] NKF DIR TEXT...
//       opens the dictionary as a group with that link folder, the code
//       converter library NKF, and for each TEXT runs the search with mode
//       0x2000000 (the files' contents) as the search front end does, to
//       the end; prints TEXT TAB hits TAB best seconds of N runs.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iconv.h>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "dictionary/dic_header.h"
#include "dictionary/jlink_file.h"
#include "dictionary/qarn.h"
#include "foundation/code_converter.h"
#include "groups/multi_qarn.h"

namespace {

constexpr int kFiles = 2000;
constexpr size_t kFileBytes = 50000;

const char* const kLatin[] = {"the", "search", "inside", "linked", "files", "of", "a", "dictionary", "entry",
                              "with", "words", "and", "lines", "that", "run", "on", "for", "some", "time", "text"};
const char* const kJapanese[] = {"辞書", "項目", "検索", "文章", "日本語", "説明", "単語", "意味", "例文", "発音",
                                 "ファイル", "リンク", "です", "ます", "これは", "あります", "します", "の", "を", "に"};

std::string ToSjis(const std::string& utf8) {
    iconv_t cd = iconv_open("CP932", "UTF-8");
    std::string out(utf8.size() * 2 + 16, '\0');
    char* in = const_cast<char*>(utf8.data());
    size_t in_left = utf8.size(), out_left = out.size();
    char* op = out.data();
    iconv(cd, &in, &in_left, &op, &out_left);
    iconv_close(cd);
    out.resize(out.size() - out_left);
    return out;
}

// One file's text: lines of Latin and Japanese words; some files hold the
// needles "needle" (Latin) and "探索語" (Japanese) at a place of their own.
std::string FileText(int f, std::mt19937& random) {
    std::string text;
    // Each needle in a tenth of the files, UTF-8 and Shift_JIS alike.
    const size_t needle_at = (f % 20 == 3 || f % 20 == 8) ? random() % kFileBytes : std::string::npos;
    const size_t japanese_at = (f % 20 == 6 || f % 20 == 17) ? random() % kFileBytes : std::string::npos;
    while (text.size() < kFileBytes) {
        std::string line;
        for (int w = 0; w < 12; ++w) {
            line += (random() % 3 == 0) ? kJapanese[random() % 20] : kLatin[random() % 20];
            line += ' ';
        }
        if (needle_at <= text.size() + line.size() && needle_at != std::string::npos && needle_at >= text.size())
            line += "needle ";
        if (japanese_at <= text.size() + line.size() && japanese_at != std::string::npos && japanese_at >= text.size())
            line += "探索語 ";
        text += line + "\n";
    }
    return text;
}

int Make(const std::string& dir) {
    namespace fs = std::filesystem;
    fs::create_directories(dir + "/links");
    fs::create_directories(dir + "/words");
    std::ofstream utf8_list(dir + "/utf8.list"), sjis_list(dir + "/sjis.list");
    std::mt19937 random(20240601);
    const std::u16string dic = Utf8ToU16(dir + "/words/links.dic");
    Qarn q;
    if (q.Create(dic.c_str(), u"links", 0, DicHeader::kTypeKeyCoding, 0) != 0) return 1;
    q.Close();
    if (q.Open(dic.c_str(), QarnBase::kReadWrite) != 0) return 1;
    q.SetFastMode(false, true);
    for (int f = 0; f < kFiles; ++f) {
        const bool sjis = f % 2 == 1;
        char name[32];
        std::snprintf(name, sizeof name, "f%04d.txt", f);
        const std::string text = FileText(f, random);
        std::ofstream(dir + "/links/" + name, std::ios::binary) << (sjis ? ToSjis(text) : text);
        (sjis ? sjis_list : utf8_list) << dir << "/links/" << name << "\n";
        char word[32];
        std::snprintf(word, sizeof word, "word%04d", f);
        Japa e;
        e.translation = u"an entry with a linked file";
        e.objects.Add(new JLFile(&q, Utf8ToU16(name).c_str(), q.IncModifyCount()));
        if (q.Record(Utf8ToU16(word).c_str(), &e, false) != 0) return 1;
    }
    q.Close();
    return 0;
}

int Search(int repeat, const char* nkf, const std::string& dir, char** texts, int count) {
    RegisterFileObjectMakers();
    NkfLibraryName() = __tnstrW(nkf, true);
    MultiQarn group;
    const std::u16string dic = Utf8ToU16(dir + "/words/links.dic");
    const std::u16string links = Utf8ToU16(dir + "/links");
    if (group.Open(-1, dic.c_str(), nullptr, nullptr, links.c_str(), 0, nullptr) != 0) return 1;
    for (int t = 0; t < count; ++t) {
        const std::u16string text = Utf8ToU16(texts[t]);
        double best = 1e9;
        int hits = 0;
        for (int round = 0; round < repeat; ++round) {
            std::unique_ptr<TMultiAllSearchParam> state(group.NewSearchParam());
            const auto start = std::chrono::steady_clock::now();
            if (group.InitSearch(text.c_str(), 0x2000000, nullptr, state.get()) != 0) return 1;
            hits = 0;
            for (;;) {
                __tnstrW word;
                const int r = group.NextSearchStep(&word, nullptr, DicSet::All(), state.get());
                if (r == 1) ++hits;
                if (r < 0) break;
            }
            best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        }
        std::printf("%s\t%d\t%.6f\n", texts[t], hits, best);
    }
    group.CloseAll();
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "make") == 0) return Make(argv[2]);
    if (argc >= 5 && std::strcmp(argv[1], "search") == 0) {
        int at = 2, repeat = 1;
        if (std::strcmp(argv[at], "--repeat") == 0 && argc >= 7) {
            repeat = std::atoi(argv[at + 1]);
            at += 2;
        }
        return Search(repeat, argv[at], argv[at + 1], argv + at + 2, argc - at - 2);
    }
    std::fprintf(stderr, "usage: %s make DIR | search [--repeat N] NKF DIR TEXT...\n", argv[0]);
    return 2;
}

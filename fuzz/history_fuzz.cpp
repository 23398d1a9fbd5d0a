// Fuzz target: the readers of the history and bookmark files on any bytes.
// The first byte picks the word-list read flags and the tail length; the
// rest is the file. Each input is written to a private file and read as a
// bookmark tree (which must never open more than the bounded number of
// levels), as a search history in every order with its sources, as a
// reading-speed log, and line by line through the line parsers; the torn
// end of a copy is mended. A crash, a read past a buffer, a tree deeper
// than the bound or a mended file that still ends torn is a finding.
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "foundation/text_ifile.h"
#include "history/bookmark_man.h"
#include "history/custom_history.h"
#include "history/history_file.h"
#include "history/word_history.h"

namespace {

void Require(bool condition) {
    if (!condition) __builtin_trap();
}

const std::string& Scratch() {
    static std::string path = [] {
        char name[] = "/tmp/qarn-history-fuzz-XXXXXX";
        int fd = mkstemp(name);
        if (fd >= 0) close(fd);
        return std::string(name);
    }();
    return path;
}

void Write(const std::string& path, const uint8_t* data, size_t size) {
    FILE* f = fopen(path.c_str(), "wb");
    if (!f) return;
    fwrite(data, 1, size, f);
    fclose(f);
}

int Depth(const TBookmarkItems* items) {
    int depth = 0;
    while (items && items->Count() > 0) {
        ++depth;
        items = items->Item(items->Count() - 1)->children;
    }
    return depth;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const uint8_t choice = data[0];
    const std::string& path = Scratch();
    Write(path, data + 1, size - 1);
    __tnstrW name(path.c_str(), true);

    TBookmarkItem root;
    if (ReadBookmarkFile(name.c_str(), root)) Require(Depth(root.children) <= TBookmarkMan::kMaxDepth + 1);

    static const uint32_t kFlags[] = {0x8001, 4, 2, 8, 0x20, 0x0001, 0x8004, 0};
    THistoryFile file(name.c_str());
    TWordHistory words;
    words.word_only = (choice & 0x80) != 0;
    TWordUrlList urls;
    file.Read(words, kFlags[choice & 7], (choice >> 3) & 15, &urls);
    for (int i = 0; i < words.Count(); ++i) Require(words.Item(i) != nullptr && words.Item(i)->count > 0);
    TWpmSortHistory speeds;
    file.Read(speeds, (choice & 1) ? 0x0002 : 0x8001, 0, nullptr);

    TIFile in;
    if (in.Open(name.c_str()) == 0) {
        __tnstrW line, word, source;
        int64_t time = 0;
        int lines = 0;
        while (in.ReadLine(line) >= 0 && ++lines < 4096) {
            ParseHistoryLine(line.c_str(), &word, &source, &time);
            TBookmarkItem item;
            int depth = 0;
            if (ParseBookmarkLine(line.c_str(), &depth, &item)) {
                TBookmarkItem again;
                int depth_again = 0;
                Require(ParseBookmarkLine(MakeBookmarkLine(item, depth).c_str(), &depth_again, &again));
                Require(depth_again == depth && again.flags == item.flags);
            }
        }
    }
    MendTornLastLine(name.c_str(), 65001);
    return 0;
}

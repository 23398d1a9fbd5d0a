// Helpers of the tests over the real native engine: the checks of a file
// with their printed findings, and every entry of a file read back.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "conversion/native_engine.h"

// The header's update count (offset 232) of a dictionary file's bytes, 0
// for a file shorter than that.
template <typename Bytes>
uint32_t HeaderUpdateCount(const Bytes& bytes) {
    uint32_t v = 0;
    for (int i = 3; i >= 0 && bytes.size() >= 236; --i) v = (v << 8) | static_cast<uint8_t>(bytes[232 + i]);
    return v;
}

// Two images of one dictionary file that agree but in the header's update
// count, which is `rise` higher in `later`, and in the header check (offset
// 252) that covers it: a rewrite is one more update of the file it
// replaces, with the same bytes otherwise.
template <typename Bytes>
bool SameButUpdateCount(const Bytes& earlier, const Bytes& later, uint32_t rise = 1) {
    if (earlier.size() != later.size() || earlier.size() < 1024) return false;
    for (size_t i = 0; i < earlier.size(); ++i)
        if (earlier[i] != later[i] && !(i >= 232 && i < 236) && !(i >= 252 && i < 256)) return false;
    return HeaderUpdateCount(later) == HeaderUpdateCount(earlier) + rise;
}

// Keeps what a check prints.
struct CollectHooks : DicCheckHooks {
    std::string text;
    void Print(const char* t) override { text += t; }
};

// Both structure checks (read-write with the read-only fallback, as the
// tool opens); the lower answer, or -100 - the open's error.
inline int CheckNative(const std::u16string& path, std::string* findings) {
    CollectHooks hooks;
    int error = 0;
    std::unique_ptr<NativeDicFile> dic(OpenNativeDic(path.c_str(), 0x10, 0, &error));
    if (!dic) return -100 - error;
    int links = DicCheckLinks(dic.get(), &hooks, false);
    int blocks = DicCheckBlocks(dic.get(), &hooks);
    dic->Close();
    if (findings) *findings = hooks.text;
    return std::min(links, blocks);
}

// (headword, translation) of every entry in key order.
inline std::vector<std::pair<std::u16string, std::u16string>> ReadAllNative(const std::u16string& path) {
    std::vector<std::pair<std::u16string, std::u16string>> out;
    int error = 0;
    std::unique_ptr<NativeDicFile> dic(OpenNativeDic(path.c_str(), 1, 0, &error));
    if (!dic) return out;
    __tnstrW word;
    Japa japa;
    while (dic->ReadNext(word, japa) == 0) out.emplace_back(word.ToWideString(), japa.translation.ToWideString());
    dic->Close();
    return out;
}

// Helpers of the legacy engine's tests: files in a private folder, entries
// in one line, and the whole-file reads the tests compare.
#pragma once

#include <cstdint>
#include <fstream>
#include <ostream>
#include <iterator>
#include <string>
#include <vector>

#include "dictionary/dic_test_util.h"
#include "engine/japa.h"
#include "engine/qarn.h"

namespace qnapiw {
inline void PrintTo(const Japa& j, std::ostream* os) {
    *os << "{attr " << int(j.attribute) << ", t[" << j.translation.size() << "] \"" << j.translation.substr(0, 40)
        << "\", ex \"" << j.example.substr(0, 40) << "\", pron \"" << j.pronunciation << "\", links " << j.links.size()
        << "}";
}
}  // namespace qnapiw

inline std::vector<uint8_t> ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

inline void WriteAll(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline qnapiw::Japa Entry(const std::string& translation, uint8_t attribute = 0, const std::string& example = {}) {
    qnapiw::Japa j;
    j.attribute = attribute;
    j.translation = translation;
    j.example = example;
    return j;
}

// Every word of an open dictionary with its translation, in key order.
inline std::vector<std::pair<std::string, std::string>> AllWords(qnapiw::Qarn& q) {
    std::vector<std::pair<std::string, std::string>> out;
    q.StartSearch("", qnapiw::kModeAll, nullptr);
    for (;;) {
        std::string w;
        qnapiw::Japa j;
        int rc = q.NextHit(&w, &j);
        if (rc == 0) continue;
        if (rc != 1) break;
        out.emplace_back(w, j.translation);
    }
    return out;
}

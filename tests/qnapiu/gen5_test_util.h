// Helpers of the generation-5 engine tests: a private folder, key bytes of
// words, whole-file reads and writes, and walks of a dictionary in both
// directions.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "engine/japa.h"
#include "engine/qarn.h"
#include "foundation/encodings.h"

namespace gen5test {

// Gives a test a folder that vanishes with its object, and turns readable text into the forms the
// engine takes. U16 makes UTF-16 from a UTF-8 literal, Key encodes that, and K passes the encoded
// bytes on as a pointer that lives no longer than the string behind it. Walk starts its own search
// on an open dictionary, so it replaces any search the caller had running. A dictionary declared
// after its TempDir is destroyed first, before the folder is removed.
class TempDir {
public:
    TempDir() {
        std::string tmpl = (std::filesystem::temp_directory_path() / "qnapiu-XXXXXX").string();
        // mkdtemp writes the final name over the six X's, so it needs a buffer it may change, and
        // that buffer must end with them.
        path_ = mkdtemp(tmpl.data());
    }
    ~TempDir() { std::filesystem::remove_all(path_); }
    std::string File(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

inline std::u16string U16(const std::string& utf8) {
    // One UTF-8 byte never gives more than one UTF-16 unit, so the byte count is room enough.
    std::u16string out(utf8.size() + 2, u'\0');
    int n = Utf8ToUtf16(utf8.c_str(), static_cast<int>(utf8.size()), out.data(), static_cast<int>(out.size()));
    out.resize(n < 0 ? 0 : static_cast<size_t>(n));
    return out;
}

// BOCU-1 key bytes of a word.
inline std::string Key(const std::u16string& word) {
    // A character of one UTF-16 unit takes at most three bytes in BOCU-1, and one of two units at
    // most four, so this bound holds.
    std::string out(3 * word.size() + 1, '\0');
    int n = Bocu1Encode(word.c_str(), nullptr, reinterpret_cast<uint8_t*>(out.data()));
    out.resize(static_cast<size_t>(n));
    return out;
}
inline const uint8_t* K(const std::string& key) { return reinterpret_cast<const uint8_t*>(key.c_str()); }

inline std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}
inline void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// Every record in key order (key bytes -> translation), stepping forwards;
// the backward walk must give the same records in reverse.
inline std::map<std::string, std::u16string> Walk(qnapiu::Qarn& q, bool* both_ways_agree = nullptr) {
    std::map<std::string, std::u16string> forward;
    std::vector<std::string> order;
    q.InitSearch(u"", qnapiu::kModeAll);
    std::string key;
    qnapiu::Japa record;
    for (int r, guard = 0; (r = q.StepNext(&key, &record)) != -2 && guard < 10000000; ++guard) {
        if (r < 0) {
            ADD_FAILURE() << "forward walk failed, error " << q.error();
            break;
        }
        if (r == 1) {
            // Strictly ascending: a key that comes twice fails here too.
            if (!order.empty() && !(order.back() < key)) ADD_FAILURE() << "forward walk out of order";
            order.push_back(key);
            forward[key] = record.translation;
        }
    }
    if (both_ways_agree) {
        std::vector<std::string> backward;
        q.SetSearchPosition(nullptr, true, false);
        for (int r, guard = 0; (r = q.StepPrev(&key, nullptr)) != -2 && guard < 10000000; ++guard) {
            // An error only cuts the list short, which then shows as a disagreement with the
            // forward walk.
            if (r < 0) break;
            if (r == 1) backward.push_back(key);
        }
        *both_ways_agree = std::vector<std::string>(backward.rbegin(), backward.rend()) == order;
    }
    return forward;
}

inline bool UnderAddressSanitizer() {
#if defined(__SANITIZE_ADDRESS__)
    return true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    // Clang answers through __has_feature, tested in an inner #if because a compiler without it
    // could not parse the condition.
    return true;
#endif
#endif
    return false;
}

}  // namespace gen5test

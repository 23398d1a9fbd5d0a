// Shared helpers of the dictionary engine tests: hex dumps, a temporary
// folder, an in-memory block store and a dictionary stand-in for objects.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "dictionary/data_buf.h"
#include "dictionary/jlink.h"

inline std::string Hex(const uint8_t* p, size_t n) {
    static const char* digits = "0123456789abcdef";
    std::string s;
    for (size_t i = 0; i < n; ++i) {
        s += digits[p[i] >> 4];
        s += digits[p[i] & 15];
    }
    return s;
}
inline std::string Hex(const std::vector<uint8_t>& v) { return Hex(v.data(), v.size()); }

// Takes the digits in pairs and ignores an odd last one: "0a1" gives the single byte 0x0A.
// std::stoi throws if a pair does not start with a number.
inline std::vector<uint8_t> Unhex(const std::string& h) {
    std::vector<uint8_t> v;
    for (size_t i = 0; i + 1 < h.size(); i += 2) v.push_back(static_cast<uint8_t>(std::stoi(h.substr(i, 2), nullptr, 16)));
    return v;
}

inline const uint8_t* K(const char* s) { return reinterpret_cast<const uint8_t*>(s); }

class TempFolder {
public:
    TempFolder() {
        std::string tmpl = (std::filesystem::temp_directory_path() / "qarn-dic-XXXXXX").string();
        // mkdtemp replaces the X's in place, so it needs a writable, zero-terminated copy of the
        // template.
        std::vector<char> buf(tmpl.begin(), tmpl.end());
        buf.push_back(0);
        path_ = mkdtemp(buf.data());
    }
    ~TempFolder() { std::filesystem::remove_all(path_); }
    std::string File(const char* name) const { return path_ + "/" + name; }
    std::u16string File16(const char* name) const {
        std::string f = File(name);
        // Widens byte by byte, which yields the same path only while it is plain ASCII.
        return std::u16string(f.begin(), f.end());
    }

private:
    std::string path_;
};

// Data blocks in memory, for the buffers and the free chain.
class MemoryBlocks : public DataBlockIo {
public:
    MemoryBlocks(uint32_t block_size, uint32_t blocks) : block_size_(block_size), bytes_(block_size * blocks, 0) {}
    // Reads past the end come back short instead of failing. With 4 blocks of 1024, block 9 starts
    // at 9216, beyond the 4096 bytes held, and gives 0. `reads` counts such calls too.
    int32_t ReadAt(int32_t block, void* buffer, uint32_t length, uint32_t offset) override {
        ++reads;
        uint64_t at = uint64_t(block) * block_size_ + offset;
        if (block < 0 || at >= bytes_.size()) return 0;
        uint32_t n = static_cast<uint32_t>(std::min<uint64_t>(length, bytes_.size() - at));
        std::memcpy(buffer, bytes_.data() + at, n);
        return static_cast<int32_t>(n);
    }
    int32_t WriteAt(int32_t block, const void* buffer, uint32_t length, uint32_t offset) override {
        // Tested before anything is touched, so a refused write leaves the stored bytes as they
        // were.
        if (fail_writes) return -1;
        uint64_t at = uint64_t(block) * block_size_ + offset;
        // Writing past the end grows the store and fills any gap with zeros. Growth can move the
        // bytes, so a pointer taken from At before it must not be used afterwards.
        if (at + length > bytes_.size()) bytes_.resize(at + length, 0);
        std::memcpy(bytes_.data() + at, buffer, length);
        return static_cast<int32_t>(length);
    }
    int WriteBlock(TDataBufFile& buffer, int32_t block) override {
        // Recorded before the write is tried, so the list shows attempts in order, including those
        // that `fail_writes` turns down.
        written_blocks.push_back(block);
        return WriteAt(block, buffer.image(), buffer.ImageBytes(), 0) < 0 ? -1 : 0;
    }
    uint8_t* At(int32_t block) { return bytes_.data() + size_t(block) * block_size_; }

    std::vector<int32_t> written_blocks;
    int reads = 0;
    bool fail_writes = false;

private:
    uint32_t block_size_;
    std::vector<uint8_t> bytes_;
};

class TestDictionary : public DicOwner {
public:
    // Returns the value before the increment: 100 on the first call, then 101.
    uint32_t IncModifyCount() override { return counter++; }
    uint32_t LoadFilter() const override { return filter; }
    uint32_t counter = 100;
    uint32_t filter = 0;
};

// Deterministic damage: every single-bit flip of the first `limit` bytes,
// and truncations to every length.
template <typename F>
void ForEachBitFlip(const std::vector<uint8_t>& original, size_t limit, F&& f) {
    std::vector<uint8_t> copy = original;
    for (size_t i = 0; i < std::min(limit, copy.size()); ++i)
        for (int b = 0; b < 8; ++b) {
            copy[i] ^= static_cast<uint8_t>(1 << b);
            f(copy);
            // The same XOR restores the bit, so each call sees exactly one flipped bit. The
            // callback gets the shared copy itself; changes it makes there would carry into later
            // calls. Four bytes with a limit of 10 give 32 calls.
            copy[i] ^= static_cast<uint8_t>(1 << b);
        }
}
template <typename F>
void ForEachTruncation(const std::vector<uint8_t>& original, F&& f) {
    // Runs from the empty vector up to one byte short of the original; the full length is left
    // out. Each call gets a vector of its own.
    for (size_t n = 0; n < original.size(); ++n) f(std::vector<uint8_t>(original.begin(), original.begin() + n));
}

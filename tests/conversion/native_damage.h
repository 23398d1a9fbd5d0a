// Damage done to a closed native dictionary file for the check tests, by
// patching its bytes at the offsets of the file layout (header fields, index
// area entries, data blocks, free blocks): index keys out of order, one data
// block named by two index entries, a record length past its block, and a
// free chain that runs into a used block, loops or is lost. Each answers
// false when the file is too small for the damage (fewer than three index
// entries, or no free block for the chain damages).
#pragma once

#include <cstdint>
#include <cstddef>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace native_damage {

struct IndexEntry {
    size_t offset;  // in the file
    uint32_t block;
    std::string key;
};

class DicBytes {
public:
    explicit DicBytes(const std::string& path) : path_(path) { Reload(); }
    // Reads the file again (after a damage done through its path).
    bool Reload() {
        std::ifstream in(path_, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        bytes_ = ss.str();
        return static_cast<bool>(in) || in.eof();
    }
    const std::string& path() const { return path_; }
    bool Save() const {
        std::ofstream out(path_, std::ios::binary | std::ios::trunc);
        out << bytes_;
        return static_cast<bool>(out);
    }
    uint32_t Get(size_t offset, int width) const {
        uint32_t v = 0;
        for (int i = width - 1; i >= 0; --i) v = (v << 8) | static_cast<uint8_t>(bytes_[offset + i]);
        return v;
    }
    void Put(size_t offset, uint32_t v, int width) {
        for (int i = 0; i < width; ++i) bytes_[offset + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
    }
    uint32_t block_size() const { return Get(146, 2); }
    size_t index_offset() const { return Get(150, 2) + Get(184, 4); }
    size_t data_offset() const { return index_offset() + size_t{Get(148, 2)} * block_size(); }
    int number_width() const { return bytes_[182] == 1 ? 4 : 2; }
    std::vector<IndexEntry> Entries(size_t most) const {
        std::vector<IndexEntry> out;
        size_t p = index_offset();
        while (out.size() < most && p + number_width() < bytes_.size()) {
            IndexEntry e{p, Get(p, number_width()), ""};
            size_t k = p + number_width();
            while (k < bytes_.size() && bytes_[k]) e.key += bytes_[k++];
            if (e.key.empty()) break;
            out.push_back(e);
            p = k + 1;
        }
        return out;
    }
    std::string& bytes() { return bytes_; }
    const std::string& bytes() const { return bytes_; }

private:
    std::string path_;
    std::string bytes_;
};

// Where a record of a sound file lies: its full key, the file offsets of its
// data block, of its head and of its end, and its body (normal form).
struct RecordPlace {
    std::string key;
    uint32_t block;
    size_t block_start;
    size_t head;
    size_t end;
    size_t body;
    size_t body_length;
    bool long_form;
};

// Every record of every index entry's block, in index order.
inline std::vector<RecordPlace> RecordPlaces(const DicBytes& d) {
    std::vector<RecordPlace> out;
    const std::string& b = d.bytes();
    for (const IndexEntry& e : d.Entries(SIZE_MAX)) {
        size_t at = d.data_offset() + size_t{e.block} * d.block_size();
        if (at + 2 > b.size()) continue;
        if (d.Get(at, 2) & 0x8000) {
            size_t n = d.Get(at + 2, 4);
            size_t nul = b.find('\0', at + 8);
            out.push_back({b.substr(at + 8, nul - at - 8), e.block, at, at + 2, at + 8 + n, nul + 1, at + 8 + n - nul - 1, true});
            continue;
        }
        std::string key;
        for (size_t o = at + 2; o + 2 <= b.size();) {
            size_t n = d.Get(o, 2);
            if (n == 0) break;
            size_t prefix = static_cast<uint8_t>(b[o + 2]);
            size_t nul = b.find('\0', o + 4);
            key = key.substr(0, prefix) + b.substr(o + 4, nul - o - 4);
            out.push_back({key, e.block, at, o, o + 4 + n, nul + 1, o + 4 + n - nul - 1, false});
            o += 4 + n;
        }
    }
    return out;
}

// Index entries 1 and 2 change places (keys and blocks together).
inline bool SwapIndexKeys(const std::string& path) {
    DicBytes d(path);
    auto e = d.Entries(3);
    if (e.size() < 3) return false;
    std::string one = d.bytes().substr(e[1].offset, e[2].offset - e[1].offset);
    size_t end2 = e[2].offset + d.number_width() + e[2].key.size() + 1;
    std::string two = d.bytes().substr(e[2].offset, end2 - e[2].offset);
    d.bytes().replace(e[1].offset, end2 - e[1].offset, two + one);
    return d.Save();
}

// Index entry 2 names the data block of entry 1.
inline bool UseBlockTwice(const std::string& path) {
    DicBytes d(path);
    auto e = d.Entries(3);
    if (e.size() < 3) return false;
    d.Put(e[2].offset, e[1].block, d.number_width());
    return d.Save();
}

// The first record of entry 1's block claims more bytes than the block has.
inline bool BreakRecordLength(const std::string& path) {
    DicBytes d(path);
    auto e = d.Entries(3);
    if (e.size() < 3) return false;
    size_t record = d.data_offset() + size_t{e[1].block} * d.block_size() + 2;
    if (record + 2 > d.bytes().size()) return false;
    d.Put(record, 0xFFF0, 2);
    return d.Save();
}

// Index entry 2 names the data block of entry 1, and the first record of
// entry 2's own block claims more bytes than the block has.
inline bool UseBlockTwiceAndBreakTheOther(const std::string& path) {
    DicBytes d(path);
    auto e = d.Entries(3);
    if (e.size() < 3) return false;
    size_t record = d.data_offset() + size_t{e[2].block} * d.block_size() + 2;
    if (record + 2 > d.bytes().size()) return false;
    d.Put(record, 0xFFF0, 2);
    d.Put(e[2].offset, e[1].block, d.number_width());
    return d.Save();
}

// The first free block; -1 without one.
inline int32_t FirstFree(const DicBytes& d) { return static_cast<int32_t>(d.Get(188, 4)); }

inline size_t FreeLinkOffset(const DicBytes& d, int32_t block) {
    return d.data_offset() + size_t{static_cast<uint32_t>(block)} * d.block_size() + 2;
}

// The first free block links to the data block of index entry 1.
inline bool FreeChainIntoUsedBlock(const std::string& path) {
    DicBytes d(path);
    auto e = d.Entries(3);
    int32_t first = FirstFree(d);
    if (e.size() < 3 || first < 0) return false;
    d.Put(FreeLinkOffset(d, first), e[1].block, 4);
    return d.Save();
}

// The first free block links to itself.
inline bool FreeChainLoops(const std::string& path) {
    DicBytes d(path);
    int32_t first = FirstFree(d);
    if (first < 0) return false;
    d.Put(FreeLinkOffset(d, first), static_cast<uint32_t>(first), 4);
    return d.Save();
}

// The header no longer names the first free block.
inline bool FreeChainLost(const std::string& path) {
    DicBytes d(path);
    if (FirstFree(d) < 0) return false;
    d.Put(188, 0xFFFFFFFFu, 4);
    return d.Save();
}

}  // namespace native_damage

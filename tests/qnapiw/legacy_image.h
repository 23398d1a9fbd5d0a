// An image writer for legacy dictionary files (generations 2, 3 and 4),
// written from the tables of docs/dictionary-format-legacy.md and apart from
// the engine, so that the engine's reader is checked against the layout and
// not against itself. It lays out blocks as given (records in key order,
// shared prefixes coded), free units chained after them, and the header in
// its stored form (packed for generation 4).
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

namespace legacy_image {

inline void Put16(std::vector<uint8_t>& v, size_t at, uint32_t x) {
    v[at] = static_cast<uint8_t>(x);
    v[at + 1] = static_cast<uint8_t>(x >> 8);
}
inline void Put32(std::vector<uint8_t>& v, size_t at, uint32_t x) {
    for (int i = 0; i < 4; ++i) v[at + i] = static_cast<uint8_t>(x >> (8 * i));
}
inline uint32_t Get16(const std::vector<uint8_t>& v, size_t at) { return v[at] | (v[at + 1] << 8); }
inline uint32_t Get32(const std::vector<uint8_t>& v, size_t at) {
    return v[at] | (v[at + 1] << 8) | (v[at + 2] << 16) | (uint32_t{v[at + 3]} << 24);
}

struct Record {
    std::string key;
    std::string body;  // attribute byte first
};

// A plain body: attribute (bit 4 clear) and the translation.
inline std::string Plain(uint8_t attribute, const std::string& translation) {
    return std::string(1, static_cast<char>(attribute & ~0x10)) + translation;
}

struct Block {
    std::vector<Record> records;
    uint32_t span = 1;
    bool huge = false;           // generation 4: one record with a 32-bit length
    uint32_t free_after = 0;     // free units laid after the block
};

struct Layout {
    uint16_t version = 0x0400;
    uint16_t unit_field = 256;   // field 146 (generation 3: x 16)
    std::vector<Block> blocks;
    uint8_t type = 0;
    std::string title;
    bool wide_index = false;     // generation 4: 32-bit index entries
    uint32_t extra_area = 0;     // generation 4: field 184
    uint32_t object_counter = 0;
    uint32_t index_room = 0;     // generations 2/3: free bytes after the entries
};

inline int Generation(uint16_t version) { return (version >> 8) == 4 ? 4 : (version >> 8) == 3 ? 3 : 2; }
inline uint32_t UnitBytes(const Layout& l) {
    return Generation(l.version) == 3 ? uint32_t{l.unit_field} * 16 : l.unit_field;
}

// The records of one block laid out (records start at `start`), end mark
// included, zero-filled to the block's span.
inline std::vector<uint8_t> BlockBytes(const Block& b, uint32_t unit, uint32_t start) {
    std::vector<uint8_t> out(size_t{b.span} * unit, 0);
    if (start == 2) Put16(out, 0, b.span | (b.huge ? 0x8000 : 0));
    size_t at = start;
    if (b.huge) {
        const Record& r = b.records.at(0);
        uint32_t n = static_cast<uint32_t>(r.key.size() + 1 + r.body.size());
        if (at + 5 + n + 4 > out.size()) throw std::length_error("the record passes the block's span");
        Put32(out, at, n);
        out[at + 4] = 0;
        std::memcpy(out.data() + at + 5, r.key.data(), r.key.size());
        std::memcpy(out.data() + at + 6 + r.key.size(), r.body.data(), r.body.size());
        Put32(out, at + 5 + n, 0);
        return out;
    }
    std::string prev;
    for (size_t i = 0; i < b.records.size(); ++i) {
        const Record& r = b.records[i];
        size_t p = 0;
        if (i > 0)
            while (p < prev.size() && p < r.key.size() && p < 255 && prev[p] == r.key[p]) ++p;
        size_t s = r.key.size() - p;
        if (at + 4 + s + r.body.size() + 2 > out.size()) throw std::length_error("records pass the block's span");
        Put16(out, at, static_cast<uint32_t>(s + 1 + r.body.size()));
        out[at + 2] = static_cast<uint8_t>(p);
        std::memcpy(out.data() + at + 3, r.key.data() + p, s);
        std::memcpy(out.data() + at + 4 + s, r.body.data(), r.body.size());
        at += 4 + s + r.body.size();
        prev = r.key;
    }
    return out;  // the end mark is the zero that follows
}

inline std::vector<uint8_t> Build(const Layout& l) {
    const int gen = Generation(l.version);
    const bool gen4 = gen == 4;
    const uint32_t unit = UnitBytes(l);
    // Units: each block, then its free units.
    std::vector<uint32_t> first_unit;
    std::vector<uint32_t> free_units;
    uint32_t units = 0;
    for (const Block& b : l.blocks) {
        first_unit.push_back(units);
        units += b.span;
        for (uint32_t k = 0; k < b.free_after; ++k) free_units.push_back(units++);
    }
    // The index area.
    std::vector<uint8_t> index;
    for (size_t i = 0; i < l.blocks.size(); ++i) {
        uint32_t value = gen4 ? first_unit[i] : (first_unit[i] | ((l.blocks[i].span - 1) << 12));
        size_t width = gen4 && l.wide_index ? 4 : 2;
        for (size_t k = 0; k < width; ++k) index.push_back(static_cast<uint8_t>(value >> (8 * k)));
        const std::string& key = l.blocks[i].records.at(0).key;
        index.insert(index.end(), key.begin(), key.end());
        index.push_back(0);
    }
    index.insert(index.end(), gen4 ? 4 : 3 + l.index_room, 0);
    uint32_t index_units = gen4 ? static_cast<uint32_t>((index.size() + unit - 1) / unit) : 0;
    uint32_t index_bytes = gen4 ? index_units * unit : static_cast<uint32_t>(index.size());
    index.resize(index_bytes, 0);

    std::vector<uint8_t> h(256, 0);
    static const char kBanner[] = "\x1b[2J\x1b[32;7m";
    std::memcpy(h.data(), kBanner, sizeof kBanner - 1);
    std::memcpy(h.data() + 100, l.title.data(), std::min<size_t>(l.title.size(), 39));
    Put16(h, 140, l.version);
    Put16(h, 142, 248);
    Put16(h, 144, 3000);
    Put16(h, 146, l.unit_field);
    Put16(h, 148, index_units);
    Put16(h, 150, 256);
    if (!gen4) Put16(h, 152, index_bytes);
    int32_t free_head = free_units.empty() ? -1 : static_cast<int32_t>(free_units[0]);
    Put16(h, 154, static_cast<uint32_t>(free_head) & 0xFFFF);
    Put16(h, 156, static_cast<uint32_t>(l.blocks.size()));
    Put16(h, 158, std::max<uint32_t>(units, static_cast<uint32_t>(l.blocks.size())));
    uint32_t words = 0;
    for (const Block& b : l.blocks) words += static_cast<uint32_t>(b.records.size());
    Put32(h, 160, words);
    h[165] = l.type;
    h[166] = 1;
    if (gen4) {
        // The stored (packed) form: see the table beside the working form.
        Put32(h, 167, l.object_counter);
        h[171] = 0;
        Put32(h, 182, l.extra_area);
        Put32(h, 186, static_cast<uint32_t>(free_head));
        Put32(h, 190, static_cast<uint32_t>(l.blocks.size()));
        Put32(h, 194, units);
        h[198] = l.wide_index ? 1 : 0;
    } else {
        Put32(h, 168, l.object_counter);
    }

    // The header, then the extra area (zeros), made at its size at once.
    std::vector<uint8_t> file(h.size() + (gen4 ? l.extra_area : 0), 0);
    std::copy(h.begin(), h.end(), file.begin());
    file.insert(file.end(), index.begin(), index.end());
    size_t data_start = file.size();
    file.resize(data_start + size_t{units} * unit, 0);
    for (size_t i = 0; i < l.blocks.size(); ++i) {
        std::vector<uint8_t> bytes = BlockBytes(l.blocks[i], unit, gen4 ? 2 : 0);
        std::memcpy(file.data() + data_start + size_t{first_unit[i]} * unit, bytes.data(), bytes.size());
    }
    for (size_t k = 0; k < free_units.size(); ++k) {
        size_t at = data_start + size_t{free_units[k]} * unit;
        Put16(file, at, 0);
        Put32(file, at + 2, k + 1 < free_units.size() ? free_units[k + 1] : 0xFFFFFFFFu);
    }
    return file;
}

// Offsets of the areas of a built image, for damage generators.
struct Areas {
    size_t index_at;
    size_t data_at;
    uint32_t unit;
};
inline Areas AreasOf(const Layout& l) {
    const bool gen4 = Generation(l.version) == 4;
    std::vector<uint8_t> img = Build(l);
    Areas a;
    a.unit = UnitBytes(l);
    a.index_at = 256 + (gen4 ? l.extra_area : 0);
    a.data_at = a.index_at + (gen4 ? Get16(img, 148) * a.unit : Get16(img, 152));
    return a;
}

// A generation-3 image of three blocks ("a"; "b", "c"; "d") whose second
// block's first record claims more bytes than its block has: it opens, and
// a walk of it breaks off after the first block.
inline std::vector<uint8_t> BrokenOff() {
    Layout l;
    l.version = 0x0300;
    l.unit_field = 16;
    l.index_room = 4000;
    l.blocks.push_back({{{"a", Plain(0, "t-a")}}, 1});
    l.blocks.push_back({{{"b", Plain(0, "t-b")}, {"c", Plain(0, "t-c")}}, 1});
    l.blocks.push_back({{{"d", Plain(0, "t-d")}}, 1});
    std::vector<uint8_t> image = Build(l);
    const Areas areas = AreasOf(l);
    Put16(image, areas.data_at + areas.unit, 0x7FFF);
    return image;
}

}  // namespace legacy_image

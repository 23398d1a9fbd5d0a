// An independent writer and reader of generation-5 dictionary images, made
// from the offset tables of docs/dictionary-format-gen5.md and sharing no
// code with the library: the writer builds fixtures (shared prefixes over
// several blocks, huge records, a free chain, extended-header items, both
// index forms), the reader checks files the library wrote, unit by unit.
#pragma once

#include <cstdint>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace gen5 {

// Little-endian: the bytes F0 7F give 0x7FF0. Going through uint8_t keeps a byte of 0x80 or more
// from being sign-extended into the high half. There is no bounds check here, so the caller makes
// sure that two bytes lie at `at`.
inline uint16_t Get16(const std::string& b, size_t at) {
    return static_cast<uint16_t>(static_cast<uint8_t>(b[at]) | static_cast<uint8_t>(b[at + 1]) << 8);
}
// The high half is widened to uint32_t before the shift, so a set top bit does not land in the
// sign of an int.
inline uint32_t Get32(const std::string& b, size_t at) { return Get16(b, at) | uint32_t{Get16(b, at + 2)} << 16; }
// Keeps the low 16 bits only: 0x12345 is stored as 45 23. It overwrites in place, so the string
// must already be long enough.
inline void Put16(std::string& b, size_t at, uint32_t v) {
    b[at] = static_cast<char>(v & 0xFF);
    b[at + 1] = static_cast<char>((v >> 8) & 0xFF);
}
inline void Put32(std::string& b, size_t at, uint32_t v) {
    Put16(b, at, v & 0xFFFF);
    Put16(b, at + 2, v >> 16);
}

// The key is held in full here; shortening by the shared prefix happens only in the image. A key
// must not contain a NUL, which ends it in the file, but a body may, since its end follows from
// the record length.
struct Record {
    std::string key;
    uint8_t attribute = 0;
    std::string body;
};

// One data block: ordinary records in key order, or one huge record.
struct Block {
    std::vector<Record> records;
    // A huge block uses just the first of its records and sets the top bit of its unit count.
    bool huge = false;
    uint32_t free_after = 0;  // free units placed right behind the block
};

// Describes an image for Write. The blocks are expected in key order with at least one record
// each, because the first key of a block becomes its index entry.
struct Layout {
    uint32_t unit = 256;
    uint8_t type = 9;
    // Index entries carry a 4-byte block number instead of a 2-byte one; header byte 182 tells a
    // reader which.
    bool wide_index = false;
    // Zero-filled units added behind the index entries, as room for the index to grow.
    uint32_t spare_index_units = 1;
    std::vector<std::pair<std::string, std::string>> ext_items;
    std::vector<Block> blocks;
    // Where the blocks lie: the blocks (by their place in `blocks`, which
    // is key order) in the order of the data area; empty: as listed.
    std::vector<size_t> order;
    // Index entries written after the blocks' own (block number, key), for
    // damaged indexes.
    std::vector<std::pair<uint32_t, std::string>> extra_entries;
};

// Length of the common prefix in bytes: "alpha" and "alphabet" share 5.
inline size_t Common(const std::string& a, const std::string& b) {
    size_t n = 0;
    while (n < a.size() && n < b.size() && a[n] == b[n]) ++n;
    return n;
}

// The file image of `layout`.
inline std::string Write(const Layout& layout) {
    const uint32_t u = layout.unit;
    std::string ext;
    for (const auto& [name, value] : layout.ext_items) {
        // Two-byte length, name, NUL, value: "name" and "value" make an item of 4 + 1 + 5 = 10
        // bytes, 12 with its length.
        std::string item = name + '\0' + value;
        std::string len(2, '\0');
        Put16(len, 0, static_cast<uint32_t>(item.size()));
        ext += len + item;
    }
    if (!ext.empty()) {
        // A zero length ends the list, then the area is padded to a multiple of 256: 12 + 2 = 14
        // bytes become 256. Without items the area is absent altogether.
        ext += std::string(2, '\0');
        ext.resize((ext.size() + 255) / 256 * 256, '\0');
    }
    // Data units: each block takes floor((bytes + u + 1) / u) units.
    std::string data;
    // Sized in advance because blocks may be laid down out of key order: each fills the slot of
    // its place in `blocks`, which keeps the index ascending.
    std::vector<std::pair<uint32_t, std::string>> entries(layout.blocks.size());  // block number, first key
    std::vector<uint32_t> free_units;
    for (size_t k = 0; k < layout.blocks.size(); ++k) {
        // With order {1, 0} the second block is written first and gets block number 0, yet its
        // entry still stands second in the index.
        const size_t listed = layout.order.empty() ? k : layout.order[k];
        const Block& b = layout.blocks[listed];
        std::string img(2, '\0');
        if (b.huge) {
            const Record& r = b.records.at(0);
            std::string n(4, '\0');
            // Counts key, NUL and body, not the zero byte and attribute before the key: "beta"
            // with a 300-byte body gives 4 + 1 + 300 = 305.
            Put32(n, 0, static_cast<uint32_t>(r.key.size() + 1 + r.body.size()));
            img += n + '\0' + static_cast<char>(r.attribute) + r.key + '\0' + r.body + std::string(4, '\0');
        } else {
            std::string previous;
            for (size_t i = 0; i < b.records.size(); ++i) {
                const Record& r = b.records[i];
                // The first record shares nothing, so a block can be read without the one before
                // it.
                size_t shared = i == 0 ? 0 : Common(previous, r.key);
                std::string head(4, '\0');
                // Only the unshared rest of the key is counted and stored. "alphabet" after
                // "alpha" shares 5, so with a 10-byte body the length is 3 + 1 + 10 = 14.
                Put16(head, 0, static_cast<uint32_t>(r.key.size() - shared + 1 + r.body.size()));
                head[2] = static_cast<char>(shared);
                head[3] = static_cast<char>(r.attribute);
                img += head + r.key.substr(shared) + '\0' + r.body;
                previous = r.key;
            }
        }
        // Leaves room for at least two zero bytes, the length 0 that ends the records. With
        // 256-byte units, 254 bytes still fit one unit, while 255 take two.
        uint32_t span = static_cast<uint32_t>((img.size() + u + 1) / u);
        img.resize(size_t{span} * u, '\0');
        // The first two bytes were reserved for this word: the span in the low 15 bits, the huge
        // mark on top. A span above 0x7FFF would run into the mark.
        Put16(img, 0, span | (b.huge ? 0x8000 : 0));
        entries[listed] = {static_cast<uint32_t>(data.size() / u), b.records.at(0).key};
        data += img;
        for (uint32_t f = 0; f < b.free_after; ++f) {
            free_units.push_back(static_cast<uint32_t>(data.size() / u));
            data += std::string(u, '\x5A');  // a free unit keeps old bytes
        }
    }
    // The chain is linked once all units are placed. A free unit starts with a zero word, which no
    // block does since its span is at least 1, followed by the next free unit or 0xFFFFFFFF at the
    // end. Units were collected as the data grew, so the chain ascends.
    for (size_t i = 0; i < free_units.size(); ++i) {
        size_t at = size_t{free_units[i]} * u;
        Put16(data, at, 0);
        Put32(data, at + 2, i + 1 < free_units.size() ? free_units[i + 1] : 0xFFFFFFFFu);
    }
    // These entries take part in the index size and in the header's entry counts, but add no block
    // and no record.
    for (const auto& e : layout.extra_entries) entries.push_back(e);
    std::string index;
    for (const auto& [block, key] : entries) {
        std::string number(layout.wide_index ? 4 : 2, '\0');
        layout.wide_index ? Put32(number, 0, block) : Put16(number, 0, block);
        index += number + key + '\0';
    }
    // Rounds up with at least four zero bytes behind the last entry, before the spare units are
    // added: 252 bytes of entries fit one 256-byte unit, 253 need two.
    const uint32_t index_units = static_cast<uint32_t>((index.size() + 4 + u - 1) / u) + layout.spare_index_units;
    index.resize(size_t{index_units} * u, '\0');

    std::string h(256, '\0');
    const std::string banner = std::string(13, ' ') + std::string(15, '=') + " Dictionary for QARN " +
                               std::string(15, '=') + std::string(7, ' ') + "\x81\x40" + std::string(7, ' ');
    // Replaces as many bytes as the banner has, so the header stays 256 bytes and the fixed
    // offsets below hold.
    h.replace(0, banner.size(), banner);
    Put16(h, 140, 0x0500);
    Put16(h, 142, 248);
    Put16(h, 144, 10000);
    Put16(h, 146, u);
    Put16(h, 148, index_units);
    Put16(h, 150, 256);
    uint32_t records = 0;
    for (const Block& b : layout.blocks) records += static_cast<uint32_t>(b.records.size());
    const uint32_t first_free = free_units.empty() ? 0xFFFFFFFFu : free_units[0];
    // First free unit, entry count and data unit count are written twice: 16 bits wide at 154, 156
    // and 158, and in full at 188, 192 and 196.
    Put16(h, 154, first_free & 0xFFFF);
    Put16(h, 156, static_cast<uint32_t>(entries.size()));
    Put16(h, 158, static_cast<uint32_t>(data.size() / u));
    Put32(h, 160, records);
    h[165] = static_cast<char>(layout.type);
    h[166] = 1;
    h[167] = 0x20;
    h[182] = layout.wide_index ? 1 : 0;
    Put32(h, 184, static_cast<uint32_t>(ext.size()));
    Put32(h, 188, first_free);
    Put32(h, 192, static_cast<uint32_t>(entries.size()));
    Put32(h, 196, static_cast<uint32_t>(data.size() / u));
    return h + ext + index + data;
}

// What the reader found in a file, and every rule it saw broken.
struct Contents {
    std::map<std::string, Record> records;
    std::map<std::string, std::string> ext_items;
    // In file order, not sorted, so that the order of the index can itself be checked.
    std::vector<std::pair<uint32_t, std::string>> entries;
    std::set<uint32_t> free_units;
    std::vector<std::string> faults;
    uint32_t unit = 0;
    uint32_t data_units = 0;
    // The number the header claims; it is compared with the records actually found.
    uint32_t record_count = 0;
};

// Checks the areas first and gives up early only when the header or the area sizes make no sense,
// as the later reads rely on them. After that a broken rule is noted in faults and reading goes on
// with the next item, block or step that can still be read.
inline Contents Read(const std::string& f) {
    Contents c;
    auto fault = [&](const std::string& what) { c.faults.push_back(what); };
    // The length test comes first, since it makes the fixed header offsets readable. The high byte
    // of the word at 140 is the generation, so 0x0500 passes.
    if (f.size() < 256 || Get16(f, 150) != 256 || (Get16(f, 140) >> 8) != 5) {
        fault("header");
        return c;
    }
    const uint32_t u = c.unit = Get16(f, 146);
    const uint32_t ext_size = Get32(f, 184);
    // The sums are 64 bits wide, so large header values cannot wrap round and slip through the
    // size test below.
    const uint64_t index_start = 256 + uint64_t{ext_size};
    const uint64_t index_size = uint64_t{Get16(f, 148)} * u;
    const uint64_t data_start = index_start + index_size;
    c.data_units = Get32(f, 196);
    c.record_count = Get32(f, 160);
    // Once this holds, a data unit below data_units lies wholly inside the file, which the block
    // and free-chain reads count on.
    if (u < 64 || data_start + uint64_t{c.data_units} * u > f.size()) {
        fault("areas");
        return c;
    }
    // The 16-bit count must agree only as long as the full count fits in it.
    if (Get32(f, 192) != Get16(f, 156) && Get32(f, 192) < 0x10000) fault("16-bit entry count");
    for (size_t at = 256; at + 2 <= index_start;) {
        uint32_t n = Get16(f, at);
        if (n == 0) break;
        if (at + 2 + n > index_start) {
            fault("ext item past its area");
            break;
        }
        std::string item = f.substr(at + 2, n);
        size_t nul = item.find('\0');
        if (nul == std::string::npos) fault("ext item without NUL");
        else c.ext_items[item.substr(0, nul)] = item.substr(nul + 1);
        at += 2 + n;
    }
    const bool wide = f[182] == 1;
    const size_t number_bytes = wide ? 4 : 2;
    // Entries have no count of their own here: the walk ends at an empty key, which the zero
    // padding supplies, and the number found is then held against the header.
    for (size_t at = index_start; at + number_bytes < data_start;) {
        uint32_t block = wide ? Get32(f, at) : Get16(f, at);
        size_t nul = f.find('\0', at + number_bytes);
        if (nul == std::string::npos || nul >= data_start) break;
        std::string key = f.substr(at + number_bytes, nul - at - number_bytes);
        if (key.empty()) break;
        c.entries.emplace_back(block, key);
        at = nul + 1;
    }
    if (c.entries.size() != Get32(f, 192)) fault("index entry count");
    // Units: each in exactly one block or free.
    std::vector<int> owner(c.data_units, -1);
    std::string previous_first;
    for (size_t e = 0; e < c.entries.size(); ++e) {
        const auto& [block, first] = c.entries[e];
        if (e > 0 && !(c.entries[e - 1].second < first)) fault("index keys not ascending");
        if (block >= c.data_units) {
            fault("block past the data area");
            continue;
        }
        const size_t at = data_start + size_t{block} * u;
        const uint16_t word = Get16(f, at);
        const uint32_t span = word & 0x7FFF;
        // Ruling out a zero or overlong span keeps both the owner table and the copy of the block
        // within bounds.
        if (span == 0 || block + span > c.data_units) {
            fault("block span");
            continue;
        }
        for (uint32_t i = 0; i < span; ++i) {
            if (owner[block + i] >= 0) fault("unit in two blocks");
            // Remembers which entry claimed the unit; -1 means nobody has, and the final pass
            // compares that with the free chain.
            owner[block + i] = static_cast<int>(e);
        }
        // Working on a copy of just this block means that a record running over its end is noticed
        // even when more file data follows.
        const std::string img = f.substr(at, size_t{span} * u);
        std::vector<Record> recs;
        if (word & 0x8000) {
            uint32_t n = Get32(img, 2);
            size_t nul = img.find('\0', 8);
            // The key starts at 8 and the counted bytes end at 8 + n, where four zero bytes must
            // follow; the NUL has to lie inside the counted part.
            if (8 + uint64_t{n} + 4 > img.size() || nul == std::string::npos || nul >= 8 + n || img[6] != 0 ||
                Get32(img, 8 + n) != 0) {
                fault("huge record");
                continue;
            }
            recs.push_back({img.substr(8, nul - 8), static_cast<uint8_t>(img[7]), img.substr(nul + 1, 8 + n - nul - 1)});
        } else {
            std::string key;
            for (size_t at2 = 2;;) {
                if (at2 + 2 > img.size()) {
                    fault("no end marker");
                    break;
                }
                uint32_t n = Get16(img, at2);
                if (n == 0) break;
                // Covers the four head bytes as well as the counted ones, so shared count and
                // attribute can be read afterwards.
                if (at2 + 4 + n > img.size()) {
                    fault("record past its block");
                    break;
                }
                uint8_t shared = static_cast<uint8_t>(img[at2 + 2]);
                size_t nul = img.find('\0', at2 + 4);
                // A shared count above the previous key's length cannot be resolved, and without a
                // NUL inside the record the key has no end.
                if (shared > key.size() || nul == std::string::npos || nul >= at2 + 4 + n) {
                    fault("record head");
                    break;
                }
                std::string next = key.substr(0, shared) + img.substr(at2 + 4, nul - at2 - 4);
                // The shared count must be the longest possible: "alphabet" after "alpha" with 4
                // instead of 5 decodes to the right key but is still a fault.
                if (!recs.empty() && Common(key, next) != shared) fault("shared prefix not full");
                if (recs.empty() && shared != 0) fault("first record shares");
                if (!recs.empty() && !(key < next)) fault("keys not ascending in block");
                key = next;
                recs.push_back({key, static_cast<uint8_t>(img[at2 + 3]), img.substr(nul + 1, at2 + 4 + n - nul - 1)});
                at2 += 4 + n;
            }
        }
        if (recs.empty()) fault("empty block");
        else if (recs[0].key != first) fault("index key is not the block's first key");
        // Runs for the records collected before a break too, so a block with a bad record still
        // contributes the ones in front of it.
        for (auto& r : recs) {
            if (r.key.size() > 248) fault("key over 248 bytes");
            if (!c.records.emplace(r.key, r).second) fault("key twice");
        }
    }
    uint32_t next = Get32(f, 188);
    for (uint32_t steps = 0; next != 0xFFFFFFFFu; ++steps) {
        // The step limit ends a chain that loops, and the range test comes before the unit is
        // read.
        if (next >= c.data_units || steps > c.data_units || Get16(f, data_start + size_t{next} * u) != 0) {
            fault("free chain");
            break;
        }
        // A repeated unit fails the insert; a unit claimed by a block shows in owner.
        if (!c.free_units.insert(next).second || owner[next] >= 0) fault("free unit in use");
        uint32_t after = Get32(f, data_start + size_t{next} * u + 2);
        if (after != 0xFFFFFFFFu && after <= next) fault("free chain not ascending");
        next = after;
    }
    // Together with the checks above, this makes sure that no unit is lost: whatever no block
    // claims must have turned up in the free chain.
    for (uint32_t i = 0; i < c.data_units; ++i)
        if (owner[i] < 0 && !c.free_units.count(i)) fault("unit neither used nor free: " + std::to_string(i));
    if (c.records.size() != c.record_count) fault("record count");
    return c;
}

}  // namespace gen5

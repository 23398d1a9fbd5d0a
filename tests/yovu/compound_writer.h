// Writes small compound files (version 3, 512-byte sectors) for the tests
// of the OLE service and its hosts: root-level streams, those under 4096
// bytes in the mini stream; and the object streams an OLE object has
// ("\1CompObj", "\2OlePres000", "\1Ole"). Layout: docs/ole-objects.md.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace cfbtest {

using Bytes = std::vector<uint8_t>;

// Low byte first, unlike the helpers of the same name in the book writer. Both Put functions
// overwrite, so the buffer must already be long enough; 0xFFFE0001 is stored as 01 00 FE FF.
inline void Put16(Bytes& b, size_t at, uint32_t v) {
    b[at] = static_cast<uint8_t>(v);
    b[at + 1] = static_cast<uint8_t>(v >> 8);
}
inline void Put32(Bytes& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}
inline void Add32(Bytes& b, uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
// The length counts the closing NUL: "Bitmap Image" has 12 characters, so 13 is stored, and 17
// bytes are added in all.
inline void AddAnsi(Bytes& b, const std::string& s) {
    Add32(b, static_cast<uint32_t>(s.size() + 1));
    b.insert(b.end(), s.begin(), s.end());
    b.push_back(0);
}

// A name may have at most 31 UTF-16 units, because its directory field has 64 bytes including the
// closing NUL.
struct Stream {
    std::u16string name;
    Bytes data;
};

// The compound file of the streams, all children of the root.
inline Bytes Write(const std::vector<Stream>& streams, uint8_t clsid_byte = 0x11) {
    // Sectors are laid out as FAT, directory, mini FAT, mini stream, then large streams, each part
    // in one unbroken run. These three values mark a chain's end, an unused sector and a sector of
    // the FAT itself.
    constexpr uint32_t kEnd = 0xFFFFFFFE, kFree = 0xFFFFFFFF, kFatSect = 0xFFFFFFFD;
    const size_t n = streams.size();
    // Four 128-byte entries fit in a sector, and the root takes one: three streams need one
    // sector, four need two.
    const size_t dir_sectors = (n + 1 + 3) / 4;
    size_t mini_sectors = 0, big_sectors = 0;
    for (const Stream& s : streams) {
        if (s.data.empty()) continue;
        // The cutoff is strict: 4095 bytes go to the mini stream, 4096 to full sectors. The same
        // test further down must agree, or the data would outgrow the space counted here.
        if (s.data.size() < 4096) mini_sectors += (s.data.size() + 63) / 64;
        else big_sectors += (s.data.size() + 511) / 512;
    }
    const size_t mini_bytes = mini_sectors * 64;
    const size_t ministream_sectors = (mini_bytes + 511) / 512;
    const size_t minifat_sectors = (mini_sectors * 4 + 511) / 512;
    // The FAT also has to cover its own sectors, so its size is raised until it fits. With 128
    // other sectors, one FAT sector makes 129 in total and needs 2; with 2 the total is 130, which
    // still needs 2, and the loop ends.
    size_t fat_sectors = 1;
    for (;;) {
        const size_t total = fat_sectors + dir_sectors + minifat_sectors + ministream_sectors + big_sectors;
        const size_t need = (total * 4 + 511) / 512;
        if (need <= fat_sectors) break;
        fat_sectors = need;
    }
    const size_t total = fat_sectors + dir_sectors + minifat_sectors + ministream_sectors + big_sectors;
    // One more than the sectors counted, for the header in front of sector 0.
    Bytes out((total + 1) * 512, 0);
    const uint8_t sig[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
    std::memcpy(out.data(), sig, 8);
    Put16(out, 24, 0x3E);
    Put16(out, 26, 3);
    Put16(out, 28, 0xFFFE);
    // Sizes as powers of two: 9 gives 512-byte sectors, 6 the 64-byte mini sectors. The arithmetic
    // in this function relies on both.
    Put16(out, 30, 9);
    Put16(out, 32, 6);
    Put32(out, 44, static_cast<uint32_t>(fat_sectors));
    const uint32_t dir_first = static_cast<uint32_t>(fat_sectors);
    const uint32_t minifat_first = static_cast<uint32_t>(fat_sectors + dir_sectors);
    const uint32_t ministream_first = minifat_first + static_cast<uint32_t>(minifat_sectors);
    uint32_t big_next = ministream_first + static_cast<uint32_t>(ministream_sectors);
    Put32(out, 48, dir_first);
    Put32(out, 56, 4096);
    Put32(out, 60, minifat_sectors ? minifat_first : kEnd);
    Put32(out, 64, static_cast<uint32_t>(minifat_sectors));
    Put32(out, 68, kEnd);
    // The FAT is listed in the header alone, which has 109 places. That limits a file to 109 * 128
    // = 13952 sectors, about 7 MB.
    for (size_t i = 0; i < 109; ++i) Put32(out, 76 + 4 * i, i < fat_sectors ? static_cast<uint32_t>(i) : kFree);
    std::vector<uint32_t> fat(fat_sectors * 128, kFree);
    // Links a run of neighbouring sectors: a first of 5 and a count of 3 give 5 to 6, 6 to 7, and
    // an end mark at 7. A count of 0 writes nothing.
    auto chain = [&](uint32_t first, size_t count) {
        for (size_t i = 0; i < count; ++i) fat[first + i] = i + 1 < count ? first + static_cast<uint32_t>(i) + 1 : kEnd;
    };
    for (size_t i = 0; i < fat_sectors; ++i) fat[i] = kFatSect;
    chain(dir_first, dir_sectors);
    chain(minifat_first, minifat_sectors);
    chain(ministream_first, ministream_sectors);
    std::vector<uint32_t> minifat(minifat_sectors * 128, kFree);
    auto sector = [&](uint32_t s) { return (static_cast<size_t>(s) + 1) * 512; };
    // Entry 5 is the second one in the second directory sector. The division works because the
    // directory's sectors are neighbours.
    auto entry = [&](size_t i) { return sector(dir_first + static_cast<uint32_t>(i / 4)) + (i % 4) * 128; };
    auto name = [&](size_t at, const std::u16string& nm) {
        for (size_t k = 0; k < nm.size(); ++k) Put16(out, at + 2 * k, nm[k]);
        // The length is in bytes and includes the NUL, so "Root Entry" gives 22. The NUL itself is
        // already there, as the buffer starts zeroed.
        Put16(out, at + 64, static_cast<uint32_t>((nm.size() + 1) * 2));
    };
    // Needed because a zero in these fields would mean entry 0, the root, and not "none".
    for (size_t i = 0; i < dir_sectors * 4; ++i) {  // unused entries: no siblings, no child
        Put32(out, entry(i) + 68, kFree);
        Put32(out, entry(i) + 72, kFree);
        Put32(out, entry(i) + 76, kFree);
    }
    name(entry(0), u"Root Entry");
    out[entry(0) + 66] = 5;
    out[entry(0) + 67] = 1;
    Put32(out, entry(0) + 76, n ? 1 : kFree);
    std::memset(out.data() + entry(0) + 80, clsid_byte, 16);
    // The root's own start and size describe the mini stream that holds all small streams.
    Put32(out, entry(0) + 116, mini_sectors ? ministream_first : kEnd);
    Put32(out, entry(0) + 120, static_cast<uint32_t>(mini_bytes));
    uint32_t mini_next = 0;
    for (size_t i = 0; i < n; ++i) {
        const Stream& s = streams[i];
        const size_t e = entry(i + 1);
        name(e, s.name);
        out[e + 66] = 2;
        out[e + 67] = 1;
        // Stream i is entry i + 1, so its neighbour is i + 2. The root's child is entry 1, and
        // every further stream is reached through these right links in the caller's order.
        Put32(out, e + 72, i + 1 < n ? static_cast<uint32_t>(i + 2) : kFree);  // right sibling
        Put32(out, e + 120, static_cast<uint32_t>(s.data.size()));
        if (s.data.empty()) {
            Put32(out, e + 116, kEnd);
            continue;
        }
        if (s.data.size() < 4096) {
            const size_t count = (s.data.size() + 63) / 64;
            Put32(out, e + 116, mini_next);
            for (size_t k = 0; k < count; ++k) minifat[mini_next + k] = k + 1 < count ? mini_next + static_cast<uint32_t>(k) + 1 : kEnd;
            for (size_t k = 0; k < s.data.size(); ++k) {
                // Maps a byte of the mini stream to its real sector: with mini_next 7 and k 70 it
                // is byte 518, so offset 6 in the mini stream's second sector.
                const size_t at = (mini_next * 64) + k;
                out[sector(ministream_first + static_cast<uint32_t>(at / 512)) + at % 512] = s.data[k];
            }
            mini_next += static_cast<uint32_t>(count);
        } else {
            const size_t count = (s.data.size() + 511) / 512;
            Put32(out, e + 116, big_next);
            chain(big_next, count);
            // One copy is enough since the stream's sectors are neighbours; the rest of the last
            // one stays zero.
            std::memcpy(out.data() + sector(big_next), s.data.data(), s.data.size());
            big_next += static_cast<uint32_t>(count);
        }
    }
    // Written last, because the loop above was still adding chains for the large streams. The
    // FAT's sectors are the first ones, so entry i lies in sector i / 128.
    for (size_t i = 0; i < fat.size(); ++i) Put32(out, sector(static_cast<uint32_t>(i / 128)) + (i % 128) * 4, fat[i]);
    for (size_t i = 0; i < minifat.size(); ++i)
        Put32(out, sector(minifat_first + static_cast<uint32_t>(i / 128)) + (i % 128) * 4, minifat[i]);
    return out;
}

// Chooses which streams Object writes and what they say. The defaults give an embedded object
// without a presentation or contents.
struct ObjectShape {
    std::string prog_id = "Paint.Picture";
    std::string type_name = "Bitmap Image";
    int32_t width = 0;   // 0.01 mm; 0: no presentation stream
    int32_t height = 0;
    uint32_t aspect = 1;
    int link = 0;        // 0 embedded, 1 link without a source, 2 with one
    size_t contents = 0; // bytes of a "CONTENTS" stream
};

// The image of an OLE object.
inline Bytes Object(const ObjectShape& shape) {
    std::vector<Stream> streams;
    // A fixed 28-byte head, then fields with no offsets: a reader gets to the program id only by
    // stepping over the type name and the format, so their order matters.
    Bytes comp(28, 0);
    Put32(comp, 0, 0xFFFE0001);
    AddAnsi(comp, shape.type_name);
    Add32(comp, 0);  // no clipboard format
    AddAnsi(comp, shape.prog_id);
    streams.push_back({u"\u0001CompObj", comp});
    if (shape.width > 0) {
        // Ten 32-bit values, 40 bytes, with no picture data after them: enough to carry the size
        // and the aspect.
        Bytes pres;
        Add32(pres, 0xFFFFFFFF);
        Add32(pres, 3);       // picture format
        Add32(pres, 4);       // no target device
        Add32(pres, shape.aspect);
        Add32(pres, 0xFFFFFFFF);
        Add32(pres, 2);
        Add32(pres, 0);
        Add32(pres, static_cast<uint32_t>(shape.width));
        Add32(pres, static_cast<uint32_t>(shape.height));
        Add32(pres, 0);
        streams.push_back({u"\u0002OlePres000", pres});
    }
    Bytes ole;
    Add32(ole, 0x02000001);
    Add32(ole, shape.link ? 1 : 0);
    Add32(ole, 0);
    Add32(ole, 0);
    Add32(ole, 0);  // reserved moniker
    // The stream's length depends on the link: 20 bytes when embedded, 28 for a link without a
    // source and 32 with one, where a length of 4 comes before a four-byte filler.
    if (shape.link) {
        Add32(ole, 0);  // relative moniker
        if (shape.link == 2) {
            Add32(ole, 4);
            Add32(ole, 0x12345678);
        } else {
            Add32(ole, 0);
        }
    }
    streams.push_back({u"\u0001Ole", ole});
    if (shape.contents) {
        Bytes c(shape.contents);
        // The pattern runs 3, 10, 17 and repeats only after 256 bytes, so a misplaced sector or
        // mini sector shows up unless it is off by a multiple of 256. A size of 4096 or more sends
        // this stream to full sectors.
        for (size_t i = 0; i < c.size(); ++i) c[i] = static_cast<uint8_t>(i * 7 + 3);
        streams.push_back({u"CONTENTS", c});
    }
    return Write(streams);
}

}  // namespace cfbtest

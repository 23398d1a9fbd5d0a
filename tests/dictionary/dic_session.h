// A dictionary file opened for the engine tests and benchmarks: the file,
// its header and the joined layers, with the create, open and close steps
// of a dictionary object (header read and written, layers opened and
// flushed) and an integrity walk over the file's bytes that checks what
// every writer must keep: keys ascending across blocks, header counts, the
// free chain disjoint from used blocks, no block used twice.
#pragma once

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "dictionary/dic_bytes.h"
#include "dictionary/dic_header.h"
#include "dictionary/file_buf.h"
#include "dictionary/index_data.h"
#include "dictionary/japa.h"
#include "dictionary/qarn_index.h"

// Member order and call order both matter here. The file reports into the error field of `dic`,
// and the layers made in Open work on `file` and take their counts from it to the header in Close.
// One session can be closed and opened again; the destructor closes as well but drops the result,
// so a test that cares about flush errors must call Close itself.
class DicSession {
public:
    DicSession() : file(dic.error_field()) {}
    ~DicSession() { Close(); }

    int Create(const std::u16string& path) {
        if (file.Create(path.c_str()) < 0) return -1;
        header.MakeNew(DicHeader::kTypeKeyCoding, 0);
        if (header.WriteTo(file) != 0) return -1;
        // The new file holds only its header at this point. Closing and reopening it sends a new
        // dictionary through the same Open path as an existing one.
        file.Close();
        return Open(path);
    }
    int Open(const std::u16string& path, bool read_only = false) {
        if ((read_only ? file.OpenReadOnly(path.c_str()) : file.OpenReadWrite(path.c_str())) < 0) return -1;
        if (header.ReadFrom(file) != 0) return -1;
        auto* index = new HQarnIndex(dic.error_field(), &file);
        auto* data = new HQarnData(dic.error_field(), &file);
        if (dic.Open(index, data, &header) < 0) return -1;
        // Set only after every step has succeeded. After a failed Open, Close therefore returns 0
        // at once and writes no header.
        open = true;
        return 0;
    }
    int Close() {
        if (!open) return 0;
        // Cleared first, so a second Close, or the destructor after an explicit Close, does
        // nothing.
        open = false;
        int rc = 0;
        if (!file.read_only()) {
            // The flush comes before the counts are read, and the counts before dic.Close, since
            // they are asked of the layers themselves. The header goes out last and is written
            // even when the flush failed; `rc` still carries that failure.
            rc = dic.FlushLayers();
            DicHeader::Counts counts;
            counts.records = dic.data()->record_count();
            counts.index_area_bytes = dic.index()->AreaSize();
            counts.index_entries = static_cast<uint32_t>(dic.index()->Count());
            counts.data_blocks = dic.data()->data_blocks();
            counts.first_free = dic.data()->first_free();
            counts.wide_index = dic.index()->NeedsWideNumbers();
            header.PrepareWrite(counts);
            if (header.WriteTo(file) != 0) rc = -1;
        }
        dic.Close();
        file.Close();
        return rc;
    }
    // Puts `text` under `key`: replaces an existing record, else inserts,
    // at the place the engine's own record takes (SearchPlace).
    int Put(const std::string& key, const std::u16string& text) {
        Japa entry;
        entry.translation.tnstrAssign(text.c_str(), text.size());
        const auto* k = reinterpret_cast<const uint8_t*>(key.c_str());
        int r = dic.SearchPlace(k);
        if (r < 0) return -1;
        // A result of 1 alone does not select replacement: the key found must also equal `key`
        // byte for byte. Otherwise the text goes in as a new record at the place just searched.
        if (r == 1 && key == reinterpret_cast<const char*>(dic.position()->key))
            return dic.ReplaceRecord(k, key.size(), &entry);
        return dic.InsertRecord(k, key.size(), &entry);
    }
    // Erases the record of `key`; 1 erased, 0 absent, -1.
    int Erase(const std::string& key) {
        int r = dic.Search(reinterpret_cast<const uint8_t*>(key.c_str()));
        if (r < 0) return -1;
        // A hit whose stored key differs in any byte counts as absent, so a record with a merely
        // similar key is not erased.
        if (r != 1 || key != reinterpret_cast<const char*>(dic.position()->key)) return 0;
        return dic.EraseCurrent() < 0 ? -1 : 1;
    }

    // Declared before `file` because members are initialised in this order and the constructor
    // hands dic.error_field() to `file`.
    IndexData dic;
    FileBuf file;
    DicHeader header;
    bool open = false;
};

// The integrity walk over a closed file; an empty answer when sound, else
// the first fault found.
inline std::string CheckDictionaryFile(const std::string& path, std::vector<std::string>* keys_out = nullptr) {
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> f((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A file that cannot be opened reads as empty and ends here too. Past this check, the fixed
    // header offsets below lie inside the buffer.
    if (f.size() < 1024) return "short file";
    const uint8_t* h = f.data();
    uint32_t bs = ReadLE16(h + 146);
    uint64_t index_at = 1024 + uint64_t{ReadLE32(h + 184)};
    uint64_t index_size = uint64_t{ReadLE16(h + 148)} * bs;
    uint64_t data_at = index_at + index_size;
    uint32_t data_blocks = ReadLE32(h + 196);
    uint32_t entries = ReadLE32(h + 192);
    uint32_t records = ReadLE32(h + 160);
    int32_t first_free = static_cast<int32_t>(ReadLE32(h + 188));
    int width = h[182] == 1 ? 4 : 2;
    // The sum is taken in 64 bits so that large header values cannot wrap. Once it holds, any
    // block number below `data_blocks` has its whole block inside `f`.
    if (data_at + uint64_t{data_blocks} * bs > f.size()) return "data area passes the file";
    std::vector<uint8_t> use(data_blocks, 0);  // 1 used, 2 free
    uint64_t p = index_at;
    std::string previous;
    uint32_t seen_records = 0;
    for (uint32_t e = 0; e < entries; ++e) {
        if (p + width + 1 > index_at + index_size) return "index passes its area";
        // An entry is a block number of `width` bytes followed by a zero-terminated key. With
        // width 2, the key "abc" takes 2 + 4 = 6 bytes.
        uint32_t block = width == 4 ? ReadLE32(&f[p]) : ReadLE16(&f[p]);
        p += width;
        std::string index_key(reinterpret_cast<const char*>(&f[p]));
        p += index_key.size() + 1;
        if (block >= data_blocks) return "entry outside the data area";
        const uint8_t* img = &f[data_at + uint64_t{block} * bs];
        uint16_t word = ReadLE16(img);
        // The low 15 bits give the length of the run in blocks, with 0 meaning one; bit 15 marks a
        // block holding a single long record. So 0x8003 is one long record over 3 blocks.
        uint32_t count = (word & 0x7FFF) ? (word & 0x7FFF) : 1;
        if (block + count > data_blocks) return "block passes the data area";
        for (uint32_t b = block; b < block + count; ++b) {
            if (use[b]) return "block used twice: " + std::to_string(b);
            use[b] = 1;
        }
        uint32_t size = count * bs;
        std::string key;
        if (word & 0x8000) {
            key = reinterpret_cast<const char*>(img + 8);
            if (key != index_key) return "long block key differs from its entry";
            // `previous` lives across blocks, so the order is checked over the whole dictionary.
            // The comparison is strict, which makes a duplicate key a fault as well.
            if (!previous.empty() && !(previous < key)) return "keys not ascending at " + key;
            previous = key;
            if (keys_out) keys_out->push_back(key);
            ++seen_records;
            continue;
        }
        uint32_t at = 2;
        bool first = true;
        // Records start behind the count word, and a zero length ends them. A block filled to its
        // end has no room for that zero, so the bound on `at` must stop the loop as well.
        while (at + 2 <= size && ReadLE16(img + at)) {
            uint32_t n = ReadLE16(img + at);
            if (at + 4 + n > size) return "record passes its block";
            uint32_t prefix = img[at + 2];
            // `key` starts empty for each block, so a first record can only carry prefix 0 and
            // every block decodes without its neighbours.
            if (prefix > key.size()) return "prefix passes the previous key";
            if (first && prefix != 0) return "first record with a prefix";
            // The prefix byte says how much of the previous key is kept: after "apple", prefix 5
            // and "t" give "applet".
            key = key.substr(0, prefix) + reinterpret_cast<const char*>(img + at + 4);
            if (first && key != index_key) return "first key differs from its entry";
            if (!previous.empty() && !(previous < key)) return "keys not ascending at " + key;
            previous = key;
            if (keys_out) keys_out->push_back(key);
            first = false;
            ++seen_records;
            // The length leaves out the 4 bytes ahead of the key, so n = 10 moves on by 14.
            at += 4 + n;
        }
        if (first) return "empty block with an entry";
    }
    if (seen_records != records) {
        return "record count " + std::to_string(records) + " but " + std::to_string(seen_records) + " found";
    }
    int32_t b = first_free;
    // A negative number ends the chain. Marking each visited block with 2 exposes a cycle, so the
    // loop ends even on a damaged chain.
    while (b >= 0) {
        if (static_cast<uint32_t>(b) >= data_blocks) return "free chain leaves the data area";
        if (use[b] == 1) return "free block in use: " + std::to_string(b);
        if (use[b] == 2) return "free chain visits a block twice";
        use[b] = 2;
        const uint8_t* img = &f[data_at + uint64_t(b) * bs];
        if (ReadLE16(img) != 0) return "free block with a count word";
        // A free block keeps the number of the next one right behind its zero count word.
        b = static_cast<int32_t>(ReadLE32(img + 2));
    }
    for (uint32_t i = 0; i < data_blocks; ++i)
        if (!use[i]) return "block neither used nor free: " + std::to_string(i);
    return "";
}

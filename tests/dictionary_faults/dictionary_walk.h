// WalkDictionary: opens a dictionary file read-only the way the engine does
// (header and its checks, extended header, index, data blocks, records,
// entry decoding with compressed fields, free chain) and reads all of it:
// every key in order, every entry decoded, one prefix search through the
// index and one text search over the decoded entries.
//
// The walk stops at the first engine error and keeps what it read before,
// so a caller sees either the error number or the intact part.
// Threads: one thread at a time (the entry codec's buffers are shared).
#pragma once

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "dictionary/block_format.h"
#include "dictionary/dic_bytes.h"
#include "dictionary/dic_header.h"
#include "dictionary/empty_list.h"
#include "dictionary/ext_header.h"
#include "dictionary/file_buf.h"
#include "dictionary/find_str.h"
#include "dictionary/japa.h"
#include "dictionary/qarn_index.h"
#include "sample_dictionary.h"

struct WalkedRecord {
    std::string key;
    std::u16string translation;
    std::u16string example;
    int objects = 0;
    bool operator==(const WalkedRecord&) const = default;
};

inline void PrintTo(const WalkedRecord& r, std::ostream* os) {
    *os << r.key << " (" << r.translation.size() << "+" << r.example.size() << " units, " << r.objects << " objects)";
}

struct WalkOutcome {
    int error = 0;  // the first engine error met, 0 when all of it read
    std::vector<WalkedRecord> records;
    int ext_items = 0;
    int prefix_hits = 0;
    int text_hits = 0;
    int free_runs = 0;
};

class DictionaryWalk {
public:
    explicit DictionaryWalk(const char16_t* path) : file_(&error_), index_(&error_, &file_) { path_ = path; }

    WalkOutcome Run(const char* prefix, const char16_t* text) {
        WalkOutcome out;
        out.error = RunSteps(prefix, text, &out);
        return out;
    }
    // The header as the walk read it.
    const DicHeader& header() const { return header_; }

private:
    int RunSteps(const char* prefix, const char16_t* text, WalkOutcome* out) {
        if (file_.OpenReadOnly(path_.c_str()) != 0) return error_;
        if (int e = header_.ReadFrom(file_)) return e;
        if (int e = header_.Validate(DicHeader::kKindQarn, true)) return e;
        if (int e = header_.CheckAreasStart(file_.Size())) return e;
        THeaderArray ext;
        if (int e = ext.Load(file_, header_.HeaderSize(), header_.ExtHeaderSize())) return e;
        out->ext_items = ext.Count();
        if (index_.Open(&header_) != 0) return error_;
        file_size_ = file_.Size();

        std::string previous;
        for (int i = 0; i < index_.Count(); ++i) {
            std::vector<WalkedRecord> block;
            if (int e = ReadBlock(i, &block)) return e;
            for (WalkedRecord& r : block) {
                if (!out->records.empty() && r.key <= previous) return kDicErrDamaged;  // keys out of order
                previous = r.key;
                out->records.push_back(std::move(r));
            }
        }

        // Prefix search: from the index entry that may hold the prefix, on
        // while keys start with it or sort below it.
        std::string p = prefix;
        for (int i = index_.Find(reinterpret_cast<const uint8_t*>(p.c_str())); i >= 0 && i < index_.Count(); ++i) {
            std::vector<WalkedRecord> block;
            if (int e = ReadBlock(i, &block)) return e;
            bool past = false;
            for (const WalkedRecord& r : block) {
                if (r.key.compare(0, p.size(), p) == 0)
                    ++out->prefix_hits;
                else if (r.key > p)
                    past = true;
            }
            if (past) break;
        }

        mtFindStr* finder = new mtFindStr(text, true);
        for (const WalkedRecord& r : out->records)
            if (finder->FindI(r.translation.c_str(), r.translation.size()) ||
                finder->FindI(r.example.c_str(), r.example.size()))
                ++out->text_hits;
        delete finder;

        EmptyList free_list;
        FileBufBlocks blocks(file_, header_.DataAreaOffset(), header_.BlockSize());
        if (LoadFreeChain(blocks, header_.FirstFree(), header_.DataBlocks(), free_list, &error_) != 0) return error_;
        out->free_runs = static_cast<int>(free_list.Runs().size());
        return 0;
    }

    // The records of index entry i's data block, checked against the data
    // area and the file before anything is sized from the count word.
    int ReadBlock(int i, std::vector<WalkedRecord>* out) {
        const uint32_t bs = header_.BlockSize();
        uint32_t block = index_.Block(i);
        uint64_t at = header_.DataAreaOffset() + uint64_t{block} * bs;
        uint8_t word[2];
        if (file_.Seek(static_cast<int64_t>(at)) != 0) return error_;
        int32_t got = file_.Read(word, 2);
        if (got < 0) return error_;
        if (got != 2) return kDicErrRead;
        uint16_t count = ReadLE16(word);
        uint64_t blocks = (count & 0x7FFF) ? (count & 0x7FFF) : 1;
        if (block + blocks > header_.DataBlocks()) return kDicErrDamaged;
        uint64_t bytes = blocks * bs;
        if (file_size_ < 0 || at + bytes > static_cast<uint64_t>(file_size_)) return kDicErrRead;
        std::unique_ptr<uint8_t[]> image(new uint8_t[bytes]);
        if (file_.Seek(static_cast<int64_t>(at)) != 0) return error_;
        if (file_.Read(image.get(), static_cast<uint32_t>(bytes)) != static_cast<int32_t>(bytes)) return kDicErrRead;

        BlockRecordWalker walk(image.get(), bytes);
        RecordView r;
        int step;
        bool first = true;
        auto take = [&](bool wide) -> int {
            std::string key(reinterpret_cast<const char*>(walk.key()), walk.key_length());
            if (first && key != reinterpret_cast<const char*>(index_.Key(i))) return kDicErrDamaged;
            first = false;
            Japa e;
            e.Decode(r.body, r.body_length, &owner_, wide, r.attribute);
            out->push_back({key, std::u16string(e.translation.c_str()), std::u16string(e.example.c_str()),
                            e.objects.Count()});
            return 0;
        };
        if (count & kLongFormFlag) {
            if (walk.LongRecord(&r) != 1) return kDicErrDamaged;
            return take(true);
        }
        while ((step = walk.Next(&r)) == 1)
            if (int e = take(false)) return e;
        if (step < 0) return kDicErrDamaged;
        if (first) return kDicErrDamaged;  // an index entry for an empty block
        return 0;
    }

    std::u16string path_;
    int error_ = 0;
    FileBuf file_;
    DicHeader header_;
    HQarnIndex index_;
    SampleOwner owner_;
    int64_t file_size_ = -1;
};

inline WalkOutcome WalkDictionary(const char16_t* path, const char* prefix = "pear", const char16_t* text = u"example") {
    DictionaryWalk walk(path);
    return walk.Run(prefix, text);
}

// IndexData: the searching half of a legacy engine object. Over the index
// layer (QarnIndex) and the data layer (QarnData / HQarnData) it keeps the
// find position that positioning leaves and every record change works at,
// and the search state that steps record by record through the blocks in
// key order, forwards or backwards: prefix searches, searches of all
// records by attribute, level or text, and a sequential scan.
//
// A step never leaves its block without answering: it answers 1 at a hit,
// 0 at the block's end (the caller steps again) and -2 after the last
// block or where a prefix search's range ends. Every record is read with
// its lengths checked (block_records.h); a damaged block is error 31.
//
// Cursor: `entry` in [-1, count]; `offset` -1 stands before the entry's
// first record (entry count: after the last block), else the offset of a
// record or of the block's end mark in that block.
//
// Ownership: owns both layers while a file is open (the file and the header
// belong to Qarn). Threads: one thread uses an object at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/block_records.h"
#include "engine/find_str.h"
#include "engine/japa.h"
#include "engine/qarn_data.h"
#include "engine/qarn_index.h"
#include "engine/universal_dic.h"

namespace qnapiw {

// Search modes (flags & 0x7FF as a whole) and flags.
enum SearchFlag : uint32_t {
    kSearchWord = 0x0001,
    kSearchTranslation = 0x0002,
    kModeAll = 0x0004,
    kModeMark1 = 0x000C,
    kModeMark2 = 0x0010,
    kSearchExample = 0x0020,
    kModeLevel = 0x0040,
    kSearchPronunciation = 0x0080,
    kModeQuestion = 0x0100,
    kSearchObjectTitle = 0x0200,
    kSearchFileName = 0x0400,
    kSearchIgnoreCase = 0x0800,
    kSearchAtStart = 0x1000,
    kSearchMatcher = 0x2000,
    kSearchMatcher2 = 0x10000,
    kSearchByteFold = 0x100000,
};

// Where positioning left its result: the entry, its block, the record's
// offset (the end mark when the word sorts after the block's records), the
// bytes the record before it shares with the word (what an insert there
// needs of that key), and the record's key (empty at the end mark).
struct FindWord {
    int entry = -1;
    uint32_t value = 0;
    uint32_t offset = 0;
    uint32_t prev_shared = 0;
    KeyBuf key;
};

class IndexData : public TUniversalDic {
public:
    IndexData() = default;
    ~IndexData() override;

    // Slot 23: 1 at the first record not below the word, 0 when the word
    // sorts after every key (or no block exists), -1.
    int PositionAt(std::string_view word);
    // Slot 24: decodes the record at the find position; 0 or -1.
    int ReadFound(Japa* record);
    int StartSearchAt(std::string_view text, uint32_t flags, SearchMatcher* matcher);
    int Next(std::string* word, Japa* record);
    int Prev(std::string* word, Japa* record);
    int Current(std::string* word, Japa* record);
    int Move(std::string_view word, bool to_end, bool one_before);
    int DirectJump(int n);
    void InitScan();
    // 1 with the word (and the body after its attribute, at most 3000
    // bytes, when asked), -2 at the end, -1.
    int NextScan(std::string* word, std::string* text);
    int GetPercent();

    const FindWord& find_position() const { return find_; }
    QarnIndex* index() const { return index_.get(); }
    QarnData* data() const { return data_.get(); }
    uint32_t record_options() const { return options_; }
    void set_record_options(uint32_t o) { options_ = o; }
    uint16_t version() const { return version_; }
    bool gen4() const { return gen4_; }
    int error() const { return error_; }
    void set_error(int e) { error_ = e; }
    // The largest expanded field a record of this file may hold.
    size_t MaxField() const;
    uint32_t load_filter = 0;

protected:
    // Ends a running search: its next step answers -1 until it is started
    // or moved again.
    void EndSearch() { invalid_ |= 1; }
    void DropLayers();
    // Decodes the record at `offset` whose key `key` holds.
    int DecodeAt(uint32_t offset, const KeyBuf& key, Japa* record);
    // Loads index entry e's block; 0 or -1.
    int LoadEntry(int e);
    // Reads the record at `at` of the loaded block (the huge record at 2);
    // 1, 0 at the end, -1 damaged (error 31).
    int ReadLoaded(uint32_t at, KeyBuf* key, RecordRef* r);

    int error_ = 0;
    std::unique_ptr<QarnIndex> index_;
    std::unique_ptr<QarnData> data_;
    uint16_t version_ = 0;
    bool gen4_ = false;
    uint32_t options_ = 0;
    FindWord find_;
    // Where the last insert in place put its record: a positioning in the
    // same block at a larger word starts behind it, so that words added in
    // order do not rescan the block. Every other change of a block's
    // layout forgets it (value -1).
    struct InsertHint {
        int64_t value = -1;
        uint32_t offset = 0;
        int64_t end = -1;
        KeyBuf key;
    } hint_;
    std::string search_text_;
    std::vector<uint32_t> weights_;

private:
    bool Matches(const RecordRef& r, const KeyBuf& key);
    bool TestText(const char* text, size_t length);
    int Hit(int e, uint32_t at, const KeyBuf& key, std::string* word, Japa* record);

    uint32_t flags_ = kModeAll;
    uint32_t mode_ = kModeAll;
    int level_min_ = 0;
    int level_max_ = 15;
    std::optional<FindStr> finder_;
    bool prefix_ = false;
    SearchMatcher* matcher_ = nullptr;
    int s_entry_ = -1;
    int64_t s_offset_ = -1;
    KeyBuf s_key_;
    int invalid_ = 0;
};

}  // namespace qnapiw

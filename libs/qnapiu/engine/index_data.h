// IndexData: the searching half of a generation-5 dictionary object. Over
// the native engine's index layer (HQarnIndex: the whole index in memory,
// one entry per block) and data layer (HQarnData: one block buffer, blocks
// and records) it keeps the find position that positioning leaves and that
// every record change works at, and the search state that steps record by
// record through the blocks in key order, forwards or backwards, testing
// each record against the search condition.
//
// Positioning finds the entry by binary search and the record by the data
// layer's block scan. Steps walk the loaded block, rebuilding each key from
// its shared-prefix count; every record is read with its lengths checked
// against the block, and a key longer than 248 bytes is a damaged block
// (error 31), never an over-read.
//
// Ownership: owns both layers while a file is open (the file and the
// header belong to the dictionary object, Qarn). Threads: one thread uses
// an object at a time. Invariants: the cursor's entry lies in [-1, count];
// its offset is -1 (before the entry's first record) or the offset of a
// record or of the block's end marker; the percent weights are never read
// past their end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "dictionary/block_format.h"
#include "dictionary/find_str.h"
#include "dictionary/qarn_data.h"
#include "dictionary/qarn_index.h"
#include "engine/gen5_layout.h"

class FileBuf;

namespace qnapiu {

class Japa;
class Qarn;

// Search modes (flags & 0x7FF) and flags.
enum SearchMode : uint32_t {
    kModeAll = 4,
    kModeMemoryMark = 12,
    kModeSecondMark = 16,
    kModeLevel = 64,
    kModeQuestion = 256,
};
inline constexpr uint32_t kSearchIgnoreCase = 0x800;
inline constexpr uint32_t kSearchAtStart = 0x1000;

class IndexData {
public:
    IndexData() = default;
    virtual ~IndexData();
    IndexData(const IndexData&) = delete;
    IndexData& operator=(const IndexData&) = delete;

    // 1 positioned at a record, 0 after the last record (or empty), -1.
    int Position(const uint8_t* key);
    // 1 found (decoded into `record` when given), 0 not found, -1.
    int Find(const uint8_t* key, Japa* record);
    // Decodes the record at the find position; 0 or -1.
    int ReadCurrent(Japa* record);

    void InitSearch(const char16_t* text, uint32_t flags);
    // Places the cursor at `key`: with at_found on the found record (the
    // next step returns the record after it), else just before the first
    // record not below the key (step_back: also before an equal one). An
    // empty key: after the last entry (at_found) or before the first.
    int SetSearchPosition(const uint8_t* key, bool at_found, bool step_back);
    int JumpToEntry(int entry);
    void InitScan();
    // 1 a hit (the key bytes in *key, the record decoded when asked), 0 a
    // block boundary without a hit (call again), -2 no more records or the
    // prefix range ended, -1 error.
    int StepNext(std::string* key, Japa* record);
    int StepPrev(std::string* key, Japa* record);
    // The same with the headword as UTF-16 text.
    int NextSearch(std::u16string* word, Japa* record);
    int PrevSearch(std::u16string* word, Japa* record);
    int Percent();

    int error() const { return error_; }
    void set_error(int e) { error_ = e; }
    int* error_field() { return &error_; }
    uint32_t record_options() const { return record_options_; }
    const QarnBlockPos& find_position() const { return find_; }
    HQarnIndex* index() const { return index_; }
    HQarnData* data() const { return data_; }
    uint32_t RecordCount() const { return data_ ? data_->record_count() : 0; }
    // The key bytes of a running prefix search (empty for other searches).
    const std::string& prefix_key() const { return prefix_key_; }
    bool prefix_search() const { return prefix_; }

protected:
    // Makes both layers over the file from `header` (the header's copy for
    // the layers, see Qarn) and checks the loaded index; 0 or -1 (both
    // layers gone then).
    int OpenLayers(FileBuf* file, DicHeader* header);
    // Writes back (when `write`) and releases both layers.
    void CloseLayers(bool write);
    // Drops both layers without writing anything.
    void DropLayers();
    void ResetFind();
    // The dictionary the objects of decoded records belong to.
    virtual Qarn* LinkOwner() { return nullptr; }
    // Ends a running search (its next step answers -1).
    void EndSearch() { invalid_ |= 1; }
    // A change that keeps the search: the next step finds its record again.
    void KeepSearch() { invalid_ |= 4; }
    int cursor_entry() const { return cursor_entry_; }
    // The buffer searches read blocks through.
    TDataBuf* buf() { return read_buffer_ ? read_buffer_.get() : data_->buffer(); }

    int error_ = 0;
    uint32_t record_options_ = 0;
    HQarnIndex* index_ = nullptr;
    HQarnData* data_ = nullptr;
    QarnBlockPos find_;
    // The percent weights no longer match the blocks.
    bool weights_stale_ = true;
    // The index may name units past the data area (the check's open).
    bool accept_outside_index_ = false;

private:
    int LoadEntry(int entry);
    // Reads a block into the layer's buffer; one that comes from the file
    // is checked whole (error 31 when damaged).
    int LoadBlock(int32_t block);
    // Reads the record at `offset` of the loaded block as if the record
    // before it had the key in `key` (rebuilt in place). 1, 0 at the end
    // marker, -1 damaged (error 31).
    int ReadAt(uint32_t offset, uint8_t* key, RecordView* out);
    bool Matches(const RecordView& rv, const uint8_t* key, bool huge);
    bool TestText(const std::u16string& text) const;
    int Hit(const RecordView& rv, bool huge, std::string* key, Japa* record);
    void Relocate(bool forward);
    int StepBackOne();

    // Search state.
    uint32_t flags_ = kModeAll;
    uint32_t mode_ = kModeAll;
    int cursor_entry_ = -1;
    int32_t cursor_offset_ = -1;
    uint8_t cursor_key_[kMaxKeyBytes + 4] = {0};
    bool prefix_ = false;
    std::string prefix_key_;
    std::u16string text_;
    std::unique_ptr<mtFindStr> finder_;
    int level_min_ = 0;
    int level_max_ = 15;
    int invalid_ = 0;
    std::vector<uint32_t> weights_;
    std::unique_ptr<TDataBuf> read_buffer_;  // read-only opens
};

}  // namespace qnapiu

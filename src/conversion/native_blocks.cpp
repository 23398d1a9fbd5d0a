#include "conversion/native_blocks.h"

#include <algorithm>

#include "dictionary/dic_bytes.h"
#include "dictionary/japa.h"
#include "dictionary/qarn.h"
#include "dictionary/qarn_index.h"

namespace native_blocks {

int32_t CountWord(HQarnData* data, int32_t block) {
    uint8_t two[2];
    if (data->ReadAt(block, two, 2, 0) != 2) return -1;
    return ReadLE16(two);
}

bool ReadRun(HQarnData* data, int32_t block, std::vector<uint8_t>* image, bool* long_form, bool* read_failed) {
    bool none = false;
    bool& failed = read_failed ? *read_failed : none;
    failed = false;
    if (block < 0 || static_cast<uint32_t>(block) >= data->data_blocks()) return false;
    uint8_t two[2];
    int32_t got = data->ReadAt(block, two, 2, 0);
    if (got != 2) {
        failed = got < 0;
        return false;
    }
    uint32_t blocks = RunBlocks(ReadLE16(two));
    if (uint64_t{static_cast<uint32_t>(block)} + blocks > data->data_blocks()) return false;
    *long_form = (ReadLE16(two) & kLongFormFlag) != 0;
    uint32_t bytes = blocks * data->block_size();
    image->assign(bytes, 0);
    got = data->ReadAt(block, image->data(), bytes, 0);
    failed = got < 0;
    return got == static_cast<int32_t>(bytes);
}

std::vector<uint8_t> ClaimedBlocks(Qarn* q) {
    HQarnData* data = q->data();
    HQarnIndex* index = q->index();
    const uint32_t total = data->data_blocks();
    std::vector<uint8_t> claimed(total, 0);
    for (int e = 0; e < index->Count(); ++e) {
        uint32_t block = index->Block(e);
        if (block >= total) continue;
        int32_t word = CountWord(data, static_cast<int32_t>(block));
        if (word < 0) continue;
        uint32_t end = std::min<uint32_t>(total, block + RunBlocks(word));
        for (uint32_t p = block; p < end; ++p) claimed[p] = 1;
    }
    return claimed;
}

namespace {

// A record kept in memory until it can be inserted again.
struct HeldRecord {
    std::vector<uint8_t> key;  // NUL-terminated
    std::vector<uint8_t> body;
    uint8_t attribute;
    bool wide;
};

// The repair of one dictionary: the steps share the block images.
class LinkRepair {
public:
    LinkRepair(Qarn* q, LinkRepairCounts* counts)
        : q_(q), data_(q->data()), index_(q->index()), total_(data_->data_blocks()), counts_(counts) {}

    int Run();

private:
    // True when the first record of the entry's block carries its key.
    bool StartsWithIndexKey(int entry);
    // Index entries that keep their place; the others are deleted.
    void DropBrokenEntries();
    // Links an unlinked block back in, or holds its records for insertion.
    void TakeUnlinked(int32_t block, uint32_t blocks, std::vector<uint8_t>* claimed);
    bool Relink(int32_t block, const std::vector<uint8_t>& first, const std::vector<uint8_t>& last);
    void RebuildFreeChain(const std::vector<uint8_t>& claimed);
    bool InsertHeld();
    void Recount();

    Qarn* q_;
    HQarnData* data_;
    HQarnIndex* index_;
    uint32_t total_;
    LinkRepairCounts* counts_;
    std::vector<uint8_t> image_;
    std::vector<HeldRecord> held_;
};

bool LinkRepair::StartsWithIndexKey(int entry) {
    bool long_form = false;
    if (!ReadRun(data_, static_cast<int32_t>(index_->Block(entry)), &image_, &long_form)) return false;
    BlockRecordWalker walker(image_.data(), image_.size());
    RecordView view;
    int r = long_form ? walker.LongRecord(&view) : walker.Next(&view);
    return r > 0 && KeyCompare(walker.key(), index_->Key(entry)) == 0;
}

void LinkRepair::DropBrokenEntries() {
    const int count = index_->Count();
    std::vector<int32_t> owner(total_, -1);
    std::vector<int> kept;  // ascending entry numbers
    auto release = [&](int entry) {
        for (int32_t& o : owner)
            if (o == entry) o = -1;
        kept.erase(std::find(kept.begin(), kept.end(), entry));
    };
    for (int e = 0; e < count; ++e) {
        uint32_t block = index_->Block(e);
        int32_t word = block < total_ ? CountWord(data_, static_cast<int32_t>(block)) : -1;
        if (word < 0) continue;
        uint32_t blocks = RunBlocks(word);
        if (uint64_t{block} + blocks > total_) continue;
        // A count word of 0 is a free block's unless the records agree.
        if (word == 0 && !StartsWithIndexKey(e)) continue;
        if (!kept.empty() && KeyCompare(index_->Key(kept.back()), index_->Key(e)) >= 0) continue;
        int other = -1;
        for (uint32_t i = 0; i < blocks && other < 0; ++i) other = owner[block + i];
        if (other >= 0) {
            // Two entries on one block: the one whose key the block starts
            // with keeps it.
            if (!StartsWithIndexKey(e) || StartsWithIndexKey(other)) continue;
            release(other);
            if (!kept.empty() && KeyCompare(index_->Key(kept.back()), index_->Key(e)) >= 0) continue;
        }
        for (uint32_t i = 0; i < blocks; ++i) owner[block + i] = e;
        kept.push_back(e);
    }
    for (int e = count - 1, k = static_cast<int>(kept.size()) - 1; e >= 0; --e) {
        if (k >= 0 && kept[k] == e) {
            --k;
            continue;
        }
        index_->Delete(e);
        ++counts_->dropped_entries;
    }
}

void LinkRepair::TakeUnlinked(int32_t block, uint32_t blocks, std::vector<uint8_t>* claimed) {
    bool long_form = false;
    if (!ReadRun(data_, block, &image_, &long_form)) return;
    std::vector<uint8_t> first, last;
    size_t held_before = held_.size();
    int damaged = 0;
    ForEachRecord(
        image_, long_form, nullptr,
        [&](const Record& r) {
            last.assign(r.key, r.key + r.key_length + 1);
            if (first.empty()) first = last;
            held_.push_back({last, std::vector<uint8_t>(r.view->body, r.view->body + r.view->body_length),
                             r.view->attribute, r.wide});
            return true;
        },
        &damaged);
    counts_->lost_records += damaged;
    if (first.empty()) return;
    if (damaged == 0 && Relink(block, first, last)) {
        held_.resize(held_before);
        for (uint32_t i = 0; i < blocks; ++i) (*claimed)[static_cast<uint32_t>(block) + i] = 1;
        ++counts_->relinked_blocks;
    }
}

bool LinkRepair::Relink(int32_t block, const std::vector<uint8_t>& first, const std::vector<uint8_t>& last) {
    const int count = index_->Count();
    int at = count == 0 || KeyCompare(first.data(), index_->Key(0)) < 0 ? 0 : index_->Find(first.data()) + 1;
    if (at < count && KeyCompare(last.data(), index_->Key(at)) >= 0) return false;
    if (at > 0) {
        // The block before must end below this one's first key.
        if (KeyCompare(index_->Key(at - 1), first.data()) >= 0) return false;
        bool long_form = false;
        std::vector<uint8_t> before;
        if (!ReadRun(data_, static_cast<int32_t>(index_->Block(at - 1)), &before, &long_form)) return false;
        std::vector<uint8_t> previous_last;
        ForEachRecord(before, long_form, first.data(), [&](const Record& r) {
            previous_last.assign(r.key, r.key + r.key_length + 1);
            return true;
        });
        if (!previous_last.empty() && KeyCompare(previous_last.data(), first.data()) >= 0) return false;
    }
    int saved = q_->error();
    if (index_->Insert(at, static_cast<uint32_t>(block), first.data()) == 0) return true;
    q_->set_error(saved);  // a full index area: the records go in one by one
    return false;
}

void LinkRepair::RebuildFreeChain(const std::vector<uint8_t>& claimed) {
    data_->ResetFreeList();
    for (uint32_t p = 0; p < total_;) {
        if (claimed[p]) {
            ++p;
            continue;
        }
        uint32_t end = p;
        while (end < total_ && !claimed[end]) ++end;
        data_->FreeBlocks(static_cast<int32_t>(p), end - p);
        p = end;
    }
}

bool LinkRepair::InsertHeld() {
    for (HeldRecord& h : held_) {
        int exists = q_->ExistKey(h.key.data());
        if (exists < 0) return false;
        if (exists == 1) {
            ++counts_->lost_records;
            continue;
        }
        Japa japa;
        japa.Decode(h.body.data(), static_cast<uint32_t>(h.body.size()), q_, h.wide, h.attribute);
        if (q_->RecordKey(h.key.data(), &japa, false) < 0) return false;
        ++counts_->inserted_records;
    }
    held_.clear();
    return true;
}

void LinkRepair::Recount() {
    uint32_t records = 0;
    for (int e = 0; e < index_->Count(); ++e) {
        bool long_form = false;
        if (!ReadRun(data_, static_cast<int32_t>(index_->Block(e)), &image_, &long_form)) continue;
        ForEachRecord(image_, long_form, nullptr, [&](const Record&) {
            ++records;
            return true;
        });
    }
    data_->set_record_count(records);
}

int LinkRepair::Run() {
    if (!data_ || !index_) return -1;
    DropBrokenEntries();
    std::vector<uint8_t> claimed = ClaimedBlocks(q_);
    ForEachUnlinkedRun(data_, claimed, [&](int32_t block, uint32_t blocks) { TakeUnlinked(block, blocks, &claimed); });
    RebuildFreeChain(claimed);
    index_->set_dirty(true);
    // From here on the structure is whole: the held records go in through
    // the normal insert, which may split, grow and compact.
    if (!InsertHeld()) return -1;
    // The count reads the file: the inserts' blocks go there first.
    if (q_->FlushLayers() < 0) return -1;
    Recount();
    q_->BuildProgressTable(true);
    return q_->Flush() ? 0 : -1;
}

}  // namespace

int RepairBlockLinks(Qarn* q, LinkRepairCounts* counts) {
    LinkRepairCounts none;
    LinkRepair repair(q, counts ? counts : &none);
    return repair.Run();
}

}  // namespace native_blocks

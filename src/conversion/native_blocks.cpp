#include "conversion/native_blocks.h"

#include <algorithm>
#include <iterator>
#include <map>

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
    if (data->stored_blocks()) {
        // A distribution's block is its stored area expanded.
        const int r = data->ExpandRun(block, image);
        failed = r < 0;
        if (r <= 0) return false;
        *long_form = (ReadLE16(image->data()) & kLongFormFlag) != 0;
        return true;
    }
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

bool ReadRunForSalvage(HQarnData* data, int32_t block, uint32_t most_blocks, std::vector<uint8_t>* image,
                       bool* long_form, bool* read_failed) {
    *read_failed = false;
    if (block < 0 || static_cast<uint32_t>(block) >= data->data_blocks()) return false;
    if (data->stored_blocks()) return ReadRun(data, block, image, long_form, read_failed);
    uint8_t two[2];
    int32_t got = data->ReadAt(block, two, 2, 0);
    if (got != 2) {
        *read_failed = got < 0;
        return false;
    }
    const uint32_t room = data->data_blocks() - static_cast<uint32_t>(block);
    uint32_t blocks = RunBlocks(ReadLE16(two));
    if (blocks > room) blocks = std::max<uint32_t>(1, std::min(room, most_blocks));
    *long_form = (ReadLE16(two) & kLongFormFlag) != 0;
    image->assign(size_t{blocks} * data->block_size(), 0);
    got = data->ReadAt(block, image->data(), static_cast<uint32_t>(image->size()), 0);
    if (got < 0) {
        *read_failed = true;
        return false;
    }
    image->resize(static_cast<size_t>(got));
    return got >= 2;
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

using Key = std::vector<uint8_t>;  // NUL-terminated

// Byte order of keys, as the index sorts them.
struct KeyLess {
    bool operator()(const Key& a, const Key& b) const {
        const size_t n = std::min(a.size(), b.size());
        const int c = n ? std::memcmp(a.data(), b.data(), n) : 0;
        return c < 0 || (c == 0 && a.size() < b.size());
    }
};

// A record kept in memory until it can be inserted again.
struct HeldRecord {
    Key key;
    std::vector<uint8_t> body;
    uint8_t attribute;
    bool wide;
};

// What the plan knows of a data block that keeps or gets an index entry.
struct LinkedBlock {
    uint32_t block;
    uint32_t blocks;
    bool from_index;    // an entry of the index names it
    bool last_known;    // `last` holds its last key
    Key last;
    int32_t records;    // readable records
};

// A data block that no kept entry names, with its readable records.
struct UnlinkedBlock {
    uint32_t block;
    uint32_t blocks;
    int damaged;
    std::vector<HeldRecord> records;
};

// The repair of one dictionary. Every read comes first (the plan), so that
// a block the disk cannot read stops the repair before anything changed;
// the changes then need no reads of their own.
class LinkRepair {
public:
    LinkRepair(Qarn* q, LinkRepairCounts* counts)
        : q_(q), data_(q->data()), index_(q->index()), total_(data_->data_blocks()), counts_(counts) {}

    int Run();

private:
    // Reads a run into image_: 1, 0 when it is damaged or passes the data
    // area, -1 when the disk could not read it (error 5; the plan ends).
    int Read(uint32_t block, bool* long_form);
    // The index entries that keep their place, by key.
    bool PlanEntries();
    // True when the first record of the entry's block carries its key.
    bool StartsWithIndexKey(int entry, bool* ok);
    // Reads the readable records of every kept block (count, last key).
    bool CountKept();
    bool PlanUnlinked();
    // Where an unlinked block fits between its neighbours in key order.
    bool Fits(const Key& first, const Key& last) const;
    void Apply();
    bool InsertHeld();

    Qarn* q_;
    HQarnData* data_;
    HQarnIndex* index_;
    uint32_t total_;
    LinkRepairCounts* counts_;
    std::vector<uint8_t> image_;
    std::vector<uint8_t> claimed_;
    // The index as it will be: first key -> block.
    std::map<Key, LinkedBlock, KeyLess> linked_;
    std::vector<int> dropped_;  // entry numbers, ascending
    std::vector<UnlinkedBlock> unlinked_;
    std::vector<HeldRecord> held_;
};

int LinkRepair::Read(uint32_t block, bool* long_form) {
    bool failed = false;
    if (ReadRun(data_, static_cast<int32_t>(block), &image_, long_form, &failed)) return 1;
    if (!failed) return 0;
    q_->set_error(kDicErrRead);
    return -1;
}

bool LinkRepair::StartsWithIndexKey(int entry, bool* ok) {
    bool long_form = false;
    int r = Read(index_->Block(entry), &long_form);
    if (r < 0) *ok = false;
    if (r <= 0) return false;
    BlockRecordWalker walker(image_.data(), image_.size());
    RecordView view;
    r = long_form ? walker.LongRecord(&view) : walker.Next(&view);
    return r > 0 && KeyCompare(walker.key(), index_->Key(entry)) == 0;
}

bool LinkRepair::PlanEntries() {
    const int count = index_->Count();
    std::vector<int32_t> owner(total_, -1);
    std::vector<int> kept;  // ascending entry numbers
    std::vector<uint32_t> runs(count, 0);
    bool ok = true;
    auto release = [&](int entry) {
        for (int32_t& o : owner)
            if (o == entry) o = -1;
        kept.erase(std::find(kept.begin(), kept.end(), entry));
    };
    for (int e = 0; e < count && ok; ++e) {
        uint32_t block = index_->Block(e);
        if (block >= total_) continue;
        uint8_t two[2];
        int32_t got = data_->ReadAt(static_cast<int32_t>(block), two, 2, 0);
        if (got < 0) ok = false;
        if (got != 2) continue;
        int32_t word = ReadLE16(two);
        uint32_t blocks = RunBlocks(word);
        if (uint64_t{block} + blocks > total_) continue;
        // A count word of 0 is a free block's unless the records agree.
        if (word == 0 && !StartsWithIndexKey(e, &ok)) continue;
        if (!kept.empty() && KeyCompare(index_->Key(kept.back()), index_->Key(e)) >= 0) continue;
        int other = -1;
        for (uint32_t i = 0; i < blocks && other < 0; ++i) other = owner[block + i];
        if (other >= 0) {
            // Two entries on one block: the one whose key the block starts
            // with keeps it.
            if (!StartsWithIndexKey(e, &ok) || StartsWithIndexKey(other, &ok)) continue;
            release(other);
            if (!kept.empty() && KeyCompare(index_->Key(kept.back()), index_->Key(e)) >= 0) continue;
        }
        for (uint32_t i = 0; i < blocks; ++i) owner[block + i] = e;
        kept.push_back(e);
        runs[e] = blocks;
    }
    if (!ok) return false;
    claimed_.assign(total_, 0);
    size_t k = 0;
    for (int e = 0; e < count; ++e) {
        if (k < kept.size() && kept[k] == e) {
            ++k;
            const uint8_t* key = index_->Key(e);
            linked_[Key(key, key + KeyLen(key) + 1)] = {index_->Block(e), runs[e], true, false, Key(), 0};
            for (uint32_t i = 0; i < runs[e]; ++i) claimed_[index_->Block(e) + i] = 1;
        } else {
            dropped_.push_back(e);
        }
    }
    return true;
}

bool LinkRepair::CountKept() {
    for (auto& entry : linked_) {
        auto& b = entry.second;  // a plain reference: lambdas may capture it
        bool long_form = false;
        int r = Read(b.block, &long_form);
        if (r < 0) return false;
        if (r == 0) continue;
        ForEachRecord(image_, long_form, nullptr, [&](const Record& r) {
            b.last.assign(r.key, r.key + r.key_length + 1);
            ++b.records;
            return true;
        });
        b.last_known = !b.last.empty();
    }
    return true;
}

bool LinkRepair::PlanUnlinked() {
    bool ok = true;
    ForEachUnlinkedRun(data_, claimed_, [&](int32_t block, uint32_t blocks) {
        bool long_form = false;
        int r = ok ? Read(static_cast<uint32_t>(block), &long_form) : 0;
        if (r < 0) ok = false;
        if (r <= 0) return;
        UnlinkedBlock u{static_cast<uint32_t>(block), blocks, 0, {}};
        ForEachRecord(
            image_, long_form, nullptr,
            [&](const Record& r) {
                u.records.push_back({Key(r.key, r.key + r.key_length + 1),
                                     std::vector<uint8_t>(r.view->body, r.view->body + r.view->body_length),
                                     r.view->attribute, r.wide});
                return true;
            },
            &u.damaged);
        counts_->lost_records += u.damaged;
        if (!u.records.empty()) unlinked_.push_back(std::move(u));
    });
    if (!ok) return false;
    // In key order, each block that reads cleanly and fits between its
    // neighbours gets an entry; the others' records are inserted again.
    std::sort(unlinked_.begin(), unlinked_.end(), [](const UnlinkedBlock& a, const UnlinkedBlock& b) {
        return KeyCompare(a.records.front().key.data(), b.records.front().key.data()) < 0;
    });
    for (UnlinkedBlock& u : unlinked_) {
        const Key& first = u.records.front().key;
        const Key& last = u.records.back().key;
        if (u.damaged == 0 && Fits(first, last)) {
            linked_[first] = {u.block, u.blocks, false, true, last, static_cast<int32_t>(u.records.size())};
            for (uint32_t i = 0; i < u.blocks; ++i) claimed_[u.block + i] = 1;
        } else {
            for (HeldRecord& h : u.records) held_.push_back(std::move(h));
            u.records.clear();
        }
    }
    return true;
}

bool LinkRepair::Fits(const Key& first, const Key& last) const {
    auto next = linked_.upper_bound(first);
    if (next != linked_.end() && KeyCompare(last.data(), next->first.data()) >= 0) return false;
    if (next == linked_.begin()) return true;
    const auto& [key, before] = *std::prev(next);
    if (KeyCompare(key.data(), first.data()) >= 0) return false;
    return !before.last_known || KeyCompare(before.last.data(), first.data()) < 0;
}

void LinkRepair::Apply() {
    for (auto e = dropped_.rbegin(); e != dropped_.rend(); ++e) index_->Delete(*e);
    counts_->dropped_entries = static_cast<int>(dropped_.size());
    uint32_t records = 0;
    int at = 0;
    for (auto& [first, b] : linked_) {
        records += static_cast<uint32_t>(b.records);
        if (!b.from_index) {
            int saved = q_->error();
            if (index_->Insert(at, b.block, first.data()) < 0) {
                // A full index area: the records go in one by one.
                q_->set_error(saved);
                records -= static_cast<uint32_t>(b.records);
                for (uint32_t i = 0; i < b.blocks; ++i) claimed_[b.block + i] = 0;
                for (UnlinkedBlock& u : unlinked_)
                    if (u.block == b.block) held_.insert(held_.end(), u.records.begin(), u.records.end());
                continue;
            }
            ++counts_->relinked_blocks;
        }
        ++at;
    }
    unlinked_.clear();
    data_->set_record_count(records);
    data_->ResetFreeList();
    for (uint32_t p = 0; p < total_;) {
        if (claimed_[p]) {
            ++p;
            continue;
        }
        uint32_t end = p;
        while (end < total_ && !claimed_[end]) ++end;
        data_->FreeBlocks(static_cast<int32_t>(p), end - p);
        p = end;
    }
    index_->set_dirty(true);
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

int LinkRepair::Run() {
    if (!data_ || !index_) return -1;
    if (!PlanEntries() || !CountKept() || !PlanUnlinked()) return -1;
    Apply();
    // From here on the structure is whole: the held records go in through
    // the normal insert, which may split, grow and compact.
    // Whatever fails from here on goes back to the file as it was.
    if (!InsertHeld() || !q_->Flush()) return q_->AbandonChange();
    q_->BuildProgressTable(true);
    return 0;
}

}  // namespace

int RepairBlockLinks(Qarn* q, LinkRepairCounts* counts) {
    LinkRepairCounts none;
    LinkRepair repair(q, counts ? counts : &none);
    return repair.Run();
}

}  // namespace native_blocks

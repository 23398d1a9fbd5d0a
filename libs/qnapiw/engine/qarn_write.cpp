// The record changes of the legacy engine object: record, update, erase,
// rename, attribute and level, and the housekeeping of generation-4 files
// (the index area taking units from the data area's front and giving them
// back, blocks gathered into free runs).
//
// A change that must make room lays the block's records out again: below
// generation 4 into new blocks filled to 80 % of a unit, in generation 4
// into the grown block or into two blocks cut where the first part ends
// closest to a unit's end. The records of the old block are read before
// anything is written, so a failure leaves the block as it was.
#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "dictionary/dic_bytes.h"
#include "engine/lan_dic.h"
#include "engine/qarn.h"
#include "qnapi/block_compaction.h"

namespace qnapiw {
namespace {

constexpr int kErrWordTaken = 99;  // a rename onto a headword that exists

// Callers test this besides PositionAt's answer of 1 before they treat the record found as the
// word's own.
bool SameKey(const KeyBuf& k, std::string_view w) {
    return k.length == w.size() && std::memcmp(k.bytes, w.data(), w.size()) == 0;
}

uint32_t SpanFor(uint64_t bytes, uint32_t unit) {
    // Rounds up and never gives 0: with units of 1024 bytes, 1025 bytes need 2 units and 0 bytes
    // still 1.
    return static_cast<uint32_t>(std::max<uint64_t>(1, (bytes + unit - 1) / unit));
}

}  // namespace

int Qarn::CheckChange(std::string_view word, const Japa* record) {
    if (!file_.IsOpen() || !data_) {
        error_ = kErrEmpty;
        return -1;
    }
    if (open_mode_ & kReadOnlyMode) {
        error_ = kErrReadOnlyOpen;
        return -1;
    }
    // This mode has its own error code, so it is tested before the general key rule below.
    if ((open_mode_ & kGen2Limits) && (word.size() > kMaxKey || (record && !record->FitsV2()))) {
        error_ = kErrGen2Limits;
        return -1;
    }
    // Keys end with a NUL in the index area, so one inside a word would cut it short when read
    // back.
    if (word.empty() || word.size() > kMaxKey || word.find('\0') != std::string_view::npos) {
        error_ = kErrKeyTooLong;
        return -1;
    }
    return 0;
}

int Qarn::FinishChange(int rc) {
    // In write-through mode a change counts as done once Flush has succeeded.
    if (rc == 0 && write_through_ && Flush() < 0) rc = -1;
    if (rc == 0) error_ = 0;
    return rc;
}

// Gives 1 when `word` exists, 0 when it doesn't and -1 on an error, and leaves find_ at the word's
// place for the change that follows. `checked` is the word to validate: Rename passes the new word
// there and looks up the old one. The lock is taken before the lookup, so the place belongs to the
// locked state.
int Qarn::BeginChange(std::string_view checked, const Japa* record, std::string_view word, WriteLockObject& lock) {
    if (CheckChange(checked, record) < 0 || !lock.Take()) return -1;
    int p = PositionAt(word);
    if (p < 0) return -1;
    return p == 1 && SameKey(find_.key, word) ? 1 : 0;
}

int Qarn::Record(std::string_view word, Japa* record, bool) {
    // The word's place is looked up here whatever the caller positioned
    // before: a record put at a stale place would break the key order, and
    // one whose word is there already replaces it rather than doubling it.
    WriteLockObject lock(*this, false);
    int there = BeginChange(word, record, word, lock);
    if (there < 0) return -1;
    return lock.Finish(FinishChange(there ? Replace(word, record) : Insert(word, record)));
}

int Qarn::Update(std::string_view word, Japa* record) {
    WriteLockObject lock(*this, false);
    int there = BeginChange(word, record, word, lock);
    if (there <= 0) {
        // Updating a missing word is an error, whereas Erase takes a missing word as done.
        if (there == 0) error_ = kErrEmpty;
        return -1;
    }
    return lock.Finish(FinishChange(Replace(word, record)));
}

int Qarn::Erase(std::string_view word) {
    WriteLockObject lock(*this, false);
    int there = BeginChange(word, nullptr, word, lock);
    if (there < 0) return -1;
    return lock.Finish(FinishChange(there ? EraseCurrent() : 0));
}

int Qarn::Rename(std::string_view old_word, std::string_view new_word) {
    WriteLockObject lock(*this, false);
    int there = BeginChange(new_word, nullptr, old_word, lock);
    if (there <= 0) {
        if (there == 0) error_ = kErrEmpty;
        return -1;
    }
    // The same word needs no change; going on would find it taken by itself.
    if (old_word == new_word) return 0;
    Japa record;
    // The record is copied out first, because the lookup of the new word moves find_ away from it.
    if (ReadFound(&record) < 0) return -1;
    int p = PositionAt(new_word);
    if (p < 0) return -1;
    if (p == 1 && SameKey(find_.key, new_word)) {
        // The new headword is taken: one key never stands twice.
        error_ = kErrWordTaken;
        return -1;
    }
    // The new record first: a failed add leaves the old one in place.
    if (Insert(new_word, &record) < 0) return -1;
    // The insert may have divided, moved or renumbered blocks, so the old word's place is looked
    // up again before EraseCurrent uses it.
    if (PositionAt(old_word) != 1 || !SameKey(find_.key, old_word)) {
        error_ = kDicErrDamaged;
        return -1;
    }
    return lock.Finish(FinishChange(EraseCurrent()));
}

// ---------------------------------------------------------------- insert

int Qarn::EncodeFor(std::string_view word, Japa* record, uint32_t* length) {
    // The record shares its block with the key and some fixed bytes, which come off the largest
    // block.
    uint64_t limit = data_->LargestBlock() - 7 - word.size();
    // Below generation 4 a record's 16-bit length must describe it.
    if (!gen4_) limit = std::min<uint64_t>(limit, 0xFFFF - word.size() - 1);
    *length = record->Encode(options_, static_cast<size_t>(limit), &encode_);
    if (*length == 0) {
        error_ = kErrTooLong;
        return -1;
    }
    return 0;
}

int Qarn::Insert(std::string_view word, Japa* record) {
    uint32_t length;
    if (EncodeFor(word, record, &length) < 0) return -1;
    // Relies on find_ as PositionAt left it. Encode reports a record that needs the huge form
    // through the kNeedsWide bit of the length, which must be masked off before the length is used
    // as a byte count.
    int rc = (length & kNeedsWide) ? InsertHuge(word, length & ~kNeedsWide) : InsertIntoBlock(word, length);
    if (rc < 0) return -1;
    // Blocks and offsets may have changed, so a running search and the cached weights no longer
    // fit the data.
    EndSearch();
    weights_.clear();
    error_ = 0;
    return 0;
}

int Qarn::InsertIntoBlock(std::string_view word, uint32_t length) {
    // Index room is made before the block is loaded, because GrowIndex may move blocks and
    // renumbers them.
    if (gen4_ && index_->FreeBytes() <= 521 && GrowIndex(4) < 0) return -1;
    const auto* key = reinterpret_cast<const uint8_t*>(word.data());
    std::string wkey(word);
    auto new_block_at = [&](int entry) {
        int64_t v = data_->NewBlock(1, false);
        if (v < 0) return -1;
        // A block without an index entry could never be found again, so its units are freed when
        // the entry can't be added.
        if (InsertIndexEntry(entry, static_cast<uint32_t>(v), wkey) < 0) {
            data_->FreeLoaded();
            return -1;
        }
        find_ = FindWord{};
        find_.entry = entry;
        // Read back from the index rather than taken from v, since adding the entry may have grown
        // the index area and changed the unit numbers.
        find_.value = index_->value(entry);
        find_.offset = data_->start();
        return 0;
    };
    if (index_->count() == 0) {
        if (new_block_at(0) < 0) return -1;
    } else {
        if (find_.entry < 0) find_.entry = 0;
        if (LoadEntry(find_.entry) < 0) return -1;
        // A huge block holds a single record, so an ordinary one gets a new block: in front when
        // the place is offset 2, the start of the records, otherwise behind.
        if (data_->huge() && new_block_at(find_.offset == 2 ? find_.entry : find_.entry + 1) < 0) return -1;
    }
    if (LoadEntry(find_.entry) < 0) return -1;
    BlockEditor ed(data_->image(), data_->image_size(), data_->start());
    uint32_t growth = 0;
    // The hint remembers where the records of the last changed block end, and counts for that
    // block alone. It is dropped before the edit and set again after a success, so a failed edit
    // can't leave a stale end behind.
    int64_t known_end = hint_.value == find_.value ? hint_.end : -1;
    hint_.value = -1;
    int rc = ed.Insert(find_.offset, find_.prev_shared, find_.key, key, word.size(),
                       reinterpret_cast<const uint8_t*>(encode_.data()), length, &growth, known_end);
    if (rc == -1) {
        error_ = kDicErrDamaged;
        return -1;
    }
    // -2 means the record doesn't fit; `growth` then tells Overflow how many more bytes are
    // needed.
    if (rc == -2) {
        if (Overflow(word, length, true, growth) < 0) return -1;
    } else {
        if (data_->MarkChanged() < 0) return -1;
        // A record put at the front becomes the block's first, and the index key must follow, or
        // bisection would send the word to the block before.
        if (find_.offset == data_->start() && index_->key(find_.entry) != wkey && SetFirstKey(find_.entry, wkey, 2) < 0)
            return -1;
        hint_.value = find_.value;
        hint_.offset = find_.offset;
        hint_.end = ed.last_end();
        hint_.key.Set(key, word.size());
    }
    data_->set_words(data_->words() + 1);
    return 0;
}

int Qarn::InsertHuge(std::string_view word, uint32_t length) {
    hint_.value = -1;
    if (index_->FreeBytes() < 261 && GrowIndex(4) < 0) return -1;
    int pos = 0;
    if (index_->count() > 0) {
        int e = std::max(find_.entry, 0);
        if (LoadEntry(e) < 0) return -1;
        if (data_->huge()) {
            // Two huge records never share a block: the new one goes in front of or behind the one
            // found.
            pos = find_.offset == 2 ? e : e + 1;
        } else if (find_.offset == data_->start()) {
            pos = e;
        } else {
            BlockEditor ed(data_->image(), data_->image_size(), data_->start());
            int64_t end = ed.End();
            if (end < 0) {
                error_ = kDicErrDamaged;
                return -1;
            }
            // The new block must stand between the records around the word. With a and c in one
            // block and the word b, the cut leaves a in entry e and c in e + 1, and the new entry
            // goes between them at e + 1. At the end of the records no cut is needed.
            if (find_.offset < end && Cut4(e, find_.offset) < 0) return -1;
            pos = e + 1;
        }
    }
    uint64_t bytes = HugeRecordBytes(word.size(), length);
    int64_t v = data_->NewBlock(SpanFor(bytes, data_->unit()), true);
    if (v < 0) return -1;
    // NewBlock left the new block loaded, so image() is the new block's here.
    PutHugeRecord(data_->image(), reinterpret_cast<const uint8_t*>(word.data()), word.size(),
                  reinterpret_cast<const uint8_t*>(encode_.data()), length);
    if (data_->MarkChanged() < 0 || InsertIndexEntry(pos, static_cast<uint32_t>(v), std::string(word)) < 0) {
        data_->FreeValue(static_cast<uint32_t>(v));
        return -1;
    }
    data_->set_words(data_->words() + 1);
    return 0;
}

// A change that does not fit the block: the records with the change
// applied are laid out again.
int Qarn::Overflow(std::string_view word, uint32_t length, bool insert, uint32_t growth) {
    hint_.value = -1;
    int e = find_.entry;
    if (gen4_) {
        // A block of several units that holds many records (or records
        // small for its size) is divided; any other grows and takes the
        // change in place.
        uint32_t unit = data_->unit();
        uint32_t span = data4()->loaded_span();
        BlockEditor ed(data_->image(), data_->image_size(), data_->start());
        int64_t end = ed.End();
        if (end < 0) {
            error_ = kDicErrDamaged;
            return -1;
        }
        uint64_t n = static_cast<uint64_t>(ed.Count());
        uint64_t record_size = kHead + word.size() + 1 + length;
        // The second test reckons 128 bytes per record. For an insert of 100 bytes into 4 units of
        // 1024 with 20 records, 20 * 128 = 2560 is below 4196, so the block is divided; with 40
        // records 5120 isn't, and it grows unless the threshold is passed.
        bool divide = span > 1 && (n > ::HQarnData::SplitThreshold(data_->words()) ||
                                   (insert ? n * 128 < uint64_t{span} * unit + record_size
                                           : (n > 1 && n * 128 < uint64_t{span} * unit)));
        // The 2 extra bytes are kept free behind the last record, here and in the other span
        // reckonings of this code.
        uint32_t grown = SpanFor(static_cast<uint64_t>(end) + 2 + growth, unit);
        // A span has 15 bits in the count word, so a block that would pass them has to be divided.
        if (grown > 0x7FFF) divide = true;
        // Division needs a record for each half, so a block that would hold fewer than two grows
        // in any case.
        if (!divide || n + (insert ? 1 : 0) < 2) {
            int64_t old = data_->loaded();
            int64_t v = data4()->Grow(grown);
            if (v < 0) return -1;
            // Growing may have moved the block; without the new value the entry would name units
            // that were given up.
            if (v != old) index_->set_value(e, static_cast<uint32_t>(v));
            // The image may have another address and size after growing, so the earlier editor
            // can't be used again.
            BlockEditor grown_ed(data_->image(), data_->image_size(), data_->start());
            uint32_t more = 0;
            const auto* body = reinterpret_cast<const uint8_t*>(encode_.data());
            int rc = insert ? grown_ed.Insert(find_.offset, find_.prev_shared, find_.key, reinterpret_cast<const uint8_t*>(word.data()),
                                              word.size(), body, length, &more)
                            : grown_ed.Replace(find_.offset, body, length, &more);
            if (rc < 0) {
                error_ = rc == -2 ? kDicErrLimit : kDicErrDamaged;
                return -1;
            }
            if (data_->MarkChanged() < 0) return -1;
            if (insert && find_.offset == data_->start() && index_->key(e) != word &&
                SetFirstKey(e, std::string(word), 2) < 0)
                return -1;
            return 0;
        }
    }
    std::vector<WholeRecord> recs;
    std::vector<uint32_t> offsets;
    if (!CollectRecords(data_->image(), data_->image_size(), data_->start(), &recs, &offsets)) {
        error_ = kDicErrDamaged;
        return -1;
    }
    // Offsets ascend, so this turns the byte offset of the place into a record number. For an
    // insert behind the last record it equals the count, which is a proper place to insert but no
    // record to replace.
    size_t i = static_cast<size_t>(std::lower_bound(offsets.begin(), offsets.end(), find_.offset) - offsets.begin());
    if (insert) recs.insert(recs.begin() + static_cast<ptrdiff_t>(i), {std::string(word), encode_.substr(0, length)});
    else if (i < recs.size()) recs[i].body = encode_.substr(0, length);
    else {
        error_ = kDicErrDamaged;
        return -1;
    }
    if (!gen4_) return Split23(e, recs);
    // The cut where the first part ends closest to a unit's end (the later
    // one on ties).
    uint32_t unit = data_->unit();
    size_t best = 1;
    uint64_t best_rest = 0;
    uint64_t end = uint64_t{data_->start()} + LaidOutSize(recs, 0, 1);
    for (size_t c = 1; c < recs.size(); ++c) {
        // A record's size depends on the key before it, so the one added is measured as the pair
        // c-2, c-1 less c-2 alone. That keeps `end` running without measuring the whole front part
        // for each cut.
        if (c > 1) end += LaidOutSize(recs, c - 2, c) - LaidOutSize(recs, c - 2, c - 1);
        // The remainder tells how full the last unit gets. With units of 1024 bytes, an end at
        // 1000 gives 1002 and an end at 1030 gives 8, so the first is the better cut.
        uint64_t rest = (end + 2) % unit;
        if (rest >= best_rest) {
            best_rest = rest;
            best = c;
        }
    }
    if (Divide4(e, recs, best) < 0) return -1;
    // Divided blocks leave free units behind: gather them, a little more
    // now and then.
    if (insert && Gather() == 1 && data_->words() % 10 == 0)
        for (int k = 0; k < 2 && Gather() == 1; ++k) {
        }
    return 0;
}

// Lays the records out in new blocks and swaps them in for entry e. The old block and its entry
// stay until the new blocks are written and indexed, so a failure on the way just frees what was
// made.
int Qarn::Split23(int e, std::vector<WholeRecord>& recs) {
    uint32_t unit = data_->unit();
    uint32_t fill = data_->fill_limit();
    // Groups of records, each a new block filled to at most the fill limit
    // (a record larger than that gets a block of its own).
    std::vector<std::pair<size_t, size_t>> groups;
    size_t from = 0;
    uint64_t bytes = 0;
    for (size_t i = 0; i < recs.size(); ++i) {
        if (i == from) {
            bytes = LaidOutSize(recs, i, i + 1);
        } else {
            // The cost of record i behind its neighbour, where it may share the start of the key;
            // as the first of a group it is measured alone.
            uint64_t more = LaidOutSize(recs, i - 1, i + 1) - LaidOutSize(recs, i - 1, i);
            // With units of 1024 bytes the limit is 819, so a group of 700 bytes takes 117 more
            // but not 118.
            if (bytes + more + 2 <= fill) {
                bytes += more;
                continue;
            }
            groups.push_back({from, i});
            from = i;
            bytes = LaidOutSize(recs, i, i + 1);
        }
        // A record that passes the limit on its own closes its group at once, so nothing is added
        // behind it.
        if (bytes + 2 > fill) {
            groups.push_back({from, i + 1});
            from = i + 1;
        }
    }
    if (from < recs.size()) groups.push_back({from, recs.size()});
    uint32_t old_value = index_->value(e);
    std::vector<uint32_t> made;
    auto undo = [&]() {
        for (uint32_t v : made) data_->FreeValue(v);
        return -1;
    };
    for (const auto& g : groups) {
        uint64_t laid = LaidOutSize(recs, g.first, g.second);
        uint32_t span = SpanFor(laid + 2, unit);
        // Checked before NewBlock: the span must fit the four bits of the index word, and
        // generation 2 has single units alone.
        if ((span > 1 && !data_->multi_unit()) || span > 16 || laid > 0xFFFFFF) {
            error_ = kErrTooLong;
            return undo();
        }
        // NewBlock takes over the buffer, which is why the old block's records had to be copied to
        // `recs` before.
        int64_t v = data_->NewBlock(span, false);
        if (v < 0) return undo();
        made.push_back(static_cast<uint32_t>(v));
        LayOut(data_->image(), 0, recs, g.first, g.second);
        if (data_->MarkChanged() < 0) return undo();
    }
    for (size_t k = 0; k < groups.size(); ++k) {
        // The new entries go behind the old one in group order, so the keys ascend once entry e is
        // gone.
        if (index_->InsertEntry(e + 1 + static_cast<int>(k), made[k], recs[groups[k].first].key) < 0) {
            // Taken out from the last to the first, so the remaining positions stay right.
            for (size_t j = k; j-- > 0;) index_->RemoveEntry(e + 1 + static_cast<int>(j));
            return undo();
        }
    }
    index_->RemoveEntry(e);
    return data_->FreeValue(old_value);
}

// Puts the records from `cut` on into a new block behind entry e and lays the ones before it out
// again in the old block. `cut` must lie between 1 and the count - 1, so that both parts hold a
// record. The second part is written and indexed first; until then the old block is untouched and
// a failure can drop the new one.
int Qarn::Divide4(int e, std::vector<WholeRecord>& recs, size_t cut) {
    uint32_t unit = data_->unit();
    uint32_t old_value = index_->value(e);
    uint64_t first = 2 + uint64_t{LaidOutSize(recs, 0, cut)};
    uint64_t second = 2 + uint64_t{LaidOutSize(recs, cut, recs.size())};
    uint32_t span2 = SpanFor(second + 2, unit);
    if (span2 > 0x7FFF) {
        error_ = kDicErrLimit;
        return -1;
    }
    int64_t v2 = data_->NewBlock(span2, false);
    if (v2 < 0) return -1;
    LayOut(data_->image(), 2, recs, cut, recs.size());
    if (data_->MarkChanged() < 0) {
        data_->FreeValue(static_cast<uint32_t>(v2));
        return -1;
    }
    if (InsertIndexEntry(e + 1, static_cast<uint32_t>(v2), recs[cut].key) < 0) {
        data_->FreeValue(static_cast<uint32_t>(v2));
        return -1;
    }
    // Adding the entry may have grown the index area and renumbered the blocks, so the value taken
    // at the start may be out of date.
    old_value = index_->value(e);
    // The buffer holds the second part since NewBlock; the old block must be back in it before it
    // is resized.
    if (data_->Load(old_value) < 0) return -1;
    int64_t v1 = ResizeLoaded(SpanFor(first + 2, unit));
    if (v1 < 0) return -1;
    LayOut(data_->image(), 2, recs, 0, cut);
    if (data_->MarkChanged() < 0) return -1;
    if (v1 != old_value) index_->set_value(e, static_cast<uint32_t>(v1));
    // The key changes when the record that caused the overflow was put in front of the others.
    if (index_->key(e) != recs[0].key && SetFirstKey(e, recs[0].key, 2) < 0) return -1;
    return 0;
}

// Gives the loaded block exactly `span` units and returns its value, which differs when growing
// moved it. The records are wiped, so the caller must lay them out again and mark the block
// changed.
int64_t Qarn::ResizeLoaded(uint32_t span) {
    int64_t v = data_->loaded();
    uint32_t now = data4()->loaded_span();
    if (span > now) {
        v = data4()->Grow(span);
        if (v < 0) return -1;
    } else if (span < now) {
        data4()->GiveBackTail(span);
    }
    // The first two bytes hold the count word and must survive; leftover bytes behind it could
    // pass for records.
    std::memset(data_->image() + 2, 0, data_->image_size() - 2);
    return v;
}

// Expects block e in the buffer. After a cut the records from `offset` on are in entry e + 1.
int Qarn::Cut4(int e, uint32_t offset) {
    std::vector<WholeRecord> recs;
    std::vector<uint32_t> offsets;
    if (!CollectRecords(data_->image(), data_->image_size(), data_->start(), &recs, &offsets)) {
        error_ = kDicErrDamaged;
        return -1;
    }
    size_t i = static_cast<size_t>(std::lower_bound(offsets.begin(), offsets.end(), offset) - offsets.begin());
    // At the first record or behind the last one the block boundary is already where it is wanted,
    // so nothing is cut.
    if (i == 0 || i >= recs.size()) return 0;
    return Divide4(e, recs, i);
}

// --------------------------------------------------------------- replace

int Qarn::Replace(std::string_view word, Japa* record) {
    hint_.value = -1;
    if (index_->count() == 0 || find_.entry < 0) {
        error_ = kErrEmpty;
        return -1;
    }
    uint32_t length;
    if (EncodeFor(word, record, &length) < 0) return -1;
    bool wide = length & kNeedsWide;
    length &= ~kNeedsWide;
    // Done before the block is loaded: the index may need room for a further entry, and growing it
    // renumbers the blocks.
    if (gen4_ && index_->FreeBytes() <= 260 && GrowIndex(2) < 0) return -1;
    int e = find_.entry;
    if (LoadEntry(e) < 0) return -1;
    uint32_t unit = data_->unit();
    const auto* body = reinterpret_cast<const uint8_t*>(encode_.data());
    const auto* key = reinterpret_cast<const uint8_t*>(word.data());
    if (data_->huge()) {
        // The ordinary form counts the count word, the record head, the key with its NUL, the body
        // and the 2 bytes kept free at the end.
        uint64_t bytes = wide ? HugeRecordBytes(word.size(), length) : 2 + kHead + word.size() + 1 + length + 2;
        uint32_t need = SpanFor(bytes, unit);
        int64_t v = ResizeLoaded(need);
        if (v < 0) return -1;
        uint8_t* img = data_->image();
        if (wide) {
            PutHugeRecord(img, key, word.size(), body, length);
        } else {
            // No longer huge: the block holds the record as an ordinary one.
            std::vector<WholeRecord> one{{std::string(word), encode_.substr(0, length)}};
            // The count word is set without bit 15, so the block is read as an ordinary one from
            // now on.
            data4()->blocks().buffer()->SetHead(static_cast<uint16_t>(need), static_cast<int32_t>(v));
            LayOut(img, 2, one, 0, 1);
        }
        if (data_->MarkChanged() < 0) return -1;
        if (v != static_cast<int64_t>(index_->value(e))) index_->set_value(e, static_cast<uint32_t>(v));
    } else if (wide) {
        // Into a huge-record block of its own, placed where the old record
        // stands; the old record goes after the new one is in.
        BlockEditor ed(data_->image(), data_->image_size(), data_->start());
        int64_t end = ed.End();
        if (end < 0) {
            error_ = kDicErrDamaged;
            return -1;
        }
        KeyBuf k = find_.key;
        RecordRef r;
        if (ReadRecord(data_->image(), data_->image_size(), find_.offset, &k, &r) <= 0) {
            error_ = kDicErrDamaged;
            return -1;
        }
        bool first = find_.offset == data_->start();
        bool last = r.next == end;
        int old_entry = e;
        // A record in the middle is first cut to the front of a block of its own followers, so
        // that the new block can stand right before it.
        if (!first && !last) {
            if (Cut4(e, find_.offset) < 0) return -1;
            old_entry = e + 1;
            first = true;
        }
        // The new block goes in front of the old record when that is its block's first, and behind
        // the block when it is the last. Either way the keys stay in order once the old record is
        // gone.
        int pos = first ? old_entry : old_entry + 1;
        int64_t v = data_->NewBlock(SpanFor(HugeRecordBytes(word.size(), length), unit), true);
        if (v < 0) return -1;
        PutHugeRecord(data_->image(), key, word.size(), body, length);
        if (data_->MarkChanged() < 0 || InsertIndexEntry(pos, static_cast<uint32_t>(v), std::string(word)) < 0) {
            data_->FreeValue(static_cast<uint32_t>(v));
            return -1;
        }
        // An entry inserted at or before the old one pushes it up by one.
        if (pos <= old_entry) ++old_entry;
        // EraseCurrent works on find_, so it is pointed at the old record and not at the new huge
        // one, which has the same key.
        find_.entry = old_entry;
        find_.value = index_->value(old_entry);
        if (first) {
            find_.offset = data_->start();
            // The first record of a block has no key before it to share bytes with.
            find_.prev_shared = 0;
        }
        if (EraseCurrent() < 0) return -1;
        // EraseCurrent took one off the word count, but the word is still there in its new form.
        data_->set_words(data_->words() + 1);
    } else {
        BlockEditor ed(data_->image(), data_->image_size(), data_->start());
        uint32_t growth = 0;
        int rc = ed.Replace(find_.offset, body, length, &growth);
        if (rc == -1) {
            error_ = kDicErrDamaged;
            return -1;
        }
        if (rc == -2) {
            if (Overflow(word, length, false, growth) < 0) return -1;
        } else {
            if (gen4_) {
                int64_t end = ed.End();
                uint32_t need = SpanFor(static_cast<uint64_t>(end) + 2, unit);
                // A shorter body may leave whole units unused; they are given back before the
                // block is marked, so the new span is written along with it.
                if (end >= 0 && need < data4()->loaded_span()) data4()->GiveBackTail(need);
            }
            if (data_->MarkChanged() < 0) return -1;
        }
    }
    EndSearch();
    weights_.clear();
    error_ = 0;
    return 0;
}

// ----------------------------------------------------------------- erase

int Qarn::EraseCurrent() {
    hint_.value = -1;
    int e = find_.entry;
    if (!index_ || e < 0 || e >= index_->count()) {
        error_ = kErrEmpty;
        return -1;
    }
    if (LoadEntry(e) < 0) return -1;
    EndSearch();
    weights_.clear();
    if (data_->huge()) {
        // A huge block holds one record, so the whole block goes with it.
        if (data_->FreeLoaded() < 0) return -1;
        index_->RemoveEntry(e);
        data_->set_words(data_->words() - 1);
        if (gen4_) Gather();
        return 0;
    }
    BlockEditor ed(data_->image(), data_->image_size(), data_->start());
    if (ed.Erase(find_.offset, find_.key) < 0) {
        error_ = kDicErrDamaged;
        return -1;
    }
    data_->set_words(data_->words() - 1);
    KeyBuf first;
    RecordRef r;
    // The first record is read again after the erase: 0 means the block is empty, otherwise
    // `first` holds the key the index may need.
    int rc = ReadRecord(data_->image(), data_->image_size(), data_->start(), &first, &r);
    if (rc < 0) {
        error_ = kDicErrDamaged;
        return -1;
    }
    if (rc == 0) {
        // The block's last record went: so do the block and its entry.
        if (data_->FreeLoaded() < 0) return -1;
        index_->RemoveEntry(e);
        if (gen4_) Gather();
        return 0;
    }
    // With the first record gone the next one leads the block, and the index entry takes its key.
    // A longer key may need the index area to grow.
    if (find_.offset == data_->start() && SetFirstKey(e, first.str(), 1) < 0) return -1;
    if (gen4_) {
        int64_t end = ed.End();
        uint32_t need = SpanFor(static_cast<uint64_t>(end) + 2, data_->unit());
        if (end >= 0 && need < data4()->loaded_span()) data4()->GiveBackTail(need);
    }
    return data_->MarkChanged();
}

// ------------------------------------------------------ attribute, level

int Qarn::AttrPlace(std::string_view word, uint8_t** place) {
    if (!file_.IsOpen() || !data_) {
        error_ = kErrEmpty;
        return -1;
    }
    if (open_mode_ & kReadOnlyMode) {
        error_ = kErrReadOnlyOpen;
        return -1;
    }
    int p = PositionAt(word);
    if (p < 0) return -1;
    if (p == 0 || !SameKey(find_.key, word)) return 0;
    if (LoadEntry(find_.entry) < 0) return -1;
    KeyBuf k = find_.key;
    RecordRef r;
    int rc = data_->huge() ? ReadHugeRecord(data_->image(), data_->image_size(), &k, &r)
                           : ReadRecord(data_->image(), data_->image_size(), find_.offset, &k, &r);
    if (rc <= 0) {
        error_ = kDicErrDamaged;
        return -1;
    }
    *place = data_->image() + r.body_at;
    return 1;
}

int Qarn::SetAttrBits(std::string_view word, uint8_t value, uint8_t mask) {
    WriteLockObject lock(*this);
    if (!lock.ok()) return -1;
    uint8_t* place = nullptr;
    int rc = AttrPlace(word, &place);
    if (rc <= 0) return rc;
    // Bits outside the mask stay: 0x35 with mask 0x0F and value 0x02 gives 0x32. Bits of `value`
    // outside the mask are set as well.
    uint8_t now = static_cast<uint8_t>(value | (*place & ~mask));
    // An unchanged byte is still a success, but the block isn't written.
    if (now == *place) return 1;
    *place = now;
    return lock.Finish(data_->MarkChanged() < 0 ? -1 : 1);
}

int Qarn::AddLevel(std::string_view word, int delta, int minimum, int maximum) {
    WriteLockObject lock(*this);
    if (!lock.ok()) return -1;
    uint8_t* place = nullptr;
    int rc = AttrPlace(word, &place);
    if (rc <= 0) return rc;
    // The level is the low four bits. 0x4E with delta 5 and maximum 15 gives 14 + 5 = 19, cut to
    // 15, so the byte becomes 0x4F. The minimum is applied last and wins if the two bounds cross.
    int level = std::max(std::min((*place & 0x0F) + delta, maximum), minimum);
    uint8_t now = static_cast<uint8_t>((level & 0x0F) | (*place & 0xF0));
    if (now == *place) return 1;
    *place = now;
    return lock.Finish(data_->MarkChanged() < 0 ? -1 : 1);
}

// --------------------------------------------------------- index entries

int Qarn::SetFirstKey(int e, const std::string& key, uint32_t grow_units) {
    if (index_->ReplaceKey(e, key) == 0) return 0;
    // Just a full index area is worth another try, and just generation 4 can enlarge it; other
    // errors go back as they are.
    if (!gen4_ || error_ != kDicErrLimit || GrowIndex(grow_units) < 0) return -1;
    return index_->ReplaceKey(e, key);
}

int Qarn::InsertIndexEntry(int e, uint32_t value, const std::string& key) {
    if (index_->InsertEntry(e, value, key) == 0) return 0;
    if (!gen4_ || error_ != kDicErrLimit) return -1;
    // The gain moves every unit number down, the new block's included.
    uint32_t before = data_->data_units();
    if (GrowIndex(4) < 0) return -1;
    uint32_t gained = before > data_->data_units() ? before - data_->data_units() : 0;
    return index_->InsertEntry(e, value - gained, key);
}

// Takes `n` units from the front of the data area for the index. Each pass clears some units at
// unit 0, zeroes them and moves the border behind them. A pass may gain less than asked, hence the
// loop. Callers must treat unit numbers they hold as out of date afterwards.
int Qarn::GrowIndex(uint32_t n) {
    hint_.value = -1;
    if (!gen4_) {
        error_ = kDicErrLimit;
        return -1;
    }
    HQarnData* d = data4();
    ::HQarnData& blocks = d->blocks();
    uint32_t unit = d->unit();
    uint32_t total = 0;
    while (total < n) {
        uint64_t index_units = (uint64_t{index_->area_size()} + unit - 1) / unit;
        if (index_units + (n - total) >= kMaxIndexUnits4) {
            error_ = kDicErrLimit;
            return -1;
        }
        if (d->Flush() < 0) return -1;
        uint32_t gain;
        if (d->data_units() == 0) {
            gain = n - total;
            // Without data units there is nothing to move, so the units are added to the file
            // first.
            if (blocks.AppendBlocks(gain) < 0) return -1;
        } else {
            EmptyList* list = d->Free();
            if (!list) return -1;
            int e0 = index_->FindByUnit(0, true);
            // Unit 0 has no index entry and is on the free list, so it is taken as it is, one unit
            // per pass.
            if (e0 < 0 && list->TakeBlock(0) == 0) {
                gain = 1;
            } else {
                int32_t wanted = static_cast<int32_t>(n - total);
                // Otherwise what stands at unit 0 is moved away. `wanted` goes in as the units
                // asked for and comes back as the count the gain is taken from.
                int32_t moved = blocks.MoveBlock(0, &wanted);
                if (moved < 0) return -1;
                gain = std::min<uint32_t>(n - total, static_cast<uint32_t>(wanted));
                if (e0 >= 0) index_->set_value(e0, static_cast<uint32_t>(moved));
                if (find_.entry == e0 && e0 >= 0) find_.value = static_cast<uint32_t>(moved);
            }
        }
        // Zeroed while the units still count as data; as index bytes they then read as the end of
        // the list.
        if (blocks.ZeroBlocks(0, gain) < 0) return -1;
        blocks.ShiftStart(static_cast<int32_t>(gain));
        // Must go together with ShiftStart: both renumber by the same gain, so that each entry
        // goes on naming the same bytes of the file.
        index_->Grow(static_cast<int32_t>(gain), unit);
        // The current place follows the renumbering, so a change in progress can go on with its
        // entry.
        if (find_.entry >= 0 && find_.entry < index_->count()) find_.value = index_->value(find_.entry);
        total += gain;
    }
    EndSearch();
    return 0;
}

int Qarn::Gather() {
    hint_.value = -1;
    if (!gen4_) {
        error_ = kErrNotGen4;
        return -1;
    }
    if (!index_ || index_->count() == 0) return 0;
    HQarnData* d = data4();
    // The buffer is written out first, as blocks are about to be moved in the file.
    if (d->Flush() < 0) return -1;
    EmptyList* list = d->Free();
    if (!list) return -1;
    if (list->Normalize() < 0) {
        error_ = kDicErrDamaged;
        return -1;
    }
    // Connects the shared mover to this index: Owner finds the entry of the block that starts at a
    // unit (-1 for none), and Moved stores the new unit there and in find_, so neither goes on
    // naming the old place.
    struct Owners {
        Qarn& q;
        int Owner(uint32_t unit) { return q.index_->FindByUnit(unit, true); }
        void Moved(int entry, int32_t, int32_t to) {
            q.index_->set_value(entry, static_cast<uint32_t>(to));
            if (q.find_.entry == entry) q.find_.value = static_cast<uint32_t>(to);
        }
    } owners{*this};
    std::vector<uint8_t> image;
    std::vector<std::pair<int, int32_t>> moved;
    bool damaged = false;
    const int r = qnapi::MoveRunDown(d->blocks(), *list, owners, image, moved, &damaged);
    if (damaged) error_ = kDicErrDamaged;
    // After a move, a running search would go on with unit numbers that no longer hold.
    if (r == 1) EndSearch();
    return r;
}

void Qarn::ShrinkAtClose() {
    hint_.value = -1;
    // Without a free list in memory there is nothing to gather or cut here, and the file keeps its
    // size.
    if (!gen4_ || !data4()->blocks().HasFreeList()) return;
    HQarnData* d = data4();
    ::HQarnData& blocks = d->blocks();
    uint32_t unit = d->unit();
    if (d->Flush() < 0) return;
    // Asking for 16 free units and giving back 8 leaves at least 8, so the next inserts don't have
    // to grow the index again at once.
    if (index_->FreeBytes() >= 16 * unit) {
        index_->Grow(-8, unit);
        blocks.ShiftStart(-8);
        // Comes after the shift: units 0 to 7 are now the ones that belonged to the index, and the
        // old blocks start at 8.
        blocks.FreeBlocks(0, 8);
    }
    EmptyList* list = blocks.FreeList();
    if (!list) return;
    list->Normalize();
    auto runs = list->Runs();
    if (runs.empty()) return;
    auto last = runs.back();
    // A free run that reaches the end can be cut off: with 50 data units and a last run of 4 from
    // unit 46 on, 46 + 4 = 50 and the data area ends at 46.
    if (static_cast<uint32_t>(last.first + last.second) == blocks.data_blocks()) {
        // Taken off the list before the cut, so the free chain written later doesn't name units
        // behind the end.
        list->TakeBlocks(last.first, last.second);
        blocks.CutAt(last.first);
        blocks.TruncateToEnd();
    }
}

}  // namespace qnapiw

// The record changes of a generation-5 dictionary (add, replace, erase,
// rename, attribute and level) and the moves of file space they need: the
// index area grows by taking units from the start of the data area,
// compaction moves blocks down into free space, and TrimFile cuts free
// units off the end of the file.
#include <algorithm>
#include <cstring>

#include "dictionary/kstr.h"
#include "engine/qarn.h"
#include "qnapi/block_compaction.h"

namespace qnapiu {

namespace {

// Free index bytes below which a change grows the index area first.
constexpr uint32_t kRoomForEntry = 260;
// Tested before a split, because growing the index area renumbers the data units and should be
// over before blocks are divided.
constexpr uint32_t kRoomForSplit = 522;
constexpr uint32_t kErrTaken = 99;  // a rename onto a headword that exists

}  // namespace

// Each public change passes here before it touches anything. Whether a dictionary is open is
// tested first. With check_key set, a null, empty or overlong key is refused; calls that merely
// look a key up leave that test out.
int Qarn::CheckChange(const uint8_t* key, bool check_key) {
    if (!file_.IsOpen() || !index_ || !data_) {
        error_ = kErrNotOpen;
        return -1;
    }
    if (open_mode_ == kReadOnly) {
        error_ = kErrReadOnlyOpen;
        return -1;
    }
    if (check_key && (!key || !*key || KeyLen(key) > kMaxKey)) {
        error_ = kErrKeyTooLong;
        return -1;
    }
    return 0;
}

// Closes a change. A negative result gives up all that was done since the last commit, so the
// helpers may return -1 halfway without cleaning up. Other results pass through unchanged, which
// lets the attribute calls return 1. Without write_through_ the change waits for a later Flush.
int Qarn::FinishChange(int result) {
    if (result < 0) return AbandonChange();
    changed_ = true;
    if (write_through_ && Flush() < 0) return AbandonChange();
    return result;
}

// Encodes into encode_ and returns a pointer to it, which holds until the next record is encoded.
// It also decides the form: *huge tells the caller that the record needs a block of its own.
const uint8_t* Qarn::EncodeRecord(Japa* record, size_t key_length, uint32_t* length, bool* huge) {
    // A block's length in units has 15 bits, which sets the upper limit; the 8 bytes of a huge
    // block's head and the key are taken off.
    const uint64_t capacity = uint64_t{data_->block_size()} * 0x7FFF - 8 - key_length;
    int64_t r = record->Encode(encode_, record_options_, capacity);
    // Four-byte field lengths are tried only when the first attempt asks for them and the
    // dictionary's options allow them.
    if (r == kEncodeNeedsWide && (record_options_ & kOptWideLengths))
        r = record->Encode(encode_, record_options_, capacity, 0, true);
    if (r < 0) {
        error_ = kDicErrTooLong;
        return nullptr;
    }
    *huge = (r & kEncodedWide) != 0;
    *length = static_cast<uint32_t>(r & 0x7FFFFFFF);
    // An ordinary record holds at most 65,535 bytes of key and body behind
    // its head: a longer one goes into a huge-record block, with 4-byte
    // field lengths when it has fields.
    if (!*huge && key_length + 1 + uint64_t{*length} > 0xFFFF) {
        // A record without fields has no field lengths to widen, so the encoded body can go into
        // the huge form as it is. With a key of 3 bytes, a body of 65531 bytes is the longest that
        // stays ordinary.
        if (record->attribute & kAttrFields) {
            if (!(record_options_ & kOptWideLengths)) {
                error_ = kDicErrTooLong;
                return nullptr;
            }
            r = record->Encode(encode_, record_options_, capacity, 0, true);
            if (r < 0) {
                error_ = kDicErrTooLong;
                return nullptr;
            }
            *length = static_cast<uint32_t>(r & 0x7FFFFFFF);
        }
        *huge = true;
    }
    // The attribute goes directly behind the body and is not part of *length, so the buffer needs
    // one byte more than the length says.
    if (encode_.size() <= *length) encode_.resize(*length + 1);
    encode_[*length] = record->attribute;
    return encode_.data();
}

int Qarn::InsertIndexEntry(int entry, uint32_t block, const uint8_t* key) {
    if (index_->Insert(entry, block, key) == 0) return 0;
    if (error_ != kDicErrLimit || GrowIndexArea(4) < 0) return -1;
    return index_->Insert(entry, block, key);
}

// Replacing a key with a longer one can exceed the index area. Only that error is answered by
// growing and trying once more; an equal key returns at once and changes nothing.
int Qarn::SetIndexKey(int entry, const uint8_t* key, uint32_t grow_units) {
    if (KeyCompare(index_->Key(entry), key) == 0) return 0;
    if (index_->SetKey(entry, key) == 0) return 0;
    if (error_ != kDicErrLimit || GrowIndexArea(grow_units) < 0) return -1;
    return index_->SetKey(entry, key);
}

// Expects find_ at the place where the key belongs. A huge record gets its own block and entry; an
// ordinary one goes into the block found there, which is split when it is full. Nothing is
// committed here: on -1 the caller must abandon the change, as some of the steps may already be
// done.
int Qarn::AddRecord(const uint8_t* key, size_t key_length, Japa* record) {
    uint32_t length = 0;
    bool huge = false;
    const uint8_t* body = EncodeRecord(record, key_length, &length, &huge);
    if (!body) return -1;
    weights_stale_ = true;
    if (huge) {
        // The index area grows before the new block is made. Growing moves the start of the data
        // area, and a block number obtained earlier would then be out of date.
        if (index_->FreeBytes() <= kRoomForEntry && GrowIndexArea(4) < 0) return -1;
        const uint32_t units = LongRecordBlocks(key_length, length, data_->block_size());
        int at = 0;
        if (index_->Count() > 0 && find_.index >= 0) {
            at = find_.index;
            // The place lies behind the block's first record. If a record follows there, an
            // ordinary block is split at this point, so that the huge block can stand between the
            // two halves and the entries stay in key order. At the end of a block, where find_.key
            // is empty, no split is needed.
            if (find_.offset > 2) {
                if (find_.key[0] && data_->IsLongBlock(find_.block) == 0) {
                    EndSearch();
                    if (data_->SplitBlock(key, nullptr, 0, &find_, false, nullptr, index_, find_.index) < 0) return -1;
                }
                at = find_.index + 1;
            }
        }
        int32_t block = data_->NewDataBlock(static_cast<uint16_t>(kLongFormFlag | units));
        if (block < 0) return -1;
        if (InsertIndexEntry(at, static_cast<uint32_t>(block), key) < 0) {
            data_->FreeBlocks(block, units);
            return -1;
        }
        if (data_->PutLongRecord(key, key_length, body, length, block) < 0) return -1;
        find_.index = at;
        find_.block = block;
        find_.offset = 2;
        KeepSearch();
        error_ = 0;
        return 0;
    }
    bool made = false;
    // Makes an empty one-unit block with its entry and sets find_ to its first place, offset 2,
    // directly behind the block word. The previous key is emptied because the first record has
    // nothing to share a prefix with.
    auto new_block_at = [&](int at) {
        int32_t block = data_->NewDataBlock(1);
        if (block < 0) return -1;
        if (InsertIndexEntry(at, static_cast<uint32_t>(block), key) < 0) {
            data_->FreeBlocks(block, 1);
            return -1;
        }
        find_.index = at;
        find_.block = block;
        find_.offset = 2;
        find_.prev_shared = 0;
        find_.prev_key[0] = 0;
        find_.key[0] = 0;
        made = true;
        return 0;
    };
    if (index_->Count() == 0 || find_.index < 0) {
        if (new_block_at(0) < 0) return -1;
    } else {
        int long_block = data_->IsLongBlock(find_.block);
        if (long_block < 0) return -1;
        // A huge block holds a single record, so an ordinary one cannot join it. It gets a new
        // block in front when the place is the start of the huge block, and behind it otherwise.
        if (long_block && new_block_at(find_.offset <= 2 ? find_.index : find_.index + 1) < 0) return -1;
    }
    SplitRequest request;
    int r = data_->InsertRecord(key, key_length, body, length, &find_, &request);
    if (r == -1) return -1;
    // With -3 the record is in but the block has a new number, which the index must learn before
    // anything else looks the block up.
    if (r == -3) {
        index_->SetBlock(find_.index, static_cast<uint32_t>(find_.block));
        r = 0;
    }
    if (r == 0) {
        // The index key must equal the key of the block's first record; CheckDataBlocks reports a
        // difference. A block made above already has the right key in its entry.
        if (!made && find_.offset <= 2 && SetIndexKey(find_.index, key, 2) < 0) return -1;
    } else {
        if (index_->FreeBytes() < kRoomForSplit && GrowIndexArea(4) < 0) return -1;
        if (data_->SplitBlock(key, body, length, &find_, true, &request, index_, find_.index) < 0) return -1;
        int moved = Defragment();
        if (moved < 0) return -1;
        // A split is followed by one compaction step, and up to two more while blocks still move
        // and the record count is a multiple of ten: at 120 records there may be three steps, at
        // 121 one.
        for (int i = 0; moved == 1 && i < 2 && data_->record_count() % 10 == 0; ++i)
            if ((moved = Defragment()) < 0) return -1;
    }
    EndSearch();
    error_ = 0;
    return 0;
}

// Replaces the record at find_, which must already stand on the key. The old and the new form
// decide the way: huge stays huge, ordinary stays ordinary, or the record changes from one to the
// other.
int Qarn::UpdateRecord(const uint8_t* key, size_t key_length, Japa* record) {
    if (index_->Count() == 0 || find_.index < 0) {
        error_ = kErrNotOpen;
        return -1;
    }
    uint32_t length = 0;
    bool huge = false;
    const uint8_t* body = EncodeRecord(record, key_length, &length, &huge);
    if (!body) return -1;
    const int long_block = data_->IsLongBlock(find_.block);
    if (long_block < 0) return -1;
    EndSearch();
    if (huge && long_block) {
        // The huge block is grown or shrunk in place and rewritten.
        if (index_->FreeBytes() <= kRoomForEntry && GrowIndexArea(2) < 0) return -1;
        const int32_t block = data_->ReplaceLongRecord(key, key_length, body, length, find_.block);
        if (block < 0) return -1;
        // The block may come back under another number when its length changes, and both the entry
        // and find_ must follow it.
        if (block != find_.block) {
            index_->SetBlock(find_.index, static_cast<uint32_t>(block));
            find_.block = block;
        }
    } else if (huge || long_block) {
        // The record changes its form: it leaves its block and comes back
        // in the other form under the same key (a failure abandons the whole
        // change, so nothing is lost in between).
        if (EraseRecord() < 0 || Position(key) < 0 || AddRecord(key, key_length, record) < 0) return -1;
    } else {
        SplitRequest request;
        int r = data_->UpdateRecord(body, length, &find_, &request);
        if (r == -1) return -1;
        if (r == -3) {
            index_->SetBlock(find_.index, static_cast<uint32_t>(find_.block));
        } else if (r == -2) {
            // With -2 the new body does not fit into the block. The split then replaces the record
            // at the place, which the false argument tells it, where AddRecord passes true to
            // insert one.
            if (index_->FreeBytes() <= kRoomForEntry && GrowIndexArea(2) < 0) return -1;
            if (data_->SplitBlock(key, body, length, &find_, false, &request, index_, find_.index) < 0) return -1;
        }
    }
    weights_stale_ = true;
    EndSearch();
    error_ = 0;
    return 0;
}

// Removes the record at find_ and keeps the index in step: an emptied block loses its entry and
// goes to the free list, and a block that loses its first record gets a new index key.
int Qarn::EraseRecord() {
    if (find_.index < 0 || find_.index >= index_->Count()) {
        error_ = kErrNotOpen;
        return -1;
    }
    const int long_block = data_->IsLongBlock(find_.block);
    if (long_block < 0) return -1;
    weights_stale_ = true;
    if (long_block) {
        if (data_->ReadBlock(find_.block) < 0) return -1;
        data_->FreeBlock(find_.block);
        index_->Delete(find_.index);
        data_->set_record_count(data_->record_count() - 1);
        KeepSearch();
        return 0;
    }
    // An offset of 0 stands for the first record, which begins at 2 behind the block word.
    const int r = data_->DeleteRecord(find_.block, find_.offset ? find_.offset : 2);
    if (r < 0) return -1;
    TDataBuf* b = data_->buffer();
    if (data_->IsEmptyBlock(b)) {
        index_->Delete(find_.index);
        data_->FreeBlock(find_.block);
        KeepSearch();
        return Defragment() < 0 ? -1 : 0;
    }
    if (find_.offset <= 2) {
        // The second record has become the first, so its whole key is read from the block and put
        // into the entry. Without this the entry would still name the erased key.
        uint8_t first[kMaxKeyBytes + 1];
        if (data_->KeyAt(b, first, 2) && SetIndexKey(find_.index, first, 1) < 0) return -1;
    }
    EndSearch();
    if (r == 1) {
        int moved = Defragment();
        if (moved < 0) return -1;
        // Compaction may have moved this very block, so its number is taken from the index again.
        if (moved == 1) find_.block = static_cast<int32_t>(index_->Block(find_.index));
    }
    return 0;
}

// Returns 0 when done, -1 when refused before any change, and 1 when it failed after the first
// one. Rename needs the difference, as only the last case has anything to abandon.
int Qarn::RenameWord(const uint8_t* old_key, const uint8_t* new_key) {
    if (!new_key || !*new_key || KeyLen(new_key) > kMaxKey) {
        error_ = kErrKeyTooLong;
        return -1;
    }
    int r = Position(old_key);
    if (r < 0) return -1;
    if (r == 0 || KeyCompare(find_.key, old_key) != 0) {
        error_ = kDicErrNoFile;
        return -1;
    }
    if (KeyCompare(old_key, new_key) == 0) return 0;
    Japa record;
    // Read while the cursor stands on the old record; the next Position moves it to the new key's
    // place.
    if (ReadCurrent(&record) < 0) return -1;
    r = Position(new_key);
    if (r < 0) return -1;
    if (r == 1 && KeyCompare(find_.key, new_key) == 0) {
        // The new headword is taken: two records of one key must never be.
        error_ = kErrTaken;
        return -1;
    }
    // The new record first: a failed add leaves the old one in place.
    if (AddRecord(new_key, KeyLen(new_key), &record) < 0) return 1;
    // Adding the new record can split or move blocks, so the old one has to be found again. If it
    // is gone, the dictionary is damaged.
    if (Position(old_key) != 1 || KeyCompare(find_.key, old_key) != 0) {
        error_ = kDicErrDamaged;
        return 1;
    }
    return EraseRecord() < 0 ? 1 : 0;
}

int Qarn::Record(const uint8_t* key, Japa* record, bool overwrite) {
    if (CheckChange(key, true) < 0) return -1;
    // The record's place is looked up here whatever the caller did before:
    // a record put at a stale place would break the key order, and one
    // whose key is there already replaces it rather than doubling it.
    int r = Search(key);
    if (r < 0) return -1;
    const size_t length = KeyLen(key);
    // Search can also return 1 for a neighbouring record, so the keys are compared before the
    // record is replaced.
    const bool update = r == 1 && KeyCompare(find_.key, key) == 0;
    r = FinishChange(update ? UpdateRecord(key, length, record) : AddRecord(key, length, record));
    (void)overwrite;
    // The client hears of the change only after FinishChange has succeeded, so it is not told of
    // one that was abandoned.
    if (r == 0 && client_) update ? client_->WordUpdated(key, *record) : client_->WordAdded(key, *record);
    return r;
}

// Saves the search when find_ is already at the right place. Only the record above the key is
// compared, so the caller must have run Search for this same key just before.
int Qarn::AddAtFind(const uint8_t* key, Japa* record) {
    if (CheckChange(key, true) < 0) return -1;
    // The place Search left: the first record above the key, or the end of
    // the last block; never a record at or below the key.
    const int count = index_->Count();
    const bool placed = count == 0 ? find_.index < 0
                                   : find_.index >= 0 && find_.index < count &&
                                         (find_.key[0] ? KeyCompare(find_.key, key) > 0 : find_.index == count - 1);
    // In a dictionary of five entries, an empty find_.key is accepted at entry 4 but not at entry
    // 2. Where the place does not hold, Record searches anew.
    if (!placed) return Record(key, record, true);
    const int r = FinishChange(AddRecord(key, KeyLen(key), record));
    if (r == 0 && client_) client_->WordAdded(key, *record);
    return r;
}

// The key must exist: unlike Record, this call fails with -1 rather than adding it.
int Qarn::Update(const uint8_t* key, Japa* record) {
    if (CheckChange(key, true) < 0) return -1;
    int r = Search(key);
    if (r < 0) return -1;
    if (r == 0 || KeyCompare(find_.key, key) != 0) {
        error_ = kErrNotOpen;
        return -1;
    }
    r = FinishChange(UpdateRecord(key, KeyLen(key), record));
    if (r == 0 && client_) client_->WordUpdated(key, *record);
    return r;
}

int Qarn::Erase(const uint8_t* key) {
    if (CheckChange(key, false) < 0) return -1;
    int r = Search(key);
    if (r < 0) return -1;
    // An absent key counts as success: the result is 0, nothing is written and the client is not
    // told.
    if (r == 0 || KeyCompare(find_.key, key) != 0) return 0;
    return EraseCurrent();
}

int Qarn::EraseCurrent() {
    if (CheckChange(nullptr, false) < 0) return -1;
    uint8_t erased[kMaxKeyBytes + 4];
    // Copied before the erase, because that can move find_ to another record and the client is to
    // be given the erased key.
    std::memcpy(erased, find_.key, KeyLen(find_.key) + 1);
    const int r = FinishChange(EraseRecord());
    if (r == 0 && client_) client_->WordErased(erased);
    return r;
}

int Qarn::Rename(const uint8_t* old_key, const uint8_t* new_key) {
    if (CheckChange(old_key, false) < 0) return -1;
    int r = RenameWord(old_key, new_key);
    // Refusals (0 changes made) answer -1 as they are; a failure after the
    // first change is abandoned.
    if (r < 0) return -1;
    // The 1 of a half-done rename becomes -1, so that FinishChange takes back the new record
    // together with the rest.
    r = FinishChange(r == 1 ? -1 : 0);
    if (r == 0 && client_) client_->WordRenamed(old_key, new_key);
    return r;
}

// Returns 1 with *place pointing at the attribute byte inside the buffered block, 0 if the key is
// absent, -1 on failure. The pointer is good only while the buffer holds that block, so callers
// change the byte and mark the block dirty at once.
int Qarn::AttrPlace(const uint8_t* key, uint8_t** place) {
    if (CheckChange(key, false) < 0) return -1;
    const int entry_before = cursor_entry();
    int r = Search(key);
    if (r < 0) return -1;
    if (entry_before != find_.index) EndSearch();
    if (r == 0 || KeyCompare(find_.key, key) != 0) return 0;
    TDataBuf* b = data_->buffer();
    *place = b->IsLongForm() ? b->image() + 7 : b->image() + find_.offset + 3;
    return 1;
}

int Qarn::SetAttrBits(const uint8_t* key, uint8_t bits, uint8_t mask) {
    uint8_t* place = nullptr;
    int r = AttrPlace(key, &place);
    if (r <= 0) return r;
    // Bit 4 tells the decoder that the body has fields: it is the
    // encoder's, never the caller's, whatever the value says.
    const uint8_t old_value = *place;
    // Bits under the mask are replaced and the others kept: an old value of 0x82 with bits 0x05
    // and mask 0x0F gives 0x85. Bits given outside the mask can be set this way but not cleared.
    const uint8_t value =
        static_cast<uint8_t>(((bits | (old_value & ~mask)) & ~kAttrFields) | (old_value & kAttrFields));
    // An unchanged value answers 1, the same as a change, but writes nothing and does not call the
    // client.
    if (value == old_value) return 1;
    *place = value;
    if (data_->buffer()->MarkDirty(find_.block) < 0) return AbandonChange();
    r = FinishChange(1);
    if (r == 1 && client_) client_->AttrChanged(key, old_value, value);
    return r;
}

// Changes the level in the low four bits of the attribute byte and leaves the upper four as they
// are.
int Qarn::AddLevel(const uint8_t* key, int delta, int minimum, int maximum) {
    uint8_t* place = nullptr;
    int r = AttrPlace(key, &place);
    if (r <= 0) return r;
    int level = (*place & 0x0F) + delta;
    level = std::min(level, maximum);
    // Applied after the maximum, so the minimum wins if the two conflict. The clamp that follows
    // keeps the level within four bits: 0x3E raised by 3 with a maximum of 20 becomes 0x3F and
    // does not spill into the upper bits.
    level = std::max(level, minimum);
    level = std::clamp(level, 0, 15);
    const uint8_t value = static_cast<uint8_t>((*place & 0xF0) | level);
    if (value == *place) return 1;
    *place = value;
    if (data_->buffer()->MarkDirty(find_.block) < 0) return AbandonChange();
    r = FinishChange(1);
    if (r == 1 && client_) client_->LevelChanged(key, level);
    return r;
}

int Qarn::Record(const char16_t* word, Japa* record, bool overwrite) {
    kstr k(word, DefaultCodeContext());
    return Record(k.GetKey(), record, overwrite);
}

int Qarn::Update(const char16_t* word, Japa* record) {
    kstr k(word, DefaultCodeContext());
    return Update(k.GetKey(), record);
}

int Qarn::Erase(const char16_t* word) {
    kstr k(word, DefaultCodeContext());
    return Erase(k.GetKey());
}

// Takes units from the front of the data area for the index or the extra header and returns how
// many it got. That can be fewer than asked for, so the caller has to repeat the call.
int Qarn::TakeUnits(uint32_t count, bool for_ext_header) {
    if (!for_ext_header && !index_->CanGrow(count)) {
        error_ = kDicErrLimit;
        return -1;
    }
    uint32_t taken = 0;
    if (data_->data_blocks() > 0) {
        EmptyList* list = data_->FreeList();
        if (!list) return -1;
        const int owner = index_->FindBlock(0);
        // If unit 0 is free, just that one is taken, whatever the count; the unit behind it is
        // looked at on the next call.
        if (owner < 0 && list->TakeBlock(0) == 0) {
            taken = 1;
        } else {
            // Unit 0 holds a block: it moves elsewhere, and its units beyond
            // the ones wanted go to the free list.
            int32_t span = static_cast<int32_t>(count);
            int32_t moved = data_->MoveBlock(0, &span);
            if (moved < 0) return -1;
            if (owner >= 0) index_->SetBlock(owner, static_cast<uint32_t>(moved));
            if (find_.block == 0) find_.block = moved;
            // With 4 units wanted, a block of two gives 2 and a block of six gives 4.
            taken = std::min<uint32_t>(count, static_cast<uint32_t>(span));
        }
    } else {
        if (data_->AppendBlocks(count) < 0) return -1;
        taken = count;
    }
    EndSearch();
    weights_stale_ = true;
    // Cleared before the shift, while the units still have the numbers 0 to taken - 1; afterwards
    // those numbers belong to other units.
    if (data_->ZeroBlocks(0, taken) < 0) return -1;
    data_->ShiftStart(static_cast<int32_t>(taken));
    // Units are counted from the start of the data area. When it moves up by 4, the block that was
    // 9 becomes 5.
    find_.block -= static_cast<int32_t>(taken);
    if (for_ext_header)
        index_->MoveForward(taken);
    else
        index_->Resize(static_cast<int32_t>(taken));
    return static_cast<int>(taken);
}

int Qarn::GrowIndexArea(uint32_t units) {
    for (uint32_t taken = 0; taken < units;) {
        int t = TakeUnits(units - taken, false);
        // A result of 0 is treated as a failure too, since the loop would otherwise not end.
        if (t <= 0) return -1;
        taken += static_cast<uint32_t>(t);
    }
    return 0;
}

void Qarn::TrimFile() {
    if (!data_ || !index_ || !data_->HasFreeList()) return;
    EmptyList* list = data_->FreeList();
    const uint32_t unit = data_->block_size();
    // The reverse of TakeUnits: an index area with at least 16 units of free space gives 8 back.
    // The data area then starts 8 units earlier, so block numbers rise by 8, and the units
    // returned are 0 to 7. They are registered after the shift because they have those numbers
    // only from then on.
    if (index_->FreeBytes() >= 16 * unit) {
        index_->Resize(-8);
        data_->ShiftStart(-8);
        find_.block += 8;
        list->Register(0, 8);
        weights_stale_ = true;
    }
    if (!list->HasRuns()) return;
    int32_t got = 0;
    int32_t first = list->Allocate(0x7FFF, &got);
    if (first < 0) return;
    // Only a run that reaches the end of the data area can be cut off. Of 100 units, a free run of
    // 10 at 90 shortens the file, while one at 40 goes back into the list.
    if (static_cast<uint32_t>(first + got) == data_->data_blocks()) {
        data_->CutAt(first);
        data_->TruncateToEnd();
    } else {
        list->Register(first, got);
    }
}

// Moves blocks down into free space and returns 1 if any moved, 0 if not, -1 on failure. The list
// is normalized first, and a failure there means that it is damaged.
int Qarn::Defragment() {
    if (!index_ || index_->Count() == 0) return 0;
    EmptyList* list = data_->FreeList();
    if (!list) return -1;
    if (list->Normalize() < 0) {
        error_ = kDicErrDamaged;
        return -1;
    }
    struct Owners {
        Qarn& q;
        int Owner(uint32_t unit) { return q.index_->FindBlock(unit); }
        // Called for a moved block. The entry and the held place change together, so that callers
        // can go on using find_.block after a compaction.
        void Moved(int entry, int32_t from, int32_t to) {
            q.index_->SetBlock(entry, static_cast<uint32_t>(to));
            if (q.find_.block == from) q.find_.block = to;
        }
    } owners{*this};
    bool damaged = false;
    const int r = qnapi::MoveRunDown(*data_, *list, owners, moving_, moved_, &damaged);
    if (damaged) error_ = kDicErrDamaged;
    if (r == 1) weights_stale_ = true;
    return r;
}

}  // namespace qnapiu

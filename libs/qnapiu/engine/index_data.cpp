/*
 * Finds keys in an open dictionary and steps through its records in both directions. The index
 * layer names the block that may hold a key, LoadBlock brings that block into the buffer, and a
 * walker decodes the records there. Two positions are kept apart: find_, set by Position for
 * look-ups and read by ReadCurrent, and the cursor_ fields, which carry a search from step to
 * step. A search is set up by InitSearch or InitScan, may be moved by SetSearchPosition or
 * JumpToEntry, and then runs through StepNext and StepPrev.
 */
#include "engine/index_data.h"

#include <algorithm>
#include <cstring>

#include "dictionary/file_buf.h"
#include "engine/japa.h"
#include "foundation/encodings.h"
#include "foundation/strings.h"

namespace qnapiu {

namespace {

// The search text is cut to this many units.
constexpr size_t kMaxPattern = 256;
// "?" as the first BOCU-1 byte of a text.
constexpr uint8_t kBocuQuestionMark = 0x8F;

// The comparison stops at the key's NUL, so a key shorter than the prefix does not match; an empty
// prefix matches every key.
bool StartsWith(const uint8_t* key, const std::string& prefix) {
    return std::strncmp(reinterpret_cast<const char*>(key), prefix.c_str(), prefix.size()) == 0;
}

}  // namespace

IndexData::~IndexData() { DropLayers(); }

void IndexData::ResetFind() {
    find_.Reset();
}

// Opens the index first, then the data. Each failure leaves error_ set and both layers dropped, so
// the object is never half open.
int IndexData::OpenLayers(FileBuf* file, DicHeader* header) {
    DropLayers();
    index_ = new HQarnIndex(&error_, file);
    index_->set_accept_outside(accept_outside_index_);
    data_ = new HQarnData(&error_, file);
    if (index_->Open(header) < 0) {
        if (!error_) error_ = kDicErrNoMemory2;
        DropLayers();
        return -1;
    }
    // Code further down copies and compares keys on the understanding that they hold at most
    // kMaxKey bytes, so a longer index key refuses the whole file.
    for (int i = 0; i < index_->Count(); ++i) {
        if (KeyLen(index_->Key(i)) > kMaxKey) {
            error_ = kDicErrDamaged;
            DropLayers();
            return -1;
        }
    }
    if (data_->Open(header) < 0) {
        if (!error_) error_ = kDicErrNoMemory2;
        DropLayers();
        return -1;
    }
    // A reader searches through a buffer of its own, which reads blocks
    // through a view of the file; a writer's searches share the layer's
    // buffer with its changes.
    if (file->read_only()) {
        read_buffer_.reset(data_->NewBuffer());
        if (!read_buffer_) {
            error_ = kDicErrNoMemory;
            DropLayers();
            return -1;
        }
    }
    ResetFind();
    weights_.clear();
    // Leaves a fresh cursor before the first entry, so stepping works right after an open.
    InitSearch(u"", kModeAll);
    return 0;
}

// With `write` the layers' own Close runs before they are deleted; without it they are just
// discarded, as after a failed open. The reader's buffer was made by data_ and goes before it.
void IndexData::CloseLayers(bool write) {
    read_buffer_.reset();
    if (data_) {
        if (write) data_->Close();
        delete data_;
        data_ = nullptr;
    }
    if (index_) {
        if (write) index_->Close();
        delete index_;
        index_ = nullptr;
    }
    weights_.clear();
    finder_.reset();
}

void IndexData::DropLayers() { CloseLayers(false); }

int IndexData::LoadEntry(int entry) { return LoadBlock(static_cast<int32_t>(index_->Block(entry))); }

int IndexData::LoadBlock(int32_t block) {
    TDataBuf* b = buf();
    // Must be noted before ReadBlock, which may change the buffer's current block. A block already
    // held was checked when it came in.
    const bool held = b->image() && b->current_block() == block;
    if (data_->ReadBlock(block, b) < 0) return -1;
    if (held || read_buffer_) return 0;
    // A writer checks a block read from the file whole once: the data
    // layer's record changes trust the records behind the one they work at.
    // (Readers check each record as they step to it.)
    BlockRecordWalker w(b->image(), b->ImageBytes());
    RecordView rv;
    int r = 0;
    if (b->IsLongForm()) {
        r = w.LongRecord(&rv) == 1 && w.key_length() <= kMaxKey && rv.prefix == 0 ? 0 : -1;
    } else {
        // The record at offset 2 is the first of its block and has no key before it, so a shared
        // prefix there means damage.
        while ((r = w.Next(&rv)) == 1)
            if (w.key_length() > kMaxKey || (rv.offset == 2 && rv.prefix != 0)) {
                r = -1;
                break;
            }
    }
    if (r < 0) {
        // Forgets the block, or the next call would find it held and skip the check.
        b->set_current_block(-1);
        error_ = kDicErrDamaged;
        return -1;
    }
    return 0;
}

// Sets find_ to the first record not below the key. 1 means that there is such a record, not that
// its key is equal; 0 means that the key lies above all records or the index is empty. With blocks
// "ant, cat" and "dog, fox", the key "cow" leads to the first block, finds nothing there and ends
// on "dog".
int IndexData::Position(const uint8_t* key) {
    if (!index_ || !data_) {
        error_ = kErrNotOpen;
        return -1;
    }
    const int count = index_->Count();
    if (count == 0) {
        ResetFind();
        return 0;
    }
    int entry = index_->Find(key);
    for (;;) {
        find_.index = entry;
        find_.block = static_cast<int32_t>(index_->Block(entry));
        if (LoadBlock(find_.block) < 0) return -1;
        int r = data_->RecSearch(key, nullptr, &find_, buf());
        if (r < 0) return -1;
        if (KeyLen(find_.key) > kMaxKey) {
            error_ = kDicErrDamaged;
            return -1;
        }
        if (r == 1 || entry + 1 >= count) return r;
        // The key lies above every key of this block: the next block's
        // first record is the first one not below it.
        ++entry;
    }
}

int IndexData::Find(const uint8_t* key, Japa* record) {
    int r = Position(key);
    if (r != 1) return r;
    // Position also stops at a larger key, so equality decides here.
    if (KeyCompare(find_.key, key) != 0) return 0;
    if (record && ReadCurrent(record) < 0) return -1;
    return 1;
}

int IndexData::ReadCurrent(Japa* record) {
    if (!index_ || find_.index < 0) {
        error_ = kErrNotOpen;
        return -1;
    }
    // The buffer may have taken another block since the position was set.
    if (LoadBlock(find_.block) < 0) return -1;
    TDataBuf* b = buf();
    BlockRecordWalker w(b->image(), b->ImageBytes());
    RecordView rv;
    const bool huge = b->IsLongForm();
    // Seek wants the key before the record, to restore the shared first bytes. The found key
    // serves as well, as it has the same bytes there: "cat" after "car" shares "ca" with both.
    int r = huge ? w.LongRecord(&rv) : (w.Seek(static_cast<uint32_t>(find_.offset ? find_.offset : 2), find_.key,
                                               KeyLen(find_.key)),
                                        w.Next(&rv));
    if (r < 0) {
        error_ = kDicErrDamaged;
        return -1;
    }
    // The position is at the block's end marker: an empty record, not an error.
    if (r == 0) {
        record->Clear();
        return 0;
    }
    record->Decode(rv.body, rv.body_length, huge, rv.attribute, LinkOwner());
    return 0;
}

// Resets the cursor and every filter, then sets up one of three searches: by key prefix, by level
// range or by text. A null text counts as empty.
void IndexData::InitSearch(const char16_t* text, uint32_t flags) {
    cursor_entry_ = -1;
    cursor_offset_ = -1;
    cursor_key_[0] = 0;
    flags_ = flags;
    mode_ = flags & 0x7FF;
    invalid_ = 0;
    const bool ignore_case = flags & kSearchIgnoreCase;
    // Needs headwords alone and exact case, since then the matches stand together in key order and
    // the search can stop at the first miss. Other searches test record after record.
    prefix_ = (flags & kSearchAtStart) && mode_ == 1 && !ignore_case;
    prefix_key_.clear();
    text_.clear();
    finder_.reset();
    level_min_ = 0;
    level_max_ = 15;
    if (!text) text = u"";
    if (prefix_) {
        std::vector<uint8_t> key(3 * SafeStrLen(text) + 1);
        int n = Bocu1Encode(text, nullptr, key.data());
        prefix_key_.assign(reinterpret_cast<const char*>(key.data()), static_cast<size_t>(std::max(n, 0)));
        if (prefix_key_.size() > kMaxKey) prefix_key_.resize(kMaxKey);
        // Places the cursor just before the first key that is not below the prefix, so that the
        // first forward step lands on it.
        if (index_) SetSearchPosition(reinterpret_cast<const uint8_t*>(prefix_key_.c_str()), false, true);
        return;
    }
    if (mode_ == kModeLevel) {
        // Two digits in either order give the range: "73" accepts levels 3 to 7. Other texts, a
        // single digit included, keep 0 to 15.
        if (text[0] >= u'0' && text[0] <= u'9' && text[1] >= u'0' && text[1] <= u'9') {
            int a = text[0] - u'0', b = text[1] - u'0';
            level_min_ = std::min(a, b);
            level_max_ = std::max(a, b);
        }
        return;
    }
    if (*text) {
        text_.assign(text, std::min(SafeStrLen(text), kMaxPattern));
        // The pattern is lowered once here, and TestText relies on that when it lowers just the
        // text it compares.
        if (ignore_case)
            for (auto& c : text_) c = CharLowerW(c);
        finder_ = std::make_unique<mtFindStr>(text_.c_str(), ignore_case);
    }
}

// A forward step moves off the cursor first, so this choice decides what it delivers. Suppose
// "cat" is found. With at_found the cursor stays on it and the word after it comes next. With
// step_back the cursor goes one place back and "cat" itself comes next. With neither, "cat" is
// passed over if it was the key asked for, and delivered if the key was, say, "car".
int IndexData::SetSearchPosition(const uint8_t* key, bool at_found, bool step_back) {
    invalid_ = 0;
    if (!index_) {
        error_ = kErrNotOpen;
        return -1;
    }
    if (!key || !*key || index_->Count() == 0) {
        // Without a key the cursor goes outside the entries: to Count with at_found, from where
        // backward steps begin at the last block, otherwise to -1, before the first.
        cursor_entry_ = key && *key ? -1 : (at_found ? index_->Count() : -1);
        cursor_offset_ = -1;
        cursor_key_[0] = 0;
        return 0;
    }
    if (Position(key) < 0) return -1;
    cursor_entry_ = find_.index;
    cursor_offset_ = find_.offset ? find_.offset : 2;
    std::memcpy(cursor_key_, find_.key, KeyLen(find_.key) + 1);
    if (!at_found && (step_back || KeyCompare(find_.key, key) != 0)) return StepBackOne() < 0 ? -1 : 0;
    return 0;
}

// Moves the cursor to the record before it; the buffer must hold the cursor's block. Keys build on
// the ones before them, so the block is walked from its start: with records at 2, 20 and 41, a
// cursor at 41 ends at 20.
int IndexData::StepBackOne() {
    if (cursor_offset_ <= 2) {
        // At a block's first record: the place before it is the end of
        // the previous entry.
        --cursor_entry_;
        cursor_offset_ = -1;
        cursor_key_[0] = 0;
        return 0;
    }
    TDataBuf* b = buf();
    // A long block holds a single record, so what precedes its end is the record at 2.
    if (b->IsLongForm()) {
        cursor_offset_ = 2;
        return 0;
    }
    BlockRecordWalker w(b->image(), b->ImageBytes());
    RecordView rv;
    int32_t last = -1;
    int r;
    while ((r = w.Next(&rv)) == 1 && static_cast<int32_t>(rv.offset) < cursor_offset_) {
        last = static_cast<int32_t>(rv.offset);
        std::memcpy(cursor_key_, w.key(), w.key_length() + 1);
    }
    if (last < 0 || r < 0) {
        error_ = kDicErrDamaged;
        return -1;
    }
    cursor_offset_ = last;
    return 0;
}

int IndexData::JumpToEntry(int entry) {
    if (!index_ || entry < 0 || entry >= index_->Count()) return 0;
    invalid_ = 0;
    // The entry before, with no offset, means the gap in front of the wanted block; StepNext goes
    // on from there to its first record. Entry 0 gives -1.
    cursor_entry_ = entry - 1;
    cursor_offset_ = -1;
    cursor_key_[0] = 0;
    return 1;
}

void IndexData::InitScan() {
    cursor_entry_ = -1;
    cursor_offset_ = -1;
    cursor_key_[0] = 0;
    prefix_ = false;
    prefix_key_.clear();
    text_.clear();
    finder_.reset();
    // The mode bits stay and the other flags go. With the text empty, TestText then accepts
    // whatever it is given.
    flags_ = mode_;
    invalid_ = 0;
}

// On entry `key` holds the key before the record, or the record's own, whose shared bytes are the
// same; after a 1 it holds the record's key. At the end marker the answer is 0 and `key` is left
// alone.
int IndexData::ReadAt(uint32_t offset, uint8_t* key, RecordView* out) {
    TDataBuf* b = buf();
    BlockRecordWalker w(b->image(), b->ImageBytes());
    w.Seek(offset, key, KeyLen(key));
    int r = w.Next(out);
    if (r < 0 || (r == 1 && w.key_length() > kMaxKey) || (r == 1 && offset == 2 && out->prefix != 0)) {
        error_ = kDicErrDamaged;
        return -1;
    }
    if (r == 1) std::memcpy(key, w.key(), w.key_length() + 1);
    return r;
}

bool IndexData::TestText(const std::u16string& text) const {
    if (text_.empty()) return true;
    const bool ignore_case = flags_ & kSearchIgnoreCase;
    // Compares unit by unit from the start. The length test keeps the loop inside the text.
    if (flags_ & kSearchAtStart) {
        if (text.size() < text_.size()) return false;
        for (size_t i = 0; i < text_.size(); ++i) {
            char16_t c = ignore_case ? CharLowerW(text[i]) : text[i];
            if (c != text_[i]) return false;
        }
        return true;
    }
    // finder_ exists whenever text_ is not empty, because InitSearch and InitScan set or clear the
    // two together.
    return (ignore_case ? finder_->FindI(text.c_str(), text.size()) : finder_->Find(text.c_str(), text.size())) !=
           nullptr;
}

// The modes in the switch are whole values; other modes are sets of bits, and one matching field
// is enough. The key and the start of the body are tested first, as they need no full decoding.
bool IndexData::Matches(const RecordView& rv, const uint8_t* key, bool huge) {
    const uint8_t a = rv.attribute;
    switch (mode_) {
        case kModeAll:
            return true;
        case kModeMemoryMark:
            return a & 0x20;
        case kModeSecondMark:
            return a & 0x40;
        case kModeLevel:
            return (a & 0x0F) >= level_min_ && (a & 0x0F) <= level_max_;
        case kModeQuestion:
            // A translation that starts with "?": its first character is
            // coded against the initial state, as the byte 0x8F.
            return rv.body_length > 0 && rv.body[0] == kBocuQuestionMark;
        default:
            break;
    }
    if ((mode_ & 1) && TestText(DecodeText(key, KeyLen(key)))) return true;
    if ((mode_ & 2) && TestText(DecodeText(rv.body, rv.body_length))) return true;
    // 0x6A0 gathers the four bits tested below: 0x20, 0x80, 0x200 and 0x400. Without one of them,
    // or without extra fields in the record, decoding could add nothing.
    if (!(mode_ & 0x6A0) || !(a & kAttrFields)) return false;
    Japa fields;
    fields.Decode(rv.body, rv.body_length, huge, a, nullptr, true);
    if ((mode_ & 0x20) && !fields.example.empty() && TestText(fields.example)) return true;
    if ((mode_ & 0x80) && !fields.pronunciation.empty() && TestText(fields.pronunciation)) return true;
    for (const auto& link : fields.links) {
        const uint8_t* s = link->raw_bytes().data();
        const uint32_t n = static_cast<uint32_t>(link->raw_bytes().size());
        if (n <= 4) continue;
        if ((mode_ & 0x200) && TestText(DecodeText(s + 4, n - 4))) return true;
        if ((mode_ & 0x400) && link->kind() == kLinkFile) {
            // The path follows the title's NUL and the head, whose first
            // word is the head's own length.
            const auto* nul = static_cast<const uint8_t*>(std::memchr(s + 4, 0, n - 4));
            if (!nul) continue;
            // With a two-byte title at 4 and its NUL at 6, the head starts at 7; a head length of
            // 10 puts the path at 17. The length word must lie inside the bytes before it is read.
            size_t head = static_cast<size_t>(nul + 1 - s);
            if (head + 2 > n) continue;
            size_t path = head + ReadLE16(s + head);
            if (ReadLE16(s + head) >= 2 && path < n && TestText(DecodeText(s + path, n - path))) return true;
        }
    }
    return false;
}

// The word comes from cursor_key_, so the cursor must already stand on the record. Either output
// may be null.
int IndexData::Hit(const RecordView& rv, bool huge, std::string* key, Japa* record) {
    if (key) key->assign(reinterpret_cast<const char*>(cursor_key_));
    if (record) record->Decode(rv.body, rv.body_length, huge, rv.attribute, LinkOwner());
    return 1;
}

// Finds the cursor's place again by its key when bit 4 of invalid_ says that the old offset may no
// longer hold. Forwards it settles on the last record not above the key, backwards on the first
// not below it. If "cat" is gone from between "bat" and "cow", a forward step continues from "bat"
// to "cow", a backward one from "cow" to "bat".
void IndexData::Relocate(bool forward) {
    invalid_ &= ~4;
    const int count = index_->Count();
    // A cursor between blocks has no key to look up; its entry is kept within the current count.
    if (cursor_offset_ < 2 || !cursor_key_[0] || count == 0) {
        if (cursor_entry_ > count) cursor_entry_ = count;
        cursor_offset_ = -1;
        return;
    }
    const int entry = index_->Find(cursor_key_);
    if (LoadEntry(entry) < 0) {
        cursor_entry_ = entry;
        cursor_offset_ = -1;
        return;
    }
    cursor_entry_ = entry;
    TDataBuf* b = buf();
    BlockRecordWalker w(b->image(), b->ImageBytes());
    RecordView rv;
    uint8_t previous[kMaxKeyBytes + 4] = {0};
    int32_t before = -1;
    if (b->IsLongForm()) {
        if (w.LongRecord(&rv) != 1) {
            cursor_offset_ = -1;
            return;
        }
        const int c = KeyCompare(w.key(), cursor_key_);
        if (c == 0) {
            cursor_offset_ = 2;
        } else if (forward) {
            // A lone record below the key has been passed, so the cursor stands on it. One above
            // it is still to come, so the cursor goes in front of the block.
            cursor_offset_ = c < 0 ? 2 : -1;
            if (c > 0) cursor_entry_ = entry - 1;
        } else {
            cursor_offset_ = c > 0 ? 2 : static_cast<int32_t>(rv.next_offset);
        }
        return;
    }
    while (w.Next(&rv) == 1) {
        int c = KeyCompare(w.key(), cursor_key_);
        if (c == 0 || (c > 0 && !forward)) {
            cursor_offset_ = static_cast<int32_t>(rv.offset);
            std::memcpy(cursor_key_, w.key(), w.key_length() + 1);
            return;
        }
        if (c > 0) break;
        before = static_cast<int32_t>(rv.offset);
        std::memcpy(previous, w.key(), w.key_length() + 1);
    }
    if (forward) {
        // All records of the block lie above the key, so the gap before the block makes its first
        // record the next one.
        if (before < 0) {
            cursor_entry_ = entry - 1;
            cursor_offset_ = -1;
            cursor_key_[0] = 0;
        } else {
            cursor_offset_ = before;
            std::memcpy(cursor_key_, previous, KeyLen(previous) + 1);
        }
    } else {
        cursor_offset_ = static_cast<int32_t>(w.offset());  // the end marker
    }
}

// Returns 1 for a hit, 0 when the rest of a block was tested without one, -2 at the end or past
// the prefix, and -1 for an error. After a 0 the cursor stands at the block's end and a further
// call goes on with the next block.
int IndexData::StepNext(std::string* key, Japa* record) {
    // Bit 1 blocks stepping until the search is set up or positioned again, which clears invalid_.
    if (invalid_ & 1) return -1;
    if (!index_) {
        error_ = kErrNotOpen;
        return -1;
    }
    if (invalid_ & 4) Relocate(true);
    const int count = index_->Count();
    RecordView rv;
    int32_t at = -1;  // the offset to test next in the cursor's block
    if (cursor_entry_ >= 0 && cursor_entry_ < count && cursor_offset_ >= 2) {
        if (LoadEntry(cursor_entry_) < 0) return -1;
        TDataBuf* b = buf();
        if (!b->IsLongForm()) {
            const uint32_t size = b->ImageBytes();
            const uint32_t o = static_cast<uint32_t>(cursor_offset_);
            const uint32_t n = o + 2 <= size ? ReadLE16(b->image() + o) : 0;
            // The next record starts behind the length word, two further bytes and n: offset 2
            // with n = 14 leads to 20. A zero length is the end marker, and the search moves to
            // the next entry.
            if (n != 0) at = static_cast<int32_t>(o + 4 + n);
        }
    }
    if (at < 0) {
        if (cursor_entry_ >= count) return -2;
        ++cursor_entry_;
        if (cursor_entry_ >= count) {
            // Parks the cursor behind the last entry: further forward steps keep answering -2, and
            // StepPrev restarts from the last block.
            cursor_entry_ = count;
            cursor_offset_ = 2;
            return -2;
        }
        if (LoadEntry(cursor_entry_) < 0) return -1;
        // The first record of a block shares nothing with the block before, so no earlier key may
        // be carried over.
        cursor_key_[0] = 0;
        TDataBuf* b = buf();
        if (b->IsLongForm()) {
            BlockRecordWalker w(b->image(), b->ImageBytes());
            if (w.LongRecord(&rv) < 0 || w.key_length() > kMaxKey) {
                error_ = kDicErrDamaged;
                return -1;
            }
            std::memcpy(cursor_key_, w.key(), w.key_length() + 1);
            cursor_offset_ = 2;
            if (prefix_) return StartsWith(cursor_key_, prefix_key_) ? Hit(rv, true, key, record) : -2;
            if (Matches(rv, cursor_key_, true)) return Hit(rv, true, key, record);
            cursor_offset_ = static_cast<int32_t>(rv.next_offset);  // the end of its record
            return 0;
        }
        at = 2;
    }
    for (;;) {
        int r = ReadAt(static_cast<uint32_t>(at), cursor_key_, &rv);
        if (r < 0) return -1;
        cursor_offset_ = at;
        if (r == 0) return 0;
        // Keys are in order, so the first one without the prefix ends the search; no later one can
        // have it.
        if (prefix_) return StartsWith(cursor_key_, prefix_key_) ? Hit(rv, false, key, record) : -2;
        if (Matches(rv, cursor_key_, false)) return Hit(rv, false, key, record);
        at = static_cast<int32_t>(rv.next_offset);
    }
}

// Mirrors StepNext with the same answers. A cursor without an offset is first put at its block's
// end and then moved back record by record.
int IndexData::StepPrev(std::string* key, Japa* record) {
    if (invalid_ & 1) return -1;
    if (!index_) {
        error_ = kErrNotOpen;
        return -1;
    }
    if (invalid_ & 4) Relocate(false);
    const int count = index_->Count();
    if (cursor_entry_ >= count) {
        cursor_entry_ = count - 1;
        cursor_offset_ = -1;
    }
    // The cursor stands on the block's first record, so what precedes it is in the entry before.
    if (cursor_entry_ >= 0 && cursor_offset_ >= 0 && cursor_offset_ <= 2) {
        --cursor_entry_;
        cursor_offset_ = -1;
    }
    if (cursor_entry_ < 0) {
        cursor_entry_ = -1;
        cursor_offset_ = -1;
        return -2;
    }
    if (LoadEntry(cursor_entry_) < 0) return -1;
    TDataBuf* b = buf();
    const bool huge = b->IsLongForm();
    if (cursor_offset_ < 0) {
        // Place the cursor at the block's end marker.
        BlockRecordWalker w(b->image(), b->ImageBytes());
        RecordView rv;
        int r = 0;
        if (huge) {
            r = w.LongRecord(&rv) < 0 ? -1 : 0;
            cursor_offset_ = static_cast<int32_t>(rv.next_offset);
        } else {
            while ((r = w.Next(&rv)) == 1) {
            }
            cursor_offset_ = static_cast<int32_t>(w.offset());
        }
        if (r < 0) {
            error_ = kDicErrDamaged;
            return -1;
        }
    }
    for (;;) {
        // The block is used up. The cursor stays at its first record, from where the next call
        // moves to the entry before.
        if (cursor_offset_ <= 2) return 0;
        if (StepBackOne() < 0) return -1;
        BlockRecordWalker w(b->image(), b->ImageBytes());
        RecordView rv;
        int r;
        if (huge) {
            r = w.LongRecord(&rv);
            if (r == 1) std::memcpy(cursor_key_, w.key(), w.key_length() + 1);
        } else {
            // StepBackOne left the record's own key in cursor_key_. ReadAt gets a copy because it
            // writes to the buffer it is given.
            uint8_t key_before[kMaxKeyBytes + 4];
            std::memcpy(key_before, cursor_key_, KeyLen(cursor_key_) + 1);
            r = ReadAt(static_cast<uint32_t>(cursor_offset_), key_before, &rv);
        }
        if (r != 1 || KeyLen(cursor_key_) > kMaxKey) {
            error_ = kDicErrDamaged;
            return -1;
        }
        if (prefix_) return StartsWith(cursor_key_, prefix_key_) ? Hit(rv, huge, key, record) : -2;
        if (Matches(rv, cursor_key_, huge)) return Hit(rv, huge, key, record);
    }
}

int IndexData::NextSearch(std::u16string* word, Japa* record) {
    std::string key;
    int r = StepNext(&key, record);
    // The word is written on a hit alone; after other answers the caller's text keeps its old
    // value.
    if (r == 1 && word) *word = DecodeText(reinterpret_cast<const uint8_t*>(key.data()), key.size());
    return r;
}

int IndexData::PrevSearch(std::u16string* word, Japa* record) {
    std::string key;
    int r = StepPrev(&key, record);
    if (r == 1 && word) *word = DecodeText(reinterpret_cast<const uint8_t*>(key.data()), key.size());
    return r;
}

// Weighs entries by their record counts. The running sums are kept until marked stale. With blocks
// of 10, 30 and 60 records and the cursor in the second, the result is 40 * 100 / 100 = 40: the
// cursor's own block counts in full.
int IndexData::Percent() {
    if (!index_ || index_->Count() == 0 || cursor_entry_ < 0) return 0;
    if (weights_stale_ || weights_.empty()) {
        weights_stale_ = false;
        weights_.clear();
        uint32_t sum = 0;
        for (int i = 0; i < index_->Count(); ++i) {
            int32_t word = buf()->GetCountWord(static_cast<int32_t>(index_->Block(i)));
            // A block without a usable count weighs 1, so every entry moves the percentage's sum
            // forward.
            sum += word > 0 && (word & 0x7FFF) ? static_cast<uint32_t>(word & 0x7FFF) : 1;
            weights_.push_back(sum);
        }
    }
    if (weights_.back() == 0) return static_cast<int>(int64_t{cursor_entry_} * 100 / index_->Count());
    // After the last step the cursor equals the count; it is taken as the last entry, which gives
    // 100.
    const size_t at = std::min<size_t>(static_cast<size_t>(cursor_entry_), weights_.size() - 1);
    return static_cast<int>(uint64_t{weights_[at]} * 100 / weights_.back());
}

}  // namespace qnapiu

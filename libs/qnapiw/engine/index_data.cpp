/*
 * Looks words up in the data blocks an index names and moves a search cursor over their records in
 * both directions. PositionAt leaves a word's place in find_, which ReadFound decodes and Move
 * turns into a cursor. The cursor is s_entry_, s_offset_ and s_key_; StartSearchAt or InitScan
 * resets it and sets the mode by which Next and Prev choose records. Record offsets hold for one
 * block, so LoadEntry has to run for the entry before ReadLoaded reads at them.
 */
#include "engine/index_data.h"

#include <algorithm>
#include <cstring>

#include "dictionary/dic_bytes.h"

namespace qnapiw {
namespace {

// Bytewise order, with the shorter key first when one begins the other: "car" comes before "card".
int CompareKey(const KeyBuf& k, std::string_view w) {
    size_t n = std::min(k.length, w.size());
    int c = std::memcmp(k.bytes, w.data(), n);
    if (c) return c;
    return k.length < w.size() ? -1 : k.length > w.size() ? 1 : 0;
}

inline uint8_t Lower(uint8_t c) { return (c >= 'A' && c <= 'Z') ? static_cast<uint8_t>(c + 32) : c; }

// Case-insensitive comparison of the first n bytes, character by character
// (double-byte characters compared as they are).
bool StartsFolded(const uint8_t* t, size_t tn, const uint8_t* p, size_t n, bool bytewise) {
    if (tn < n) return false;
    for (size_t i = 0; i < n;) {
        size_t bytes = 1;
        // The pattern alone decides where characters begin. CharAt answers 2 just when both bytes
        // lie within n, so t[i + 1] is readable too.
        if (!bytewise) CharAt(p, n, i, &bytes);
        if (bytes == 1) {
            if (Lower(t[i]) != Lower(p[i])) return false;
        } else if (t[i] != p[i] || t[i + 1] != p[i + 1]) {
            return false;
        }
        i += bytes;
    }
    return true;
}

}  // namespace

IndexData::~IndexData() = default;

// The hint, the found place, the cursor and the weights all refer to blocks of the dropped layers,
// so they go with them.
void IndexData::DropLayers() {
    hint_.value = -1;
    index_.reset();
    data_.reset();
    find_ = FindWord{};
    s_entry_ = -1;
    s_offset_ = -1;
    weights_.clear();
}

// The limit handed to Japa::Decode: the largest block, at most 64 × 2^20 bytes, and 0 without
// data.
size_t IndexData::MaxField() const {
    uint64_t n = data_ ? data_->LargestBlock() : 0;
    return static_cast<size_t>(std::min<uint64_t>(n, 64u << 20));
}

int IndexData::LoadEntry(int e) {
    if (data_->Load(index_->value(e)) < 0) {
        error_ = data_->error();
        return -1;
    }
    return 0;
}

// A huge block has its one record at offset 2. Other offsets answer 0 like an end mark, so the
// walks below stop after it without a case of their own.
int IndexData::ReadLoaded(uint32_t at, KeyBuf* key, RecordRef* r) {
    const uint8_t* img = data_->image();
    uint32_t size = data_->image_size();
    int rc;
    if (data_->huge()) rc = at == 2 ? ReadHugeRecord(img, size, key, r) : 0;
    else rc = ReadRecord(img, size, at, key, r);
    if (rc < 0) error_ = kDicErrDamaged;
    return rc;
}

// Finds the first record whose key is not below the word. 1 means find_ stands on it; 0 means all
// keys are smaller or there is no index entry; -1 is an error. After a walk that ends in 0, find_
// keeps the last block and the offset behind its last record.
int IndexData::PositionAt(std::string_view word) {
    if (!index_ || index_->count() == 0) {
        find_ = FindWord{};
        return 0;
    }
    int e = index_->FindEntry(reinterpret_cast<const uint8_t*>(word.data()), word.size());
    if (e != s_entry_) invalid_ |= 2;
    const auto* w = reinterpret_cast<const uint8_t*>(word.data());
    const size_t wn = word.size();
    // A block whose keys are all below the word sends the walk on to the next entry.
    for (;; ++e) {
        if (LoadEntry(e) < 0) return -1;
        find_.entry = e;
        find_.value = index_->value(e);
        find_.prev_shared = 0;
        const uint8_t* img = data_->image();
        const uint32_t size = data_->image_size();
        KeyBuf& key = find_.key;
        key.length = 0;
        key.bytes[0] = 0;
        if (data_->huge()) {
            RecordRef r;
            if (ReadHugeRecord(img, size, &key, &r) < 0) {
                error_ = kDicErrDamaged;
                return -1;
            }
            if (CompareKey(key, word) >= 0) {
                find_.offset = 2;
                return 1;
            }
            find_.offset = r.next;
        } else {
            // Every key the walk passes is below the word and shares exactly
            // m bytes with it: a record that takes more than m bytes of the
            // key before it is below the word as well and is passed by its
            // length alone; the others are compared from their suffix on
            // (their first p bytes are the word's, and p does not pass the
            // key before), and no key is built until the one found.
            const uint32_t start = data_->start();
            // m is the number of bytes the last passed key shares with the word.
            size_t m = 0;
            uint64_t at = start;
            // The hint counts only for this block and when its key is below the word. The walk
            // then starts behind the hinted record, with m worked out again from the hinted key.
            if (hint_.value == find_.value && hint_.offset + 2 <= size && CompareKey(hint_.key, word) < 0) {
                uint32_t n = ReadLE16(img + hint_.offset);
                if (n && uint64_t{hint_.offset} + kHead + n <= size) {
                    at = hint_.offset + kHead + n;
                    while (m < hint_.key.length && m < wn && hint_.key.bytes[m] == w[m]) ++m;
                }
            }
            for (;;) {
                if (at + 2 > size) {
                    error_ = kDicErrDamaged;
                    return -1;
                }
                uint32_t n = ReadLE16(img + at);
                if (n == 0) break;
                if (at + kHead + n > size || n < 2) {
                    error_ = kDicErrDamaged;
                    return -1;
                }
                uint32_t p = img[at + 2];
                // For the word "cart", "cab" is passed with m = 2. "cabin" with prefix 3 then
                // shares the "b" that made "cab" smaller and is skipped unread. "cat" with prefix
                // 2 is compared from its suffix, and as "t" is above "r" it is the one found.
                if (at != start && p > m) {
                    at += kHead + n;
                    continue;
                }
                // No key stands before the first record, so a prefix there has nothing to refer
                // to.
                if (at == start && p != 0) {
                    error_ = kDicErrDamaged;
                    return -1;
                }
                const uint8_t* sfx = img + at + kHead;
                // The suffix leaves room in L for its NUL and one body byte, and the whole key
                // must fit kMaxKey.
                size_t limit = std::min<size_t>(n - 2, kMaxKey - p);
                size_t j = p;
                while (j - p <= limit && sfx[j - p] && j < wn && sfx[j - p] == w[j]) ++j;
                // The comparison stopped at a difference, at the NUL or at the word's end;
                // counting goes on to the NUL for the full suffix length. Passing the limit means
                // no NUL stood where one was due.
                size_t sl = j - p;
                while (sl <= limit && sfx[sl]) ++sl;
                if (sl > limit || p + sl == 0) {
                    error_ = kDicErrDamaged;
                    return -1;
                }
                size_t length = p + sl;
                // The key is below the word when it ended first, as "car" does for "card", or has
                // the smaller byte at j. With j at the word's end the key begins with the word and
                // is the one sought.
                if (j < wn && (j == length || sfx[j - p] < w[j])) {
                    m = j;
                    at += kHead + n;
                    continue;
                }
                // p does not exceed m, so the word's first p bytes are those of the key before and
                // can stand in for them.
                std::memcpy(key.bytes, w, p);
                std::memcpy(key.bytes + p, sfx, sl);
                key.length = length;
                key.bytes[length] = 0;
                find_.offset = static_cast<uint32_t>(at);
                // What BlockEditor::Insert expects as prev_shared when the word goes in at this
                // offset; a block's first record shares nothing.
                find_.prev_shared = at == start ? 0 : static_cast<uint32_t>(m);
                return 1;
            }
            find_.offset = static_cast<uint32_t>(at);
            find_.prev_shared = static_cast<uint32_t>(m);
        }
        key = KeyBuf{};
        if (e + 1 >= index_->count()) return 0;
    }
}

// `own` is the record's own whole key, which serves as well as the preceding one because the
// shared bytes are the same. An end mark is an error here, since a record has to stand at the
// offset. Without `record` the call just checks that it can be read.
int IndexData::DecodeAt(uint32_t offset, const KeyBuf& own, Japa* record) {
    KeyBuf key = own;
    RecordRef r;
    int rc = ReadLoaded(offset, &key, &r);
    if (rc <= 0) {
        error_ = kDicErrDamaged;
        return -1;
    }
    if (!record) return 0;
    if (!record->Decode(data_->image() + r.body_at, r.body_length, data_->huge(), MaxField(), load_filter)) {
        error_ = kDicErrDamaged;
        return -1;
    }
    return 0;
}

// Meant for use after PositionAt answered 1. After a walk that found nothing, find_ points behind
// the last record and DecodeAt reports damage.
int IndexData::ReadFound(Japa* record) {
    if (!index_ || find_.entry < 0 || find_.entry >= index_->count()) {
        error_ = kErrEmpty;
        return -1;
    }
    if (LoadEntry(find_.entry) < 0) return -1;
    return DecodeAt(find_.offset, find_.key, record);
}

int IndexData::StartSearchAt(std::string_view text, uint32_t flags, SearchMatcher* matcher) {
    s_entry_ = -1;
    s_offset_ = -1;
    matcher_ = (flags & (kSearchMatcher | kSearchMatcher2)) ? matcher : nullptr;
    flags_ = flags;
    mode_ = flags & 0x7FF;
    invalid_ = 0;
    finder_.reset();
    search_text_.assign(text);
    // Keys ascend, so a case-sensitive search for words beginning with the text can jump to the
    // first candidate and stop at the first key that differs, without testing the whole index.
    prefix_ = (flags & kSearchAtStart) && mode_ == kSearchWord && !(flags & (kSearchIgnoreCase | kSearchMatcher));
    if (mode_ == kModeLevel) {
        // One or two digits give the range in either order: "73" means 3 to 7 and "5" means 5
        // alone.
        int a = text.size() > 0 ? text[0] - '0' : 0;
        int b = text.size() > 1 ? text[1] - '0' : a;
        level_min_ = std::clamp(std::min(a, b), 0, 15);
        level_max_ = std::clamp(std::max(a, b), 0, 15);
    } else if (!text.empty()) {
        finder_.emplace(text, (flags & kSearchIgnoreCase) != 0);
    }
    if (prefix_) {
        matcher_ = nullptr;
        // Puts the cursor before the first candidate, so the first Next answers that record.
        if (Move(text, false, true) < 0) return -1;
    }
    return 0;
}

// A matcher takes precedence over the text. Without one, an empty search text matches nothing.
bool IndexData::TestText(const char* text, size_t n) {
    if (matcher_) return matcher_->Match(text, n);
    if (search_text_.empty()) return false;
    const auto* t = reinterpret_cast<const uint8_t*>(text);
    const auto* p = reinterpret_cast<const uint8_t*>(search_text_.data());
    size_t pn = search_text_.size();
    bool fold = flags_ & kSearchIgnoreCase;
    if (flags_ & kSearchAtStart) {
        if (fold) return StartsFolded(t, n, p, pn, (flags_ & kSearchByteFold) != 0);
        return n >= pn && std::memcmp(t, p, pn) == 0;
    }
    if (!finder_) return false;
    return (fold ? finder_->FindFolded(t, n) : finder_->FindExact(t, n)) != nullptr;
}

// The tests that need just the attribute byte, the key or the raw translation come first; the
// record is decoded when they have not decided and a field search is wanted. body[0] exists
// because the readers refuse a record without a body byte.
bool IndexData::Matches(const RecordRef& r, const KeyBuf& key) {
    const uint8_t* body = data_->image() + r.body_at;
    uint8_t attr = body[0];
    switch (mode_) {
        case kModeMark1: return attr & 0x20;
        case kModeMark2: return attr & 0x40;
        case kModeLevel: return (attr & 0x0F) >= level_min_ && (attr & 0x0F) <= level_max_;
        case kModeQuestion: return r.body_length > 1 && body[1] == '?';
        case kModeAll: return true;
        default: break;
    }
    if ((mode_ & kSearchWord) && TestText(reinterpret_cast<const char*>(key.bytes), key.length)) return true;
    if (mode_ & kSearchTranslation) {
        size_t n = r.body_length - 1;
        // With bit 0x10 the translation ends at its NUL and further fields may follow; without it
        // the text fills the body.
        if (attr & 0x10) {
            const void* nul = std::memchr(body + 1, 0, n);
            if (nul) n = static_cast<size_t>(static_cast<const uint8_t*>(nul) - (body + 1));
        }
        if (TestText(reinterpret_cast<const char*>(body + 1), n)) return true;
    }
    constexpr uint32_t kFieldModes = kSearchExample | kSearchPronunciation | kSearchObjectTitle | kSearchFileName;
    if (!(mode_ & kFieldModes) || !(attr & 0x10)) return false;
    Japa j;
    j.Decode(body, r.body_length, data_->huge(), MaxField());
    if ((mode_ & kSearchExample) && !j.example.empty() && TestText(j.example.data(), j.example.size())) return true;
    if ((mode_ & kSearchPronunciation) && !j.pronunciation.empty() &&
        TestText(j.pronunciation.data(), j.pronunciation.size()))
        return true;
    for (const JLink& l : j.links) {
        // The title starts at byte 4 and ends at a NUL or the end of the data.
        if ((mode_ & kSearchObjectTitle) && l.data.size() > 4) {
            const char* t = l.data.data() + 4;
            size_t n = strnlen(t, l.data.size() - 4);
            if (TestText(t, n)) return true;
        }
        if ((mode_ & kSearchFileName) && l.kind == 2 && l.data.size() > 7) {
            // A signed distance counted from byte 5, so 9 means position 14. Positions outside the
            // data are passed over.
            int16_t rel = static_cast<int16_t>(ReadLE16(reinterpret_cast<const uint8_t*>(l.data.data()) + 5));
            int64_t at = 5 + int64_t{rel};
            if (at >= 0 && static_cast<size_t>(at) < l.data.size()) {
                const char* t = l.data.data() + at;
                if (TestText(t, strnlen(t, l.data.size() - static_cast<size_t>(at)))) return true;
            }
        }
    }
    return false;
}

// The cursor moves before the body is decoded, so after a failed decode the next call goes on from
// this record instead of an earlier one.
int IndexData::Hit(int e, uint32_t at, const KeyBuf& key, std::string* word, Japa* record) {
    s_entry_ = e;
    s_offset_ = at;
    s_key_ = key;
    if (word) *word = key.str();
    if (record) {
        KeyBuf k = key;
        RecordRef r;
        // Read again for the body (the key is already whole).
        if (ReadLoaded(at, &k, &r) <= 0 && !data_->huge()) {
            // at is a record of the loaded block: only damage gets here.
            return -1;
        }
        if (!record->Decode(data_->image() + r.body_at, r.body_length, data_->huge(), MaxField(), load_filter)) {
            error_ = kDicErrDamaged;
            return -1;
        }
    }
    return 1;
}

// Answers 1 for a hit, 0 at the end of a block (call again to go on), -2 past the last block and
// -1 on an error. An entry of -1 stands before the first block, the entry count behind the last
// one, and an offset of -1 before the first record of its block.
int IndexData::Next(std::string* word, Japa* record) {
    if (invalid_ & 1) return -1;
    if (!index_) return -2;
    int count = index_->count();
    int e = s_entry_;
    int64_t off = s_offset_;
    if (e < 0) {
        e = 0;
        off = -1;
    }
    if (e >= count) {
        s_entry_ = count;
        s_offset_ = -1;
        return -2;
    }
    if (LoadEntry(e) < 0) return -1;
    invalid_ &= ~2;
    KeyBuf key = s_key_;
    RecordRef r;
    uint32_t at;
    if (off < 0) {
        at = data_->start();
        key = KeyBuf{};
    } else {
        // The current record is read again over its own key, just to learn where the next one
        // starts.
        int rc = ReadLoaded(static_cast<uint32_t>(off), &key, &r);
        if (rc < 0) return -1;
        if (rc == 0) {
            // The block was finished: on to the next one.
            if (e + 1 >= count) {
                s_entry_ = count;
                s_offset_ = -1;
                return -2;
            }
            ++e;
            if (LoadEntry(e) < 0) return -1;
            at = data_->start();
            key = KeyBuf{};
        } else {
            at = r.next;
            key = s_key_;
        }
    }
    for (;;) {
        // The copy leaves `key` as the last record passed, which is the key stored when the block
        // ends.
        KeyBuf k = key;
        int rc = ReadLoaded(at, &k, &r);
        if (rc < 0) return -1;
        if (rc == 0) {
            s_entry_ = e;
            // The cursor stays on the end mark, from which the next call steps into the following
            // block.
            s_offset_ = at;
            s_key_ = key;
            return 0;
        }
        if (prefix_) {
            // Matching keys stand together, so the first that differs ends the search. The cursor
            // is left on it, and Prev can go back to the matches from there.
            if (k.length < search_text_.size() || std::memcmp(k.bytes, search_text_.data(), search_text_.size()) != 0) {
                s_entry_ = e;
                s_offset_ = at;
                s_key_ = k;
                return -2;
            }
            return Hit(e, at, k, word, record);
        }
        if (Matches(r, k)) return Hit(e, at, k, word, record);
        key = k;
        at = r.next;
    }
}

// Prefix coding can be read forwards only, so the block is walked from its start, its records up
// to the cursor are collected, and they are tested from the last one back. Return values are as in
// Next, with -2 before the first record.
int IndexData::Prev(std::string* word, Japa* record) {
    if (invalid_ & 1) return -1;
    if (!index_) return -2;
    int count = index_->count();
    int e = s_entry_;
    int64_t off = s_offset_;
    if (e > count) e = count;
    if (e < 0 || (e == 0 && off < 0)) {
        s_entry_ = -1;
        s_offset_ = -1;
        return -2;
    }
    // Before block e: go on from the end of block e - 1.
    if (off < 0 || e >= count) {
        --e;
        // Larger than any offset, so the whole block is collected.
        off = INT64_MAX;
    }
    if (LoadEntry(e) < 0) return -1;
    invalid_ &= ~2;
    // The records of the block before the cursor, with their keys.
    struct Step { uint32_t at; KeyBuf key; RecordRef r; };
    std::vector<Step> steps;
    KeyBuf key;
    RecordRef r;
    for (uint32_t at = data_->start();;) {
        int rc = ReadLoaded(at, &key, &r);
        if (rc < 0) return -1;
        if (rc == 0 || at >= off) break;
        steps.push_back({at, key, r});
        at = r.next;
    }
    for (size_t i = steps.size(); i-- > 0;) {
        if (prefix_) {
            const KeyBuf& k = steps[i].key;
            if (k.length < search_text_.size() || std::memcmp(k.bytes, search_text_.data(), search_text_.size()) != 0) {
                s_entry_ = e;
                s_offset_ = steps[i].at;
                s_key_ = k;
                return -2;
            }
            return Hit(e, steps[i].at, k, word, record);
        }
        if (Matches(steps[i].r, steps[i].key)) return Hit(e, steps[i].at, steps[i].key, word, record);
    }
    s_entry_ = e;
    // Nothing matched: the cursor now stands before this block, and the next call takes the one in
    // front of it.
    s_offset_ = -1;
    return 0;
}

// The word is the last key stored, even when the cursor stands on no record. The record is cleared
// first and stays empty in that case.
int IndexData::Current(std::string* word, Japa* record) {
    if (word) *word = s_key_.str();
    if (record) {
        record->Clear();
        if (index_ && s_entry_ >= 0 && s_entry_ < index_->count() && s_offset_ >= 0) {
            if (LoadEntry(s_entry_) < 0) return -1;
            KeyBuf k = s_key_;
            RecordRef r;
            if (ReadLoaded(static_cast<uint32_t>(s_offset_), &k, &r) > 0)
                record->Decode(data_->image() + r.body_at, r.body_length, data_->huge(), MaxField(), load_filter);
        }
    }
    return 0;
}

// With keys "cat", "dog" and "fox", moving to "dog" stands on it and Next gives "fox"; one_before
// stands on "cat", so Next gives "dog". Moving to "eel" also ends on "dog". With to_end the cursor
// stays on the first key not below the word, so Prev gives the one before.
int IndexData::Move(std::string_view word, bool to_end, bool one_before) {
    invalid_ = 0;
    if (word.empty() || !index_ || index_->count() == 0) {
        s_entry_ = to_end && index_ ? index_->count() : -1;
        s_offset_ = -1;
        s_key_ = KeyBuf{};
        return 0;
    }
    int rc = PositionAt(word);
    if (rc < 0) return -1;
    s_entry_ = find_.entry;
    s_offset_ = find_.offset;
    s_key_ = find_.key;
    if (!to_end && (one_before || rc == 0 || CompareKey(find_.key, word) != 0)) {
        if (rc == 0) {
            // Past every key: the cursor stands after the last record.
            s_entry_ = index_->count();
            s_offset_ = -1;
        } else if (find_.offset == data_->start()) {
            // The found record opens its block, so the cursor goes before it; Next then starts
            // with an empty key, whatever s_key_ holds.
            s_offset_ = -1;
        } else {
            // The record before the found one, with its key.
            KeyBuf key, before_key;
            RecordRef r;
            uint32_t at = data_->start(), before = at;
            // A record cannot be reached backwards, so the walk keeps the last one seen before the
            // found offset.
            while (at < find_.offset && ReadLoaded(at, &key, &r) > 0) {
                before = at;
                before_key = key;
                at = r.next;
            }
            s_offset_ = before;
            s_key_ = before_key;
        }
    }
    // PositionAt may have set a bit when it left the cursor's block; the cursor has been placed
    // anew.
    invalid_ = 0;
    return 0;
}

// Places the cursor before the first record of block n. A number outside the index leaves it where
// it was.
int IndexData::DirectJump(int n) {
    if (!index_ || n >= index_->count() || n < 0) return 0;
    s_entry_ = n;
    s_offset_ = -1;
    return 1;
}

void IndexData::InitScan() {
    s_entry_ = -1;
    s_offset_ = -1;
    search_text_.clear();
    finder_.reset();
    invalid_ = 0;
    prefix_ = false;
    // Accepts each record before any text or matcher is looked at, so a matcher left from an
    // earlier search has no effect.
    mode_ = kModeAll;
    flags_ = kModeAll;
}

int IndexData::NextScan(std::string* word, std::string* text) {
    if (invalid_ & 1) return -1;
    invalid_ = 0;
    for (;;) {
        std::string w;
        Japa* none = nullptr;
        int rc = Next(&w, none);
        // The end of a block is passed over here, so callers see just 1, -1 and -2.
        if (rc == 0) continue;
        if (rc != 1) return rc;
        if (word) *word = w;
        if (text) {
            KeyBuf k = s_key_;
            RecordRef r;
            if (ReadLoaded(static_cast<uint32_t>(s_offset_), &k, &r) <= 0) return -1;
            // Skips the attribute byte and takes the raw text without decoding the record, up to a
            // NUL or 3000 bytes.
            const char* body = reinterpret_cast<const char*>(data_->image() + r.body_at + 1);
            size_t n = std::min<size_t>(strnlen(body, r.body_length - 1), 3000);
            text->assign(body, n);
        }
        return 1;
    }
}

int IndexData::GetPercent() {
    if (!index_ || index_->count() == 0) return 0;
    int count = index_->count();
    if (s_entry_ < 0) return 0;
    if (s_entry_ >= count) return 100;
    // Running sums over the blocks, built again when the number of entries has changed.
    if (weights_.size() != static_cast<size_t>(count)) {
        weights_.clear();
        uint32_t total = 0;
        for (int i = 0; i < count; ++i) {
            total += gen4_ ? data_->SpanOf(index_->value(i)) : 1;
            weights_.push_back(total);
        }
    }
    uint64_t total = weights_.back();
    if (total == 0) return s_entry_ * 100 / count;
    // Counts the blocks before the cursor's own. Spans 1, 1 and 2 give sums 1, 2 and 4, so
    // anywhere in the third block the answer is 2 × 100 / 4 = 50.
    uint64_t upto = s_entry_ > 0 ? weights_[static_cast<size_t>(s_entry_ - 1)] : 0;
    return static_cast<int>(upto * 100 / total);
}

}  // namespace qnapiw

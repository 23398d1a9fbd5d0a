/*
 * Reads, measures and rewrites the prefix-coded record chain of one block image in memory.
 * ReadRecord carries one KeyBuf from record to record, so a walk has to begin at a record with
 * prefix 0 or with the preceding key in the buffer. CollectRecords turns a chain into whole
 * records; LaidOutSize and LayOut do the reverse and choose prefixes alike, so the measured size
 * is the written one. BlockEditor finds the end mark, recodes the record after the change and
 * moves the tail together with the mark.
 */
#include "engine/block_records.h"

#include <algorithm>
#include <cstring>

#include "dictionary/dic_bytes.h"

namespace qnapiw {

// Keys past kMaxKey bytes are cut; the array has one byte more for the NUL. With n = 0 nothing is
// read from k.
void KeyBuf::Set(const uint8_t* k, size_t n) {
    length = std::min(n, kMaxKey);
    if (length) std::memcpy(bytes, k, length);
    bytes[length] = 0;
}

// The key is input and output: its first `prefix` bytes stay and the suffix goes behind them, so
// "abcd" followed by prefix 2 and suffix "x" gives "abx". Key and r are written after the last
// check, so 0 and -1 leave both unchanged.
int ReadRecord(const uint8_t* img, uint32_t size, uint32_t offset, KeyBuf* key, RecordRef* r) {
    // Fewer than two bytes left count as the end, not as damage. The sum is 64-bit, so an offset
    // near the top of the range cannot wrap past the check.
    if (uint64_t{offset} + 2 > size) return 0;
    uint32_t n = ReadLE16(img + offset);
    if (n == 0) return 0;
    if (uint64_t{offset} + kHead + n > size) return -1;
    uint8_t prefix = img[offset + 2];
    // A larger prefix would take in bytes the preceding key does not have.
    if (prefix > key->length) return -1;
    const uint8_t* suffix = img + offset + kHead;
    const auto* nul = static_cast<const uint8_t*>(std::memchr(suffix, 0, n));
    if (!nul) return -1;
    uint32_t sl = static_cast<uint32_t>(nul - suffix);
    // The body holds at least its attribute byte; a key is never empty.
    if (sl + 2 > n || prefix + sl > kMaxKey || prefix + sl == 0) return -1;
    std::memcpy(key->bytes + prefix, suffix, sl);
    key->length = prefix + sl;
    key->bytes[key->length] = 0;
    // L counts suffix, NUL and body. With offset 0, L = 10 and a 3-byte suffix, the body starts at
    // 7, is 6 bytes long and the next head is at 13.
    r->offset = offset;
    r->length = n;
    r->prefix = prefix;
    r->suffix_at = offset + kHead;
    r->suffix_length = sl;
    r->body_at = offset + kHead + sl + 1;
    r->body_length = n - sl - 1;
    r->next = offset + kHead + n;
    return 1;
}

// The key is stored whole, so what the buffer held before does not matter. The length is at 2, one
// more head byte at 6 and the key at 7.
int ReadHugeRecord(const uint8_t* img, uint32_t size, KeyBuf* key, RecordRef* r) {
    if (size < 2 + kHugeHead + 2) return -1;
    uint32_t n = ReadLE32(img + 2);
    if (n < 2 || uint64_t{n} + 2 + kHugeHead > size) return -1;
    const uint8_t* k = img + 2 + kHugeHead;
    const auto* nul = static_cast<const uint8_t*>(std::memchr(k, 0, n));
    if (!nul) return -1;
    uint32_t kl = static_cast<uint32_t>(nul - k);
    if (kl == 0 || kl > kMaxKey || kl + 2 > n) return -1;
    key->Set(k, kl);
    r->offset = 2;
    r->length = n;
    r->prefix = 0;
    r->suffix_at = 2 + kHugeHead;
    r->suffix_length = kl;
    r->body_at = 2 + kHugeHead + kl + 1;
    r->body_length = n - kl - 1;
    r->next = 2 + kHugeHead + n;
    return 1;
}

// The cap of 255 is there because the count is stored in one byte.
uint32_t CommonPrefix(const uint8_t* a, size_t an, const uint8_t* b, size_t bn) {
    size_t n = std::min({an, bn, size_t{255}});
    size_t i = 0;
    while (i < n && a[i] == b[i]) ++i;
    return static_cast<uint32_t>(i);
}

// Appends to out and offsets without clearing them; after a false answer they still hold the
// records read before the damage. The buffer starts empty, so `start` has to be a record with
// prefix 0.
bool CollectRecords(const uint8_t* img, uint32_t size, uint32_t start, std::vector<WholeRecord>* out,
                    std::vector<uint32_t>* offsets) {
    KeyBuf key;
    RecordRef r;
    for (uint32_t at = start;;) {
        int rc = ReadRecord(img, size, at, &key, &r);
        if (rc < 0) return false;
        if (rc == 0) return true;
        if (offsets) offsets->push_back(at);
        out->push_back({key.str(), std::string(reinterpret_cast<const char*>(img + r.body_at), r.body_length)});
        at = r.next;
    }
}

// Record `from` is coded with prefix 0 because it will open a block. "abc" and "abd" with 4-byte
// bodies take 3+3+1+4 = 11 and 3+1+1+4 = 9 bytes, 20 together.
uint32_t LaidOutSize(const std::vector<WholeRecord>& recs, size_t from, size_t to) {
    uint64_t n = 0;
    for (size_t i = from; i < to; ++i) {
        uint32_t p = i == from ? 0
                               : CommonPrefix(reinterpret_cast<const uint8_t*>(recs[i - 1].key.data()), recs[i - 1].key.size(),
                                              reinterpret_cast<const uint8_t*>(recs[i].key.data()), recs[i].key.size());
        n += kHead + recs[i].key.size() - p + 1 + recs[i].body.size();
    }
    return static_cast<uint32_t>(std::min<uint64_t>(n, 0xFFFFFFFFu));
}

// Checks no bounds: the image needs LaidOutSize bytes plus two for the end mark from `at` on, and
// each suffix, NUL and body together must fit the 16-bit length.
uint32_t LayOut(uint8_t* img, uint32_t at, const std::vector<WholeRecord>& recs, size_t from, size_t to) {
    for (size_t i = from; i < to; ++i) {
        const auto* k = reinterpret_cast<const uint8_t*>(recs[i].key.data());
        uint32_t p = i == from ? 0
                               : CommonPrefix(reinterpret_cast<const uint8_t*>(recs[i - 1].key.data()),
                                              recs[i - 1].key.size(), k, recs[i].key.size());
        size_t sl = recs[i].key.size() - p;
        WriteLE16(img + at, static_cast<uint32_t>(sl + 1 + recs[i].body.size()));
        img[at + 2] = static_cast<uint8_t>(p);
        std::memcpy(img + at + kHead, k + p, sl);
        img[at + kHead + sl] = 0;
        std::memcpy(img + at + kHead + sl + 1, recs[i].body.data(), recs[i].body.size());
        at += static_cast<uint32_t>(kHead + sl + 1 + recs[i].body.size());
    }
    WriteLE16(img + at, 0);
    return at;
}

// The image must have HugeRecordBytes bytes. A 3-byte key and 10-byte body give n = 14; the
// closing zero word ends at 25, and the answer is 23 as it leaves out the first two bytes.
uint32_t PutHugeRecord(uint8_t* img, const uint8_t* key, size_t kl, const uint8_t* body, size_t bl) {
    uint32_t n = static_cast<uint32_t>(kl + 1 + bl);
    WriteLE32(img + 2, n);
    img[6] = 0;
    std::memcpy(img + 7, key, kl);
    img[7 + kl] = 0;
    std::memcpy(img + 8 + kl, body, bl);
    WriteLE32(img + 7 + n, 0);
    return kHugeHead + n + 4;
}

int64_t BlockEditor::End(uint32_t from) const {
    // Lengths only: the records' keys were checked by whoever read them.
    uint64_t at = from > start_ ? from : start_;
    for (;;) {
        // Unlike ReadRecord, a chain that runs out without an end mark is damaged here: the edits
        // move the mark along and need its place.
        if (at + 2 > size_) return -1;
        uint32_t n = ReadLE16(img_ + at);
        if (n == 0) return static_cast<int64_t>(at);
        if (at + kHead + n > size_) return -1;
        at += kHead + n;
    }
}

int BlockEditor::Count() const {
    int count = 0;
    for (uint64_t at = start_; at + 2 <= size_;) {
        uint32_t n = ReadLE16(img_ + at);
        if (n == 0 || at + kHead + n > size_) break;
        at += kHead + n;
        ++count;
    }
    return count;
}

// Nothing in the image changes before the last check, so -1 and -2 leave it as it was. Key and
// body must not point into the part that moves, since they are copied after the move.
int BlockEditor::Insert(uint32_t offset, uint32_t prev_shared, const KeyBuf& next_key, const uint8_t* key, size_t kl,
                        const uint8_t* body, uint32_t bl, uint32_t* growth, int64_t known_end) {
    int64_t end = known_end >= 0 && known_end + 2 <= size_ && ReadLE16(img_ + known_end) == 0 ? known_end : End(offset);
    if (end < 0 || offset > end) return -1;
    uint32_t p = offset == start_ ? 0 : std::min<uint32_t>({prev_shared, 255, static_cast<uint32_t>(kl)});
    uint32_t size = static_cast<uint32_t>(kHead + kl - p + 1 + bl);
    // The record that follows is coded against the new key now.
    KeyBuf check = next_key;
    RecordRef next;
    // The next record is read over its own key: its shared bytes are already in place, so the same
    // key must come out. Another length means next_key does not belong to this offset.
    int has_next = ReadRecord(img_, size_, offset, &check, &next);
    if (has_next < 0 || (has_next && check.length != next_key.length)) return -1;
    uint32_t p2 = 0, delta = 0;
    // Putting "abc" between "aa" and "abd" raises the prefix of "abd" from 1 to 2, so delta is 1
    // and its suffix shrinks from "bd" to "d".
    if (has_next) {
        p2 = CommonPrefix(key, kl, next_key.bytes, next_key.length);
        if (p2 < next.prefix) p2 = next.prefix;  // never shorter than before (the keys ascend)
        delta = p2 - next.prefix;
    }
    if (delta >= size) return -1;
    uint64_t need = uint64_t{static_cast<uint64_t>(end)} + 2 + size - delta;
    if (need > size_) {
        *growth = static_cast<uint32_t>(size - delta);
        return -2;
    }
    if (has_next) {
        // Drop the bytes the next suffix now shares, then move the tail.
        uint32_t tail_from = next.suffix_at + delta;
        // The move comes first because the new record is written over the old head of the next
        // one.
        std::memmove(img_ + offset + size + kHead, img_ + tail_from, static_cast<size_t>(end + 2 - tail_from));
        WriteLE16(img_ + offset + size, next.length - delta);
        img_[offset + size + 2] = static_cast<uint8_t>(p2);
    } else {
        std::memmove(img_ + offset + size, img_ + offset, static_cast<size_t>(end + 2 - offset));
    }
    WriteLE16(img_ + offset, size - kHead);
    img_[offset + 2] = static_cast<uint8_t>(p);
    std::memcpy(img_ + offset + kHead, key + p, kl - p);
    img_[offset + kHead + kl - p] = 0;
    std::memcpy(img_ + offset + kHead + kl - p + 1, body, bl);
    last_end_ = end + size - delta;
    return 0;
}

// The key stays, so the neighbours' prefix counts remain valid and just the length, the body and
// the tail change.
int BlockEditor::Replace(uint32_t offset, const uint8_t* body, uint32_t bl, uint32_t* growth) {
    int64_t end = End();
    KeyBuf scratch;
    scratch.length = kMaxKey;  // any prefix is accepted here
    RecordRef r;
    if (end < 0 || ReadRecord(img_, size_, offset, &scratch, &r) <= 0) return -1;
    int64_t diff = int64_t{bl} - r.body_length;
    if (end + 2 + diff > size_) {
        *growth = static_cast<uint32_t>(diff);
        return -2;
    }
    if (uint64_t{r.suffix_length} + 1 + bl > 0xFFFF) return -1;
    std::memmove(img_ + r.body_at + bl, img_ + r.next, static_cast<size_t>(end + 2 - r.next));
    std::memcpy(img_ + r.body_at, body, bl);
    WriteLE16(img_ + offset, r.suffix_length + 1 + bl);
    // A body going from 10 to 6 bytes pulls the tail down by 4 and leaves 4 old bytes behind the
    // end mark, which are zeroed.
    if (diff < 0) std::memset(img_ + end + 2 + diff, 0, static_cast<size_t>(-diff));
    return 0;
}

// `key` must be the erased record's whole key, because the next record's shared bytes are taken
// from it.
int BlockEditor::Erase(uint32_t offset, const KeyBuf& key) {
    int64_t end = End();
    KeyBuf scratch;
    scratch.length = kMaxKey;
    RecordRef r;
    if (end < 0 || ReadRecord(img_, size_, offset, &scratch, &r) <= 0) return -1;
    KeyBuf next_key = key;
    RecordRef nx;
    int has_next = ReadRecord(img_, size_, r.next, &next_key, &nx);
    if (has_next < 0) return -1;
    uint32_t removed;
    if (has_next) {
        // The next record takes the erased head's place and keeps the key
        // bytes it would lose.
        uint32_t q = std::min<uint32_t>(r.prefix, nx.prefix);
        uint32_t extra = nx.prefix - q;
        if (uint64_t{nx.length} + extra > 0xFFFF) return -1;
        std::string head(kHead + extra, '\0');
        WriteLE16(reinterpret_cast<uint8_t*>(head.data()), nx.length + extra);
        head[2] = static_cast<char>(q);
        std::memcpy(head.data() + kHead, next_key.bytes + q, extra);
        uint32_t rest_from = nx.suffix_at;
        uint32_t new_rest = offset + kHead + extra;
        std::memmove(img_ + new_rest, img_ + rest_from, static_cast<size_t>(end + 2 - rest_from));
        std::memcpy(img_ + offset, head.data(), head.size());
        removed = rest_from - new_rest;
    } else {
        WriteLE16(img_ + offset, 0);
        removed = r.next - offset;
    }
    std::memset(img_ + end + 2 - removed, 0, removed);
    return 0;
}

}  // namespace qnapiw

/*
 * Keeps the index area of a dictionary in memory as a sorted list of block values and first keys.
 * Read parses and checks the area, FindEntry picks the block for a word, and the editing methods
 * change the list and set changed_, after which Write stores the area again from its start. Each
 * edit also keeps used_ current, since the room checks compare it with area_. Grow must go with
 * the matching shift of the data area, because it renumbers the block values.
 */
#include "engine/qarn_index.h"

#include <algorithm>
#include <cstring>

#include "dictionary/dic_bytes.h"
#include "dictionary/file_buf.h"
#include "engine/legacy_layout.h"

namespace qnapiw {
namespace {

int Compare(const std::string& a, const uint8_t* b, size_t bn) {
    size_t n = std::min(a.size(), bn);
    // memcmp orders by unsigned bytes; on a common prefix the shorter key comes first, so "ab"
    // stands before "abc".
    int c = std::memcmp(a.data(), b, n);
    if (c) return c;
    return a.size() < bn ? -1 : a.size() > bn ? 1 : 0;
}

}  // namespace

int QarnIndex::Read(uint64_t offset, uint32_t size, uint32_t announced, bool wide,
                    const std::function<bool(uint32_t)>& valid) {
    offset_ = offset;
    area_ = size;
    used_ = 0;
    changed_ = false;
    entries_.clear();
    uint32_t cap = announced;
    if (cap == 0 || (!gen4_ && cap > kMaxEntries23) || (gen4_ && cap > kMaxEntries4)) cap = 256;
    std::vector<uint8_t> area;
    try {
        area.resize(size);
    } catch (const std::bad_alloc&) {
        *error_ = 2;
        return -1;
    }
    if (size) {
        int64_t file_size = file_->Size();
        // An area that runs past the end of the file is refused before anything is parsed.
        if (file_size < 0 || offset + size > static_cast<uint64_t>(file_size)) {
            *error_ = kDicErrDamaged;
            return -1;
        }
        if (file_->ReadAt(static_cast<int64_t>(offset), area.data(), size) != static_cast<int32_t>(size)) {
            *error_ = kDicErrRead;
            return -1;
        }
    }
    size_t width = wide ? 4 : 2;
    size_t at = 0;
    // At least one key byte must remain behind the value, so the search for the NUL starts inside
    // the area.
    while (entries_.size() < cap && at + width < size) {
        uint32_t value = wide ? ReadLE32(area.data() + at) : ReadLE16(area.data() + at);
        const uint8_t* key = area.data() + at + width;
        const auto* nul = static_cast<const uint8_t*>(std::memchr(key, 0, size - at - width));
        size_t kl = nul ? static_cast<size_t>(nul - key) : size - at - width;
        // An empty key ends the list; the zero padding that Write appends reads back as one.
        if (kl == 0) break;
        // A key without its NUL at the area's end, one too long, one out of
        // order, or a block outside the data area: the index is damaged.
        if (!nul || kl > kMaxKey || !valid(value) ||
            (!entries_.empty() && Compare(entries_.back().key, key, kl) >= 0)) {
            entries_.clear();
            *error_ = kDicErrDamaged;
            return -1;
        }
        entries_.push_back({value, std::string(reinterpret_cast<const char*>(key), kl)});
        // A key of 3 bytes counts 8, though it takes 6 in the 16-bit form, so a switch to the wide
        // form needs no new reckoning.
        used_ += static_cast<uint32_t>(kl + 5);
        at += width + kl + 1;
    }
    return 0;
}

bool QarnIndex::NeedsWide() const {
    if (!gen4_) return false;
    return std::any_of(entries_.begin(), entries_.end(), [](const Entry& e) { return e.value > 0xFFFF; });
}

int QarnIndex::Write(bool wide) {
    std::vector<uint8_t> out;
    out.reserve(used_ + 8);
    size_t width = wide ? 4 : 2;
    for (const Entry& e : entries_) {
        uint8_t v[4];
        WriteLE32(v, e.value);
        // Little-endian order puts the low bytes first, so the narrow form copies the low 16 bits.
        // The caller must pick the wide form when NeedsWide says so.
        out.insert(out.end(), v, v + width);
        out.insert(out.end(), e.key.begin(), e.key.end());
        out.push_back(0);
    }
    // Zeros behind the last entry keep Read from taking older bytes there for another entry; less
    // is added when the area has less room left.
    size_t pad = std::min<size_t>(gen4_ ? 4 : 3, area_ > out.size() ? area_ - out.size() : 0);
    out.insert(out.end(), pad, 0);
    // Checked before the write, so an index that doesn't fit leaves the file unchanged.
    if (out.size() > area_) {
        *error_ = kDicErrLimit;
        return -1;
    }
    if (!out.empty() && file_->WriteAt(static_cast<int64_t>(offset_), out.data(), static_cast<uint32_t>(out.size())) < 0)
        return -1;
    changed_ = false;
    return 0;
}

int QarnIndex::FindEntry(const uint8_t* word, size_t length) const {
    if (entries_.empty()) return -1;
    // The last entry whose key is not above the word.
    size_t lo = 0, hi = entries_.size();
    // With keys a, c, e and the word d, the bisection ends at lo = 2 and the result is entry 1,
    // key c.
    while (lo < hi) {
        size_t mid = (lo + hi) / 2;
        if (Compare(entries_[mid].key, word, length) <= 0) lo = mid + 1;
        else hi = mid;
    }
    // A word below the first key belongs into the first block, hence 0 rather than a failure.
    return lo == 0 ? 0 : static_cast<int>(lo - 1);
}

int QarnIndex::InsertEntry(int i, uint32_t value, const std::string& key) {
    // An exact fit is refused too: with 1000 of 1024 bytes used, a key of 19 bytes gives 1024 and
    // fails.
    if (used_ + key.size() + 5 >= area_ || (!gen4_ && entries_.size() >= kMaxEntries23)) {
        *error_ = kDicErrLimit;
        return -1;
    }
    try {
        entries_.insert(entries_.begin() + i, Entry{value, key});
    } catch (const std::bad_alloc&) {
        *error_ = 2;
        return -1;
    }
    used_ += static_cast<uint32_t>(key.size() + 5);
    changed_ = true;
    return 0;
}

void QarnIndex::RemoveEntry(int i) {
    used_ -= static_cast<uint32_t>(entries_[static_cast<size_t>(i)].key.size() + 5);
    entries_.erase(entries_.begin() + i);
    changed_ = true;
}

int QarnIndex::ReplaceKey(int i, const std::string& key) {
    std::string& old = entries_[static_cast<size_t>(i)].key;
    // used_ already contains the old key, so the subtraction can't go below zero.
    if (used_ - old.size() + key.size() >= area_) {
        *error_ = kDicErrLimit;
        return -1;
    }
    used_ = static_cast<uint32_t>(used_ - old.size() + key.size());
    old = key;
    changed_ = true;
    return 0;
}

int QarnIndex::FindByUnit(uint32_t unit, bool gen4) const {
    for (size_t i = 0; i < entries_.size(); ++i)
        if ((gen4 ? entries_[i].value : entries_[i].value & 0xFFF) == unit) return static_cast<int>(i);
    return -1;
}

void QarnIndex::Grow(int32_t units, uint32_t unit) {
    area_ = static_cast<uint32_t>(static_cast<int64_t>(area_) + int64_t{units} * unit);
    // After a gain of 4 units, block 10 is block 6; with -8 it would be 18. Blocks in the first
    // `units` units must have been moved away before, or their values would wrap.
    for (Entry& e : entries_) e.value = static_cast<uint32_t>(static_cast<int64_t>(e.value) - units);
    changed_ = true;
}

}  // namespace qnapiw

/*
 * Walks a block's records with one BlockRecordWalker and keeps a copy of the last good key. When a
 * record fails to decode, the damaged record's key is rebuilt from that copy, and each later
 * offset is tried with a second, throwaway walker. The main walker is moved only once a probe has
 * reached the end mark.
 */
#include "conversion/block_salvage.h"

#include <cstring>

#include "dictionary/dic_bytes.h"

namespace {

// True when `b` sorts strictly before `a`; an empty `b` means no good key yet, so every key
// passes.
bool Below(const uint8_t* a, const std::vector<uint8_t>& b) { return b.empty() || KeyCompare(b.data(), a) < 0; }

}  // namespace

SalvageWalker::SalvageWalker(const uint8_t* image, size_t image_bytes, const uint8_t* upper)
    : image_(image), size_(image_bytes), upper_(upper && upper[0] ? upper : nullptr), walker_(image, image_bytes) {}

int SalvageWalker::Next(RecordView* out) {
    while (!ended_) {
        // Taken before the read, because Resync needs the start of the record that fails.
        uint32_t at = walker_.offset();
        int r = walker_.Next(out);
        if (r > 0) {
            last_.assign(walker_.key(), walker_.key() + walker_.key_length() + 1);
            return 1;
        }
        if (r == 0) break;
        ++damaged_;
        if (!Resync(at)) break;
        ++resynced_;
    }
    ended_ = true;
    return 0;
}

bool SalvageWalker::Resync(uint32_t at) {
    // The damaged record's own key: its prefix count and suffix must read.
    if (uint64_t{at} + 5 > size_) return false;
    // last_ includes its terminating NUL, which a shared prefix cannot cover.
    size_t last_length = last_.empty() ? 0 : last_.size() - 1;
    uint8_t prefix = image_[at + 2];
    if (prefix > last_length) return false;
    const uint8_t* suffix = image_ + at + 4;
    const auto* nul = static_cast<const uint8_t*>(std::memchr(suffix, 0, size_ - at - 4));
    if (!nul) return false;
    size_t suffix_length = static_cast<size_t>(nul - suffix);
    if (suffix_length == 0 || prefix + suffix_length > kMaxKeyBytes) return false;
    // With last good key "abcd", prefix count 2 and suffix "xy", the base becomes "abxy".
    std::vector<uint8_t> base(last_.begin(), last_.begin() + prefix);
    base.insert(base.end(), suffix, nul);
    base.push_back(0);
    if (!Below(base.data(), last_)) return false;
    if (upper_ && KeyCompare(base.data(), upper_) >= 0) return false;
    // The next record starts behind the damaged record's key.
    uint32_t from = static_cast<uint32_t>(nul - image_) + 1;
    for (uint32_t y = from; uint64_t{y} + 4 <= size_; ++y) {
        if (!CleanFrom(y, base)) continue;
        walker_.Seek(y, base.data(), base.size() - 1);
        // The damaged record is not returned, but its key is the one the next record's prefix
        // count refers to.
        last_ = base;
        return true;
    }
    return false;
}

bool SalvageWalker::CleanFrom(uint32_t offset, const std::vector<uint8_t>& base) const {
    BlockRecordWalker probe(image_, size_);
    probe.Seek(offset, base.data(), base.size() - 1);
    std::vector<uint8_t> previous = base;
    int records = 0;
    for (;;) {
        int r = probe.Next(nullptr);
        if (r < 0) return false;
        if (r == 0) break;
        if (!Below(probe.key(), previous)) return false;
        if (upper_ && KeyCompare(probe.key(), upper_) >= 0) return false;
        previous.assign(probe.key(), probe.key() + probe.key_length() + 1);
        ++records;
    }
    // A real end mark, not the end of the image.
    return records > 0 && uint64_t{probe.offset()} + 2 <= size_;
}

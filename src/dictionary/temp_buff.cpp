/*
 * Parks block copies in a vector in arrival order and finds them by a linear scan for their
 * number. Both ways of taking a block end in Take, which removes it only once the caller's copy
 * exists. The dictionary base and the bit count are independent of this.
 */
#include "dictionary/temp_buff.h"

#include <cstring>
#include <new>

#include "dictionary/dic_bytes.h"

int TempBuff::Add(const uint8_t* block, int32_t number, uint32_t length) {
    if (Count() >= kMaxBlocks || !block) return 0;
    TempBuffData item;
    item.data.reset(new (std::nothrow) uint8_t[length ? length : 1]);
    if (!item.data) return 0;
    if (length) std::memcpy(item.data.get(), block, length);
    item.number = number;
    item.length = length;
    items_.push_back(std::move(item));
    return 1;
}

uint8_t* TempBuff::Take(int32_t number, uint32_t* out_length) {
    for (size_t i = 0; i < items_.size(); ++i) {
        if (items_[i].number != number) continue;
        uint32_t length = items_[i].length;
        auto* copy = new (std::nothrow) uint8_t[length ? length : 1];
        if (!copy) return nullptr;
        if (length) std::memcpy(copy, items_[i].data.get(), length);
        if (out_length) *out_length = length;
        items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(i));
        return copy;
    }
    return nullptr;
}

uint8_t* TempBuff::TakeFirst(int32_t* out_number, uint32_t* out_length) {
    if (items_.empty()) return nullptr;
    int32_t number = items_.front().number;
    if (out_number) *out_number = number;
    // The scan starts at the front, so this finds the front block itself even when a later one
    // shares its number.
    return Take(number, out_length);
}

uint32_t TempBuff::BlockUnits(int32_t number) const {
    for (const auto& item : items_)
        if (item.number == number) return item.length >= 2 ? (ReadLE16(item.data.get()) & 0x7FFFu) : 0;
    return 0;
}

int TDllDictionaryBase::Open(const char16_t* name, const void*) {
    error_ = 0;
    state_[0] = state_[1] = state_[2] = 0;
    name_ = name ? name : u"";
    return 0;
}

int GetDllDictionaryError(TDllDictionaryBase* dictionary) { return dictionary ? dictionary->GetError() : 0; }

int BitCount(uint32_t value) {
    int n = 0;
    while (value) {
        // Clears the lowest set bit, so the loop runs once per set bit: 12 becomes 8, then 0, and
        // n ends at 2.
        value &= value - 1;
        ++n;
    }
    return n;
}

// TempBuff: parking space for data blocks taken out of their place while a
// dictionary is reorganised block by block; at most 64 blocks, each kept as
// an owned copy under its logical block number, in the order parked.
//
// TDllDictionaryBase: the base of dictionaries served through an outside
// access library (error number, three state words, the dictionary's name).
// BitCount: the number of set bits of a 32-bit value.
//
// Ownership: TempBuff owns its copies; Take hands a new[] copy to the caller.
// Threads: not synchronised; used under the dictionary's writer lock.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/strings.h"

struct TempBuffData {
    std::unique_ptr<uint8_t[]> data;
    int32_t number = 0;
    uint32_t length = 0;
};

class TempBuff {
public:
    static constexpr int kMaxBlocks = 64;

    // Parks a copy; 0 when 64 blocks are parked or the copy cannot be made.
    int Add(const uint8_t* block, int32_t number, uint32_t length);
    // A new[] copy of the block first parked under that number, which leaves
    // the buffer; null when none (or when the copy cannot be made: then the
    // block stays). *out_length receives its length.
    uint8_t* Take(int32_t number, uint32_t* out_length);
    // Take of the first parked block; its number goes to *out_number.
    uint8_t* TakeFirst(int32_t* out_number, uint32_t* out_length);
    // The parked block's first word AND 0x7FFF (its size in block units);
    // 0 when not parked.
    uint32_t BlockUnits(int32_t number) const;
    int Count() const { return static_cast<int>(items_.size()); }

private:
    std::vector<TempBuffData> items_;
};

class TDllDictionaryBase {
public:
    virtual ~TDllDictionaryBase() = default;
    virtual int GetError() { return error_; }
    // Clears the state words and keeps the name; 0.
    virtual int Open(const char16_t* name, const void* unused);
    virtual int Search(const char16_t* word, int mode) = 0;

    const __tnstrW& name() const { return name_; }

protected:
    int32_t error_ = 0;
    int32_t state_[3] = {0, 0, 0};
    __tnstrW name_;
};

int GetDllDictionaryError(TDllDictionaryBase* dictionary);

int BitCount(uint32_t value);

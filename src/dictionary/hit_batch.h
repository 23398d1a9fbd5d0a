// HitBatch: the words of several search hits handed over at once, in the
// order the walk gave them, packed into one buffer of UTF-16 units. A
// search front end that fills a word list takes its hits this way: a step
// per hit pays a call, a lock and a string of its own for each of them.
//
// Each word is kept NUL-terminated, with the dictionary that gave it (the
// first of those holding it, for a merged walk) and the number of
// dictionaries that hold it.
//
// Ownership: owns its buffers; they keep their room when the batch is
// cleared, so that a walk reuses them from batch to batch.
// Threads: one thread at a time.
// Invariant: item i's text starts at its offset in the buffer, runs for its
// length and is followed by a NUL.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

struct CodeContext;

class HitBatch {
public:
    void Clear() {
        used_ = 0;
        items_.clear();
    }
    int Count() const { return static_cast<int>(items_.size()); }
    bool Empty() const { return items_.empty(); }
    // The word of hit i, NUL-terminated; valid until the batch changes.
    const char16_t* Word(int i) const { return units_.get() + items_[static_cast<size_t>(i)].start; }
    size_t Length(int i) const { return items_[static_cast<size_t>(i)].length; }
    int Dictionary(int i) const { return items_[static_cast<size_t>(i)].dictionary; }
    int SameCount(int i) const { return items_[static_cast<size_t>(i)].same; }

    // Appends the word of key bytes [key, key + length) as `context` decodes
    // them. False (nothing added) when memory fails. `padded`: the key
    // stands in a buffer whose 16 bytes from any place of the key may be
    // read (a cursor's key buffer), which lets it be decoded faster.
    bool AddKey(const uint8_t* key, size_t length, const CodeContext* context, int dictionary, int same,
                bool padded = false);
    // Appends `length` units of `word`. False (nothing added) when memory
    // fails.
    bool AddWord(const char16_t* word, size_t length, int dictionary, int same);

private:
    struct Item {
        uint32_t start;
        uint32_t length;
        int32_t dictionary;
        int32_t same;
    };
    // Room for `units` more units and their NUL, and one more item: where
    // they go, or null when memory fails.
    char16_t* Room(size_t units);
    // Ends the word of `length` units written at the room.
    void Commit(size_t length, int dictionary, int same);

    // The words, each followed by its NUL: [0, used_) of capacity_ units.
    std::unique_ptr<char16_t[]> units_;
    size_t used_ = 0;
    size_t capacity_ = 0;
    std::vector<Item> items_;
};

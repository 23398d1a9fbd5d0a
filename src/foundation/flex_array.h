// The system's own growable arrays.
//
// FlexArrayBase / FlexArray<T>: fixed-size items (trivially copyable values).
// FlexObjectArrayBase / FlexObjectArray<T>: object pointers that the array
// may own; an owning array deletes its non-null items as T when they are
// removed, replaced or cleared.
//
// Growth is one block of `step` items at a time, never doubling, so that
// memory follows the item count closely; a list that expects many items
// passes a larger step or calls Reserve. An array may start on storage inside
// its owner (InlineFlexObjectArray) and moves to the heap only when it
// outgrows it. Storage is malloc'ed: Release hands the block to a caller who
// frees it with free().
//
// Failures are return values (-1, false, null); every failure leaves the
// content as it was. Nothing throws. Index checks: Add, Insert, Replace and
// Move check their indexes; Delete, DeleteRange, Unlink and Exchange do not
// (callers pass valid ones).
//
// Threads: not synchronised; one thread at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

class FlexArrayBase {
public:
    // step <= 0 becomes 16. Without inline storage allocates one block.
    FlexArrayBase(void* inline_storage, int item_size, int step);
    virtual ~FlexArrayBase();
    FlexArrayBase(const FlexArrayBase&) = delete;
    FlexArrayBase& operator=(const FlexArrayBase&) = delete;

    // Makes room for one more item (a new block when full); -1 on failure.
    int Grow();
    // Reallocates to step x blocks items; -1 on failure (content kept).
    int Realloc();
    // One block, count 0; back on the inline storage when there is one.
    int Clear();

    int Count() const { return count; }
    int Step() const { return step; }
    int Capacity() const { return step * blocks; }

protected:
    uint8_t* items = nullptr;
    void* inline_storage = nullptr;
    int step = 16;
    int blocks = 1;
    int count = 0;
    int item_size = 0;
};

template <typename T>
class FlexArray : public FlexArrayBase {
    static_assert(std::is_trivially_copyable_v<T>, "FlexArray holds plain values");

public:
    explicit FlexArray(int step = 16, T* inline_storage = nullptr)
        : FlexArrayBase(inline_storage, sizeof(T), step) {}

    // Appends; -1 when the array cannot grow.
    int Add(const T& value) {
        if (Grow() != 0) return -1;
        Items()[count++] = value;
        return 0;
    }
    T* Items() { return reinterpret_cast<T*>(items); }
    const T* Items() const { return reinterpret_cast<const T*>(items); }
    T& operator[](int i) { return Items()[i]; }
    const T& operator[](int i) const { return Items()[i]; }
};

class FlexObjectArrayBase {
public:
    // step <= 0 becomes 16; maximum count none (-1). Without inline storage
    // allocates one block of step pointers. Inline storage holds step slots.
    FlexObjectArrayBase(void** inline_storage, int step, bool owns);
    // Frees the heap storage only: deleting the items is the typed
    // subclass's job (it calls FreeAll), since DeleteItem is gone by now.
    virtual ~FlexObjectArrayBase();
    FlexObjectArrayBase(const FlexObjectArrayBase&) = delete;
    FlexObjectArrayBase& operator=(const FlexObjectArrayBase&) = delete;

    // Deletes one non-null item as its real type.
    virtual void DeleteItem(void* item) = 0;

    int Count() const { return count; }
    void* Item(int i) const { return items[i]; }
    void** Items() const { return items; }
    int Step() const { return step; }
    int Capacity() const { return step * blocks; }
    bool Owns() const { return owns != 0; }
    void SetOwns(bool value) { owns = value ? 1 : 0; }
    int MaxCount() const { return max_count; }
    void SetMaxCount(int value) { max_count = value; }
    bool IsInline() const { return items != nullptr && items == inline_storage; }

    // -1 when the maximum is reached or growth fails; else appends, 0.
    int Add(void* item);
    // As Add, but at the maximum first deletes item 0 (the oldest).
    int AddLimited(void* item);
    // index == count appends; -1 when index is out of 0..count, at the
    // maximum or when growth fails.
    int Insert(int index, void* item);
    // -1 when index is not below count; deletes the old item when owning.
    int Replace(int index, void* item);
    void Delete(int index);
    // Deletes first..last inclusive; answers first.
    int DeleteRange(int first, int last);
    void* Unlink(int index);
    void Exchange(int a, int b);
    // Moves one item to `to`, shifting those between; nothing when either
    // index is out of range.
    void Move(int from, int to);
    void MoveToEnd(int index);
    void* Last() const { return count > 0 ? items[count - 1] : nullptr; }
    // Deletes the items when owning; one block, count 0. Answers 0 or -1.
    int Clear();
    // Clear without deleting the items.
    int Detach();
    // Clear, then free the heap storage; the array has no storage left (the
    // next Add allocates again).
    void FreeAll();
    // True when step x blocks >= n, growing to ceil(n / step) blocks.
    bool Reserve(int n);
    // Reallocates to step x blocks pointers (0 blocks frees the heap block).
    int Resize();
    // Hands the heap block to the caller (free() it); the array is left with
    // no storage and count 0. Null, with nothing changed, while the array
    // lives on its inline storage.
    void** Release();
    // Takes count, storage, step and ownership of `other`, which is left
    // empty and owning nothing. Deletes its own owned items first.
    void TakeOver(FlexObjectArrayBase& other);
    // qsort over the pointers: compare gets pointers to two item pointers.
    void Sort(int (*compare)(const void*, const void*));
    void Reverse();
    // Removes the null items keeping the order, and shrinks the storage to
    // the blocks needed (at least one).
    int Pack();

protected:
    int GrowForOne();
    void DeleteOwned(int first, int last);

    void** items = nullptr;
    void** inline_storage = nullptr;
    int step = 16;
    int blocks = 1;
    int count = 0;
    uint8_t owns = 0;
    int max_count = -1;
};

template <typename T>
class FlexObjectArray : public FlexObjectArrayBase {
public:
    explicit FlexObjectArray(int step = 16, bool owns = true, T** inline_storage = nullptr)
        : FlexObjectArrayBase(reinterpret_cast<void**>(inline_storage), step, owns) {}
    ~FlexObjectArray() override { FreeAll(); }

    void DeleteItem(void* item) override { delete static_cast<T*>(item); }

    T* Item(int i) const { return static_cast<T*>(items[i]); }
    T* operator[](int i) const { return Item(i); }
    T* Last() const { return static_cast<T*>(FlexObjectArrayBase::Last()); }
    T* Unlink(int index) { return static_cast<T*>(FlexObjectArrayBase::Unlink(index)); }
    int Add(T* item) { return FlexObjectArrayBase::Add(item); }
    int AddLimited(T* item) { return FlexObjectArrayBase::AddLimited(item); }
    int Insert(int index, T* item) { return FlexObjectArrayBase::Insert(index, item); }
    int Replace(int index, T* item) { return FlexObjectArrayBase::Replace(index, item); }
    T** begin() const { return reinterpret_cast<T**>(items); }
    T** end() const { return reinterpret_cast<T**>(items) + count; }
};

// A FlexObjectArray that starts on N pointer slots inside itself (step N).
template <typename T, int N = 16>
class InlineFlexObjectArray : public FlexObjectArray<T> {
public:
    explicit InlineFlexObjectArray(bool owns = true) : FlexObjectArray<T>(N, owns, slots_) {}
    ~InlineFlexObjectArray() override { this->FreeAll(); }

private:
    T* slots_[N];
};

// Binary search over `count` items of `item_size` bytes sorted for
// compare(key, item). Answers the item that compares equal, else the place
// where the key would be inserted (after every item that compares below it).
const void* FlexBinarySearch(const void* key, const void* base, int count, int item_size,
                             int (*compare)(const void* key, const void* item));

/*
 * Growable arrays that can start in inline storage handed to the constructor and move to a malloc
 * block when it fills, plus a binary search. Capacity is step * blocks slots: growing and
 * shrinking set `blocks` first, let Realloc or Resize bring the memory in line, and put the old
 * value back on failure. The object array holds pointers and, while `owns` is set, passes the ones
 * it drops to DeleteItem. Inline storage must never reach free or realloc, hence the checks for
 * it.
 */
#include "foundation/flex_array.h"

#include <climits>
#include <cstdlib>
#include <cstring>

namespace {

// Bytes for `slots` items of `size`, or 0 when that overflows an int count.
size_t BlockBytes(int64_t slots, size_t size) {
    // Zero slots give 0 as well, which Realloc treats as failure; Resize therefore handles zero
    // blocks before it asks.
    if (slots < 0 || slots > INT_MAX) return 0;
    return static_cast<size_t>(slots) * size;
}

// Moves a block from (possibly inline) `current` to a heap block of `bytes`,
// keeping `live` bytes. Answers the new block, or null (current untouched).
void* MoveToHeap(void* current, bool current_inline, size_t live, size_t bytes) {
    // Inline storage did not come from malloc, so it is copied out and left in place.
    if (current_inline || current == nullptr) {
        void* fresh = malloc(bytes);
        if (fresh && live) memcpy(fresh, current, live);
        return fresh;
    }
    // realloc keeps the old block valid when it fails, so callers assign `items` only after a
    // non-null answer.
    return realloc(current, bytes);
}

}  // namespace

// ---- FlexArrayBase ----

FlexArrayBase::FlexArrayBase(void* inline_storage_in, int item_size_in, int step_in)
    : inline_storage(inline_storage_in), step(step_in > 0 ? step_in : 16), item_size(item_size_in) {
    if (inline_storage) {
        items = static_cast<uint8_t*>(inline_storage);
    } else {
        items = static_cast<uint8_t*>(malloc(BlockBytes(step, item_size)));
        // Capacity 0 makes the next Grow raise blocks to 1 and try the allocation again.
        if (!items) blocks = 0;
    }
}

FlexArrayBase::~FlexArrayBase() {
    if (items != inline_storage) free(items);
}

int FlexArrayBase::Grow() {
    // With step 16 and one block, a count of 15 still fits, while 16 asks for a second block, 32
    // slots in all. The count itself is left to the caller.
    if (items && count < step * blocks) return 0;
    ++blocks;
    if (Realloc() != 0) {
        --blocks;
        return -1;
    }
    return 0;
}

int FlexArrayBase::Realloc() {
    int64_t slots = static_cast<int64_t>(step) * blocks;
    bool on_inline = items != nullptr && items == inline_storage;
    if (on_inline && slots <= step) return 0;
    size_t bytes = BlockBytes(slots, item_size);
    if (bytes == 0) return -1;
    void* fresh = MoveToHeap(items, on_inline, static_cast<size_t>(count) * item_size, bytes);
    if (!fresh) return -1;
    items = static_cast<uint8_t*>(fresh);
    return 0;
}

int FlexArrayBase::Clear() {
    count = 0;
    if (inline_storage) {
        if (items != inline_storage) free(items);
        items = static_cast<uint8_t*>(inline_storage);
        blocks = 1;
        return 0;
    }
    // count is already 0, so nothing is carried over. If shrinking to one step fails, the array is
    // still empty and keeps its larger block.
    int old_blocks = blocks;
    blocks = 1;
    if (Realloc() != 0) {
        blocks = old_blocks;
        return -1;
    }
    return 0;
}

// ---- FlexObjectArrayBase ----

FlexObjectArrayBase::FlexObjectArrayBase(void** inline_storage_in, int step_in, bool owns_in)
    : inline_storage(inline_storage_in), step(step_in > 0 ? step_in : 16), owns(owns_in ? 1 : 0) {
    if (inline_storage) {
        items = inline_storage;
    } else {
        items = static_cast<void**>(malloc(BlockBytes(step, sizeof(void*))));
        if (!items) blocks = 0;
    }
}

FlexObjectArrayBase::~FlexObjectArrayBase() {
    // Frees only the pointer block; owned items have to be deleted through Clear or FreeAll before
    // this runs.
    if (items != inline_storage) free(items);
}

int FlexObjectArrayBase::Resize() {
    int64_t slots = static_cast<int64_t>(step) * blocks;
    bool on_inline = IsInline();
    if (blocks == 0) {
        if (!on_inline) free(items);
        items = nullptr;
        return 0;
    }
    if (on_inline && slots <= step) return 0;
    size_t bytes = BlockBytes(slots, sizeof(void*));
    if (bytes == 0) return -1;
    void* fresh = MoveToHeap(items, on_inline, static_cast<size_t>(count) * sizeof(void*), bytes);
    if (!fresh) return -1;
    items = static_cast<void**>(fresh);
    return 0;
}

int FlexObjectArrayBase::GrowForOne() {
    if (items && count < step * blocks) return 0;
    int old_blocks = blocks;
    // Without a block, as after FreeAll or Release, growth starts again at one step.
    blocks = items ? blocks + 1 : 1;
    if (Resize() != 0) {
        blocks = old_blocks;
        return -1;
    }
    return 0;
}

int FlexObjectArrayBase::Add(void* item) {
    // A negative max_count means no limit. On failure the item is neither stored nor deleted, so
    // it stays with the caller.
    if (max_count >= 0 && count >= max_count) return -1;
    if (GrowForOne() != 0) return -1;
    items[count++] = item;
    return 0;
}

int FlexObjectArrayBase::AddLimited(void* item) {
    // At the limit the first item makes room: with a limit of 3, adding D to A, B, C leaves B, C,
    // D. A limit of 0 has nothing to drop, and Add then fails.
    if (max_count >= 0 && count >= max_count && count > 0) Delete(0);
    return Add(item);
}

int FlexObjectArrayBase::Insert(int index, void* item) {
    if (index < 0 || index > count) return -1;
    if (max_count >= 0 && count >= max_count) return -1;
    if (GrowForOne() != 0) return -1;
    memmove(items + index + 1, items + index, static_cast<size_t>(count - index) * sizeof(void*));
    items[index] = item;
    ++count;
    return 0;
}

int FlexObjectArrayBase::Replace(int index, void* item) {
    if (index < 0 || index >= count) return -1;
    void* old = items[index];
    items[index] = item;
    // Putting the same pointer back must not delete it, or the slot would refer to a dead item.
    if (owns && old && old != item) DeleteItem(old);
    return 0;
}

void FlexObjectArrayBase::DeleteOwned(int first, int last) {
    if (!owns) return;
    for (int i = first; i <= last; ++i) {
        if (items[i]) DeleteItem(items[i]);
    }
}

void FlexObjectArrayBase::Delete(int index) { DeleteRange(index, index); }

// Both ends are inclusive and must be valid indexes. With 5 items, removing 1 to 2 moves the last
// two down, leaves 3 and answers 1, where the next item now sits.
int FlexObjectArrayBase::DeleteRange(int first, int last) {
    DeleteOwned(first, last);
    memmove(items + first, items + last + 1, static_cast<size_t>(count - last - 1) * sizeof(void*));
    count -= last - first + 1;
    return first;
}

// Hands the item to the caller without deleting it, even when the array owns its items.
void* FlexObjectArrayBase::Unlink(int index) {
    void* item = items[index];
    memmove(items + index, items + index + 1, static_cast<size_t>(count - index - 1) * sizeof(void*));
    --count;
    return item;
}

void FlexObjectArrayBase::Exchange(int a, int b) {
    void* t = items[a];
    items[a] = items[b];
    items[b] = t;
}

void FlexObjectArrayBase::Move(int from, int to) {
    if (from < 0 || from >= count || to < 0 || to >= count || from == to) return;
    void* item = items[from];
    // The items between the two places shift by one: in A B C D, moving 0 to 2 gives B C A D, and
    // moving 2 to 0 gives C A B D.
    if (from < to) {
        memmove(items + from, items + from + 1, static_cast<size_t>(to - from) * sizeof(void*));
    } else {
        memmove(items + to + 1, items + to, static_cast<size_t>(from - to) * sizeof(void*));
    }
    items[to] = item;
}

void FlexObjectArrayBase::MoveToEnd(int index) { Move(index, count - 1); }

int FlexObjectArrayBase::Clear() {
    if (items) DeleteOwned(0, count - 1);
    count = 0;
    if (inline_storage) {
        // Back on the inline slots: clearing never needs memory.
        if (!IsInline()) free(items);
        items = inline_storage;
        blocks = 1;
        return 0;
    }
    int old_blocks = blocks;
    blocks = 1;
    if (Resize() != 0) {
        blocks = old_blocks;
        return -1;
    }
    return 0;
}

int FlexObjectArrayBase::Detach() {
    uint8_t kept = owns;
    // With ownership off, Clear forgets the pointers without deleting them; the flag is restored
    // for items added later.
    owns = 0;
    int r = Clear();
    owns = kept;
    return r;
}

void FlexObjectArrayBase::FreeAll() {
    Clear();
    if (!IsInline()) free(items);
    // Inline slots are given up too, so the next add allocates from the heap.
    items = nullptr;
    blocks = 0;
}

bool FlexObjectArrayBase::Reserve(int n) {
    if (items && static_cast<int64_t>(step) * blocks >= n) return true;
    int old_blocks = blocks;
    // Rounds up to whole blocks: 20 items at step 16 give (20 + 15) / 16 = 2 blocks.
    int64_t wanted = (static_cast<int64_t>(n) + step - 1) / step;
    if (wanted < 1) wanted = 1;
    // GrowForOne multiplies step by blocks as int, so the slot total must fit one.
    if (wanted * step > INT_MAX) return false;
    blocks = static_cast<int>(wanted);
    if (Resize() != 0) {
        blocks = old_blocks;
        return false;
    }
    return true;
}

void** FlexObjectArrayBase::Release() {
    // An inline array cannot give its block away and stays unchanged. Otherwise the caller
    // receives a malloc block to free, along with the items in it.
    if (IsInline()) return nullptr;
    void** block = items;
    items = nullptr;
    count = 0;
    blocks = 0;
    return block;
}

void FlexObjectArrayBase::TakeOver(FlexObjectArrayBase& other) {
    if (&other == this) return;
    FreeAll();
    int own_step = step;
    count = other.count;
    // The step comes along because the other array's capacity is counted in its own steps.
    step = other.step;
    owns = other.owns;
    blocks = other.blocks;
    if (other.IsInline()) {
        if (inline_storage && own_step == step && blocks <= 1) {
            // Our inline slots hold own_step pointers.
            items = inline_storage;
            memcpy(items, other.items, static_cast<size_t>(count) * sizeof(void*));
        } else {
            items = static_cast<void**>(malloc(BlockBytes(static_cast<int64_t>(step) * blocks, sizeof(void*))));
            if (items) {
                memcpy(items, other.items, static_cast<size_t>(count) * sizeof(void*));
            } else {
                // Nothing taken: the items stay with the other array.
                count = 0;
                blocks = 0;
                return;
            }
        }
    } else {
        // A heap block changes hands without copying; the other array must then let go of it
        // below, or both would free it.
        items = other.items;
    }
    other.items = other.inline_storage;
    other.blocks = other.inline_storage ? 1 : 0;
    other.count = 0;
    other.owns = 0;
}

void FlexObjectArrayBase::Sort(int (*compare)(const void*, const void*)) {
    // compare gets pointers to the slots, not the items, so it has to dereference once more; null
    // slots reach it too.
    if (count > 1) qsort(items, static_cast<size_t>(count), sizeof(void*), compare);
}

void FlexObjectArrayBase::Reverse() {
    for (int i = 0, j = count - 1; i < j; ++i, --j) Exchange(i, j);
}

int FlexObjectArrayBase::Pack() {
    int kept = 0;
    for (int i = 0; i < count; ++i) {
        if (items[i]) items[kept++] = items[i];
    }
    count = kept;
    if (IsInline() || !items) return 0;
    // An empty array keeps one block, as zero would make Resize free it. For example, 10 items
    // left of 40 at step 16 shrink 3 blocks to 1.
    int needed = count == 0 ? 1 : (count + step - 1) / step;
    if (needed >= blocks) return 0;
    int old_blocks = blocks;
    blocks = needed;
    if (Resize() != 0) {
        blocks = old_blocks;
        return -1;
    }
    return 0;
}

// Needs items in ascending order by compare. Without a match it answers the insertion place,
// possibly one past the end, so the caller must check for equality itself. For 25 in 10, 20, 30 it
// tests 20, then 30, and answers the slot of 30. Among equal items, whichever is hit first is
// answered.
const void* FlexBinarySearch(const void* key, const void* base, int count, int item_size,
                             int (*compare)(const void* key, const void* item)) {
    const uint8_t* first = static_cast<const uint8_t*>(base);
    int low = 0;
    int high = count;
    while (low < high) {
        int middle = low + (high - low) / 2;
        const uint8_t* item = first + static_cast<size_t>(middle) * item_size;
        int c = compare(key, item);
        if (c == 0) return item;
        if (c < 0) {
            high = middle;
        } else {
            low = middle + 1;
        }
    }
    return first + static_cast<size_t>(low) * item_size;
}

#include "dictionary/empty_list.h"

#include <algorithm>

#include "dictionary/data_buf.h"
#include "dictionary/dic_bytes.h"
#include "foundation/debug_trace.h"

EmptyList::~EmptyList() { Clear(); }

void EmptyList::Clear() {
    // Iteratively: a long chain must not recurse once a node.
    EmptyList* node = next;
    next = nullptr;
    while (node) {
        EmptyList* after = node->next;
        node->next = nullptr;
        delete node;
        node = after;
    }
}

void EmptyList::Register(int32_t first, int32_t n) {
    if (n <= 0) return;
    unsorted = 1;
    int32_t d = next ? distance - first : -1;
    next = new EmptyList(next, d, n);
    distance = first;
}

std::vector<std::pair<int32_t, int32_t>> EmptyList::Runs() const {
    std::vector<std::pair<int32_t, int32_t>> runs;
    int64_t start = distance;
    for (const EmptyList* r = next; r; r = r->next) {
        runs.emplace_back(static_cast<int32_t>(start), r->count);
        start += r->distance;
    }
    return runs;
}

int EmptyList::Normalize() {
    if (!next || !unsorted) return 0;
    // Sorting the runs by start and joining those that touch gives the order
    // the pairwise swaps would reach, in O(n log n) even for the long
    // scattered lists a large file can hold. The runs are sorted in a
    // buffer of the stack while they are few (as in a bulk import, which
    // normalises at every block split) and written back into the list's own
    // nodes; only the nodes joining leaves over are freed.
    using Run = std::pair<int32_t, int32_t>;
    constexpr size_t kFew = 32;
    Run few[kFew];
    std::vector<Run> many;
    size_t n = 0;
    for (const EmptyList* r = next; r; r = r->next) ++n;
    Run* runs = few;
    if (n > kFew) {
        many.resize(n);
        runs = many.data();
    }
    {
        int64_t start = distance;
        size_t i = 0;
        for (const EmptyList* r = next; r; r = r->next, ++i) {
            runs[i] = {static_cast<int32_t>(start), r->count};
            start += r->distance;
        }
    }
    std::stable_sort(runs, runs + n, [](const Run& a, const Run& b) { return a.first < b.first; });
    size_t kept = 0;
    for (size_t i = 0; i < n; ++i) {
        const Run r = runs[i];
        if (r.second <= 0) continue;
        if (kept > 0) {
            Run& last = runs[kept - 1];
            int64_t end = int64_t{last.first} + last.second;
            if (r.first <= end) {
                int64_t new_end = std::max<int64_t>(end, int64_t{r.first} + r.second);
                last.second = static_cast<int32_t>(new_end - last.first);
                continue;
            }
        }
        runs[kept++] = r;
    }
    EmptyList* node = next;
    EmptyList* tail = this;
    for (size_t i = 0; i < kept; ++i) {
        node->distance = i + 1 < kept ? runs[i + 1].first - runs[i].first : 0;
        node->count = runs[i].second;
        tail = node;
        node = node->next;
    }
    // The nodes past the last kept run (all of them when none is kept).
    tail->Clear();
    distance = kept == 0 ? 0 : runs[0].first;
    unsorted = 0;
    return (kept > 0 && distance < 0) ? -1 : 0;
}

void EmptyList::Merge() {
    EmptyList* pred = this;
    EmptyList* r = next;
    while (r && r->next) {
        EmptyList* n = r->next;
        if (r->distance == r->count) {
            // The next run starts right behind this one.
            r->distance += n->distance;
            r->count += n->count;
            r->next = n->next;
            n->next = nullptr;
            delete n;
            continue;
        }
        if (r->distance == -n->count) {
            // The next run ends right where this one starts.
            pred->distance += r->distance;
            n->count += r->count;
            pred->next = n;
            r->next = nullptr;
            delete r;
            r = n;
            continue;
        }
        pred = r;
        r = n;
    }
}

EmptyList* EmptyList::FindRun(int32_t block, int32_t* offset) {
    int64_t start = distance;
    EmptyList* pred = this;
    for (EmptyList* r = next; r; pred = r, r = r->next) {
        if (block >= start && block < start + r->count) {
            if (offset) *offset = static_cast<int32_t>(block - start);
            return pred;
        }
        start += r->distance;
    }
    return nullptr;
}

void EmptyList::RemoveNextRun(EmptyList* node) {
    EmptyList* r = node->next;
    if (!r) return;
    node->distance += r->distance;
    node->next = r->next;
    r->next = nullptr;
    delete r;
}

int EmptyList::TakeBlock(int32_t block) {
    if (!next) return -1;
    int32_t off = 0;
    EmptyList* pred = FindRun(block, &off);
    if (!pred) return -1;
    EmptyList* r = pred->next;
    if (r->count == 1) {
        RemoveNextRun(pred);
    } else if (off == 0) {
        pred->distance += 1;
        r->distance -= 1;
        r->count -= 1;
    } else if (off == r->count - 1) {
        r->count -= 1;
    } else {
        int32_t rest = r->count - off - 1;
        r->count = off;
        Register(block + 1, rest);
    }
    return 0;
}

int EmptyList::TakeBlocks(int32_t first, int32_t n) {
    if (n == 1) return TakeBlock(first);
    if (!next || n <= 0) return -1;
    Normalize();
    int32_t off = 0;
    EmptyList* pred = FindRun(first, &off);
    if (!pred) return -1;
    EmptyList* r = pred->next;
    if (off + n > r->count) return -1;
    if (off == 0 && n == r->count) {
        RemoveNextRun(pred);
    } else if (off == 0) {
        pred->distance += n;
        r->distance -= n;
        r->count -= n;
    } else if (off + n == r->count) {
        r->count -= n;
    } else {
        int32_t rest = r->count - off - n;
        r->count = off;
        Register(first + n, rest);
    }
    return 0;
}

int32_t EmptyList::Allocate(int32_t n, int32_t* out_count, int32_t lowest) {
    if (!next || n <= 0) return -1;
    if (n == 1 && lowest < 0) {
        // The most recently freed run serves first.
        int32_t start = distance;
        EmptyList* r = next;
        if (r->count > 1) {
            distance += 1;
            r->distance -= 1;
            r->count -= 1;
        } else {
            RemoveNextRun(this);
        }
        if (out_count) *out_count = 1;
        return start;
    }
    Normalize();
    EmptyList* pred = this;
    EmptyList* r = next;
    int64_t start = distance;
    while (r->next && !(r->count >= n && start >= lowest)) {
        start += r->distance;
        pred = r;
        r = r->next;
    }
    if ((r->count < n && !out_count) || start < lowest) return -1;
    if (out_count) *out_count = std::min(r->count, n);
    r->count -= n;
    if (r->count > 0) {
        pred->distance += n;
        r->distance -= n;
    } else {
        RemoveNextRun(pred);
    }
    return static_cast<int32_t>(start);
}

int EmptyList::MoveRunUp(int32_t first, int32_t by) {
    if (by < 0 || unsorted) return -1;
    int32_t off = 0;
    EmptyList* pred = FindRun(first, &off);
    if (!pred || off != 0) return -1;
    EmptyList* r = pred->next;
    // r->distance is the gap from the run's start to the next run's start.
    if (r->next && int64_t{r->count} + by > r->distance) return -1;
    pred->distance += by;
    if (!r->next) return 0;
    r->distance -= by;
    if (r->distance == r->count) {
        // It touches the next run: the two are one.
        r->count += r->next->count;
        RemoveNextRun(r);
        // The last run's distance is 0, as Normalize leaves it.
        if (!r->next) r->distance = 0;
    }
    return 0;
}

int32_t EmptyList::FreeRunLength(int32_t block) {
    Normalize();
    int32_t off = 0;
    EmptyList* pred = FindRun(block, &off);
    return pred ? pred->next->count - off : 0;
}

int LoadFreeChain(DataBlockIo& io, int32_t first_free, uint32_t data_blocks, EmptyList& list, int* error) {
    int32_t block = first_free;
    uint32_t steps = 0;
    while (block >= 0 && static_cast<uint32_t>(block) < data_blocks) {
        uint8_t link[6];
        int32_t got = io.ReadAt(block, link, 6, 0);
        if (got < 0) {
            // A failed read is not the end of the chain: the free blocks
            // after it would be taken for blocks in use.
            list.Clear();
            if (error) *error = kDicErrRead;
            return -1;
        }
        if (got != 6) break;
        if (ReadLE16(link) != 0) break;
        int32_t following = static_cast<int32_t>(ReadLE32(link + 2));
        // The chain ascends, so a link that does not go forward is a cycle
        // (also under a data-block count too large to bound the walk); the
        // step count catches the rest.
        if ((following >= 0 && following <= block) || ++steps > data_blocks) {
            DebugTrace("empty link list - linkage error");
            list.Clear();
            if (error) *error = kDicErrDamaged;
            return -1;
        }
        list.Register(block, 1);
        block = following;
    }
    list.Merge();
    return 0;
}

int SaveFreeChain(DataBlockIo& io, EmptyList& list, int32_t* first_free, int* error) {
    if (!list.HasRuns()) {
        *first_free = -1;
        return 0;
    }
    list.Normalize();
    auto runs = list.Runs();
    *first_free = runs.front().first;
    for (size_t i = 0; i < runs.size(); ++i) {
        int32_t start = runs[i].first;
        int32_t end = start + runs[i].second;  // one past the run's last block
        for (int32_t b = start; b < end; ++b) {
            int32_t following = b + 1 < end ? b + 1 : (i + 1 < runs.size() ? runs[i + 1].first : -1);
            uint8_t link[6];
            WriteLE16(link, 0);
            WriteLE32(link + 2, static_cast<uint32_t>(following));
            if (io.WriteAt(b, link, 6, 0) != 6) {
                if (error) *error = kDicErrWrite;
                return -1;
            }
        }
    }
    return 0;
}

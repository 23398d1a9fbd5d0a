// IndexPages: the index's entries in memory, in pages of packed entries,
// with at most a bounded working set held: a dictionary far larger than
// the working set keeps the pages it has not touched lately in a spill
// file of its own, so that an import, a check or an optimisation of a
// large file takes about the same memory as one of a small file.
//
// An entry is its 4-byte stored number (little-endian as in memory), its
// key and a NUL, packed one after another in a page of at most about
// kSplitBytes bytes. The pages keep their first keys in memory, so that a
// search reads one page. The owner map names, for each stored number, the
// page that holds the entry pointing at it (two bytes a number).
//
// The spill file is created on the first eviction (exclusive, mode 0600,
// in the temporary folder) and removed at once, so that nothing is left
// behind; when it cannot be made or written, pages stay in memory. A page
// that cannot be read back marks the pages failed (failed()): its entries
// read as a single empty key, and the owner must not write the index.
//
// Ownership: owns the pages and the spill descriptor.
// Threads: while nothing was spilled (the working set holds every page),
// readers of several threads may call the const members at once, as the
// index's reader lock allows; the members serialise the pages' upkeep
// with a lock of their own, and hand entries out as copies, so that no
// reader holds a page another thread's lookup may send to the spill file.
// Invariants: the pages are in entry order and none is empty; starts_
// is right below stale_; resident_bytes_ is the sum over the pages in
// memory of their byte and offset capacities (the first keys, a small
// part, are not counted).
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class IndexPages {
public:
    // A page is split once it passes this many bytes.
    static constexpr uint32_t kSplitBytes = 8192;
    // Pages kept in memory whatever the budget.
    static constexpr size_t kMinResident = 4;
    // Every page in memory: a dictionary opened to be read or edited, whose
    // look-ups must not wait on the spill file.
    static constexpr size_t kUnbounded = SIZE_MAX;
    // The working set of a bulk pass over a large file (an import, a check,
    // an optimisation), whose memory must not grow with the file.
    static constexpr size_t kBulkBudget = size_t{8} << 20;

    // The working set of every index made from here on (kUnbounded unless
    // set; a dictionary may choose its own at open, QarnBase::
    // set_index_budget): tests set a small one so that their indexes spill.
    static void SetResidentBudget(size_t bytes);
    static size_t ResidentBudget();

    IndexPages();
    ~IndexPages();
    IndexPages(const IndexPages&) = delete;
    IndexPages& operator=(const IndexPages&) = delete;

    void Clear();
    // This index's working set (the budget of its making until then).
    void set_budget(size_t bytes);
    int Count() const { return count_; }
    // Entry `i` (0 <= i < Count()) copied whole (number, key, NUL) into
    // `out`, which holds kMaxKeyBytes + 5 bytes.
    void CopyAt(int i, uint8_t* out) const;
    uint32_t StoredAt(int i) const;
    // KeyCompare of entry `i`'s key with `key`.
    int CompareAt(int i, const uint8_t* key) const;
    // Adds the entry before entry `i` (Count() appends); false without memory.
    bool Insert(int i, uint32_t stored, const uint8_t* key, size_t key_length);
    // Gives entry `i` another key (its number stays); false without memory.
    bool Replace(int i, const uint8_t* key, size_t key_length);
    void Erase(int i);
    void SetStored(int i, uint32_t stored);
    // Adds `delta` to every stored number and enters them afresh.
    void AddToAll(uint32_t delta);
    // The position of the last entry whose key is not above `key` (its own
    // on a match), 0 when every key is above it.
    int Search(const uint8_t* key) const;
    // The entry holding stored number `stored`, or -1.
    int FindStored(uint32_t stored) const;
    // Calls f(entry) for every entry in order until f answers false; false
    // when f did.
    template <typename F>
    bool ForEach(F&& f) const {
        std::lock_guard<SpinLock> guard(lock_);
        for (size_t p = 0; p < order_.size(); ++p) {
            const Page* page = Bring(p);
            if (!page) continue;  // failed() tells
            for (uint32_t j = 0; j < page->count; ++j)
                if (!f(page->bytes.data() + page->offsets[j])) return false;
        }
        return true;
    }
    // Reads `length` bytes at `offset` of the dictionary file; true when
    // all were read.
    using SourceReader = bool (*)(void* context, int64_t offset, uint32_t length, uint8_t* out);
    // The file the entries are loaded from, for Append's pages: a page that
    // is still as it was loaded is read there again instead of being kept
    // in the spill file. Detach ends that (before the area is changed).
    void SetSource(SourceReader reader, void* context, int number_bytes);
    // Appends an entry loaded from `offset` of the file (the entries come in
    // the order of the area); false without memory.
    bool Append(uint32_t stored, const uint8_t* key, size_t key_length, int64_t offset);
    // Brings every page that the file holds into memory or the spill file:
    // false when one could not be read (failed()).
    bool Detach();
    bool failed() const { return failed_; }
    bool spilling() const { return spill_fd_ >= 0; }
    size_t page_count() const { return order_.size(); }

private:
    struct Page {
        std::vector<uint8_t> bytes;
        std::vector<uint16_t> offsets;
        uint32_t count = 0;
        uint32_t size = 0;
        int64_t slot = -1;        // offset in the spill file, -1 none
        bool resident = true;
        bool saved = false;       // the spill slot holds these bytes
        int64_t source = -1;      // where the file holds them, -1 not (any longer)
        uint32_t source_length = 0;
        uint32_t id = 0;
        Page* newer = nullptr;    // the recency list, most recent first
        Page* older = nullptr;
        std::string first;        // the first entry's key
    };

    const uint8_t* At(int i) const;  // under lock_
    // Entry `i` without the lock, or null: while every page stays in
    // memory for good (an unbounded working set) and the page starts are
    // up to date, readers move nothing, and the index's reader lock keeps
    // its changes out, so a reader may read the pages at once.
    const uint8_t* StableAt(int i) const;
    // The page holding entry `i` and the entry's place in it.
    size_t Locate(int i, uint32_t* local) const;
    // The position of the page holding entry `i` (0 <= i < Count()), looked
    // for at `hint` and the pages beside it first; the starts up to date.
    size_t PageOf(int i, size_t hint) const;
    void RefreshStarts() const;
    // The starts from page `from` on are to be counted again.
    void MarkStale(size_t from);
    // The page at `p`, in memory and made the most recent.
    Page* Bring(size_t p) const;
    void Touch(Page* page) const;
    void Unlist(Page* page) const;
    void Evict() const;
    // The room a page's spill slot is written from and read into, made
    // once (under lock_), so that no image is zeroed for each.
    uint8_t* SlotImage() const;
    mutable std::vector<uint8_t> slot_image_;
    bool Save(Page* page) const;
    bool Load(Page* page) const;
    void Account(Page* page, bool add) const;
    void Install(Page* page, std::vector<uint8_t>& bytes, std::vector<uint16_t>& offsets) const;
    void IndexOffsets(Page* page) const;
    Page* NewPage(size_t at);
    void DropPage(size_t p);
    void SplitIfLarge(size_t p, uint32_t inserted);
    void Link(uint32_t stored, uint32_t id) const;
    void Unlink(uint32_t stored, uint32_t id) const;
    void RebuildOwners() const;
    size_t Position(const Page* page) const;

    std::vector<Page*> order_;
    std::vector<std::unique_ptr<Page>> by_id_;
    std::vector<uint32_t> free_ids_;
    mutable std::vector<int> starts_;
    mutable size_t stale_ = 0;
    // starts_ holds every page's start (stale_ is past the last page): set
    // by the refresh under lock_, cleared by every change (StableAt).
    mutable std::atomic<bool> fresh_{false};
    mutable size_t hint_ = 0;
    int count_ = 0;
    // The owner map, in chunks of kOwnerChunk numbers so that it grows
    // without a copy: 1 + the id of the page holding the entry of a number,
    // 0 for none. Numbers held twice (a damaged index), and entries of
    // pages whose ids the map cannot hold, are counted in shared_, and
    // while there are any FindStored scans.
    static constexpr uint32_t kOwnerChunk = 65536;
    static constexpr uint32_t kMaxMappedId = 0xFFFE;
    // The map is made at the first FindStored (a check or a walk never asks
    // for it) and kept from then on.
    uint16_t Owner(uint32_t stored) const;
    uint16_t* OwnerSlot(uint32_t stored) const;
    mutable std::vector<std::unique_ptr<uint16_t[]>> owner_;
    mutable int shared_ = 0;
    mutable bool owners_ = false;
    mutable Page* newest_ = nullptr;
    mutable Page* oldest_ = nullptr;
    mutable size_t resident_bytes_ = 0;
    mutable size_t resident_pages_ = 0;
    size_t budget_;
    mutable int spill_fd_ = -1;
    mutable bool spill_refused_ = false;
    mutable int64_t spill_end_ = 0;
    mutable std::vector<int64_t> free_slots_;
    mutable bool failed_ = false;
    SourceReader reader_ = nullptr;
    void* reader_context_ = nullptr;
    int number_bytes_ = 4;
    bool LoadSource(Page* page) const;

    // Held for a few instructions at a time (a page's lookup) and for a
    // page's read or write now and then: a waiter spins, then yields.
    class SpinLock {
    public:
        void lock() {
            while (held_.exchange(true, std::memory_order_acquire))
                while (held_.load(std::memory_order_relaxed)) std::this_thread::yield();
        }
        void unlock() { held_.store(false, std::memory_order_release); }

    private:
        std::atomic<bool> held_{false};
    };
    mutable SpinLock lock_;
};

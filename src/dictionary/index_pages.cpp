/*
 * Finds entry `i` by the pages' start positions, brings its page into memory and works on the
 * packed bytes there, while a recency list picks the pages to send out once the budget is passed.
 * The public members that touch pages take lock_ and go through Locate, then Bring, which may call
 * Load, Touch and Evict; the readers try StableAt first, which needs no lock. A change to a page's
 * vectors has Account(page, false) before it and Account(page, true) after it. Changed bytes need
 * `saved` false and `source` -1, or Evict would drop them as already held elsewhere. A changed
 * entry count needs MarkStale for the pages behind it.
 */
#include "dictionary/index_pages.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <new>

#include "dictionary/dic_bytes.h"
#include "foundation/file_io.h"
#include "foundation/folders.h"

namespace {

// A spill slot holds any page, its entries' offsets after its bytes (so
// that bringing it back reads them instead of counting them): a page
// passes kSplitBytes by at most one entry before it is split, and an
// entry takes at least 6 bytes.
constexpr uint32_t kSlotBytes = 16384;
// The last sum adds the byte OffsetsAt may pad with, and two bytes of offset for each of the most
// entries a page can have.
constexpr uint32_t kMostPageBytes = IndexPages::kSplitBytes + kMaxKeyBytes + 6;
static_assert(kMostPageBytes + 1 + kMostPageBytes / 6 * 2 <= kSlotBytes);

// Where a page's offsets start in its slot.
uint32_t OffsetsAt(uint32_t size) { return (size + 1) & ~1u; }

// Read once, when an index is made; a later SetResidentBudget does not reach the indexes that
// exist.
std::atomic<size_t> g_budget{IndexPages::kUnbounded};

// Copied out, since entries are packed and a number may start at an odd address.
uint32_t StoredOf(const uint8_t* entry) {
    uint32_t stored;
    std::memcpy(&stored, entry, 4);
    return stored;
}

// What a failed page reads as: number 0 and an empty key.
const uint8_t g_empty_entry[8] = {};

}  // namespace

void IndexPages::SetResidentBudget(size_t bytes) { g_budget.store(bytes); }
size_t IndexPages::ResidentBudget() { return g_budget.load(); }

IndexPages::IndexPages() : budget_(g_budget.load()) {}

// Clear leaves the spill descriptor open for the index's next use, so it is closed here.
IndexPages::~IndexPages() {
    Clear();
    if (spill_fd_ >= 0) Fio().Close(spill_fd_);
}

// The spill file, a refusal to make one, and budget_ outlive this. With spill_end_ back at 0, new
// pages overwrite the file from its start, so no page with a slot may survive. The source reader
// is dropped and has to be set again before the next load.
void IndexPages::Clear() {
    std::lock_guard<SpinLock> guard(lock_);
    order_.clear();
    by_id_.clear();
    free_ids_.clear();
    starts_.clear();
    MarkStale(0);
    hint_ = 0;
    count_ = 0;
    owner_.clear();
    shared_ = 0;
    owners_ = false;
    newest_ = oldest_ = nullptr;
    resident_bytes_ = 0;
    resident_pages_ = 0;
    free_slots_.clear();
    spill_end_ = 0;
    failed_ = false;
    reader_ = nullptr;
    reader_context_ = nullptr;
}

// Append notes a page's place in the file only while a reader is set, so this comes before the
// first Append. LoadSource reads 2-byte numbers for 2 and 4-byte ones otherwise.
void IndexPages::SetSource(SourceReader reader, void* context, int number_bytes) {
    std::lock_guard<SpinLock> guard(lock_);
    reader_ = reader;
    reader_context_ = context;
    number_bytes_ = number_bytes;
}

bool IndexPages::Append(uint32_t stored, const uint8_t* key, size_t key_length, int64_t offset) {
    {
        std::lock_guard<SpinLock> guard(lock_);
        // Four bytes of number and the NUL: a key of 7 bytes adds 12.
        const uint32_t added = static_cast<uint32_t>(key_length) + 5;
        Page* last = order_.empty() ? nullptr : order_.back();
        // A loaded page ends before it would need a split, so that it stays
        // one run of the file's area.
        bool fits = last && last->source >= 0 && last->size + added <= kSplitBytes &&
                    last->source + last->source_length == offset;
        // The last page may have been evicted since the last call, and its bytes must be back
        // before more are put behind them.
        if (fits && !last->resident && !Bring(order_.size() - 1)) return false;
        if (!fits) {
            try {
                last = NewPage(order_.size());
            } catch (const std::bad_alloc&) {
                return false;
            }
            last->source = reader_ ? offset : -1;
        }
        // Growing the vectors changes their capacities, so the old ones are taken off the sum
        // first.
        Account(last, false);
        try {
            uint8_t head[4];
            std::memcpy(head, &stored, 4);
            last->offsets.push_back(static_cast<uint16_t>(last->size));
            last->bytes.insert(last->bytes.end(), head, head + 4);
            last->bytes.insert(last->bytes.end(), key, key + key_length);
            last->bytes.push_back(0);
        } catch (const std::bad_alloc&) {
            return false;
        }
        if (last->count == 0) last->first.assign(reinterpret_cast<const char*>(key), key_length);
        last->size += added;
        ++last->count;
        // Counts the entry as the file has it, not as the page does: with 2-byte numbers a 7-byte
        // key takes 10 bytes there and 12 in the page. LoadSource reads exactly this many bytes.
        last->source_length += static_cast<uint32_t>(number_bytes_) + static_cast<uint32_t>(key_length) + 1;
        Account(last, true);
        ++count_;
        MarkStale(order_.size() - 1);
        Link(stored, last->id);
        Touch(last);
        Evict();
    }
    return true;
}

// Clearing `source` makes a page depend on memory or the spill file from then on, so pages
// detached early in the loop can be spilled while later ones are read. A page that cannot be read
// keeps its source, and with the reader gone its later loads fail too.
bool IndexPages::Detach() {
    std::lock_guard<SpinLock> guard(lock_);
    if (!reader_) return true;
    bool ok = true;
    for (size_t p = 0; p < order_.size(); ++p) {
        Page* page = order_[p];
        if (page->source < 0) continue;
        // Has to come before `source` is cleared, as Load chooses by it where to read from.
        if (!page->resident && !Bring(p)) {
            ok = false;
            continue;
        }
        page->source = -1;
        page->saved = false;
    page->source = -1;
    }
    reader_ = nullptr;
    Evict();
    return ok;
}

// The new budget is stored before the pages are brought in; under the old one Bring would evict
// some of them again. A smaller budget takes effect at once through the last Evict.
void IndexPages::set_budget(size_t bytes) {
    std::lock_guard<SpinLock> guard(lock_);
    budget_ = bytes;
    // An unbounded working set holds every page for good (StableAt).
    if (bytes == kUnbounded)
        for (size_t p = 0; p < order_.size(); ++p) Bring(p);
    Evict();
}

// Keeps the lowest position of several changes: pages marked from 5 and then from 2 are recounted
// from 2. Clearing fresh_ sends readers to the locked path.
void IndexPages::MarkStale(size_t from) {
    stale_ = std::min(stale_, from);
    fresh_.store(false, std::memory_order_relaxed);
}

// Recounts only from the first stale page. Pages of 300, 250 and 400 entries start at 0, 300 and
// 550; an insert into the second marks from 2, and only 550 becomes 551. Called under lock_, from
// look-ups too, hence const.
void IndexPages::RefreshStarts() const {
    if (stale_ >= order_.size()) return;
    starts_.resize(order_.size());
    for (size_t p = stale_; p < order_.size(); ++p)
        starts_[p] = p == 0 ? 0 : starts_[p - 1] + static_cast<int>(order_[p - 1]->count);
    stale_ = order_.size();
    // Pairs with the acquire in StableAt: a reader that sees true also sees the starts written
    // above.
    fresh_.store(true, std::memory_order_release);
}

// Needs `i` within the index and starts_ up to date. A hint past the end does no harm, because
// `holds` checks the range first.
size_t IndexPages::PageOf(int i, size_t hint) const {
    auto holds = [&](size_t q) {
        return q < order_.size() && starts_[q] <= i && i < starts_[q] + static_cast<int>(order_[q]->count);
    };
    if (holds(hint)) return hint;
    // A walk forward steps here when it leaves a page.
    if (holds(hint + 1)) return hint + 1;
    // The entry before the hinted page's: a lookup of the pair of entries
    // around a key (QarnIndex::Find) meets it at every page boundary.
    if (hint > 0 && holds(hint - 1)) return hint - 1;
    // The first start above `i` belongs to the page after the wanted one. With starts 0, 300 and
    // 550, entry 299 finds 300 and so page 0, while entry 300 finds 550 and so page 1.
    auto it = std::upper_bound(starts_.begin(), starts_.end(), i);
    return static_cast<size_t>(it - starts_.begin()) - 1;
}

// With starts 0, 300 and 550, entry 310 gives page 1 and local 10. The page itself is not brought
// in, so its bytes may still be out of memory.
size_t IndexPages::Locate(int i, uint32_t* local) const {
    if (stale_ < order_.size()) RefreshStarts();
    const size_t p = PageOf(i, hint_);
    hint_ = p;
    *local = static_cast<uint32_t>(i - starts_[p]);
    return p;
}

size_t IndexPages::Position(const Page* page) const {
    // Pages are few next to entries; a changed page is the hinted one or
    // found by its first key.
    if (hint_ < order_.size() && order_[hint_] == page) return hint_;
    // Finds the first page whose first key is not below this page's. The scan after it passes over
    // pages with an equal first key, and the full scan catches a page the bisection missed. The
    // page count as answer means not found.
    size_t lo = 0, hi = order_.size();
    while (lo < hi) {
        size_t mid = (lo + hi) / 2;
        int c = KeyCompare(reinterpret_cast<const uint8_t*>(order_[mid]->first.c_str()),
                           reinterpret_cast<const uint8_t*>(page->first.c_str()));
        if (c < 0)
            lo = mid + 1;
        else
            hi = mid;
    }
    for (size_t p = lo; p < order_.size(); ++p)
        if (order_[p] == page) return p;
    for (size_t p = 0; p < order_.size(); ++p)
        if (order_[p] == page) return p;
    return order_.size();
}

// Also called for a page that is not in the list (a new one, or one just loaded): its links are
// null and it is neither end, so the list stays as it was.
void IndexPages::Unlist(Page* page) const {
    if (page->newer) page->newer->older = page->older;
    else if (newest_ == page) newest_ = page->older;
    if (page->older) page->older->newer = page->newer;
    else if (oldest_ == page) oldest_ = page->newer;
    page->newer = page->older = nullptr;
}

// The order this keeps is what Evict goes by, from oldest_ upwards.
void IndexPages::Touch(Page* page) const {
    if (newest_ == page) return;
    Unlist(page);
    page->older = newest_;
    if (newest_) newest_->newer = page;
    newest_ = page;
    if (!oldest_) oldest_ = page;
}

// Counts capacities, the memory really held, so both calls must bracket whatever can reallocate.
// The subtraction stops at 0: a wrapped size_t would look like a huge sum and have Evict empty the
// memory down to kMinResident pages.
void IndexPages::Account(Page* page, bool add) const {
    size_t bytes = page->bytes.capacity() + page->offsets.capacity() * sizeof(uint16_t);
    if (add)
        resident_bytes_ += bytes;
    else
        resident_bytes_ -= std::min(resident_bytes_, bytes);
}

// Needs `size`, `count` and the bytes in place. Keys "ab" and "cat" give offsets 0 and 7, the
// first entry taking 4 + 2 + 1 bytes.
void IndexPages::IndexOffsets(Page* page) const {
    page->offsets.clear();
    page->offsets.reserve(page->count);
    uint32_t at = 0;
    while (at + 4 < page->size && page->offsets.size() < page->count) {
        page->offsets.push_back(static_cast<uint16_t>(at));
        at += 4 + static_cast<uint32_t>(KeyLen(page->bytes.data() + at + 4)) + 1;
    }
}

uint8_t* IndexPages::SlotImage() const {
    if (slot_image_.empty()) {
        try {
            slot_image_.resize(kSlotBytes);
        } catch (const std::bad_alloc&) {
            return nullptr;
        }
    }
    return slot_image_.data();
}

// False leaves the page as it was, and Evict then keeps it in memory.
bool IndexPages::Save(Page* page) const {
    if (page->saved) return true;
    if (spill_fd_ < 0) {
        // One failure to make the file is remembered, so that later evictions do not try again
        // each time.
        if (spill_refused_) return false;
        // Our own file, made new and unlinked at once: nobody else opens it.
        static std::atomic<unsigned> serial{0};
        char name[64];
        // The process id keeps processes apart, the serial number the indexes within one process.
        std::snprintf(name, sizeof name, "qarn-index-%d-%u.tmp", static_cast<int>(getpid()), serial.fetch_add(1));
        std::string path = MakeTempPathA(name).c_str();
        int fd = path.empty() ? -1
                              : Fio().Open(path, kFioRead | kFioWrite | kFioCreate | kFioExclusive | kFioTruncate, 0600);
        if (fd < 0) {
            spill_refused_ = true;
            return false;
        }
        Fio().Remove(path);
        spill_fd_ = fd;
    }
    // A page keeps its slot for life, so a second save overwrites the first. Slots left by dropped
    // pages are used before the file grows, and new ones start at multiples of kSlotBytes: 0,
    // 16384, 32768.
    if (page->slot < 0) {
        if (!free_slots_.empty()) {
            page->slot = free_slots_.back();
            free_slots_.pop_back();
        } else {
            page->slot = spill_end_;
            spill_end_ += kSlotBytes;
        }
    }
    // A page of 101 bytes with 10 entries has its offsets at 102 and an image of 122 bytes. Load
    // computes the same two figures from `size` and `count`, which stay in memory.
    const uint32_t at = OffsetsAt(page->size);
    const uint32_t length = at + page->count * 2;
    uint8_t* image = SlotImage();
    if (!image) return false;
    std::memcpy(image, page->bytes.data(), page->size);
    // The image room is reused, so the padding byte would otherwise carry over from another page.
    if (at > page->size) image[page->size] = 0;
    std::memcpy(image + at, page->offsets.data(), size_t{page->count} * 2);
    if (Fio().PWrite(spill_fd_, image, length, page->slot) != static_cast<ssize_t>(length)) return false;
    page->saved = true;
    return true;
}

// Parses the file's form of the entries again and widens each number to four bytes. The work is
// done in local vectors, and the page is touched only once all has succeeded.
bool IndexPages::LoadSource(Page* page) const {
    std::vector<uint8_t> raw;
    std::vector<uint8_t> bytes;
    std::vector<uint16_t> offsets;
    try {
        raw.resize(page->source_length);
        bytes.reserve(page->size);
        offsets.reserve(page->count);
    } catch (const std::bad_alloc&) {
        return false;
    }
    if (!reader_ || !reader_(reader_context_, page->source, page->source_length, raw.data())) return false;
    size_t at = 0;
    // At least one byte must follow the number, so that strnlen below has something to look at;
    // its limit is what remains of the bytes read.
    while (offsets.size() < page->count && at + static_cast<size_t>(number_bytes_) < raw.size()) {
        uint32_t stored = number_bytes_ == 2 ? ReadLE16(raw.data() + at) : ReadLE32(raw.data() + at);
        const uint8_t* key = raw.data() + at + number_bytes_;
        size_t length = strnlen(reinterpret_cast<const char*>(key), raw.size() - at - static_cast<size_t>(number_bytes_));
        offsets.push_back(static_cast<uint16_t>(bytes.size()));
        uint8_t head[4];
        std::memcpy(head, &stored, 4);
        bytes.insert(bytes.end(), head, head + 4);
        bytes.insert(bytes.end(), key, key + length);
        bytes.push_back(0);
        at += static_cast<size_t>(number_bytes_) + length + 1;
    }
    // The file no longer holds what was loaded from it.
    if (offsets.size() != page->count || bytes.size() != page->size) return false;
    Install(page, bytes, offsets);
    return true;
}

// A page's loaded image becomes its resident one and counts in the budget.
void IndexPages::Install(Page* page, std::vector<uint8_t>& bytes, std::vector<uint16_t>& offsets) const {
    // The recency list is not touched here: Bring enters the page after Load. An evicted page
    // holds no capacity, so adding the new one is the whole accounting.
    page->bytes.swap(bytes);
    page->offsets.swap(offsets);
    page->resident = true;
    ++resident_pages_;
    Account(page, true);
}

// A page without a source left memory only after Save succeeded, so its slot holds its bytes.
// `saved` stays true, and evicting the page again unchanged writes nothing.
bool IndexPages::Load(Page* page) const {
    if (page->source >= 0) return LoadSource(page);
    const uint32_t at = OffsetsAt(page->size);
    const uint32_t length = at + page->count * 2;
    uint8_t* image = SlotImage();
    if (!image) return false;
    if (Fio().PRead(spill_fd_, image, length, page->slot) != static_cast<ssize_t>(length)) return false;
    std::vector<uint8_t> bytes;
    std::vector<uint16_t> offsets;
    try {
        bytes.assign(image, image + page->size);
        offsets.resize(page->count);
    } catch (const std::bad_alloc&) {
        return false;
    }
    std::memcpy(offsets.data(), image + at, size_t{page->count} * 2);
    Install(page, bytes, offsets);
    return true;
}

// Takes pages from the old end of the list. At least kMinResident stay, so the page just touched
// keeps its bytes while its caller works on it. Count, size and first key remain in memory for an
// evicted page.
void IndexPages::Evict() const {
    while (resident_bytes_ > budget_ && resident_pages_ > kMinResident && oldest_) {
        Page* victim = oldest_;
        // A page still as the file has it needs no write, since LoadSource can fetch it again.
        if (victim->source < 0 && !Save(victim)) return;  // kept in memory: over the budget, nothing lost
        Unlist(victim);
        Account(victim, false);
        // Swapping with an empty vector frees the memory; clear() would keep the capacity.
        std::vector<uint8_t>().swap(victim->bytes);
        std::vector<uint16_t>().swap(victim->offsets);
        victim->resident = false;
        --resident_pages_;
    }
}

// The bytes behind the result can go at a later Bring or Evict, so they are used before other
// pages are brought in. A failed load sets failed_, which stays set until Clear.
IndexPages::Page* IndexPages::Bring(size_t p) const {
    Page* page = order_[p];
    if (page == newest_ && page->resident) return page;  // a walk's or a search's next step
    if (!page->resident) {
        if (!Load(page)) {
            failed_ = true;
            return nullptr;
        }
    }
    Touch(page);
    Evict();
    return page;
}

const uint8_t* IndexPages::StableAt(int i) const {
    // With a bounded budget another reader's Bring could evict the page in the middle of a read.
    if (budget_ != kUnbounded || !fresh_.load(std::memory_order_acquire)) return nullptr;
    // Each thread keeps its own hint; one of another index is only a start.
    thread_local const IndexPages* hinted = nullptr;
    thread_local size_t hint = 0;
    const size_t p = PageOf(i, hinted == this ? hint : 0);
    hinted = this;
    hint = p;
    const Page* page = order_[p];
    // A page that could not be loaded when the budget was lifted goes by the locked path, which
    // tries again and reports the failure.
    if (!page->resident) return nullptr;
    return page->bytes.data() + page->offsets[static_cast<uint32_t>(i - starts_[p])];
}

// The pointer is good only while the caller holds lock_. After a failed load it names the empty
// entry, whose key at +4 is a valid empty string.
const uint8_t* IndexPages::At(int i) const {
    uint32_t local;
    size_t p = Locate(i, &local);
    Page* page = Bring(p);
    if (!page) return g_empty_entry;
    return page->bytes.data() + page->offsets[local];
}

void IndexPages::CopyAt(int i, uint8_t* out) const {
    auto copy = [&](const uint8_t* entry) {
        // The cap keeps number, key and NUL within the kMaxKeyBytes + 5 bytes of `out`.
        size_t length = std::min(KeyLen(entry + 4), kMaxKeyBytes);
        std::memcpy(out, entry, 4 + length);
        out[4 + length] = 0;
    };
    if (const uint8_t* entry = StableAt(i)) return copy(entry);
    std::lock_guard<SpinLock> guard(lock_);
    copy(At(i));
}

uint32_t IndexPages::StoredAt(int i) const {
    if (const uint8_t* entry = StableAt(i)) return StoredOf(entry);
    std::lock_guard<SpinLock> guard(lock_);
    return StoredOf(At(i));
}

int IndexPages::CompareAt(int i, const uint8_t* key) const {
    if (const uint8_t* entry = StableAt(i)) return KeyCompare(entry + 4, key);
    // Held until the comparison is done, since the key is read in place.
    std::lock_guard<SpinLock> guard(lock_);
    return KeyCompare(At(i) + 4, key);
}

// The page counts as resident but adds no bytes; the caller accounts for them once they are filled
// in. Nothing is evicted here, and pages live on the heap, so page pointers the caller holds stay
// good.
IndexPages::Page* IndexPages::NewPage(size_t at) {
    uint32_t id;
    if (!free_ids_.empty()) {
        id = free_ids_.back();
        free_ids_.pop_back();
    } else {
        id = static_cast<uint32_t>(by_id_.size());
        by_id_.emplace_back();
    }
    by_id_[id] = std::make_unique<Page>();
    Page* page = by_id_[id].get();
    page->id = id;
    order_.insert(order_.begin() + static_cast<std::ptrdiff_t>(at), page);
    // A placeholder until RefreshStarts, which keeps starts_ in step with order_. starts_ can be
    // the shorter of the two when pages were added since the last recount, hence the min.
    starts_.insert(starts_.begin() + static_cast<std::ptrdiff_t>(std::min(at, starts_.size())), 0);
    MarkStale(at);
    ++resident_pages_;
    Touch(page);
    return page;
}

// The page's numbers must be unlinked before this: its id goes to the next new page, and a mapping
// left behind would then name the wrong one.
void IndexPages::DropPage(size_t p) {
    Page* page = order_[p];
    Unlist(page);
    Account(page, false);
    if (page->resident) --resident_pages_;
    if (page->slot >= 0) free_slots_.push_back(page->slot);
    order_.erase(order_.begin() + static_cast<std::ptrdiff_t>(p));
    if (p < starts_.size()) starts_.erase(starts_.begin() + static_cast<std::ptrdiff_t>(p));
    MarkStale(p);
    hint_ = 0;
    free_ids_.push_back(page->id);
    by_id_[page->id].reset();
}

// Number 70000 is in chunk 1 at place 4464. A chunk never made reads as 0, none, without being
// made.
uint16_t IndexPages::Owner(uint32_t stored) const {
    size_t chunk = stored / kOwnerChunk;
    if (chunk >= owner_.size() || !owner_[chunk]) return 0;
    return owner_[chunk][stored % kOwnerChunk];
}

uint16_t* IndexPages::OwnerSlot(uint32_t stored) const {
    size_t chunk = stored / kOwnerChunk;
    if (chunk >= owner_.size()) owner_.resize(chunk + 1);
    if (!owner_[chunk]) {
        owner_[chunk].reset(new (std::nothrow) uint16_t[kOwnerChunk]);
        if (!owner_[chunk]) return nullptr;
        // The array comes from new without initial values, and a stray one would pass for an
        // owner.
        std::fill_n(owner_[chunk].get(), kOwnerChunk, uint16_t{0});
    }
    return &owner_[chunk][stored % kOwnerChunk];
}

// The map holds id + 1, so page 4 is written as 5. Does nothing until RebuildOwners has made the
// map.
void IndexPages::Link(uint32_t stored, uint32_t id) const {
    if (!owners_) return;
    // Numbers past what a data area can hold come only from a damaged
    // index: they are left to the scan, as are pages the map cannot name.
    uint16_t* slot = stored < 0x400000 && id < kMaxMappedId ? OwnerSlot(stored) : nullptr;
    // The first holder of a number keeps the slot and a later one is only counted. A chunk that
    // could not be allocated ends here as well, and FindStored then scans.
    if (!slot || *slot)
        ++shared_;
    else
        *slot = static_cast<uint16_t>(id + 1);
}

// The counterpart of Link: an entry the map does not give to this page was counted in shared_. If
// a number is held twice and the mapped entry goes, shared_ stays at 1, and FindStored goes on
// scanning and still finds the other.
void IndexPages::Unlink(uint32_t stored, uint32_t id) const {
    if (!owners_) return;
    if (id < kMaxMappedId && Owner(stored) == id + 1)
        *OwnerSlot(stored) = 0;
    else
        --shared_;
}

void IndexPages::RebuildOwners() const {
    owner_.clear();
    shared_ = 0;
    // Set before the loop, as Link does nothing while it is false.
    owners_ = true;
    for (size_t p = 0; p < order_.size(); ++p) {
        const Page* page = Bring(p);
        if (!page) continue;
        for (uint32_t j = 0; j < page->count; ++j) Link(StoredOf(page->bytes.data() + page->offsets[j]), page->id);
    }
}

// `inserted` is the changed entry's place in the page. In a page of 400 entries, place 399 moves
// only that entry, place 250 moves those from 251 on, and place 100 moves those from 200 on.
void IndexPages::SplitIfLarge(size_t p, uint32_t inserted) {
    Page* page = order_[p];
    // A page with a single entry cannot be divided, whatever its size.
    if (page->size <= kSplitBytes || page->count < 2) return;
    // Entries added at a page's end (an import, a rewrite in key order)
    // start the next page, so that such pages stay full. One added in the
    // page's second half ends its page, the entries above it going to the
    // next: the next entry of an ordered run then lands at a page's end
    // (see Insert) and the entries above are not moved again; elsewhere
    // the page is halved.
    uint32_t from = inserted + 1 == page->count       ? inserted
                    : 2 * (inserted + 1) >= page->count ? inserted + 1
                                                        : page->count / 2;
    if (from == 0) from = 1;
    Account(page, false);
    Page* right = NewPage(p + 1);
    uint32_t cut = page->offsets[from];
    right->bytes.assign(page->bytes.begin() + cut, page->bytes.begin() + page->size);
    right->size = page->size - cut;
    right->count = page->count - from;
    page->bytes.resize(cut);
    // The budget counts capacity, so the room of the moved half is given back.
    page->bytes.shrink_to_fit();
    page->size = cut;
    page->count = from;
    page->saved = false;
    page->source = -1;
    page->offsets.resize(from);
    // Needs the right page's bytes, size and count, all set above. The offsets cannot be copied
    // over as they are, since they count from the left page's start.
    IndexOffsets(right);
    right->first = reinterpret_cast<const char*>(right->bytes.data() + 4);
    for (uint32_t j = 0; j < right->count && owners_; ++j) {
        uint32_t stored = StoredOf(right->bytes.data() + right->offsets[j]);
        // Only numbers the map gives to the left page are moved. One held by another page, or
        // counted as shared, keeps its standing.
        if (page->id >= kMaxMappedId || Owner(stored) != page->id + 1) continue;  // counted in shared_
        if (right->id < kMaxMappedId) {
            *OwnerSlot(stored) = static_cast<uint16_t>(right->id + 1);
        } else {
            *OwnerSlot(stored) = 0;
            ++shared_;
        }
    }
    Account(page, true);
    Account(right, true);
    MarkStale(p + 1);
    // Waits until both halves are filled and accounted for; they are the two most recent pages, so
    // neither is evicted here.
    Evict();
}

// The key is not checked against its neighbours. Search bisects, so the caller must pass the
// position that keeps the keys in order.
bool IndexPages::Insert(int i, uint32_t stored, const uint8_t* key, size_t key_length) {
    std::lock_guard<SpinLock> guard(lock_);
    try {
        size_t p;
        uint32_t local;
        if (order_.empty()) {
            p = 0;
            local = 0;
            NewPage(0);
        } else if (i == count_) {
            p = order_.size() - 1;
            local = order_[p]->count;
        } else {
            p = Locate(i, &local);
            // Before a page's first entry is after the last of the page
            // before: an append in the middle of the index (an import whose
            // keys run below those already stored) then grows the end of a
            // page instead of moving the entries above it at every insert.
            if (local == 0 && p > 0) {
                // With starts 0 and 300, entry 300 is first found as page 1, local 0, and becomes
                // page 0, local 300, the place behind its last entry.
                local = order_[--p]->count;
                hint_ = p;
            }
        }
        Page* page = Bring(p);
        if (!page) return false;
        Account(page, false);
        uint32_t at = local < page->count ? page->offsets[local] : page->size;
        uint8_t head[4];
        std::memcpy(head, &stored, 4);
        auto pos = page->bytes.begin() + at;
        // Each insert can move the buffer, so the next one starts from the iterator returned.
        pos = page->bytes.insert(pos, head, head + 4);
        pos = page->bytes.insert(pos + 4, key, key + key_length);
        page->bytes.insert(pos + static_cast<std::ptrdiff_t>(key_length), uint8_t{0});
        const uint32_t added = static_cast<uint32_t>(key_length) + 5;
        page->size += added;
        ++page->count;
        page->saved = false;
    page->source = -1;
        page->offsets.insert(page->offsets.begin() + local, static_cast<uint16_t>(at));
        // The entries behind moved up by the new one's size. A 12-byte entry put in at 40 takes
        // offset 40, and the entry that was there goes to 52.
        for (uint32_t j = local + 1; j < page->count; ++j) page->offsets[j] = static_cast<uint16_t>(page->offsets[j] + added);
        if (local == 0) page->first.assign(reinterpret_cast<const char*>(key), key_length);
        Account(page, true);
        ++count_;
        // The page's own start is unchanged; only those behind it move by one.
        MarkStale(p + 1);
        // Linked before the split, which hands the numbers of the moved entries over to the new
        // page.
        Link(stored, page->id);
        SplitIfLarge(p, local);
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

// As with Insert, the new key must still sort at this place. The entry count does not change, so
// no starts go stale unless the longer key brings on a split.
bool IndexPages::Replace(int i, const uint8_t* key, size_t key_length) {
    std::lock_guard<SpinLock> guard(lock_);
    try {
        uint32_t local;
        size_t p = Locate(i, &local);
        Page* page = Bring(p);
        if (!page) return false;
        Account(page, false);
        uint32_t at = page->offsets[local] + 4;
        size_t old_length = KeyLen(page->bytes.data() + at);
        auto pos = page->bytes.begin() + at;
        // Only the key is cut out; its number before it and its NUL behind it stay.
        pos = page->bytes.erase(pos, pos + static_cast<std::ptrdiff_t>(old_length));
        page->bytes.insert(pos, key, key + key_length);
        page->size = page->size - static_cast<uint32_t>(old_length) + static_cast<uint32_t>(key_length);
        page->saved = false;
    page->source = -1;
        // From 9 bytes to 4 the delta is 65531, and an offset of 100 becomes 65631, which is 95 in
        // 16 bits.
        const auto delta = static_cast<uint16_t>(key_length - old_length);  // modulo 2^16, as the offsets
        for (uint32_t j = local + 1; j < page->count; ++j) page->offsets[j] = static_cast<uint16_t>(page->offsets[j] + delta);
        if (local == 0) page->first.assign(reinterpret_cast<const char*>(key), key_length);
        Account(page, true);
        SplitIfLarge(p, local);
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

void IndexPages::Erase(int i) {
    std::lock_guard<SpinLock> guard(lock_);
    uint32_t local;
    size_t p = Locate(i, &local);
    Page* page = Bring(p);
    if (!page) return;
    // Comes first, while the number can still be read from the page.
    Unlink(StoredOf(page->bytes.data() + page->offsets[local]), page->id);
    --count_;
    // A page's last entry takes the page with it, as an empty page would have no first key to
    // search by.
    if (page->count == 1) {
        DropPage(p);
        return;
    }
    Account(page, false);
    uint32_t at = page->offsets[local];
    uint32_t end = local + 1 < page->count ? page->offsets[local + 1] : page->size;
    page->bytes.erase(page->bytes.begin() + at, page->bytes.begin() + end);
    page->size -= end - at;
    --page->count;
    page->saved = false;
    page->source = -1;
    page->offsets.erase(page->offsets.begin() + local);
    for (uint32_t j = local; j < page->count; ++j) page->offsets[j] = static_cast<uint16_t>(page->offsets[j] - (end - at));
    // The entry that followed is now the first, and Search goes by this copy of its key.
    if (local == 0) page->first = reinterpret_cast<const char*>(page->bytes.data() + 4);
    Account(page, true);
    MarkStale(p + 1);
}

void IndexPages::SetStored(int i, uint32_t stored) {
    std::lock_guard<SpinLock> guard(lock_);
    uint32_t local;
    size_t p = Locate(i, &local);
    Page* page = Bring(p);
    if (!page) return;
    uint8_t* entry = page->bytes.data() + page->offsets[local];
    // The old number goes before the new one is linked. If both are the same, linking first would
    // find the slot taken and count the entry as shared.
    Unlink(StoredOf(entry), page->id);
    std::memcpy(entry, &stored, 4);
    page->saved = false;
    page->source = -1;
    Link(stored, page->id);
}

// The sum wraps at 32 bits, so a delta of 0xFFFFFFFF takes one off: 10 becomes 9. A page that
// cannot be read keeps its old numbers, and failed_ is set.
void IndexPages::AddToAll(uint32_t delta) {
    std::lock_guard<SpinLock> guard(lock_);
    for (size_t p = 0; p < order_.size(); ++p) {
        Page* page = Bring(p);
        if (!page) continue;
        for (uint32_t j = 0; j < page->count; ++j) {
            uint8_t* entry = page->bytes.data() + page->offsets[j];
            uint32_t stored = StoredOf(entry) + delta;
            std::memcpy(entry, &stored, 4);
        }
        page->saved = false;
    page->source = -1;
    }
    // The map is indexed by number, so a shift of the numbers leaves none of it usable.
    if (owners_) RebuildOwners();
}

// The first bisection uses the first keys in memory, the second the one page brought in. An answer
// of 0 can mean a match, a key below all others, an empty index or a failed page, so the caller
// has to compare the entry.
int IndexPages::Search(const uint8_t* key) const {
    std::lock_guard<SpinLock> guard(lock_);
    if (order_.empty()) return 0;
    // The last page whose first key is not above `key`.
    size_t lo = 0, hi = order_.size();
    while (lo < hi) {
        size_t mid = (lo + hi) / 2;
        if (KeyCompare(key, reinterpret_cast<const uint8_t*>(order_[mid]->first.c_str())) < 0)
            hi = mid;
        else
            lo = mid + 1;
    }
    if (lo == 0) return 0;
    size_t p = lo - 1;
    const Page* page = Bring(p);
    if (!page) return 0;
    // The answer is counted from the page's start, and Locate, which would refresh it, is not used
    // here.
    RefreshStarts();
    hint_ = p;
    uint32_t l = 0, h = page->count;
    while (l < h) {
        uint32_t mid = (l + h) / 2;
        int c = KeyCompare(key, page->bytes.data() + page->offsets[mid] + 4);
        if (c == 0) return starts_[p] + static_cast<int>(mid);
        if (c < 0)
            h = mid;
        else
            l = mid + 1;
    }
    // `l` is the first entry above the key, so the one before it is the answer. In a page starting
    // at 300 with keys b, d and f, the key e ends with l at 2 and gives 301.
    return starts_[p] + static_cast<int>(l == 0 ? 0 : l - 1);
}

int IndexPages::FindStored(uint32_t stored) const {
    std::lock_guard<SpinLock> guard(lock_);
    // The first call reads every page once to make the map.
    if (!owners_) RebuildOwners();
    RefreshStarts();
    // With nothing shared the map is complete, and one page has to be read at most. Within it the
    // search is linear, as entries are sorted by key and not by number.
    if (shared_ == 0) {
        uint16_t owner = Owner(stored);
        if (!owner || !by_id_[owner - 1u]) return -1;
        const Page* page = by_id_[owner - 1u].get();
        size_t p = Position(page);
        if (p >= order_.size() || !Bring(p)) return -1;
        for (uint32_t j = 0; j < page->count; ++j)
            if (StoredOf(page->bytes.data() + page->offsets[j]) == stored) return starts_[p] + static_cast<int>(j);
        return -1;
    }
    // Goes through the pages in order, so of two entries with the same number the earlier is
    // found.
    for (size_t p = 0; p < order_.size(); ++p) {
        const Page* page = Bring(p);
        if (!page) continue;
        for (uint32_t j = 0; j < page->count; ++j)
            if (StoredOf(page->bytes.data() + page->offsets[j]) == stored) return starts_[p] + static_cast<int>(j);
    }
    return -1;
}

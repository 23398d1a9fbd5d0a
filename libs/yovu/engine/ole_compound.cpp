// The compound-file reader and the object streams read from it; layouts in
// docs/ole-objects.md. Every offset is checked against the bytes that are
// there before it is read.
#include "engine/ole_compound.h"

#include <algorithm>
#include <cstring>

namespace yovu {

namespace {

// Turns a compound-file image into checked tables, then reads the streams that describe an object.
// Open runs the loaders in a fixed order, because each one relies on tables built before it. Chain
// follows sector lists for the loaders and for Read, and all of them share the caller's bytes, the
// sector size and the tables. ReadObjectImage drives the whole: it opens the image, looks up
// streams by name under the root and parses them with the Bytes cursor, which remembers a failed
// read so that a parser can test for it once at the end.
constexpr uint8_t kSignature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
constexpr uint32_t kEndOfChain = 0xFFFFFFFE;
// The largest table value that can be a sector number; of the values above it, Chain accepts only
// kEndOfChain.
constexpr uint32_t kMaxRegular = 0xFFFFFFFA;
constexpr uint32_t kNoStream = 0xFFFFFFFF;
// The header lists this many table sectors from offset 76 on: 76 + 4 * 109 = 512, the end of the
// smallest header.
constexpr size_t kHeaderDifat = 109;
constexpr size_t kEntrySize = 128;
// Far more directory entries than any object has; bounds the tree walk.
constexpr size_t kMaxEntries = 1 << 16;

// The bytes are joined one by one, so neither the alignment of p nor the host's byte order
// matters.
uint16_t Le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
uint32_t Le32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}
uint64_t Le64(const uint8_t* p) { return Le32(p) | static_cast<uint64_t>(Le32(p + 4)) << 32; }

char16_t Fold(char16_t c) { return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - 32) : c; }

bool SameName(const std::u16string& a, const std::u16string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (Fold(a[i]) != Fold(b[i])) return false;
    return true;
}

}  // namespace

// A chain longer than `limit` is refused, which also ends a loop; a chain
// may claim each sector once in `claimed` (shared between the streams of
// one check, so two streams never share a sector).
bool CompoundFile::Chain(const std::vector<uint32_t>& fat, uint32_t start, size_t limit, std::vector<uint32_t>& out,
                         std::vector<uint8_t>* claimed) const {
    // A start of kEndOfChain succeeds with an empty list, so callers that need sectors check the
    // length themselves. After a failure, out holds the part walked so far.
    out.clear();
    // No chain without a repeat is longer than its table, so this ends a loop even under a
    // generous limit.
    if (limit > fat.size()) limit = fat.size();
    for (uint32_t s = start; s != kEndOfChain;) {
        if (s >= fat.size() || out.size() >= limit) return false;
        // The claim map must be as long as fat, since s has been checked only against fat.
        if (claimed != nullptr) {
            if ((*claimed)[s]) return false;
            (*claimed)[s] = 1;
        }
        out.push_back(s);
        s = fat[s];
        if (s > kMaxRegular && s != kEndOfChain) return false;
    }
    return true;
}

// Collects the numbers of the table sectors, first from the header and then from the linked index
// sectors, and joins their contents into fat_. Because fat_ is cut to sectors_ entries at the end,
// any sector that Chain accepts from it lies wholly inside the image, and callers turn it into a
// pointer without another check.
bool CompoundFile::LoadFat() {
    const uint8_t* h = data_;
    const uint32_t fat_sectors = Le32(h + 44);
    const uint32_t difat_first = Le32(h + 68);
    const uint32_t difat_count = Le32(h + 72);
    if (fat_sectors > sectors_) return Fail("more table sectors than the image holds");
    std::vector<uint32_t> table_sectors;
    for (size_t i = 0; i < kHeaderDifat && table_sectors.size() < fat_sectors; ++i)
        table_sectors.push_back(Le32(h + 76 + 4 * i));
    const size_t per_sector = sector_ / 4;
    std::vector<uint8_t> seen(sectors_, 0);
    uint32_t next = difat_first;
    for (uint32_t n = 0; table_sectors.size() < fat_sectors; ++n) {
        // The header's count, the range and the seen mark each stop the walk, so a looping or
        // overlong index chain fails here.
        if (n >= difat_count || next >= sectors_ || seen[next]) return Fail("bad table index chain");
        seen[next] = 1;
        // The header takes up the first sector's worth of bytes, so sector s begins at (s + 1) *
        // sector_; with 512-byte sectors, sector 0 begins at byte 512.
        const uint8_t* p = data_ + (static_cast<size_t>(next) + 1) * sector_;
        // The last four bytes of an index sector link to the next one, so a 512-byte sector gives
        // at most 127 numbers.
        for (size_t i = 0; i + 1 < per_sector && table_sectors.size() < fat_sectors; ++i)
            table_sectors.push_back(Le32(p + 4 * i));
        next = Le32(p + 4 * (per_sector - 1));
    }
    fat_.clear();
    fat_.reserve(table_sectors.size() * per_sector);
    std::vector<uint8_t> used(sectors_, 0);
    for (uint32_t s : table_sectors) {
        if (s >= sectors_ || used[s]) return Fail("bad table sector");
        used[s] = 1;
        const uint8_t* p = data_ + (static_cast<size_t>(s) + 1) * sector_;
        for (size_t i = 0; i < per_sector; ++i) fat_.push_back(Le32(p + 4 * i));
    }
    // Entries past the image's sectors are never followed.
    if (fat_.size() > sectors_) fat_.resize(sectors_);
    return true;
}

bool CompoundFile::LoadDirectory() {
    std::vector<uint32_t> chain;
    // An empty chain is refused as well, because entry 0 is read below without a further test.
    if (!Chain(fat_, Le32(data_ + 48), sectors_, chain) || chain.empty()) return Fail("bad directory chain");
    const size_t per_sector = sector_ / kEntrySize;
    if (chain.size() * per_sector > kMaxEntries) return Fail("directory too large");
    entries_.clear();
    for (uint32_t s : chain) {
        const uint8_t* sector = data_ + (static_cast<size_t>(s) + 1) * sector_;
        for (size_t i = 0; i < per_sector; ++i) {
            const uint8_t* p = sector + i * kEntrySize;
            CompoundEntry e;
            const uint16_t name_bytes = Le16(p + 64);
            e.type = p[66];
            // Unused slots skip the name check but are still stored: left, right and child refer
            // to entries by position, so dropping a slot would shift them all.
            if (e.type != 0) {
                // The length is in bytes and counts the closing NUL. "Root Entry" has 10
                // characters and a length of 22, and the loop below takes 22 / 2 - 1 = 10. The
                // limit of 64 keeps the reads inside the name field.
                if (name_bytes < 2 || name_bytes > 64 || name_bytes % 2 != 0) return Fail("bad entry name");
                for (size_t k = 0; k + 1 < name_bytes / 2u; ++k) e.name.push_back(static_cast<char16_t>(Le16(p + 2 * k)));
            }
            e.left = Le32(p + 68);
            e.right = Le32(p + 72);
            e.child = Le32(p + 76);
            std::memcpy(e.clsid, p + 80, 16);
            e.start = Le32(p + 116);
            e.size = Le64(p + 120);
            if (shift_ == 9) e.size &= 0xFFFFFFFFu;  // version 3 keeps only the low half
            entries_.push_back(std::move(e));
        }
    }
    if (entries_[0].type != 5) return Fail("no root entry");
    return true;
}

// Walks the red-black trees of every storage from the root; each entry
// must be reached once at most.
bool CompoundFile::CheckTree() {
    // parent_ serves both as the visited mark and as the result that Children and Read use later.
    parent_.assign(entries_.size(), -1);
    parent_[0] = 0;
    // An explicit stack, so a long degenerate tree costs heap memory and not call depth.
    std::vector<std::pair<uint32_t, uint32_t>> pending;  // (entry, storage)
    auto push = [&](uint32_t index, uint32_t storage) {
        if (index == kNoStream) return true;
        // Refusing index 0 keeps any link from leading back to the root; a parent that is already
        // set means a second path to the same entry.
        if (index == 0 || index >= entries_.size() || parent_[index] != -1) return false;
        const uint8_t t = entries_[index].type;
        if (t != 1 && t != 2) return false;
        // Marked when pushed, not when popped, so a duplicate is caught while the first is still
        // pending.
        parent_[index] = static_cast<int32_t>(storage);
        pending.emplace_back(index, storage);
        return true;
    };
    if (!push(entries_[0].child, 0)) return Fail("bad directory tree");
    while (!pending.empty()) {
        auto [index, storage] = pending.back();
        pending.pop_back();
        const CompoundEntry& e = entries_[index];
        // Siblings belong to the same storage as the entry; only the child link goes down a level.
        if (!push(e.left, storage) || !push(e.right, storage)) return Fail("bad directory tree");
        if (e.type == 1 && !push(e.child, index)) return Fail("bad directory tree");
        if (e.type == 2 && e.child != kNoStream) return Fail("a stream with children");
    }
    return true;
}

bool CompoundFile::LoadMini() {
    const CompoundEntry& root = entries_[0];
    // The root entry's start and size describe the mini stream, the container of all streams
    // shorter than cutoff_.
    mini_size_ = root.size;
    mini_chain_.clear();
    mini_fat_.clear();
    // With no mini stream the tables stay empty, and CheckStreams then refuses any small stream
    // that has content.
    if (mini_size_ == 0) return true;
    if (mini_size_ > static_cast<uint64_t>(sectors_) * sector_) return Fail("mini stream past the image");
    // The chain may be longer than the size needs, but not shorter.
    if (!Chain(fat_, root.start, sectors_, mini_chain_) ||
        static_cast<uint64_t>(mini_chain_.size()) * sector_ < mini_size_)
        return Fail("bad mini stream chain");
    std::vector<uint32_t> chain;
    const uint32_t first = Le32(data_ + 60);
    if (first != kEndOfChain && !Chain(fat_, first, sectors_, chain)) return Fail("bad mini table chain");
    for (uint32_t s : chain) {
        const uint8_t* p = data_ + (static_cast<size_t>(s) + 1) * sector_;
        for (size_t i = 0; i < sector_ / 4; ++i) mini_fat_.push_back(Le32(p + 4 * i));
    }
    // Only whole mini sectors count: a mini stream of 200 bytes keeps 200 >> 6 = 3 table entries,
    // and Chain cannot go past them.
    const size_t mini_sectors = static_cast<size_t>(mini_size_ >> mini_shift_);
    if (mini_fat_.size() > mini_sectors) mini_fat_.resize(mini_sectors);
    return true;
}

bool CompoundFile::CheckStreams() {
    std::vector<uint32_t> chain;
    // Ordinary and mini sectors are numbered separately, so each kind needs its own claim map.
    std::vector<uint8_t> claimed(fat_.size(), 0), mini_claimed(mini_fat_.size(), 0);
    for (size_t i = 1; i < entries_.size(); ++i) {
        const CompoundEntry& e = entries_[i];
        // Unreached entries and empty streams are passed over without a look at their start; Read
        // refuses the former and returns no bytes for the latter.
        if (e.type != 2 || parent_[i] == -1 || e.size == 0) continue;
        const bool mini = e.size < cutoff_;
        const uint64_t unit = mini ? (1u << mini_shift_) : sector_;
        const uint64_t room = mini ? mini_size_ : static_cast<uint64_t>(sectors_) * sector_;
        // Must come before the rounding below, where a size near the 64-bit limit would wrap
        // around.
        if (e.size > room) return Fail("a stream larger than the image");
        // Rounds up to whole units: 5000 bytes in 512-byte sectors need (5000 + 511) / 512 = 10.
        const size_t need = static_cast<size_t>((e.size + unit - 1) / unit);
        // Passing need as the limit refuses a longer chain; the comparison of the length refuses a
        // shorter one.
        if (!Chain(mini ? mini_fat_ : fat_, e.start, need, chain, mini ? &mini_claimed : &claimed) ||
            chain.size() != need)
            return Fail("bad stream chain");
    }
    return true;
}

bool CompoundFile::Open(const uint8_t* data, size_t size) {
    data_ = data;
    size_ = size;
    entries_.clear();
    error.clear();
    // The 512-byte minimum covers every header field read here and in the loaders.
    if (data == nullptr || size < 512 || std::memcmp(data, kSignature, 8) != 0) return Fail("not a compound file");
    const uint16_t major = Le16(data + 26);
    shift_ = Le16(data + 30);
    mini_shift_ = Le16(data + 32);
    cutoff_ = Le32(data + 56);
    if (Le16(data + 28) != 0xFFFE) return Fail("bad byte order");
    if (!((major == 3 && shift_ == 9) || (major == 4 && shift_ == 12))) return Fail("unknown version");
    if (mini_shift_ != 6 || cutoff_ != 4096) return Fail("unknown mini sector size");
    sector_ = 1u << shift_;
    // With 4096-byte sectors a shorter image would make the count below wrap to a huge number.
    if (size < sector_) return Fail("truncated header");
    // The header's slot is taken off: 2000 bytes in 512-byte sectors give 3 - 1 = 2.
    sectors_ = size / sector_ - 1;  // a trailing part sector is not used
    return LoadFat() && LoadDirectory() && CheckTree() && LoadMini() && CheckStreams();
}

// Scans by position from 1, so the result is in ascending directory index, and the root, recorded
// as its own parent, is not listed among its children.
std::vector<uint32_t> CompoundFile::Children(uint32_t parent) const {
    std::vector<uint32_t> out;
    for (size_t i = 1; i < entries_.size(); ++i)
        if (parent_[i] == static_cast<int32_t>(parent)) out.push_back(static_cast<uint32_t>(i));
    return out;
}

// Compares every child in turn and does not depend on how the tree is sorted. A match is at least
// 1, as the root is never a child.
int CompoundFile::Find(uint32_t parent, const std::u16string& name) const {
    for (uint32_t i : Children(parent))
        if (SameName(entries_[i].name, name)) return static_cast<int>(i);
    return -1;
}

bool CompoundFile::Read(uint32_t entry, std::vector<uint8_t>& out) const {
    out.clear();
    if (entry >= entries_.size() || entries_[entry].type != 2 || parent_[entry] == -1) return false;
    const CompoundEntry& e = entries_[entry];
    if (e.size == 0) return true;
    const bool mini = e.size < cutoff_;
    const size_t unit = mini ? (size_t{1} << mini_shift_) : sector_;
    std::vector<uint32_t> chain;
    const size_t need = static_cast<size_t>((e.size + unit - 1) / unit);
    if (!Chain(mini ? mini_fat_ : fat_, e.start, need, chain) || chain.size() != need) return false;
    out.reserve(static_cast<size_t>(e.size));
    for (uint32_t s : chain) {
        // The last unit is usually partial: a stream of 100 bytes takes 64 and then 36.
        const size_t n = std::min<size_t>(unit, static_cast<size_t>(e.size) - out.size());
        if (!mini) {
            const uint8_t* p = data_ + (static_cast<size_t>(s) + 1) * sector_;
            out.insert(out.end(), p, p + n);
            continue;
        }
        // A mini sector lies in the mini stream, itself a chain of sectors.
        const uint64_t at = static_cast<uint64_t>(s) << mini_shift_;
        // Mini sector 10 with 512-byte sectors is at byte 640, so big is 1 and within is 128. Both
        // sector sizes are multiples of 64, so a mini sector never crosses into the next sector.
        const size_t big = static_cast<size_t>(at / sector_), within = static_cast<size_t>(at % sector_);
        if (big >= mini_chain_.size() || at + n > mini_size_) return false;
        const uint8_t* p = data_ + (static_cast<size_t>(mini_chain_[big]) + 1) * sector_ + within;
        out.insert(out.end(), p, p + n);
    }
    return true;
}

namespace {

// A cursor over a stream's bytes that never reads past them.
struct Bytes {
    const std::vector<uint8_t>& b;
    // Never passes b.size(), so the subtractions that compute the remaining bytes cannot wrap.
    size_t at = 0;
    bool ok = true;
    uint32_t U32() {
        // After a failure every read gives 0 and moves nothing, so a parser can run on and test ok
        // afterwards.
        if (!ok || b.size() - at < 4) return ok = false, 0;
        at += 4;
        return Le32(b.data() + at - 4);
    }
    void Skip(uint64_t n) {
        if (!ok || n > b.size() - at) ok = false;
        else at += static_cast<size_t>(n);
    }
    // A length-prefixed 8-bit text (the length counts the NUL).
    std::u16string Ansi() {
        const uint32_t n = U32();
        if (!ok || n > b.size() - at) return ok = false, std::u16string();
        std::u16string s;
        // The text stops at the first NUL, but the cursor moves by the full declared length, which
        // keeps the next field aligned.
        for (size_t i = 0; i < n && b[at + i] != 0; ++i) s.push_back(static_cast<char16_t>(b[at + i]));
        at += n;
        return s;
    }
    // A clipboard format: none, a registered number, or a name.
    void ClipboardFormat() {
        const uint32_t marker = U32();
        // These two markers are followed by a four-byte number; any other nonzero marker is itself
        // the byte length of a name.
        if (marker == 0xFFFFFFFF || marker == 0xFFFFFFFE) U32();
        else if (marker != 0) Skip(marker);
    }
};

void ReadCompObj(const std::vector<uint8_t>& s, ObjectInfo& info) {
    Bytes in{s};
    in.Skip(28);
    std::u16string type = in.Ansi();
    // The two names are stored separately, so a stream damaged after the type name still supplies
    // that one.
    if (!in.ok) return;
    info.typeName = type;
    in.ClipboardFormat();
    std::u16string prog = in.Ansi();
    if (in.ok) info.className = prog;
}

// The first presentation of the aspect (or, lacking one, the first of any)
// gives the natural size.
bool ReadPresentation(const std::vector<uint8_t>& s, int32_t aspect, int32_t& w, int32_t& h, bool& same_aspect) {
    Bytes in{s};
    in.ClipboardFormat();
    const uint32_t device = in.U32();
    // The length counts its own four bytes: 20 skips 16 more, while 4 or less skips nothing.
    if (device >= 4) in.Skip(device - 4);
    const uint32_t a = in.U32();
    in.Skip(12);  // index, advise flags, reserved
    const uint32_t width = in.U32(), height = in.U32();
    // Values above the signed range are refused, so the casts below never give a negative size.
    if (!in.ok || width > 0x7FFFFFFF || height > 0x7FFFFFFF) return false;
    w = static_cast<int32_t>(width);
    h = static_cast<int32_t>(height);
    same_aspect = static_cast<int32_t>(a) == aspect;
    return true;
}

int32_t ReadOleKind(const std::vector<uint8_t>& s) {
    Bytes in{s};
    in.U32();  // version
    const uint32_t flags = in.U32();
    // Bit 0 marks a link. Without it, or when the stream is too short to tell, the object counts
    // as embedded.
    if (!in.ok || (flags & 1) == 0) return 2;
    in.Skip(8);  // update option, reserved
    in.Skip(in.U32());  // reserved moniker
    const uint32_t relative = in.U32();
    in.Skip(relative);
    const uint32_t absolute = in.U32();
    // A nonempty relative or absolute source makes the link 5; a link with neither, or one cut
    // short, is 1.
    return in.ok && (relative != 0 || absolute != 0) ? 5 : 1;
}

}  // namespace

// Fails only when Open does. A missing or unreadable descriptive stream leaves its fields at their
// defaults and the call still succeeds.
bool ReadObjectImage(const uint8_t* data, size_t size, int32_t aspect, ObjectInfo& info, std::string* why) {
    info = ObjectInfo();
    CompoundFile file;
    if (!file.Open(data, size)) {
        if (why) *why = file.error;
        return false;
    }
    std::memcpy(info.clsid, file.entries()[0].clsid, 16);
    std::vector<uint8_t> stream;
    int at = file.Find(0, u"\u0001CompObj");
    if (at > 0 && file.Read(static_cast<uint32_t>(at), stream)) ReadCompObj(stream, info);
    at = file.Find(0, u"\u0001Ole");
    if (at > 0 && file.Read(static_cast<uint32_t>(at), stream)) info.kind = ReadOleKind(stream);
    for (uint32_t i : file.Children(0)) {
        const std::u16string& name = file.entries()[i].name;
        // rfind with position 0 tests for a prefix, so every numbered presentation stream matches.
        if (name.rfind(u"\u0002OlePres", 0) != 0 || !file.Read(i, stream)) continue;
        int32_t w = 0, h = 0;
        bool same = false;
        if (!ReadPresentation(stream, aspect, w, h, same)) continue;
        // The first readable size is kept until one of the wanted aspect replaces it. For aspect 4
        // and streams of aspects 1 and 4, the first is stored, then overwritten, and the loop
        // ends.
        if (!info.hasSize || same) {
            info.hasSize = true;
            info.widthHimetric = w;
            info.heightHimetric = h;
        }
        if (same) break;
    }
    return true;
}

}  // namespace yovu

// The check of a legacy dictionary over the file's bytes: the index-size
// test, the link check and the data-block check.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "dictionary/dic_bytes.h"
#include "engine/legacy_layout.h"
#include "engine/qnc_dic.h"
#include "foundation/file_io.h"

namespace qnapiw {

namespace {

// Ends the free-unit chain. The 16-bit mark 0xFFFF is widened to this value, so CheckLinks needs
// one end test for all generations.
constexpr uint32_t kNoUnit = 0xFFFFFFFFu;
// Counts the bytes of a rebuilt key without its NUL: 248 passes, 249 is reported.
constexpr size_t kKeyLimit = 248;
constexpr int kErrNotFound = 1;
constexpr int kErrRead = 5;
constexpr int kErrNewer = 6;
constexpr int kErrNotDictionary = 19;
constexpr int kErrReadOnly = 23;
constexpr int kErrInUse = 17;

}  // namespace

// Open keeps a descriptor only after locking it for writing; a read-only open has closed its own
// by the time it returns.
QncDic::~QncDic() {
    if (lock_fd_ >= 0) Fio().Close(lock_fd_);
}

// Loads the whole file into file_ and decodes header and index from there, so the checks never go
// back to the disk. Returns 0, or -1 with the reason in error_.
int QncDic::Open(const std::string& path, bool for_writing) {
    path_ = path;
    error_ = 0;
    int fd = Fio().Open(path, for_writing ? kFioRead | kFioWrite : kFioRead);
    if (fd < 0) {
        FileStatInfo there{};
        // A path that can be statted but not opened is reported as read-only, any other failure as
        // not found.
        error_ = Fio().StatPath(path, &there) == 0 ? kErrReadOnly : kErrNotFound;
        return -1;
    }
    // A run that rewrites the file keeps other writers out.
    if (for_writing) {
        // The lock is taken before the size and the bytes are read, so both belong to the locked
        // state.
        if (Fio().Lock(fd, true, false) != 0) {
            Fio().Close(fd);
            error_ = kErrInUse;
            return -1;
        }
        // From here the object owns the descriptor, which is why the later failure paths close fd
        // only when reading.
        lock_fd_ = fd;
    }
    FileStatInfo info{};
    if (Fio().Stat(fd, &info) != 0) {
        if (!for_writing) Fio().Close(fd);
        error_ = kErrRead;
        return -1;
    }
    file_.assign(static_cast<size_t>(info.size), 0);
    size_t got = 0;
    // PRead may deliver fewer bytes than asked, so the loop goes on from got. An early end or an
    // error leaves got short, which becomes kErrRead below.
    while (got < file_.size()) {
        const ssize_t n = Fio().PRead(fd, file_.data() + got, file_.size() - got, static_cast<int64_t>(got));
        if (n <= 0) break;
        got += static_cast<size_t>(n);
    }
    if (!for_writing) Fio().Close(fd);
    if (got != file_.size()) {
        error_ = kErrRead;
        return -1;
    }
    // The size test must come first, since U16 reads the header field out of file_.
    if (file_.size() < kHeaderSize || U16(kHeaderSizeField) != kHeaderSize) {
        error_ = kErrNotDictionary;
        return -1;
    }
    version_ = static_cast<uint16_t>(U16(kVersionField));
    // The high byte decides: 0x0401 gives 4 and is accepted, 0x0500 gives 5 and is refused.
    if ((version_ >> 8) > 4) {
        error_ = kErrNewer;
        return -1;
    }
    const Layout layout = LayoutOf(version_, static_cast<uint16_t>(U16(kUnitField)));
    generation_ = layout.generation;
    unit_ = layout.unit;
    // unit_ is a divisor below, so a zero must not get past this point.
    if (unit_ < 16) {
        error_ = kErrNotDictionary;
        return -1;
    }
    if (layout.gen4)
        UnpackHeader4(file_.data(), header_);
    else
        std::memcpy(header_, file_.data(), kHeaderSize);
    uint32_t count = 0;
    if (layout.gen4) {
        // The sum is made in 64 bits so that a large extension size can't wrap around.
        index_at_ = kHeaderSize + uint64_t{ReadLE32(header_ + kExtSize)};
        index_size_ = ReadLE16(header_ + kIndexUnits) * unit_;
        units_ = ReadLE32(header_ + kDataUnits);
        count = ReadLE32(header_ + kIndexCount);
        wide_ = header_[kWideIndex] == 1;
    } else {
        index_at_ = kHeaderSize;
        // This header form gives the index size in bytes, whereas generation 4 counts it in units.
        index_size_ = ReadLE16(header_ + kIndexBytes);
        units_ = ReadLE16(header_ + kDataUnits16);
        count = ReadLE16(header_ + kIndexCount16);
    }
    data_at_ = index_at_ + index_size_;
    // The units the file holds.
    const uint64_t held = file_.size() > data_at_ ? (file_.size() - data_at_) / unit_ : 0;
    if (units_ > held) units_ = static_cast<uint32_t>(held);
    // The index entries as the header counts them, as far as the file
    // holds them (the index-size test compares them with the area).
    const size_t value_bytes = layout.gen4 && wide_ ? 4 : 2;
    // An index start past the end of the file is pulled back to the end, so the loop below doesn't
    // run.
    size_t at = static_cast<size_t>(std::min<uint64_t>(index_at_, file_.size()));
    for (uint32_t i = 0; i < count && at + value_bytes < file_.size(); ++i) {
        Entry e;
        e.at = at;
        e.value = value_bytes == 4 ? U32(at) : U16(at);
        at += value_bytes;
        const auto* nul = static_cast<const uint8_t*>(std::memchr(file_.data() + at, 0, file_.size() - at));
        // A key with no NUL before the end of the file ends the walk. Open still succeeds, with
        // the entries read so far.
        if (!nul) break;
        e.key.assign(reinterpret_cast<const char*>(file_.data() + at), static_cast<size_t>(nul - (file_.data() + at)));
        at = static_cast<size_t>(nul - file_.data()) + 1;
        if (e.key.empty()) break;
        if (layout.gen4) {
            e.unit = e.value;
            // The low 15 bits of the block's first word are its span, so 0x8003 means 3 units. An
            // unreadable word (-1) or zero bits give 1, so a span is never 0. BlockWord needs
            // units_ already cut to the file.
            const int32_t word = BlockWord(e.unit);
            e.span = word > 0 && (word & 0x7FFF) ? static_cast<uint32_t>(word & 0x7FFF) : 1;
        } else {
            // The value packs both numbers: 0x2005 is unit 5 with a span of 2 + 1 = 3 units, or 1
            // where the layout has no multi-unit blocks.
            e.unit = e.value & 0x0FFF;
            e.span = layout.multi_unit ? (e.value >> 12) + 1 : 1;
        }
        entries_.push_back(std::move(e));
    }
    return 0;
}

// Real words lie between 0 and 0xFFFF, so -1 can't be mistaken for one.
int32_t QncDic::BlockWord(uint32_t unit) const {
    if (unit >= units_ || UnitOffset(unit) + 2 > file_.size()) return -1;
    return static_cast<int32_t>(U16(static_cast<size_t>(UnitOffset(unit))));
}

std::string QncDic::Text(int32_t message, int a, int b) {
    const std::string& pattern = texts_(message);
    if (pattern.empty()) return {};
    // The library's own patterns; each takes at most two numbers.
    char out[512];
    std::snprintf(out, sizeof out, pattern.c_str(), a, b);
    return out;
}

// The pattern must take two integers and then two strings, in this order. Longer results are cut
// at 1023 bytes.
std::string QncDic::DifferText(int unit, int entry, const std::string& index_key, const std::string& block_key) {
    const std::string& pattern = texts_(kMsgIndexBlockDiffer);
    if (pattern.empty()) return {};
    char out[1024];
    std::snprintf(out, sizeof out, pattern.c_str(), unit, entry, index_key.c_str(), block_key.c_str());
    return out;
}

// Without a control or callback the answer is 0, which the checks take as permission to go on.
int QncDic::Send(QNCheckControl* c, int32_t event) { return c && c->callback ? c->callback(event, c) : 0; }

// c->message points into message_, so it holds only until the next Status or Finding. c must not
// be null here.
int QncDic::Status(QNCheckControl* c, int32_t message) {
    last_message_ = message;
    message_ = texts_(message);
    c->message = message_.c_str();
    c->location = nullptr;
    return Send(c, kEventStatus);
}

// An entry of -1 means the finding belongs to no index entry, and the location stays null. The
// callback's answer is returned; the checks treat -1 as a wish to stop.
int QncDic::Finding(QNCheckControl* c, int entry, uint32_t position, int32_t message, const std::string& text) {
    last_message_ = message;
    message_ = text;
    c->message = message_.c_str();
    c->location = nullptr;
    if (entry >= 0 && static_cast<size_t>(entry) < entries_.size()) {
        const Entry& e = entries_[static_cast<size_t>(entry)];
        // Below generation 4 the value packs unit and span; the offset is
        // the header's and the index area's size on from the unit.
        const uint32_t low = generation_ < 4 ? e.value & 0x0FFF : e.value;
        const uint32_t span = generation_ < 4 ? (e.value >> 12) + 1 : e.span;
        const uint64_t offset = generation_ < 4
                                    ? uint64_t{U16(kHeaderSizeField)} + index_size_ + uint64_t{e.unit} * unit_ + position
                                    : UnitOffset(e.unit) + position;
        char where[128];
        std::snprintf(where, sizeof where, "pbn:[%u]*%u  lbn:[%d] cp:[%04Xh] => off:[%08llXh]", low, span, entry,
                      position, static_cast<unsigned long long>(offset));
        location_ = where;
        c->location = location_.c_str();
    }
    return Send(c, kEventFinding);
}

// Each entry takes its 2-byte value, the key and a NUL, so the key "ab" uses 5 bytes. Generation 4
// is not tested.
int QncDic::CheckIndexSize(QNCheckControl* c) {
    if (generation_ >= 4) return 0;
    size_t used = 0;
    for (const Entry& e : entries_) used += 2 + e.key.size() + 1;
    if (used <= index_size_) return 0;
    Status(c, kMsgIndexTooSmall);
    return -1;
}

// Returns 0 when nothing was found, -1 when findings were made but the pass ran through, and -3
// when it broke off. It resets the counters that CheckDataBlocks adds to, so it has to run first.
int QncDic::CheckLinks(QNCheckControl* c) {
    errors_ = warnings_ = 0;
    Status(c, kMsgLinksStart);
    int result = 0;
    std::vector<int> owner(units_, -1);  // -2 free, else the entry
    // The free-unit chain.
    uint32_t head = generation_ >= 4 ? ReadLE32(header_ + kFreeHead) : ReadLE16(header_ + kFreeHead16);
    if (generation_ < 4 && head == 0xFFFF) head = kNoUnit;
    if (head != kNoUnit) {
        Status(c, kMsgChainStart);
        uint32_t previous = kNoUnit;
        for (uint32_t u = head; u != kNoUnit;) {
            // The range test guards both the read at the unit's offset and the write to owner[u].
            if (!UnitInFile(u, 1)) {
                ++errors_;
                Finding(c, -1, 0, kMsgChainUnit, Text(kMsgChainUnit, static_cast<int>(previous), static_cast<int>(u)));
                return -3;
            }
            const size_t at = static_cast<size_t>(UnitOffset(u));
            // A free unit starts with a zero word, and the link to the next one follows at offset
            // 2.
            if (U16(at) != 0) {
                ++errors_;
                Finding(c, -1, 0, kMsgChainUnitInUse, Text(kMsgChainUnitInUse, static_cast<int>(u)));
                return -3;
            }
            owner[u] = -2;
            uint32_t next = generation_ >= 4 ? U32(at + 2) : U16(at + 2);
            if (generation_ < 4 && next == 0xFFFF) next = kNoUnit;
            // For a chain 4, 7, 4 the loop is seen at unit 7, because 4 is already marked free.
            // Each round thus marks a new unit, and the walk must end. An out-of-range link is
            // left to the test at the top of the next round.
            if (next != kNoUnit && next < units_ && owner[next] == -2) {
                ++errors_;
                Finding(c, -1, 0, kMsgChainLoop, Text(kMsgChainLoop));
                return -3;
            }
            previous = u;
            u = next;
        }
    }
    // Unit usage: every unit of a block once, never free.
    Status(c, kMsgUnitUsage);
    for (size_t i = 0; i < entries_.size(); ++i) {
        const Entry& e = entries_[i];
        const int entry = static_cast<int>(i);
        if (!UnitInFile(e.unit, e.span)) {
            ++errors_;
            if (Finding(c, entry, 0, kMsgEntryPastData,
                        Text(kMsgEntryPastData, static_cast<int>(i), static_cast<int>(e.unit))) == -1)
                return -3;
            result = -1;
            continue;
        }
        // Generation 2 blocks take one unit and are not tested for overlap.
        if (version_ < 0x0300) {
            owner[e.unit] = entry;
            continue;
        }
        for (uint32_t u = e.unit; u < e.unit + e.span; ++u) {
            // If entry 0 holds units 3 and 4 and entry 1 claims 4 again, unit 4 is reported as
            // used twice.
            const int32_t message = owner[u] == -2 ? kMsgChainUnitInUse : owner[u] >= 0 ? kMsgUnitTwice : 0;
            if (message) {
                ++errors_;
                if (Finding(c, entry, 0, message, Text(message, static_cast<int>(u))) == -1) return -3;
                result = -1;
            }
            owner[u] = entry;
        }
    }
    // Units neither used nor free are lost.
    Status(c, kMsgUsedLinks);
    // This relies on the chain and the entries having been marked before. Entries skipped above
    // for reaching past the data left their units unmarked.
    for (uint32_t u = 0; u < units_; ++u)
        if (owner[u] == -1) {
            ++warnings_;
            if (Finding(c, -1, 0, kMsgUnitLost, Text(kMsgUnitLost)) == -1) return -3;
            result = -1;
        }
    if (result == 0) Status(c, kMsgLinksSound);
    return result;
}

// Walks the records of each indexed block, rebuilding every key from the one before. It returns 0,
// -1 or -3 as CheckLinks does.
int QncDic::CheckDataBlocks(QNCheckControl* c) {
    int result = 0;
    // Returns false when the callback wants to stop. The fatal flag only picks the counter; a
    // warning makes the result -1 too.
    auto report = [&](int entry, uint32_t position, int32_t message, const std::string& text, bool fatal) {
        ++(fatal ? errors_ : warnings_);
        result = -1;
        return Finding(c, entry, position, message, text) != -1;
    };
    for (size_t i = 0; i < entries_.size(); ++i) {
        const Entry& e = entries_[i];
        const int entry = static_cast<int>(i);
        c->unit = entry;
        c->percent = entries_.empty() ? 100 : static_cast<int32_t>(i * 100 / entries_.size());
        // The unit event stops the check only on -1, the question on any answer but 0.
        if (Send(c, kEventUnit) == -1 || Send(c, kEventQuestion) != 0) {
            Status(c, kMsgCheckStopped);
            return -3;
        }
        if (!UnitInFile(e.unit, e.span)) continue;  // the link check named it
        const uint8_t* block = file_.data() + UnitOffset(e.unit);
        const uint32_t capacity = e.span * unit_;
        // Generation 4 blocks open with a 2-byte word, so their records start behind it.
        uint32_t at = generation_ >= 4 ? 2 : 0;
        if (generation_ >= 4) {
            const uint32_t word = U16(static_cast<size_t>(UnitOffset(e.unit)));
            // A zero word marks a free unit, so a block the index points to can't begin with one.
            if (word == 0) {
                if (!report(entry, 0, kMsgBlockEmpty, Text(kMsgBlockEmpty, entry, static_cast<int>(e.unit)), true))
                    return -3;
                continue;
            }
            if (word & 0x8000) {
                // One huge record: its length, the key and the body.
                const uint32_t n = ReadLE32(block + 2);
                if (uint64_t{n} + 2 + 9 > capacity &&
                    !report(entry, 2, kMsgRecordLength, Text(kMsgRecordLength, static_cast<int>(n), static_cast<int>(capacity - 4)), true))
                    return -3;
                continue;
            }
        }
        std::string key, previous;
        bool ended = false;  // the end mark found, or a finding stopped the walk
        for (int record = 0; at + 2 <= capacity; ++record) {
            const uint32_t length = ReadLE16(block + at);
            if (length == 0) {
                ended = true;
                break;
            }
            // The length leaves out its own 2 bytes and the shared-prefix byte. At position 1000
            // of 1024, a length of 21 ends exactly at the limit and 22 is too long. Passing this
            // test keeps the NUL search inside the block.
            if (length > capacity - 4 || at + 3 + length > capacity) {
                if (!report(entry, at, kMsgRecordLength, Text(kMsgRecordLength, static_cast<int>(length), static_cast<int>(capacity - 4)), true))
                    return -3;
                ended = true;
                break;
            }
            const uint32_t shared = block[at + 2];
            // previous is empty at the start of each block, so the first record must share 0
            // bytes.
            if (shared > previous.size()) {
                if (!report(entry, at, kMsgSharedPrefix, Text(kMsgSharedPrefix, static_cast<int>(shared)), true)) return -3;
                ended = true;
                break;
            }
            const uint8_t* suffix = block + at + 3;
            const auto* nul = static_cast<const uint8_t*>(std::memchr(suffix, 0, length));
            if (!nul) {
                if (!report(entry, at, kMsgSuffixLength, Text(kMsgSuffixLength, static_cast<int>(length), static_cast<int>(length - 1)), true))
                    return -3;
                ended = true;
                break;
            }
            // The length covers the suffix, its NUL and the body. With s = 3, a length of 4 leaves
            // no body and draws a warning below, while 5 leaves one byte.
            const size_t s = static_cast<size_t>(nul - suffix);
            // After "table", a shared count of 3 and the suffix "let" give "tablet".
            key = previous.substr(0, shared) + std::string(reinterpret_cast<const char*>(suffix), s);
            if (key.size() > kKeyLimit) {
                if (!report(entry, at, kMsgKeyLength, Text(kMsgKeyLength, static_cast<int>(key.size()), static_cast<int>(kKeyLimit)), true))
                    return -3;
                ended = true;
                break;
            }
            // The index key must equal the first key of its block. A difference doesn't end the
            // walk, since the records can still be read.
            if (record == 0 && key != e.key &&
                !report(entry, at, kMsgIndexBlockDiffer, DifferText(static_cast<int>(e.unit), entry, e.key, key), true))
                return -3;
            // The body: the attribute byte at least.
            if (length < s + 2 && !report(entry, at, kMsgBodyEnd, Text(kMsgBodyEnd), false)) return -3;
            previous = key;
            at += length + 3;
        }
        // Reached with ended unset when the block ran out of room before a zero length word was
        // found.
        if (!ended && !report(entry, at, kMsgBlockOverflow, Text(kMsgBlockOverflow), false)) return -3;
    }
    if (result == 0) Status(c, kMsgDictionarySound);
    return result;
}

}  // namespace qnapiw

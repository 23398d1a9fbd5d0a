// The check of a generation-5 dictionary: the link check (free-unit chain,
// unit usage, the units the index names) and the data-block check (each
// block against its entry, each record's lengths, keys and body fields).
#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

#include "dictionary/dic_bytes.h"
#include "engine/qnc_dic.h"
#include "foundation/strings.h"

namespace qnapiu {

namespace {

// Walks a dictionary's free-unit chain, its units, its index entries and then its records, and
// tells the caller of findings through the control record's callback. CheckLinks goes first: it
// sets the error and warning counts to zero, and CheckDataBlocks adds to them before it gives a
// verdict that covers both. Findings pass through ReportFinding, which returns the caller's
// answer; an answer of -1 ends the check. Index entries removed on the way and a corrected record
// count are written with Flush, and only when the file is open for reading and writing.
constexpr uint32_t kNoUnit = 0xFFFFFFFFu;
// Keys are at most this long; a shared prefix and suffix of more is damage.
constexpr size_t kKeyLimit = 248;

// The text of a finding that takes numbers: formatted only from a pattern
// the library has (it has none), never from a missing one.
template <typename... Args>
std::u16string Finding(int32_t message, const char* kinds, Args... args) {
    const char16_t* pattern = LibraryMessage(message);
    if (!pattern) return std::u16string();
    __tnstrW text = FormatChecked(pattern, kinds, args...);
    // The formatted text can hold a null pointer, and a string must not be built from one, so null
    // becomes an empty text.
    return std::u16string(text.c_str() ? text.c_str() : u"");
}

std::u16string KeyText(const uint8_t* key, size_t n) { return DecodeText(key, n); }

}  // namespace

const char16_t* LibraryMessage(int32_t /*number*/) { return nullptr; }

// Turns a null pattern into an empty string, so that callers can hand c_str() to a %s without a
// test of their own.
std::u16string QncDic::Text(int32_t message) {
    const char16_t* t = LibraryMessage(message);
    return t ? std::u16string(t) : std::u16string();
}

// Without a callback the answer is 0, which reads as "go on" to a question and as "leave it" to a
// finding. The callback may be null, but the control record itself may not: the checks write their
// progress into it directly.
int QncDic::Send(QNCheckControl* control, int32_t event) {
    return control && control->callback ? control->callback(event, control) : 0;
}

// The text is kept in message_ because the control record gets just a pointer to it. That pointer
// holds until the next Status or ReportFinding replaces the text.
int QncDic::Status(QNCheckControl* control, int32_t message) {
    last_message_ = message;
    message_ = Text(message);
    control->message = message_.c_str();
    return Send(control, kEventStatus);
}

// Gives the first two bytes of a unit as 0 to 65535, or -1 for a unit outside the data area or a
// short read. The wider return type keeps -1 apart from the word 0xFFFF. In a block's first unit
// the low 15 bits are its length in units and the top bit marks a huge record: 0x8003 is a huge
// block of three units.
int32_t QncDic::BlockWord(uint32_t unit) {
    uint8_t word[2];
    if (unit >= data_->data_blocks() || data_->ReadAt(static_cast<int32_t>(unit), word, 2, 0) != 2) return -1;
    return ReadLE16(word);
}

int QncDic::ReportFinding(QNCheckControl* control, int entry, int32_t position, int32_t message,
                          const std::u16string& text) {
    last_message_ = message;
    message_ = text;
    control->message = message_.c_str();
    // Cleared first, so that a finding without an entry does not show the place of the one before
    // it.
    control->location = nullptr;
    if (entry >= 0 && entry < index_->Count()) {
        const uint32_t unit = index_->Block(entry);
        const int32_t word = BlockWord(unit);
        // Widened to 64 bits before the multiplication, as a large file passes 4 GB. Unit 3 with
        // blocks of 2048 bytes and position 10 gives 6154 bytes past the start of the data area.
        const uint64_t offset = data_->data_start() + uint64_t{unit} * data_->block_size() + uint64_t(position);
        __tnstrW where = FormatStr(u"pbn:[%d]*%d  lbn:[%d] cp:[%04Xh] => off:[%08llXh]", static_cast<int>(unit),
                                   word < 0 ? 0 : (word & 0x7FFF), entry, position,
                                   static_cast<unsigned long long>(offset));
        location_ = where.c_str() ? where.c_str() : u"";
        control->location = location_.c_str();
    }
    return Send(control, kEventFinding);
}

int QncDic::CheckIndexSize(QNCheckControl* /*control*/) { return 0; }

// Works in three stages: the chain, the use of each unit, and the units the index names. Each
// later stage runs only while the result is still 0, because it builds on what the one before has
// established. The variable a holds the latest answer, starting with the caller's, and has the
// last word on the result.
int QncDic::CheckLinks(QNCheckControl* c, int answer, int* free_units) {
    *free_units = 0;
    try {
        errors_ = warnings_ = 0;
        Status(c, kMsgLinksStart);
        const uint32_t units = data_->data_blocks();
        int result = 0;
        int a = answer;
        bool removed = false;
        // Filled by the chain walk and used twice: to notice a loop, and in the usage stage to
        // tell a free unit from a lost one.
        std::vector<bool> free(units, false);

        // The free-unit chain: every unit in the data area, free, and
        // visited once.
        const uint32_t head = ReadLE32(header() + kFreeHead);
        if (head != kNoUnit) {
            Status(c, kMsgChainStart);
            uint32_t previous = kNoUnit;
            for (uint32_t u = head; u != kNoUnit;) {
                ++*free_units;
                // A free unit starts with a zero block word, followed by the number of the next
                // free unit in four bytes.
                uint8_t unit_head[6];
                // The range test also protects the indexing of free[u] further down. If the head
                // itself is bad, previous is still kNoUnit and goes into the finding as -1.
                if (u >= units || data_->ReadAt(static_cast<int32_t>(u), unit_head, 6, 0) != 6) {
                    ++errors_;
                    a = ReportFinding(c, -1, 0, kMsgChainUnit,
                                      Finding(kMsgChainUnit, "ii", static_cast<int>(previous), static_cast<int>(u)));
                    // A broken chain ends the link check. The free map is incomplete, so the usage
                    // stage would call every free unit behind the break lost.
                    result = -3;
                    break;
                }
                if (ReadLE16(unit_head) != 0) {
                    ++errors_;
                    a = ReportFinding(c, -1, 0, kMsgChainUnitInUse, Finding(kMsgChainUnitInUse, "i", static_cast<int>(u)));
                    result = -3;
                    break;
                }
                free[u] = true;
                const uint32_t next = ReadLE32(unit_head + 2);
                // The unit has been marked before its successor is tested, so one that points to
                // itself is caught too. In the chain 4, 7, 4 the loop is found at unit 7. A
                // successor outside the data area is left to the test at the top of the loop. Each
                // pass marks a new unit, which bounds the walk.
                if (next != kNoUnit && next < units && free[next]) {
                    ++errors_;
                    a = ReportFinding(c, -1, 0, kMsgChainLoop, Finding(kMsgChainLoop, "i", static_cast<int>(next)));
                    result = -3;
                    break;
                }
                previous = u;
                u = next;
            }
        }

        // Unit usage: each unit is part of exactly one block, or free.
        if (result == 0) {
            Status(c, kMsgUnitUsage);
            std::vector<std::pair<uint32_t, int>> named;  // unit, entry
            // Entries that name units past the data area are left out here; the last stage deals
            // with them.
            for (int i = 0; i < index_->Count(); ++i)
                if (index_->Block(i) < units) named.emplace_back(index_->Block(i), i);
            std::sort(named.begin(), named.end());
            auto first_named = [&](uint32_t u) {
                // Entry numbers start at 0, so the pair (u, -1) sorts before every real pair for
                // u, and the search lands on the first entry that names u, or on a higher unit or
                // the end if none does.
                return std::lower_bound(named.begin(), named.end(), std::make_pair(u, -1));
            };
            uint32_t next_report = 0;
            for (uint32_t u = 0; u < units && result != -3;) {
                if (u >= next_report) {
                    // Progress goes out when a multiple of ten is reached or passed, since a long
                    // block can jump over it. After a report at unit 23 the next is due at 30.
                    next_report = (u / 10 + 1) * 10;
                    c->percent = static_cast<int32_t>(uint64_t{u} * 100 / units);
                    c->unit = static_cast<int32_t>(u);
                    Send(c, kEventUnit);
                    if (Send(c, kEventQuestion)) {
                        result = -3;
                        break;
                    }
                }
                // No entry names this unit. A word other than zero means that it looks like a
                // block nobody refers to; a zero word outside the chain means that it is lost.
                // Zero and in the chain is the sound case.
                auto at = first_named(u);
                if (at == named.end() || at->first != u) {
                    uint8_t w[4];
                    if (data_->ReadAt(static_cast<int32_t>(u), w, 4, 0) != 4) break;
                    int32_t message = 0;
                    if (ReadLE16(w) != 0)
                        message = kMsgUnitNotLinked;
                    else if (!free[u])
                        message = kMsgUnitLost;
                    if (message) {
                        ++errors_;
                        c->unit = static_cast<int32_t>(u);
                        Send(c, kEventUnit);
                        __tnstrW text = FormatStr(u"%s [pbn=%d]", Text(message).c_str(), static_cast<int>(u));
                        a = ReportFinding(c, -1, 0, message, text.c_str() ? text.c_str() : u"");
                        // Answers other than -1 let the scan go on to collect further findings,
                        // but the result of -1 keeps the last stage from running.
                        result = a == -1 ? -3 : -1;
                    }
                    ++u;
                    continue;
                }
                const int32_t word = BlockWord(u);
                // A word that is zero or cannot be read counts as one unit, so that the scan still
                // moves forward.
                const uint32_t span = word > 0 && (word & 0x7FFF) ? static_cast<uint32_t>(word & 0x7FFF) : 1;
                // No entry may name a unit inside another block. With a block of three units at
                // 10, entries that name 11 or 12 are findings, one for each entry.
                for (uint32_t v = u + 1; v < u + span && v < units && result != -3; ++v) {
                    for (auto e = first_named(v); e != named.end() && e->first == v; ++e) {
                        ++errors_;
                        c->unit = static_cast<int32_t>(v);
                        Send(c, kEventUnit);
                        __tnstrW text = FormatStr(u"%s [%d,%d]", Text(kMsgUnitTwice).c_str(), static_cast<int>(v),
                                                  static_cast<int>(u));
                        a = ReportFinding(c, -1, 0, kMsgUnitTwice, text.c_str() ? text.c_str() : u"");
                        result = a == -1 ? -3 : -1;
                        if (result == -3) break;
                    }
                }
                // Skips the whole block, so its inner units are not taken for block starts or for
                // unlinked units.
                u += span;
            }
        }

        // The units the index names: inside the data area and in use.
        if (result == 0) {
            Status(c, kMsgUsedLinks);
            // The counter is advanced in the body, because a removal brings the next entry to the
            // same number.
            for (int i = 0; i < index_->Count();) {
                const uint32_t b = index_->Block(i);
                if (b % 10 == 0) {
                    c->percent = static_cast<int32_t>(int64_t{i} * 100 / index_->Count());
                    c->unit = static_cast<int32_t>(b);
                    Send(c, kEventUnit);
                    if (Send(c, kEventQuestion)) {
                        result = -3;
                        break;
                    }
                }
                if (b >= units) {
                    ++errors_;
                    c->unit = static_cast<int32_t>(b);
                    Send(c, kEventUnit);
                    // After the answer 2 such entries go without asking.
                    if (a != 2) {
                        a = ReportFinding(c, -1, 0, kMsgEntryPastData,
                                          Finding(kMsgEntryPastData, "ii", i, static_cast<int>(b)));
                    }
                    if (a == -1) break;
                    result = -1;
                    // Any answer but 0 and -1 removes the entry. With 2 given at the first of
                    // three such entries, all three are counted and removed but the caller is
                    // asked once, unless another finding in between brings a different answer.
                    if (a != 0) {
                        index_->Delete(i);
                        removed = true;
                        continue;  // the next entry now stands at i
                    }
                    ++i;
                    continue;
                }
                const int32_t word = BlockWord(b);
                if (word < 0 || word == 0) {
                    ++errors_;
                    // The word 0 marks a unit that is not in use, so an entry that names it points
                    // at no block.
                    a = word < 0 ? ReportFinding(c, i, 0, kMsgBlockUnreadable, Text(kMsgBlockUnreadable))
                                 : ReportFinding(c, -1, 0, kMsgBlockEmpty,
                                                 Finding(kMsgBlockEmpty, "ii", i, static_cast<int>(b)));
                    if (a == -1) break;
                    result = -1;
                }
                ++i;
            }
        }

        // Removals shift the entry numbers, so a held search place and the weights no longer fit.
        // This also runs after a stop: entries the caller has already agreed to remove stay
        // removed.
        if (removed && open_mode() == kReadWrite) {
            EndSearch();
            weights_stale_ = true;
            Flush();
        }
        // The last answer overrides the result: with 1 the caller gets -4 even where findings had
        // set -1.
        if (a == -1)
            result = -3;
        else if (a == 1)
            result = -4;
        if (result == 0) Status(c, kMsgLinksSound);
        return result;
    } catch (const std::bad_alloc&) {
        Send(c, kEventException);
        return -2;
    }
}

int QncDic::CheckDataBlocks(QNCheckControl* c, int /*free_units*/) {
    const uint32_t units = data_->data_blocks();
    const uint32_t words = data_->record_count();
    uint32_t counted = 0;
    bool stopped = false;
    bool reported = false;  // a finding other than 639
    std::vector<uint8_t> block;

    // A body-end finding is sent but neither counted nor remembered. A dictionary with no other
    // findings still gets the sound verdict and the result 0.
    auto report = [&](int entry, uint32_t position, int32_t message, std::u16string text, bool error) {
        if (message != kMsgBodyEnd) {
            reported = true;
            ++(error ? errors_ : warnings_);
        }
        if (ReportFinding(c, entry, static_cast<int32_t>(position), message, text) == -1) stopped = true;
    };
    auto count_record = [&] {
        if (counted % 100 == 0) {
            c->records = static_cast<int32_t>(counted);
            // The header's count may be zero or too small, hence the test and the cap: 250 records
            // counted against 200 would show 125 percent.
            if (words) c->percent = static_cast<int32_t>(std::min<uint64_t>(100, uint64_t{counted} * 100 / words));
            Send(c, kEventRecords);
        }
        ++counted;
    };

    for (int i = 0; i < index_->Count() && !stopped; ++i) {
        if (Send(c, kEventQuestion)) {
            stopped = true;
            break;
        }
        const uint32_t b = index_->Block(i);
        const int32_t word = BlockWord(b);
        const uint32_t span = word > 0 && (word & 0x7FFF) ? static_cast<uint32_t>(word & 0x7FFF) : 1;
        // A span past the data area is read as far as the area goes.
        const uint32_t held = b < units ? std::min(span, units - b) : 0;
        if (word < 0 || held == 0 || !data_->ReadBlocks(static_cast<int32_t>(b), held, &block)) {
            Send(c, kEventUnreadable);
            return -2;
        }
        const uint8_t* img = block.data();
        const size_t capacity = block.size();
        const uint8_t* entry_key = index_->Key(i);
        const size_t entry_key_length = KeyLen(entry_key);
        auto differ = [&](const uint8_t* key, size_t n) {
            report(-1, 0, kMsgIndexBlockDiffer,
                   Finding(kMsgIndexBlockDiffer, "iiww", static_cast<int>(b), i,
                           KeyText(entry_key, entry_key_length).c_str(), KeyText(key, n).c_str()),
                   true);
        };

        if (word & 0x8000) {
            // A huge-record block: one record with the whole key at 8.
            if (capacity < 12) {
                report(i, 2, kMsgBlockOverflow, Text(kMsgBlockOverflow), false);
                continue;
            }
            const uint32_t length = ReadLE32(img + 2);
            const size_t key_length = strnlen(reinterpret_cast<const char*>(img + 8), capacity - 8);
            // An empty key in the block is let through without a comparison. Comparing the lengths
            // first keeps memcmp within both keys.
            if (key_length != 0 && (key_length != entry_key_length || std::memcmp(img + 8, entry_key, key_length))) {
                differ(img + 8, key_length);
                continue;
            }
            // The sum is made in 64 bits, since a damaged length near the 32-bit limit would wrap
            // round and seem to fit. In 2048 bytes a length of 2036 passes and 2037 does not.
            if (capacity < uint64_t{length} + 12)
                report(i, 2, kMsgBlockOverflow, Text(kMsgBlockOverflow), false);
            else
                count_record();
            continue;
        }

        // The first record stores the entry's key whole.
        if (capacity >= 6 && ReadLE16(img + 2) != 0) {
            const size_t n = strnlen(reinterpret_cast<const char*>(img + 6), capacity - 6);
            if (n != entry_key_length || std::memcmp(img + 6, entry_key, n) != 0) {
                differ(img + 6, n);
                continue;
            }
        }
        std::string previous;
        // The start of the last record that fitted, which is the place reported when the block
        // ends without a closing zero length.
        uint32_t fitted = 2;
        for (size_t o = 2; !stopped;) {
            if (o + 2 > capacity) {
                report(i, fitted, kMsgBlockOverflow, Text(kMsgBlockOverflow), false);
                break;
            }
            const uint32_t length = ReadLE16(img + o);
            if (length == 0) break;
            // A record takes four bytes of head and then its length. In a block of 2048 bytes, one
            // at offset 2000 may have a length of 44 but not 45.
            if (length + 5 > capacity || o + 4 + length > capacity) {
                report(i, static_cast<uint32_t>(o), kMsgRecordLength,
                       Finding(kMsgRecordLength, "ii", static_cast<int>(length), static_cast<int>(capacity - 5)), true);
                break;
            }
            fitted = static_cast<uint32_t>(o);
            const uint8_t prefix = img[o + 2];
            const uint8_t attribute = img[o + 3];
            // Bounded by the block and not by the record, so a key without its zero can come out
            // longer than the record; that is tested below.
            const size_t suffix = strnlen(reinterpret_cast<const char*>(img + o + 4), capacity - o - 4);
            // A record shares at most the whole previous key: two keys of
            // the longest length that differ in their last byte share 247
            // bytes, and that is sound.
            if (prefix > previous.size()) {
                report(i, static_cast<uint32_t>(o), kMsgSharedPrefix, Finding(kMsgSharedPrefix, "i", prefix), true);
                break;
            }
            if (prefix + suffix > kKeyLimit) {
                report(i, static_cast<uint32_t>(o), kMsgKeyLength,
                       Finding(kMsgKeyLength, "ii", static_cast<int>(prefix + suffix), static_cast<int>(kKeyLimit)),
                       true);
                break;
            }
            // Keys are stored as the difference from the one before: after "abcd", a prefix of 2
            // with the suffix "xy" makes "abxy". This has to be done for each record, or the next
            // prefix would be measured against the wrong key.
            previous.resize(prefix);
            previous.append(reinterpret_cast<const char*>(img + o + 4), suffix);
            count_record();
            if (suffix > length) {
                report(i, static_cast<uint32_t>(o), kMsgSuffixLength,
                       Finding(kMsgSuffixLength, "ii", static_cast<int>(suffix), static_cast<int>(length)), true);
            } else if (suffix + 1 <= length) {
                // The body's fields must end exactly at the record's end.
                const size_t end = o + 4 + length;
                // Behind the key's zero comes one zero-terminated text, and fields follow it only
                // if the attribute says so. A text without its zero is taken to fill the record.
                size_t p = o + 5 + suffix;
                const auto* nul = static_cast<const uint8_t*>(std::memchr(img + p, 0, end - p));
                p = nul ? static_cast<size_t>(nul - img) + 1 : end;
                if (nul && (attribute & kAttrFields)) {
                    while (p < end) {
                        const uint8_t type = img[p];
                        // These types carry a two-byte length: type, length and 5 bytes of data
                        // take 8 bytes. Where no zero or no complete length is left, p is set to
                        // end + 1, which can never equal end and so leads to the finding.
                        if (type & 0x50) {
                            if (p + 3 > end) {
                                p = end + 1;
                                break;
                            }
                            p += size_t{ReadLE16(img + p + 1)} + 3;
                        } else if (type == 5) {
                            p += 7;
                        } else if (type == 0x80) {
                            // This type closes the list, so it has to be the record's last byte.
                            // With end at 100, a closing byte at 97 leaves p at 98 and is reported
                            // there.
                            p += 1;
                            break;
                        } else {
                            const auto* t = static_cast<const uint8_t*>(std::memchr(img + p + 1, 0, end - p - 1));
                            if (!t) {
                                p = end + 1;
                                break;
                            }
                            p = static_cast<size_t>(t - img) + 1;
                        }
                    }
                }
                if (p != end) report(i, static_cast<uint32_t>(std::min(p, end)), kMsgBodyEnd, Text(kMsgBodyEnd), false);
            }
            o += size_t{length} + 4;
        }
    }

    if (stopped) {
        Status(c, kMsgCheckStopped);
    } else {
        c->percent = 100;
        if (errors_ == 0 && warnings_ == 0) {
            Status(c, kMsgDictionarySound);
            // The header's count is replaced only after a full pass without counted findings,
            // since blocks given up halfway would make the number too small.
            if (counted != words && open_mode() == kReadWrite) {
                data_->set_record_count(counted);
                Flush();
            }
        } else {
            Status(c, kMsgVerdictFindings);
        }
    }
    c->records = static_cast<int32_t>(counted);
    Send(c, kEventRecords);
    if (stopped) return -3;
    // Covers the findings of this step alone, whereas the verdict sent above also counts those of
    // CheckLinks.
    return reported ? -1 : 0;
}

}  // namespace qnapiu

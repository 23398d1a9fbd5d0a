/*
 * Looks up keys in a tree of sorted index pages and reports matches through the reader's OnHit.
 * PrepareKey turns the search text into key bytes and finds the root page; CompareKey then decides
 * at each entry whether to skip, descend, report or end. IndexSearch runs in one go through the
 * recursive TreeSearch. The other searches go through Walk, which keeps its whole position in
 * EBSearchInfo, so each call can build a new Walk and carry on where the last one stopped. A start
 * must therefore come before a continuation, and the keyed searches free their key strings once
 * the walk ends.
 */
#include "engine/index_search.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "engine/code_tables.h"
#include "engine/epwing.h"

namespace yovu {

namespace {

// Walk checks its level against this before indexing the state's levels; TreeSearch uses it to
// bound recursion.
constexpr int kMaxDepth = EB_SEARCH_LEVELS;
// Upper limit on page visits, so that damaged pages which point back at one another end in an
// error and not an endless loop. TreeSearch spends it over the whole search, Walk anew in each
// Step.
constexpr int kPageBudget = 1 << 16;
// These two values stand in pageId for states that are not page types. Neither is among the ids
// the three tests below accept, so a page that carries one is rejected.
constexpr uint8_t kPageUnread = 255;
constexpr uint8_t kPageTopIndex = 254;

bool IsIntermediate(uint8_t id) { return id == 0x00 || id == 0x20 || id == 0x40 || id == 0x60; }
bool IsPlainLeaf(uint8_t id) { return id == 0x80 || id == 0xA0 || id == 0xC0 || id == 0xE0; }
bool IsGroupLeaf(uint8_t id) { return id == 0x90 || id == 0xB0 || id == 0xD0; }

uint16_t Be16(const uint8_t* p) { return uint16_t(p[0] << 8 | p[1]); }
uint32_t Be32(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }

// Six bytes, a page number counted from 1 and an offset, become a byte position: page 3, offset 16
// gives 2 * kPageSize + 16. Page 0 means no position and gives -1.
int64_t Position(const uint8_t* p) {
    int64_t page = Be32(p);
    return page < 1 ? -1 : (page - 1) * kPageSize + Be16(p + 4);
}

// A fixed-length key is NUL-padded: the padding is not part of the key.
int Unpadded(const uint8_t* key, int length) {
    while (length > 0 && key[length - 1] == 0) --length;
    return length;
}

// memcmp promises only the sign of its result, so it is reduced to one unit before CompareKey
// doubles it.
int Sign(int v) { return v < 0 ? -1 : (v > 0 ? 1 : 0); }

// One entry of a leaf page, parsed and bounded.
struct LeafEntry {
    uint8_t type = 0;          // group pages: 0x00, 0x80 or 0xC0
    // Points into the page buffer, so the entry must not outlive that buffer.
    const uint8_t* key = nullptr;
    int keyLength = 0;
    // Both positions stay -1 for a group's 0x80 entry, which carries none.
    int64_t text = -1;
    int64_t heading = -1;
    int next = 0;              // offset after the entry
};

// `fixed` is the page's key length, or 0 when each entry starts with its own length byte. A fixed
// length of 4 takes 4 + 12 = 16 bytes; a length byte of 3 takes 1 + 3 + 12, also 16. Bounds are
// tested before `e` is written.
bool ParsePlain(const uint8_t* page, int size, int at, int fixed, LeafEntry& e) {
    int length = fixed;
    if (fixed == 0) {
        if (at >= size) return false;
        length = page[at++];
    }
    if (at + length + 12 > size) return false;
    e.key = page + at;
    e.keyLength = fixed ? Unpadded(page + at, length) : length;
    at += length;
    e.text = Position(page + at);
    e.heading = Position(page + at + 6);
    e.next = at + 12;
    return true;
}

// Types 0x00 and 0xC0 are laid out like a plain entry with a length byte. Type 0x80 has a length
// byte, two bytes that are skipped, and the key. For another type the size is unknown, so the rest
// of the page cannot be read and the parse fails.
bool ParseGroup(const uint8_t* page, int size, int at, LeafEntry& e) {
    if (at >= size) return false;
    e.type = page[at++];
    if (e.type == 0x00 || e.type == 0xC0) {
        uint8_t t = e.type;
        if (!ParsePlain(page, size, at, 0, e)) return false;
        e.type = t;
        return true;
    }
    if (e.type == 0x80) {
        if (at + 3 > size) return false;
        int length = page[at];
        at += 3;
        if (at + length > size) return false;
        e.key = page + at;
        e.keyLength = length;
        e.next = at + length;
        return true;
    }
    return false;
}

// kContinue lets the parent page try its next child; the other two unwind the whole recursion.
enum class Tree { kContinue, kStop, kError };

class TreeSearch {
public:
    // The key is held by reference and must outlive the search.
    TreeSearch(EPWing& r, const std::string& key, EBData* hits) : r_(r), key_(key), hits_(hits) {}

    // Recursion goes down the tree, while the loop serves group leaves, which run on into the next
    // page at the same depth.
    Tree Search(int64_t page_number, int depth) {
        for (;;) {
            if (depth >= kMaxDepth || --budget_ < 0) return Tree::kError;
            // Each level needs its own buffer, because the parent goes on scanning its page after
            // a child returns kContinue.
            uint8_t page[kPageSize];
            int size = r_.ReadPage(page_number, page);
            if (size < 4) return Tree::kError;
            const uint8_t id = page[0];
            const int count = Be16(page + 2);
            if (IsIntermediate(id)) {
                const int length = page[1];
                uint32_t previous = 0;
                for (int i = 0; i < count; ++i) {
                    // Entries have a fixed stride of key plus child page: with length 8, entry 2
                    // starts at 4 + 2 * 12 = 28.
                    int at = 4 + i * (length + 4);
                    if (at + length + 4 > size) return Tree::kError;
                    uint32_t child = Be32(page + at + length);
                    // The last page of a level may end with a sentinel (a key of
                    // 0xFF bytes) that names the previous entry's child again.
                    if (i > 0 && child == previous) continue;
                    previous = child;
                    // 2 means the entry sorts before the key, so its child is passed over. An
                    // entry that is a prefix of the key gives 1 and is still followed.
                    if (Compare(page + at, Unpadded(page + at, length)) <= 1) {
                        Tree t = Search(child, depth + 1);
                        if (t != Tree::kContinue) return t;
                    }
                }
                return Tree::kContinue;
            }
            if (IsPlainLeaf(id)) {
                int at = 4;
                for (int i = 0; i < count; ++i) {
                    LeafEntry e;
                    if (!ParsePlain(page, size, at, page[1], e)) return Tree::kError;
                    at = e.next;
                    int c = Compare(e.key, e.keyLength);
                    // Equal entries each report their text position. The first entry past the key
                    // reports its heading and ends the search; if the page runs out first, the
                    // parent moves on to the next child.
                    if (c == 0) {
                        Hit(e.text, e.keyLength);
                    } else if (c < 0) {
                        Hit(e.heading, e.keyLength);
                        return Tree::kStop;
                    }
                }
                return Tree::kContinue;
            }
            if (IsGroupLeaf(id)) {
                int at = 4;
                // `pending` holds the heading of the latest matching single entry until a later
                // entry or the end of the page settles it. `members` says whether the 0xC0 entries
                // that follow belong to a matching group.
                int64_t pending = -1;
                bool members = false;
                for (int i = 0; i < count; ++i) {
                    LeafEntry e;
                    if (!ParseGroup(page, size, at, e)) return Tree::kError;
                    at = e.next;
                    int c = Compare(e.key, e.keyLength);
                    if (e.type == 0x00) {
                        if (c == 0) {
                            Hit(e.text, e.keyLength);
                            pending = e.heading;
                        } else if (c < 0) {
                            Hit(e.heading, e.keyLength);
                            return Tree::kStop;
                        } else {
                            pending = -1;
                        }
                        members = c <= 0;
                    } else if (e.type == 0x80) {
                        // Once a group's key is past the search key nothing further can match, so
                        // the held heading, or 0 if there is none, closes the search.
                        if (c < 0) {
                            Hit(pending < 0 ? 0 : pending, e.keyLength);
                            return Tree::kStop;
                        }
                        pending = -1;
                        members = c <= 0;
                    } else if (members) {
                        if (c == 0) {
                            Hit(e.text, e.keyLength);
                        } else if (c < 0) {
                            Hit(e.heading, e.keyLength);
                            return Tree::kStop;
                        }
                    }
                }
                // The page ended just after a match, so the held heading is reported here and the
                // next page is not read.
                if (pending >= 0) {
                    Hit(pending, 0);
                    return Tree::kStop;
                }
                // Leaves follow one another by page number; going back to the top of the loop
                // charges this page to the budget too.
                ++page_number;
                continue;
            }
            return Tree::kError;
        }
    }

private:
    int Compare(const uint8_t* entry, int length) {
        return CompareKey(reinterpret_cast<const uint8_t*>(key_.data()), int(key_.size()), entry, length);
    }
    // One position serves as both heading and text, and no state or key bytes are passed, so the
    // handler has to work with a null state and key.
    void Hit(int64_t position, int key_length) { r_.OnHit(nullptr, nullptr, key_length, position, position, hits_); }

    EPWing& r_;
    const std::string& key_;
    EBData* hits_;
    int budget_ = kPageBudget;
};

char* CopyString(const std::string& s) {
    // Uses malloc because ReleaseSearchState gives the strings back with free. Null means out of
    // memory, which PrepareKey checks.
    char* p = static_cast<char*>(malloc(s.size() + 1));
    if (p != nullptr) {
        memcpy(p, s.data(), s.size());
        p[s.size()] = 0;
    }
    return p;
}

// The walk of IncSearch and AllSearch: 2 a hit, 0 the end, -1 an error.
class Walk {
public:
    // Borrows the state's strings, so compareKey and convertedKey must be set; Continue tests that
    // before it builds a Walk.
    Walk(EPWing& r, EBSearchInfo& st, EBData* hits) : r_(r), st_(st), hits_(hits) {
        key_ = reinterpret_cast<const uint8_t*>(st.compareKey);
        key_length_ = int(strlen(st.compareKey));
        converted_ = reinterpret_cast<const uint8_t*>(st.convertedKey);
        converted_length_ = int(strlen(st.convertedKey));
    }
    // A walk that takes every entry of the tree once, in page order, handing
    // each to the reader's hit handler (a hit list is not needed).
    Walk(EPWing& r, EBSearchInfo& st) : r_(r), st_(st), hits_(nullptr), all_(true) {
        // Static, so the key pointers stay valid. The bytes do not matter, since all_ bypasses the
        // comparisons on the pages.
        static const uint8_t kNone[1] = {0};
        key_ = converted_ = kNone;
        key_length_ = converted_length_ = 0;
    }

    // Each pass handles the page of the current level: it pushes a child, pops back to the parent,
    // or reports an entry. The cursor (next, resume) moves past an entry before it is reported, so
    // the following Step starts after it even though the page is read again.
    int Step() {
        int budget = kPageBudget;
        for (;;) {
            if (st_.level < 0 || st_.level >= kMaxDepth || --budget < 0) return -1;
            EBSearchLevel& lv = st_.levels[st_.level];
            // The top level may come from the reader's list in memory. If that list is empty, the
            // level falls back to reading lv.page, which StartWalk has filled in for this case.
            if (lv.pageId == kPageTopIndex) {
                const std::vector<TopIndexEntry>& top = r_.TopIndex();
                if (top.empty()) {
                    lv.pageId = kPageUnread;
                    continue;
                }
                // StartWalk leaves the count at 0, which marks the first visit. On return from a
                // child it is set, so the start is not looked up again.
                if (lv.count <= 0) {
                    lv.count = int32_t(top.size());
                    lv.next = StartOfTop(top);
                }
                bool pushed = false;
                // Tests the current size as well as the stored count, so a list shorter than the
                // saved one is not overrun.
                while (lv.next >= 0 && lv.next < lv.count && lv.next < int32_t(top.size())) {
                    const TopIndexEntry& e = top[size_t(lv.next++)];
                    if (Compare(key_, key_length_, e.key) <= 1) {
                        if (!Push(e.page)) return -1;
                        pushed = true;
                        break;
                    }
                }
                if (pushed) continue;
                if (!Pop()) return 0;
                continue;
            }
            uint8_t page[kPageSize];
            int size = r_.ReadPage(lv.page, page);
            if (size < 4) return -1;
            if (lv.pageId == kPageUnread) {
                lv.pageId = page[0];
                lv.count = -1;
            }
            // On a later visit the page must still have the id noted at the first, since the
            // cursor was made for that layout.
            if (page[0] != lv.pageId) return -1;
            if (lv.count < 0) {
                lv.count = Be16(page + 2);
                lv.next = 0;
                lv.resume = 4;
                lv.keyLength = page[1];
                lv.leafKeyLength = page[1];
                st_.groupHitCount = 0;
                // This byte is the `members` flag of group pages. It lives in the level, not in a
                // local, so that it survives from one Step to the next.
                lv.unused1[0] = 0;
            }
            if (IsIntermediate(lv.pageId)) {
                bool pushed = false;
                while (lv.next < lv.count) {
                    int length = lv.keyLength, at = lv.resume;
                    if (at + length + 4 > size) return -1;
                    uint32_t child = Be32(page + at + length);
                    // The four bytes before this entry are the previous entry's child. The first
                    // entry has none, and there the bytes would be page header.
                    bool repeated = lv.next > 0 && at >= 4 + length + 4 && Be32(page + at - 4) == child;
                    ++lv.next;
                    lv.resume = at + length + 4;
                    if (repeated) continue;   // a level's closing sentinel
                    if (all_ || CompareKey(key_, key_length_, page + at, Unpadded(page + at, length)) <= 1) {
                        if (!Push(int32_t(child))) return -1;
                        pushed = true;
                        break;
                    }
                }
                if (pushed) continue;
                if (!Pop()) return 0;
                continue;
            }
            if (IsPlainLeaf(lv.pageId)) {
                while (lv.next < lv.count) {
                    LeafEntry e;
                    if (!ParsePlain(page, size, lv.resume, lv.leafKeyLength, e)) return -1;
                    int c = all_ ? 0 : CompareKey(key_, key_length_, e.key, e.keyLength);
                    // With key "CAT", "CAR" gives 2 and is skipped, "CATTLE" gives -1 and counts
                    // as a hit, and "CAW" gives -2. Keys are sorted, so -2 ends the search for
                    // good.
                    if (c < -1) return 0;
                    ++lv.next;
                    lv.resume = e.next;
                    if (c > 0) continue;
                    // Without a hit list a keyed search stops at the match and does not call the
                    // handler. With one, a handler that returns false lets the scan run on to the
                    // next entry.
                    if (hits_ == nullptr && !all_) return 2;
                    if (r_.OnHit(&st_, e.key, e.keyLength, e.heading, e.text, hits_)) return 2;
                }
                if (!Pop()) return 0;
                continue;
            }
            if (IsGroupLeaf(lv.pageId)) {
                while (lv.next < lv.count) {
                    LeafEntry e;
                    if (!ParseGroup(page, size, lv.resume, e)) return -1;
                    ++lv.next;
                    lv.resume = e.next;
                    uint8_t& members = lv.unused1[0];
                    if (e.type == 0x00) {
                        int c = all_ ? 0 : CompareKey(key_, key_length_, e.key, e.keyLength);
                        if (c < -1) return 0;
                        if (c > 0) {
                            st_.groupHitCount = 0;
                            members = false;
                            continue;
                        }
                        members = true;
                        st_.groupHitCount = 1;
                        // The slot is 32 bits wide, so a heading that is absent or too large is
                        // stored as 0.
                        st_.groupHits[0] = e.heading >= 0 && e.heading <= INT32_MAX ? int32_t(e.heading) : 0;
                        if (hits_ == nullptr && !all_) return 2;
                        if (r_.OnHit(&st_, e.key, e.keyLength, e.heading, e.text, hits_)) return 2;
                    } else if (e.type == 0x80) {
                        int c = all_ ? 0 : CompareKey(key_, key_length_, e.key, e.keyLength);
                        // A group key must match exactly: -1, where the entry merely begins with
                        // the search key, ends the walk here, unlike for single entries.
                        if (c < 0) return 0;
                        st_.groupHitCount = 0;
                        members = c <= 0;
                    } else if (members) {
                        // Members are compared with the converted key, and here a mere prefix
                        // match is enough.
                        int c = all_ ? 0 : CompareKey(converted_, converted_length_, e.key, e.keyLength);
                        if (c > 0) continue;
                        if (c < -1) return 0;
                        if (all_) {
                            if (r_.OnHit(&st_, e.key, e.keyLength, e.heading, e.text, hits_)) return 2;
                            continue;
                        }
                        if (hits_ != nullptr) r_.OnHit(&st_, e.key, e.keyLength, e.heading, e.text, hits_);
                        return 2;
                    }
                }
                // The whole-tree walk comes back to the parent, which names
                // the next leaf; a search reads the leaves that follow.
                if (all_) {
                    if (!Pop()) return 0;
                    continue;
                }
                // The last entry that counted was a matching single one, so the search ends at
                // this page.
                if (st_.groupHitCount > 0) return 0;
                ++lv.page;
                // Marking the page unread makes the next pass set up the count and cursor again
                // for the new page.
                lv.pageId = kPageUnread;
                continue;
            }
            return -1;
        }
    }

private:
    static int Compare(const uint8_t* key, int length, const std::string& entry) {
        return CompareKey(key, length, reinterpret_cast<const uint8_t*>(entry.data()), int(entry.size()));
    }
    // Needs the list sorted by key. Without an exact match it starts one entry early, because that
    // entry may be a prefix of the key: for "CAT" in {"CA", "D"} the lower bound is "D", yet "CA"
    // compares as 1 and has to be followed.
    int StartOfTop(const std::vector<TopIndexEntry>& top) const {
        std::string key(reinterpret_cast<const char*>(key_), size_t(key_length_));
        auto it = std::lower_bound(top.begin(), top.end(), key,
                                   [](const TopIndexEntry& e, const std::string& k) { return e.key < k; });
        if (it != top.end() && it->key == key) return int(it - top.begin());
        if (it == top.begin()) return 0;
        return int(it - top.begin()) - 1;
    }
    bool Push(int32_t page) {
        if (st_.level + 1 >= kMaxDepth) return false;
        EBSearchLevel& lv = st_.levels[++st_.level];
        // Clears what an earlier visit left at this level; the parent's level is untouched, so its
        // cursor is ready when Pop returns to it.
        lv = EBSearchLevel{};
        lv.page = page;
        lv.pageId = kPageUnread;
        lv.count = -1;
        return true;
    }
    bool Pop() {
        // At level 0 there is no parent, and callers take false as the end of the tree.
        if (st_.level <= 0) return false;
        --st_.level;
        return true;
    }

    EPWing& r_;
    EBSearchInfo& st_;
    EBData* hits_;
    const uint8_t* key_;
    int key_length_;
    const uint8_t* converted_;
    int converted_length_;
    bool all_ = false;
};

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

}  // namespace

// 0 means equal, 1 that the entry is a proper prefix of the key, -1 that the key is a proper
// prefix of the entry, and 2 or -2 that they differ at some byte, with the sign of key against
// entry. "CAT" against "CA" is 1, against "CATS" -1, against "DOG" -2. Callers depend on 1 and 2
// being distinct.
int CompareKey(const uint8_t* key, int k, const uint8_t* entry, int e) {
    if (e == k) {
        int c = memcmp(key, entry, size_t(k));
        return c == 0 ? 0 : 2 * Sign(c);
    }
    if (e < k) {
        int c = memcmp(key, entry, size_t(e));
        return c == 0 ? 1 : 2 * Sign(c);
    }
    int c = memcmp(key, entry, size_t(k));
    return c == 0 ? -1 : 2 * Sign(c);
}

// Without `jis` the bytes are kept and ASCII letters raised to upper case; with it each character
// becomes a two-byte code. On false the key may be partly filled and must not be used.
bool ConvertSearchString(const char* text, std::string& key, bool jis) {
    key.clear();
    if (text == nullptr) return false;
    size_t n = strlen(text);
    if (!jis) {
        for (size_t i = 0; i < n; ++i) {
            char c = text[i];
            key.push_back(c >= 'a' && c <= 'z' ? char(c - 32) : c);
        }
        return true;
    }
    for (size_t i = 0; i < n;) {
        uint8_t b = uint8_t(text[i]);
        if (IsSjisLead(b)) {
            if (i + 1 >= n) return false;
            uint16_t code = SjisToJis(b, uint8_t(text[i + 1]));
            if (code == 0) return false;
            key.push_back(char(code >> 8));
            key.push_back(char(code & 0xFF));
            i += 2;
            continue;
        }
        // A code can be given in hex: "[B121]" adds the bytes 0xB1 0x21. A bracket not followed by
        // a hex digit is an ordinary character, but once digits begin, a missing "]" or a value of
        // 0 or above 0xFFFF fails the conversion.
        if (b == '[' && i + 1 < n && HexValue(text[i + 1]) >= 0) {
            uint32_t code = 0;
            size_t j = i + 1;
            while (j < n && HexValue(text[j]) >= 0) {
                code = code > 0xFFFF ? code : code * 16 + uint32_t(HexValue(text[j]));
                ++j;
            }
            if (j >= n || text[j] != ']' || code == 0 || code > 0xFFFF) return false;
            key.push_back(char(code >> 8));
            key.push_back(char(code & 0xFF));
            i = j + 1;
            continue;
        }
        uint8_t c = b >= 'a' && b <= 'z' ? uint8_t(b - 32) : b;
        // A character without a full-width form is left out of the key without an error.
        if (uint16_t full = FullWidthOf(c)) {
            key.push_back(char(full >> 8));
            key.push_back(char(full & 0xFF));
        }
        ++i;
    }
    return true;
}

// Returns the position of the index page to start from, or -1. With a null state only the key is
// made.
int64_t PrepareKey(EPWing& reader, EBSearchInfo* state, const char* text, std::string& key) {
    uint8_t id = reader.DefaultIndexId();
    // Comes first because it also refuses a null text, which strlen below could not take.
    if (!ConvertSearchString(text, key, !reader.Latin())) return -1;
    int64_t page = reader.FindIndex(id);
    if (page < 0) page = reader.FindIndex(uint8_t((id & 0xF0) | 0x01));   // 0x90 and 0x92 fall back on 0x91
    if (page < 0) return -1;
    size_t n = strlen(text);
    // The ending is tested in the original text but cut from the converted key; the size test
    // keeps the subtraction from wrapping.
    if ((reader.flags & kBookSingle) && n >= 2 && uint8_t(text[n - 2]) == 0x81 && uint8_t(text[n - 1]) == 0x5B &&
        key.size() >= 2)
        key.resize(key.size() - 2);
    if (state != nullptr) {
        // Frees the strings of an earlier search, so on entry they must be null or come from
        // malloc, and `text` must not be the state's own searchText.
        ReleaseSearchState(state);
        state->compareKey = CopyString(key);
        state->convertedKey = CopyString(key);
        state->searchText = CopyString(text);
        if (!state->compareKey || !state->convertedKey || !state->searchText) {
            ReleaseSearchState(state);
            return -1;
        }
    }
    return page;
}

void ReleaseSearchState(EBSearchInfo* state) {
    free(state->compareKey);
    free(state->convertedKey);
    free(state->searchText);
    // With the pointers null a second release does nothing, and Continue recognises a finished
    // search.
    state->compareKey = state->convertedKey = state->searchText = nullptr;
}

void IndexSearch(EPWing& reader, const char* text, EBData* hits) {
    if (!reader.IsOpen()) return;
    std::string key;
    int64_t page = PrepareKey(reader, nullptr, text, key);
    if (page < 0 || key.empty()) return;
    TreeSearch search(reader, key, hits);
    // The result is dropped: an unreadable page just ends the search, and hits reported before it
    // remain.
    search.Search(page, 0);
}

namespace {

bool StartWalk(EPWing& reader, EBSearchInfo* state, const char* text, EBData* hits, bool top) {
    std::string key;
    int64_t page = PrepareKey(reader, state, text, key);
    if (page < 0 || page > INT32_MAX) return false;
    // The kind is copied from the state, so the caller sets it there before starting.
    if (hits != nullptr) hits->kind = state->kind;
    state->level = 0;
    state->groupHitCount = 0;
    state->levels[0] = EBSearchLevel{};
    state->levels[0].page = int32_t(page);
    // A top start pairs the marker with count 0, so that Step picks the first entry; a page start
    // uses -1, so that Step reads the page header.
    state->levels[0].pageId = top ? kPageTopIndex : kPageUnread;
    state->levels[0].count = top ? 0 : -1;
    return true;
}

bool Continue(EPWing& reader, EBSearchInfo* state, EBData* hits) {
    if (state->compareKey == nullptr || state->convertedKey == nullptr || !reader.IsOpen()) return false;
    Walk walk(reader, *state, hits);
    int answer = walk.Step();
    if (answer == 2) return true;
    // End and error look alike to the caller. Dropping the strings makes further calls return
    // false until a new start.
    ReleaseSearchState(state);
    return false;
}

}  // namespace

// Sets up a walk over all entries and needs no key, so the key strings in the state are neither
// made nor freed here. It starts from the index page itself, not from the list in memory.
bool StartIndexWalk(EPWing& reader, EBSearchInfo* state) {
    if (state == nullptr || !reader.IsOpen()) return false;
    uint8_t id = reader.DefaultIndexId();
    int64_t page = reader.FindIndex(id);
    if (page < 0) page = reader.FindIndex(uint8_t((id & 0xF0) | 0x01));
    if (page < 0 || page > INT32_MAX) return false;
    state->kind = reader.DefaultIndexId();
    state->level = 0;
    state->groupHitCount = 0;
    state->levels[0] = EBSearchLevel{};
    state->levels[0].page = int32_t(page);
    state->levels[0].pageId = kPageUnread;
    state->levels[0].count = -1;
    state->previousProgress = state->currentProgress = -1;
    return true;
}

// Gives 1 for an entry, 0 at the end and -1 on an error; StartIndexWalk must have succeeded on the
// same state.
int StepIndexWalk(EPWing& reader, EBSearchInfo* state) {
    if (state == nullptr || !reader.IsOpen()) return -1;
    Walk walk(reader, *state);
    int answer = walk.Step();
    return answer == 2 ? 1 : answer;
}

bool IncSearch(EPWing& reader, EBSearchInfo* state, const char* text, EBData* hits) {
    if (state == nullptr || !reader.IsOpen()) return false;
    // A text starts a new search and delivers its first hit in the same call; a null text asks for
    // the next hit of the running one.
    if (text != nullptr && !StartWalk(reader, state, text, hits, true)) return false;
    return Continue(reader, state, hits);
}

bool AllSearch(EPWing& reader, EBSearchInfo* state, EBData* hits, bool start) {
    if (state == nullptr || !reader.IsOpen()) return false;
    // The start uses the fixed key "a", converted like any other text, and goes down from the
    // index page instead of the top list.
    if (start && !StartWalk(reader, state, "a", hits, false)) return false;
    return Continue(reader, state, hits);
}

}  // namespace yovu

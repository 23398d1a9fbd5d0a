/*
 * Ranks search matches and merges lists of them without repeating a word. The adding methods look
 * words up with IndexOf and take ownership of the item passed in, even when they drop it. AddMatch
 * and MergeBetter choose between equal words by Score, MergeSame by the number of flag bits. Sort
 * puts the best match last.
 */
#include "langproc/match_info.h"

#include <algorithm>
#include <bit>

namespace {

bool IsCountedWordChar(char16_t c) {
    return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'\'' ||
           c >= 0x00C0;
}

}  // namespace

// "well-known" counts as 2 words and "don't" as 1; a '#' continues a word but cannot start one.
int CountDisplayWords(const char16_t* s) {
    int n = 0;
    while (*s) {
        if (IsCountedWordChar(*s)) {
            ++n;
            while (*s && (IsCountedWordChar(*s) || *s == u'#')) ++s;
        } else {
            ++s;
        }
    }
    return n;
}

namespace {

int Bits(const MATCHINFO* m) { return std::popcount(m->flags); }

bool SameWord(const __tnstrW& a, const char16_t* b) { return a.view() == std::u16string_view(b ? b : u""); }

}  // namespace

// Code that changes flags, words or adjust must set score back to 0, or the cached value stays.
// Plain "go" with flags 0 and words 1 scores 64 + 31 = 95; with flags 0x10 it scores 64 - 20 - 32
// = 12.
int32_t MATCHINFO::Score() {
    if (score != 0) return score;
    const char16_t* h = word.c_str();
    for (const char16_t* p = h; *p; ++p)
        if (*p == u'\t') { h = p + 1; break; }
    int32_t a = CountDisplayWords(h);
    int32_t s = adjust + 64 * a;
    // Covering more source words than the headword has costs 4 each: 3 against 1 takes off 8.
    if (a < words) s -= 4 * (words - a);
    if (flags & 0x20000000) s -= 65;
    if ((flags & 0xF000) && h[0] >= u'A' && h[0] <= u'Z') s -= 16;
    // The order of the branches matters: flags of exactly 0x10000000 cost nothing, and the next
    // test would otherwise take 65 off for that bit.
    if (flags == 0) {
        s += 31;
    } else if (flags == 0x10000000) {
    } else if (flags & 0x10000206) {
        s -= (flags & 0x10000204) ? 65 : 64;
    } else if (flags & 0xFFFB0FB6) {
        if (flags & 0x800000) s += 63;
        s -= 4 * std::popcount(flags) + 16;
        if ((flags & 0x10) && a >= words) s -= 32;
    } else {
        s -= 1;
    }
    score = s;
    return s;
}

void MATCHINFO::TakeFrom(const MATCHINFO& other) {
    word = other.word;
    note = other.note;
    flags = other.flags;
    words = other.words;
    start = other.start;
    adjust = other.adjust;
    score = other.score;
}

int MatchArray::Append(MATCHINFO* item) {
    if (FlexObjectArray<MATCHINFO>::Add(item) != 0) {
        delete item;
        return -1;
    }
    return Count() - 1;
}

int MatchArray::IndexOf(const char16_t* word) const {
    for (int i = 0; i < Count(); ++i)
        if (SameWord(Item(i)->word, word)) return i;
    return -1;
}

int MatchArray::Add(MATCHINFO* item, bool keep_existing) {
    int i = IndexOf(item->word.c_str());
    if (i < 0) return Append(item);
    if (keep_existing) {
        delete item;
        return -1;
    }
    Replace(i, item);
    return i;
}

int MatchArray::AddReplace(MATCHINFO* item) {
    int i = IndexOf(item->word.c_str());
    // The new item goes to the end, whereas Add keeps the old position.
    if (i >= 0) Delete(i);
    return Append(item);
}

int MatchArray::AddMatch(const char16_t* word, uint32_t flags, int32_t words, int32_t adjust) {
    auto* item = new MATCHINFO(word, flags, words, adjust);
    int i = IndexOf(item->word.c_str());
    if (i < 0) return Append(item);
    // On equal scores the older match stays.
    if (Item(i)->Score() < item->Score()) {
        Replace(i, item);
        return i;
    }
    delete item;
    return -1;
}

void MatchArray::Sort() {
    for (int i = 0; i < Count(); ++i) {
        MATCHINFO* m = Item(i);
        // Drops the cached value, which may be an earlier sort key. Score 95 at index 2 becomes
        // 111 * 65536 + 2, so the index decides between equal scores.
        m->score = 0;
        m->score = (m->Score() + 16) * 65536 + i;
    }
    std::stable_sort(begin(), end(), [](const MATCHINFO* a, const MATCHINFO* b) {
        if (a->score != b->score) return a->score < b->score;
        return a->word.view() < b->word.view();
    });
}

// Walks both arrays from the back, and i never moves up again, so `other` should itself have more
// bits before fewer. With own bit counts 2, 1, 0 and equal words, an item with 1 bit goes in at
// index 1.
void MatchArray::InsertByFlags(MatchArray& other) {
    int i = Count() - 1;
    for (int k = other.Count() - 1; k >= 0; --k) {
        MATCHINFO* o = other[k];
        bool tail = false;
        if (i >= 0) {
            while (Bits(Item(i)) < Bits(o) || (Bits(Item(i)) == Bits(o) && Item(i)->words > o->words)) {
                if (i == 0) {
                    tail = true;
                    break;
                }
                --i;
            }
            if (!tail) {
                while (Bits(Item(i)) <= Bits(o)) {
                    if (i == 0) {
                        i = -1;
                        break;
                    }
                    --i;
                }
            }
        }
        if (tail) {
            // o and everything before it in `other` go to the front, in
            // other's order.
            for (int j = k; j >= 0; --j) {
                MATCHINFO* m = other.Unlink(j);
                if (Insert(0, m) != 0) delete m;
            }
            return;
        }
        // Unlinked first so that the two arrays never own the item at once.
        other.Unlink(k);
        if (Insert(i + 1, o) != 0) delete o;
    }
}

void MatchArray::MergeSame(MatchArray& other) {
    for (int k = 0; k < other.Count();) {
        MATCHINFO* o = other[k];
        int t = IndexOf(o->word.c_str());
        if (t < 0) {
            ++k;
            continue;
        }
        MATCHINFO* m = Item(t);
        // Copying into the partner keeps its position in this array.
        if (Bits(m) > Bits(o) || (Bits(m) == Bits(o) && m->words < o->words)) m->TakeFrom(*o);
        // k stays put because the next item moves into this slot.
        other.Delete(k);
    }
}

void MatchArray::MergeBetter(const MatchArray& other) {
    for (int k = 0; k < other.Count(); ++k) {
        const MATCHINFO* o = other[k];
        if ((o->flags & ~0x3000u) != 0 || o->word.IsEmpty()) continue;
        int t = IndexOf(o->word.c_str());
        if (t < 0) {
            // A copy is added because `other` keeps its own item.
            auto* copy = new MATCHINFO;
            copy->TakeFrom(*o);
            AddReplace(copy);
        } else if (Item(t)->Score() < other[k]->Score()) {
            Item(t)->TakeFrom(*o);
        }
    }
}

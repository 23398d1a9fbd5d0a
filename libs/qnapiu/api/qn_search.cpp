// The search and scan calls: exact look-ups, the first word at or after a
// given one, searches stepped forwards and backwards, the incremental
// search that ends where its prefix does, and jumps by index position.
// Each hit's word and body go into the handle's latest record, and the
// caller's record points into it.
#include "api/qn_internal.h"
#include "engine/japa.h"

using qnapi::Guarded;
using qnapi::K;
using qnapi::KeyOf;
using qnapi::Open;

namespace {

// The bits under 0x7FF select the mode, so 0x1001 leaves mode 1 for the engine, the one that tests
// headwords.
constexpr int32_t kIncrementalMode = 0x1001;

// One step in either direction, with 1 for a hit and -1 for an error, whose number goes into the
// handle. Other answers pass through unchanged. The caller's record is filled last, so it stays
// untouched unless the step returns 1.
int32_t Step(_QNC* h, QNEntryRec* record, bool forward) {
    qnapiu::Qarn* q = Open(h);
    if (!q) return -1;
    const int r = forward ? q->NextSearch(&h->curWord, &h->curRecord) : q->PrevSearch(&h->curWord, &h->curRecord);
    if (r == -1) {
        h->lastError = q->error();
        return -1;
    }
    if (r != 1) return r;
    if (h->incSearch) {
        // The hit must begin with the search word, unit by unit.
        const std::string& prefix = q->prefix_key();
        // Compares with the engine's own prefix, decoded back to units, and not with the caller's
        // text, since the engine cuts that key to kMaxKey bytes.
        const std::u16string word = qnapiu::DecodeText(K(prefix), prefix.size());
        for (size_t i = 0; i < word.size(); ++i)
            if (i >= h->curWord.size() || h->curWord[i] != word[i]) {
                // With the prefix "car", the hit "cat" ends the search because t is above r, and
                // "ca" ends it because it runs out first.
                if (i >= h->curWord.size() || h->curWord[i] > word[i]) return -2;
                break;
            }
    }
    qnapi::FillRecord(h, record);
    return 1;
}

}  // namespace

// Clearing incSearch turns off the prefix comparison in Step that an earlier incremental search
// may have left on. A null word searches as an empty one.
QN_EXPORT int32_t QNInitSearch(_QNC* h, const QNWCHAR* word, int32_t mode) {
    return Guarded<int32_t>(0, [&]() -> int32_t {
        qnapiu::Qarn* q = Open(h);
        if (!q) return 0;
        q->InitSearchHooked(word ? word : u"", static_cast<uint32_t>(mode));
        h->incSearch = 0;
        return 1;
    });
}

QN_EXPORT int32_t QNInitIncSearch(_QNC* h, const QNWCHAR* word) {
    return Guarded<int32_t>(0, [&]() -> int32_t {
        qnapiu::Qarn* q = Open(h);
        if (!q) return 0;
        q->InitSearchHooked(word ? word : u"", kIncrementalMode);
        h->incSearch = 1;
        return 1;
    });
}

// The word is ignored: the empty pattern leaves the choice of records to the mode.
QN_EXPORT int32_t QNSetAllSearch(_QNC* h, const QNWCHAR* /*word*/, int32_t mode) {
    return Guarded<int32_t>(0, [&]() -> int32_t {
        qnapiu::Qarn* q = Open(h);
        if (!q) return 0;
        q->InitSearchHooked(u"", static_cast<uint32_t>(mode));
        return 1;
    });
}

QN_EXPORT int32_t QNInitScan(_QNC* h) {
    return Guarded<int32_t>(0, [&]() -> int32_t {
        qnapiu::Qarn* q = Open(h);
        if (!q) return 0;
        q->InitScan();
        return 1;
    });
}

QN_EXPORT int32_t QNGetNextSearch(_QNC* h, QNEntryRec* record) {
    return Guarded<int32_t>(-1, [&] { return Step(h, record, true); });
}

QN_EXPORT int32_t QNGetPrevSearch(_QNC* h, QNEntryRec* record) {
    return Guarded<int32_t>(-1, [&] { return Step(h, record, false); });
}

// Places the cursor without returning a record; the next step call delivers one. Success is 0
// here, not 1.
QN_EXPORT int32_t QNJumpAS(_QNC* h, const QNWCHAR* word, int32_t after, int32_t before) {
    return Guarded<int32_t>(-1, [&]() -> int32_t {
        qnapiu::Qarn* q = Open(h);
        if (!q) return -1;
        // An attached client catches up first, so that the position is not taken from an outdated
        // state.
        if (q->client()) q->client()->CatchUp();
        const std::string key = KeyOf(word);
        const int r = q->SetSearchPosition(key.empty() ? nullptr : K(key), after != 0, before != 0);
        if (r < 0) {
            h->lastError = q->error();
            return -1;
        }
        return 0;
    });
}

// Search answers 1 for the first word at or after the given one, so the word reported comes from
// the found key: asking for "car" may deliver "cat".
QN_EXPORT int32_t QNBSearch(_QNC* h, const QNWCHAR* word, QNEntryRec* record) {
    return Guarded<int32_t>(0, [&]() -> int32_t {
        qnapiu::Qarn* q = Open(h);
        if (!q) return 0;
        const std::string key = KeyOf(word);
        const int r = q->Search(K(key));
        if (r == 1) {
            const uint8_t* found = q->find_position().key;
            h->curWord = qnapiu::DecodeText(found, KeyLen(found));
            if (q->ReadCurrent(&h->curRecord) == 0) {
                qnapi::FillRecord(h, record);
                return 1;
            }
        }
        // Reached with -1 from the search, and also with 1 when the body of the found word could
        // not be read.
        if (r != 0) h->lastError = q->error();
        return 0;
    });
}

QN_EXPORT int32_t QNFind(_QNC* h, const QNWCHAR* word, QNEntryRec* record) {
    return Guarded<int32_t>(0, [&]() -> int32_t {
        qnapiu::Qarn* q = Open(h);
        if (!q || !word) return 0;
        const std::string key = KeyOf(word);
        if (key.empty() || key.size() > qnapiu::kMaxKey) return 0;
        const int r = q->Find(K(key), &h->curRecord);
        if (r < 0) h->lastError = q->error();
        if (r != 1) return 0;
        // An exact hit has the same key as the request, so the word can be decoded from the
        // request's own key.
        h->curWord = qnapiu::DecodeText(K(key), key.size());
        qnapi::FillRecord(h, record);
        return 1;
    });
}

// The entry counts index positions from 0. The next forward step starts with the first record of
// that entry's block.
QN_EXPORT int32_t QNDirectJump(_QNC* h, int32_t entry) {
    return Guarded<int32_t>(0, [&]() -> int32_t {
        qnapiu::Qarn* q = Open(h);
        return q ? q->JumpToEntry(entry) : 0;
    });
}

QN_EXPORT int32_t QNGetPercent(_QNC* h) {
    return Guarded<int32_t>(0, [&]() -> int32_t {
        qnapiu::Qarn* q = Open(h);
        return q ? q->Percent() : 0;
    });
}

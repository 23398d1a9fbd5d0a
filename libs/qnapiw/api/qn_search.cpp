// The search and scan calls: exact look-ups, the first word at or after a
// given one, searches stepped forwards and backwards, the incremental
// search that ends where its prefix does, the scan, and jumps by index
// position. Each hit's word and body go into the handle's latest record,
// and the caller's record points into it.
#include <cstring>

#include "api/qn_internal.h"

using namespace qnapiw_api;

namespace {

constexpr uint32_t kIncrementalMode = 0x1001;

// Shared by both directions. Answers 1 for a hit, -1 for an error with lastError set, and -2 once
// an incremental search has run past its prefix; other engine results go to the caller as they
// are, with its record unfilled.
int32_t Step(_QNC* h, QNEntryRec* record, bool forward) {
    auto* d = Open(h);
    if (!d) return -1;
    // The engine writes straight into the handle's latest word and record. What the caller's
    // record pointed to after the previous step is therefore overwritten, and must be copied if it
    // is needed longer.
    const int r = forward ? d->NextHit(&h->curWord, &h->curRecord) : d->PrevHit(&h->curWord, &h->curRecord);
    if (r == -1) {
        h->lastError = d->ErrorCode();
        return -1;
    }
    if (r != 1) return r;
    if (h->incSearch) {
        // The hit must begin with the search text, byte by byte.
        const std::string prefix = d->SearchText();
        // Only the prefix's length is compared, and as unsigned bytes. With the search text "app",
        // "apple" compares equal and is delivered, while "apt" sorts after it and ends the search
        // with -2.
        const int c = std::strncmp(h->curWord.c_str(), prefix.c_str(), prefix.size());
        if (c > 0) return -2;
    }
    FillRecord(h, record);
    return 1;
}

int32_t Start(_QNC* h, const char* word, uint32_t mode, bool incremental) {
    auto* d = Open(h);
    if (!d) return 0;
    const int r = d->StartSearch(W(word), mode, nullptr);
    // Set on every start, so an ordinary search that follows an incremental one is not cut off at
    // a prefix.
    h->incSearch = incremental ? 1 : 0;
    return r < 0 ? 0 : 1;
}

}  // namespace

QN_EXPORT int32_t QNInitSearch(_QNC* h, const char* word, int32_t mode) {
    return Guarded<int32_t>(0, [&] { return Start(h, word, static_cast<uint32_t>(mode), false); });
}

QN_EXPORT int32_t QNInitIncSearch(_QNC* h, const char* word) {
    return Guarded<int32_t>(0, [&] { return Start(h, word, kIncrementalMode, true); });
}

QN_EXPORT int32_t QNSetAllSearch(_QNC* h, const char* /*word*/, int32_t mode) {
    return Guarded<int32_t>(0, [&]() -> int32_t {
        auto* d = Open(h);
        if (!d) return 0;
        // Without this, a flag left by QNInitIncSearch would make Step apply its prefix test to
        // the full listing.
        h->incSearch = 0;
        return d->StartSearch("", static_cast<uint32_t>(mode), nullptr);
    });
}

// Rewinds the scan to be stepped by QNGetNextScan; it does not touch incSearch, which belongs to
// the searches.
QN_EXPORT int32_t QNInitScan(_QNC* h) {
    return Guarded<int32_t>(0, [&]() -> int32_t {
        qnapiw::Qarn* q = Engine(h);
        if (!q) return 0;
        q->InitScan();
        return 1;
    });
}

QN_EXPORT int32_t QNGetNextScan(_QNC* h, QNEntryRec* record) {
    return Guarded<int32_t>(-1, [&]() -> int32_t {
        qnapiw::Qarn* q = Engine(h);
        if (!q) return -1;
        std::string text;
        const int r = q->NextScan(&h->curWord, &text);
        if (r == 1) {
            // A scan delivers only the word and one text, so whatever an earlier hit left in the
            // other fields must go first.
            h->curRecord.Clear();
            h->curRecord.translation = std::move(text);
            FillRecord(h, record);
        } else if (r == -1) {
            h->lastError = q->ErrorCode();
        }
        return r;
    });
}

QN_EXPORT int32_t QNGetNextSearch(_QNC* h, QNEntryRec* record) {
    return Guarded<int32_t>(-1, [&] { return Step(h, record, true); });
}

QN_EXPORT int32_t QNGetPrevSearch(_QNC* h, QNEntryRec* record) {
    return Guarded<int32_t>(-1, [&] { return Step(h, record, false); });
}

// Moves the running search and delivers no entry; the next step call does that. The incremental
// flag stays, so the prefix test still applies after a jump.
QN_EXPORT int32_t QNJumpAS(_QNC* h, const char* word, int32_t after, int32_t before) {
    return Guarded<int32_t>(-1, [&]() -> int32_t {
        auto* d = Open(h);
        if (!d) return -1;
        if (d->MoveSearch(W(word), after != 0, before != 0) < 0) {
            h->lastError = d->ErrorCode();
            return -1;
        }
        return 0;
    });
}

QN_EXPORT int32_t QNBSearch(_QNC* h, const char* word, QNEntryRec* record) {
    return Guarded<int32_t>(0, [&]() -> int32_t {
        auto* d = Open(h);
        if (!d) return 0;
        const int r = d->Position(W(word));
        if (r == 1) {
            // The position may be on a later word than the one asked for, so the reported word is
            // taken from the dictionary and not from the caller.
            h->curWord = d->CurrentWord();
            if (d->Read(&h->curRecord) == 0) {
                FillRecord(h, record);
                return 1;
            }
        }
        if (r < 0) h->lastError = d->ErrorCode();
        return 0;
    });
}

QN_EXPORT int32_t QNFind(_QNC* h, const char* word, QNEntryRec* record) {
    return Guarded<int32_t>(0, [&]() -> int32_t {
        auto* d = Open(h);
        if (!d || Empty(word)) return 0;
        const int r = d->Find(word, &h->curRecord);
        if (r < 0) h->lastError = d->ErrorCode();
        if (r != 1) return 0;
        // The match is exact, so the caller's own word can be kept. It is set only after a hit,
        // which leaves the previous word in place on a miss.
        h->curWord = word;
        FillRecord(h, record);
        return 1;
    });
}

// Delivers no entry; 0 is also the answer when no engine is open.
QN_EXPORT int32_t QNDirectJump(_QNC* h, int32_t entry) {
    return Guarded<int32_t>(0, [&]() -> int32_t {
        qnapiw::Qarn* q = Engine(h);
        return q ? q->DirectJump(entry) : 0;
    });
}

QN_EXPORT int32_t QNGetPercent(_QNC* h) {
    return Guarded<int32_t>(0, [&]() -> int32_t {
        qnapiw::Qarn* q = Engine(h);
        return q ? q->GetPercent() : 0;
    });
}

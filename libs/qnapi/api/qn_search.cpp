// The search calls of both access libraries, one source built into each
// over its binding (api/qn_binding.h): exact look-ups, the first word at
// or after a given one, searches stepped forwards and backwards, the
// incremental search that ends where its prefix does, and jumps by index
// position. Each hit's word and body go into the handle's latest record,
// and the caller's record points into it.
#include "api/qn_binding.h"

using qnapi::Guarded;
using qnapi_bind::Ch;

namespace {

constexpr uint32_t kIncrementalMode = 0x1001;

int32_t Step(_QNC* h, QNEntryRec* record, bool forward) {
    auto* d = qnapi_bind::Searched(h);
    if (!d) return -1;
    const int r = qnapi_bind::StepSearch(d, h, forward);
    if (r == -1) {
        h->lastError = qnapi_bind::ErrorOf(d);
        return -1;
    }
    if (r != 1) return r;
    // An incremental search's hit must begin with the search word.
    if (h->incSearch && qnapi_bind::PastPrefix(d, h->curWord)) return -2;
    qnapi_bind::api::FillRecord(h, record);
    return 1;
}

int32_t Start(_QNC* h, const Ch* word, uint32_t mode, bool incremental) {
    auto* d = qnapi_bind::Searched(h);
    return d ? qnapi_bind::StartSearch(d, h, word, mode, incremental) : 0;
}

}  // namespace

QN_EXPORT int32_t QNInitSearch(_QNC* h, const Ch* word, int32_t mode) {
    return Guarded<int32_t>(0, [&] { return Start(h, word, static_cast<uint32_t>(mode), false); });
}

QN_EXPORT int32_t QNInitIncSearch(_QNC* h, const Ch* word) {
    return Guarded<int32_t>(0, [&] { return Start(h, word, kIncrementalMode, true); });
}

QN_EXPORT int32_t QNSetAllSearch(_QNC* h, const Ch* /*word*/, int32_t mode) {
    return Guarded<int32_t>(0, [&]() -> int32_t {
        auto* d = qnapi_bind::Searched(h);
        return d ? qnapi_bind::StartAllSearch(d, h, static_cast<uint32_t>(mode)) : 0;
    });
}

QN_EXPORT int32_t QNInitScan(_QNC* h) {
    return Guarded<int32_t>(0, [&]() -> int32_t {
        auto* q = qnapi_bind::FileDic(h);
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

QN_EXPORT int32_t QNJumpAS(_QNC* h, const Ch* word, int32_t after, int32_t before) {
    return Guarded<int32_t>(-1, [&]() -> int32_t {
        auto* d = qnapi_bind::Searched(h);
        if (!d) return -1;
        if (qnapi_bind::MoveSearch(d, word, after != 0, before != 0) < 0) {
            h->lastError = qnapi_bind::ErrorOf(d);
            return -1;
        }
        return 0;
    });
}

QN_EXPORT int32_t QNBSearch(_QNC* h, const Ch* word, QNEntryRec* record) {
    return Guarded<int32_t>(0, [&]() -> int32_t {
        auto* d = qnapi_bind::Searched(h);
        if (!d || qnapi_bind::FirstAtOrAfter(d, h, word) != 1) return 0;
        qnapi_bind::api::FillRecord(h, record);
        return 1;
    });
}

QN_EXPORT int32_t QNFind(_QNC* h, const Ch* word, QNEntryRec* record) {
    return Guarded<int32_t>(0, [&]() -> int32_t {
        auto* d = qnapi_bind::Searched(h);
        if (!d || !word) return 0;
        const int r = qnapi_bind::FindWord(d, word, &h->curRecord, &h->curWord);
        if (r < 0) h->lastError = qnapi_bind::ErrorOf(d);
        if (r != 1) return 0;
        qnapi_bind::api::FillRecord(h, record);
        return 1;
    });
}

QN_EXPORT int32_t QNDirectJump(_QNC* h, int32_t entry) {
    return Guarded<int32_t>(0, [&]() -> int32_t {
        auto* q = qnapi_bind::FileDic(h);
        return q ? qnapi_bind::JumpToEntry(q, entry) : 0;
    });
}

QN_EXPORT int32_t QNGetPercent(_QNC* h) {
    return Guarded<int32_t>(0, [&]() -> int32_t {
        auto* q = qnapi_bind::FileDic(h);
        return q ? qnapi_bind::PercentOf(q) : 0;
    });
}

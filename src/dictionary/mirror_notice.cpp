/*
 * Keeps the process-wide trouble notice under a lock and the retry interval in an atomic, and
 * passes each reported trouble to the notice, or drops it when none is set.
 */
#include "dictionary/mirror_notice.h"

#include <atomic>
#include <mutex>

#include "foundation/seams.h"

namespace {

constexpr uint64_t kDefaultRetryMs = 30000;

std::mutex g_notice_lock;
MirrorTroubleNotice g_notice;
std::atomic<uint64_t> g_retry_ms{kDefaultRetryMs};

bool NoticeAtDefault() {
    std::lock_guard<std::mutex> hold(g_notice_lock);
    return !g_notice;
}

}  // namespace

QARN_SEAM("SetMirrorTroubleNotice", NoticeAtDefault);

void SetMirrorTroubleNotice(MirrorTroubleNotice notice) {
    std::lock_guard<std::mutex> hold(g_notice_lock);
    g_notice = std::move(notice);
}

void TellMirrorTrouble(const MirrorTrouble& trouble) {
    // The copy is called after the lock is released, so a notice may itself call
    // SetMirrorTroubleNotice.
    MirrorTroubleNotice notice;
    {
        std::lock_guard<std::mutex> hold(g_notice_lock);
        notice = g_notice;
    }
    if (notice) notice(trouble);
}

uint64_t MirrorRetryIntervalMs() { return g_retry_ms.load(std::memory_order_relaxed); }

// Zero restores the default.
void SetMirrorRetryIntervalMs(uint64_t ms) { g_retry_ms.store(ms ? ms : kDefaultRetryMs, std::memory_order_relaxed); }

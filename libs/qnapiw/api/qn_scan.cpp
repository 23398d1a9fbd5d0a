// The scan call only the legacy library exports: QNGetNextScan steps
// through the file's entries in stored order, each word with its text as
// the translation of the handle's latest record.
#include "api/qn_internal.h"

using namespace qnapiw_api;

QN_EXPORT int32_t QNGetNextScan(_QNC* h, QNEntryRec* record) {
    return Guarded<int32_t>(-1, [&]() -> int32_t {
        qnapiw::Qarn* q = Engine(h);
        if (!q) return -1;
        std::string text;
        const int r = q->NextScan(&h->curWord, &text);
        if (r == 1) {
            h->curRecord.Clear();
            h->curRecord.translation = std::move(text);
            FillRecord(h, record);
        } else if (r == -1) {
            h->lastError = q->ErrorCode();
        }
        return r;
    });
}

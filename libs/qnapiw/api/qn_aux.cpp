// The auxiliary-file calls: one format object on the handle from QNOpenAux
// to QNCloseAux, moving one entry per call between it and the caller's
// record.
#include "api/qn_internal.h"

using namespace qnapiw_api;

QN_EXPORT int32_t QNOpenAux(_QNC* h, const char* path, int32_t flags, int32_t type) {
    return Guarded<int32_t>(0, [&]() -> int32_t {
        if (!h) return 0;
        if (h->aux) h->aux->Close();
        h->aux.reset();
        auto aux = qnapiw::MakeAuxDictionary(type);
        if (!aux) {
            h->lastError = qnapiw::kAuxBadType;
            return 0;
        }
        h->aux = std::move(aux);
        // A failed open leaves the object on the handle until it is closed.
        if (h->aux->Open(path ? path : "", flags) < 0) {
            h->lastError = h->aux->error();
            return 0;
        }
        return 1;
    });
}

QN_EXPORT void QNCloseAux(_QNC* h) {
    Guarded<int>(0, [&] {
        if (h && h->aux) {
            h->aux->Close();
            h->aux.reset();
        }
        return 0;
    });
}

QN_EXPORT int32_t QNReadAux(_QNC* h, QNEntryRec* record) {
    return Guarded<int32_t>(0, [&]() -> int32_t {
        if (!h) return 0;
        if (!h->aux) {
            h->lastError = qnapiw::kAuxNotOpen;
            return 0;
        }
        // The end of the input answers 0 with the error number 0.
        if (h->aux->ReadEntry(&h->curWord, &h->curRecord) < 0) {
            h->lastError = h->aux->error();
            return 0;
        }
        h->lastError = 0;
        FillRecord(h, record);
        return 1;
    });
}

QN_EXPORT int32_t QNWriteAux(_QNC* h, const QNEntryRec* record) {
    return Guarded<int32_t>(0, [&]() -> int32_t {
        if (!h) return 0;
        if (!h->aux) {
            h->lastError = qnapiw::kAuxNotOpen;
            return 0;
        }
        if (!record || Empty(record->word)) return 0;
        qnapiw::Japa body;
        BodyFromRecord(record, nullptr, &body);
        if (h->aux->WriteEntry(record->word, body) < 0) {
            h->lastError = h->aux->error();
            return 0;
        }
        return 1;
    });
}

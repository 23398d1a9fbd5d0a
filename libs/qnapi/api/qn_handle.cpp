// The handle calls of both access libraries, one source built into each
// over its binding (api/qn_binding.h): the interface version, the probe of
// a file, the handle's life, a new dictionary file, close, the code pages,
// and what the open file's header and index say. No exception leaves an export: each
// body that can throw runs inside Guarded, which turns one into the call's
// failure answer.
#include <memory>
#include <new>

#include "api/qn_binding.h"
#include "dictionary/dic_bytes.h"

using qnapi::Guarded;
using qnapi_bind::Ch;
namespace api = qnapi_bind::api;

namespace {
constexpr int32_t kInterfaceVersion = 4097;
}  // namespace

// Closes what is open on the handle and gives its bridge use back; false
// when nothing was open.
bool api::CloseDictionary(_QNC* h) {
    if (!h->dictionary) return false;
    if (h->bridgeUse) qnapi_bind::engine::YOVWIF::Get().Release();
    h->bridgeUse = false;
    qnapi_bind::DropShownObjects(h);
    h->dictionary->Close();
    qnapi_bind::AfterClose(h);
    h->dictionary.reset();
    return true;
}

QN_EXPORT int32_t QNGetVersion(void) { return kInterfaceVersion; }

QN_EXPORT int32_t QNIsQarn(const Ch* path) {
    return Guarded<int32_t>(0, [&] {
        if (!path) return 0;
        qnapi_bind::engine::Qarn probe;
        return probe.OpenReadOnly(path) == 0 ? 1 : 0;
    });
}

QN_EXPORT _QNC* QNCreateHandle(void) {
    return Guarded<_QNC*>(nullptr, [] { return new (std::nothrow) _QNC; });
}

QN_EXPORT void QNDeleteHandle(_QNC* h) {
    Guarded<int>(0, [&] {
        if (!h) return 0;
        qnapi_bind::CloseAux(h);
        api::CloseDictionary(h);
        delete h;
        return 0;
    });
}

QN_EXPORT int32_t QNCreate(_QNC* h, const Ch* path, const int32_t* option) {
    return Guarded<int32_t>(0, [&]() -> int32_t {
        if (!h) return 0;
        api::CloseDictionary(h);
        auto dic = std::make_unique<qnapi_bind::engine::Qarn>();
        const auto type = qnapi_bind::kNewFileType[option && *option ? 1 : 0];
        if (qnapi_bind::CreateFile(*dic, path, type) < 0) {
            h->lastError = qnapi_bind::ErrorOf(*dic);
            return 0;
        }
        api::KeepOpened(h, std::move(dic));
        return 1;
    });
}

QN_EXPORT int32_t QNClose(_QNC* h) {
    return Guarded<int32_t>(0, [&] { return h && api::CloseDictionary(h) ? 1 : 0; });
}

QN_EXPORT qnapi_bind::CodePagesAnswer QNSetCodePage(_QNC* h, int32_t a, int32_t b, int32_t c, int32_t d) {
    if (h) {
        h->codePages[0] = a;
        h->codePages[1] = b;
        h->codePages[2] = c;
        h->codePages[3] = d;
    }
    return qnapi_bind::CodePagesSet(h, d);
}

QN_EXPORT const uint8_t* QNGetHeader(_QNC* h) {
    auto* q = qnapi_bind::FileDic(h);
    return q ? q->header() : nullptr;
}

QN_EXPORT int32_t QNGetDicVersion(_QNC* h) {
    auto* q = qnapi_bind::FileDic(h);
    return q ? ReadLE16(q->header() + qnapi_bind::kVersionAt) : 0;
}

QN_EXPORT int32_t QNGetWordNum(_QNC* h) { return qnapi_bind::WordsOf(h); }
QN_EXPORT int32_t QNGetIndexNum(_QNC* h) { return qnapi_bind::WordsOf(h); }
QN_EXPORT int32_t QNGetNumWord(_QNC* h) { return qnapi_bind::WordsOf(h); }

QN_EXPORT void QNSetDivRatio(_QNC* /*h*/, int32_t /*ratio*/) {}

// The attachment-object calls of both access libraries, one source built
// into each over its binding (api/qn_binding.h): the shared accessors
// (qnapi/object_calls.h) over the library's objects, and the creation of
// each kind for the open file dictionary.
#include <cstddef>

#include "object_traits.h"

using qnapi::Guarded;

static_assert(sizeof(QNOleParam) == 64 && offsetof(QNOleParam, rect) == 36 && offsetof(QNOleParam, kind) == 52 &&
                  offsetof(QNOleParam, scale) == 56 && offsetof(QNOleParam, ratio) == 58 &&
                  offsetof(QNOleParam, dataSize) == 60,
              "the OLE parameter record keeps its offsets");
static_assert(QN_OBJECT_BINARY == qnapi::kLinkBinary && QN_OBJECT_OLE == qnapi::kLinkOle &&
                  QN_OBJECT_FILE == qnapi::kLinkFile && QN_OBJECT_SOUND == qnapi::kLinkVoice,
              "the object types are the kind bytes");

QN_EXPORT QNObject* QNCreateObject(_QNC* h, int32_t type) {
    return Guarded<QNObject*>(nullptr, [&]() -> QNObject* {
        auto* q = qnapi_bind::FileDic(h);
        if (!q) return nullptr;
        qnapi_bind::Link* link = qnapi_bind::ObjectCalls::Make(q, type);
        if (!link) link = qnapi_bind::MakeOwnKind(q, type);
        return reinterpret_cast<QNObject*>(link);
    });
}

QNAPI_OBJECT_EXPORTS(qnapi_bind::Ch, qnapi_bind::ObjectCalls)

// The attachment-object calls: the shared accessors (qnapi/object_calls.h)
// over the library's objects (engine/jlink.h), and the creation of each
// kind for the open dictionary.
#include <cstddef>
#include <cstring>

#include "api/qn_internal.h"
#include "engine/jlink.h"
#include "engine/ole_item.h"
#include "qnapi/object_calls.h"

using qnapi::Guarded;
using qnapi::ObjectOf;
using qnapi::Open;
using namespace qnapiu;

static_assert(sizeof(QNOleParam) == 64 && offsetof(QNOleParam, rect) == 36 && offsetof(QNOleParam, kind) == 52 &&
                  offsetof(QNOleParam, scale) == 56 && offsetof(QNOleParam, ratio) == 58 &&
                  offsetof(QNOleParam, dataSize) == 60,
              "the OLE parameter record keeps its offsets");

namespace {

struct Objects {
    using Ch = char16_t;
    using Link = qnapiu::JLink;
    using UFO = JLUFO;
    using File = JLFile;
    using Voice = JLVoice;
    using Ole = JLOle;
    using OleParams = qnapiu::OleParams;
    static bool IsLive(const void* p) { return IsLiveLink(p); }
};
using Calls = qnapi::ObjectCalls<Objects>;

}  // namespace

QN_EXPORT QNObject* QNCreateObject(_QNC* h, int32_t type) {
    return Guarded<QNObject*>(nullptr, [&]() -> QNObject* {
        Qarn* q = Open(h);
        if (!q) return nullptr;
        JLink* link = nullptr;
        switch (type) {
            case QN_OBJECT_BINARY:
                link = new JLUFO(q, q->NextObjectId());
                break;
            case QN_OBJECT_OLE:
                // Its item takes an id when data is first stored.
                link = new JLOle(q, nullptr);
                break;
            case QN_OBJECT_FILE:
                link = new JLFile(q, nullptr, q->NextObjectId());
                break;
            case QN_OBJECT_SOUND:
                link = new JLVoice(q, q->NextObjectId());
                break;
            default:
                return nullptr;
        }
        link->set_loose(true);
        return ObjectOf(link);
    });
}

QNAPI_OBJECT_EXPORTS(QNWCHAR, Calls)

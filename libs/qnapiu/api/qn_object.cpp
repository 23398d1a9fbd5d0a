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

// The record crosses the library's interface, so a changed field or packing must stop the build
// instead of shifting what callers read. The numbers leave rect the 16 bytes from 36 up to kind at
// 52.
static_assert(sizeof(QNOleParam) == 64 && offsetof(QNOleParam, rect) == 36 && offsetof(QNOleParam, kind) == 52 &&
                  offsetof(QNOleParam, scale) == 56 && offsetof(QNOleParam, ratio) == 58 &&
                  offsetof(QNOleParam, dataSize) == 60,
              "the OLE parameter record keeps its offsets");

namespace {

// Names the character type and link classes with which the shared ObjectCalls template is built
// here.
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

// QNCreateObject hands its type on to Make unconverted, which works as long as both sets of
// numbers agree.
static_assert(QN_OBJECT_BINARY == qnapi::kLinkBinary && QN_OBJECT_OLE == qnapi::kLinkOle &&
                  QN_OBJECT_FILE == qnapi::kLinkFile && QN_OBJECT_SOUND == qnapi::kLinkVoice,
              "the object types are the kind bytes");

// Null comes back when no dictionary is open or Make yields no link.
QN_EXPORT QNObject* QNCreateObject(_QNC* h, int32_t type) {
    return Guarded<QNObject*>(nullptr, [&]() -> QNObject* {
        Qarn* q = Open(h);
        JLink* link = q ? Calls::Make(q, type) : nullptr;
        return link ? ObjectOf(link) : nullptr;
    });
}

QNAPI_OBJECT_EXPORTS(QNWCHAR, Calls)

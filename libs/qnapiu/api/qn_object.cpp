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

QN_EXPORT int32_t QNDeleteObject(QNObject* o) {
    return Guarded<int32_t>(0, [&] { return Calls::Delete(o); });
}
QN_EXPORT int32_t QNGetObjectType(QNObject* o) { return Calls::Type(o); }
QN_EXPORT int32_t QNGetObjectId(QNObject* o) { return Calls::Id(o); }
QN_EXPORT int32_t QNGetObjTitle(QNObject* o, QNWCHAR* buffer) { return Calls::GetTitle(o, buffer); }
QN_EXPORT int32_t QNSetObjTitle(QNObject* o, const QNWCHAR* title) {
    return Guarded<int32_t>(0, [&] { return Calls::SetTitle(o, title); });
}
QN_EXPORT int32_t QNGetDataFileLink(QNObject* o, QNWCHAR* buffer) { return Calls::GetFileLink(o, buffer); }
QN_EXPORT int32_t QNGetFileLinkName(QNObject* o, QNWCHAR* buffer) { return Calls::GetFileLink(o, buffer); }
QN_EXPORT int32_t QNSetDataFileLink(QNObject* o, const QNWCHAR* path) {
    return Guarded<int32_t>(0, [&] { return Calls::SetFileLink(o, path); });
}
QN_EXPORT int32_t QNSetFileLinkName(QNObject* o, const QNWCHAR* path) {
    return Guarded<int32_t>(0, [&] { return Calls::SetFileLink(o, path); });
}
QN_EXPORT int32_t QNSetDataPCMLINK(QNObject* o, const QNWCHAR* path, int32_t a, int32_t b) {
    return Guarded<int32_t>(0, [&] { return Calls::SetLinkedSound(o, path, a, b); });
}
QN_EXPORT int32_t QNGetLengthBinary(QNObject* o) { return Calls::BinaryLength(o); }
QN_EXPORT const void* QNGetDataBinary(QNObject* o) { return Calls::BinaryData(o); }
QN_EXPORT int32_t QNGetExtraData(QNObject* o) { return Calls::BinaryExtra(o); }
QN_EXPORT int32_t QNSetDataBinary(QNObject* o, const void* data, int32_t length, int32_t extra) {
    return Guarded<int32_t>(0, [&] { return Calls::SetBinary(o, data, length, extra); });
}
QN_EXPORT int32_t QNGetOleObjParam(QNObject* o, QNOleParam* param) {
    return Guarded<int32_t>(0, [&] { return Calls::OleParam(o, param); });
}
QN_EXPORT int32_t QNGetOleObjData(QNObject* o, void* buffer, int32_t* aspect) {
    return Guarded<int32_t>(0, [&] { return Calls::OleData(o, buffer, aspect); });
}
QN_EXPORT int32_t QNSetOleObj(QNObject* o, const QNOleParam* param, const void* data, int32_t length,
                              int32_t aspect) {
    return Guarded<int32_t>(0, [&] { return Calls::SetOle(o, param, data, length, aspect); });
}

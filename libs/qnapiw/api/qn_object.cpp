// The attachment-object calls: the shared accessors (qnapi/object_calls.h)
// over this library's objects, the creation of each kind for the open file
// dictionary, and the EPWING reference's two numbers.
#include <cstddef>

#include "api/qn_internal.h"
#include "qnapi/bitmap_dib.h"
#include "qnapi/object_calls.h"

using namespace qnapiw_api;
using namespace qnapiw;

static_assert(sizeof(QNOleParam) == 64 && offsetof(QNOleParam, rect) == 36 && offsetof(QNOleParam, kind) == 52 &&
                  offsetof(QNOleParam, dataSize) == 60,
              "the OLE parameter record keeps its offsets");

namespace {

struct Objects {
    using Ch = char;
    using Link = qnapiw::Link;
    using UFO = JLUFO;
    using File = JLFile;
    using Voice = JLVoice;
    using Ole = JLOle;
    using OleParams = qnapiw::OleParams;
    static bool IsLive(const void* p) { return IsLiveLink(p); }
};
using Calls = qnapi::ObjectCalls<Objects>;

}  // namespace

QN_EXPORT QNObject* QNCreateObject(_QNC* h, int32_t type) {
    return Guarded<QNObject*>(nullptr, [&]() -> QNObject* {
        Qarn* q = Engine(h);
        if (!q) return nullptr;
        Link* link = nullptr;
        switch (type) {
            case QN_OBJECT_BINARY:
                link = new JLUFO(q, q->NextObjectId());
                break;
            case QN_OBJECT_OLE:
                // Its item takes an id when an image is first loaded.
                link = new JLOle(q, nullptr);
                break;
            case QN_OBJECT_FILE:
                link = new JLFile(q, nullptr, q->NextObjectId());
                break;
            case QN_OBJECT_SOUND:
                link = new JLVoice(q, q->NextObjectId());
                break;
            case QN_OBJECT_EPWING:
                link = new JLEPWing(q, q->NextObjectId(), 0, 0);
                break;
            default:
                return nullptr;
        }
        link->set_loose(true);
        return reinterpret_cast<QNObject*>(link);
    });
}

QN_EXPORT int32_t QNDeleteObject(QNObject* o) {
    return Guarded<int32_t>(0, [&] { return Calls::Delete(o); });
}
QN_EXPORT int32_t QNGetObjectType(QNObject* o) { return Calls::Type(o); }
QN_EXPORT int32_t QNGetObjectId(QNObject* o) { return Calls::Id(o); }
QN_EXPORT int32_t QNGetObjTitle(QNObject* o, char* buffer) { return Calls::GetTitle(o, buffer); }
QN_EXPORT int32_t QNSetObjTitle(QNObject* o, const char* title) {
    return Guarded<int32_t>(0, [&] { return Calls::SetTitle(o, title); });
}
QN_EXPORT int32_t QNGetDataFileLink(QNObject* o, char* buffer) { return Calls::GetFileLink(o, buffer); }
QN_EXPORT int32_t QNGetFileLinkName(QNObject* o, char* buffer) { return Calls::GetFileLink(o, buffer); }
QN_EXPORT int32_t QNSetDataFileLink(QNObject* o, const char* path) {
    return Guarded<int32_t>(0, [&] { return Calls::SetFileLink(o, path); });
}
QN_EXPORT int32_t QNSetFileLinkName(QNObject* o, const char* path) {
    return Guarded<int32_t>(0, [&] { return Calls::SetFileLink(o, path); });
}
QN_EXPORT int32_t QNSetDataPCMLINK(QNObject* o, const char* path, int32_t a, int32_t b) {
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

QN_EXPORT int32_t QNGetEPWingData(QNObject* o, int32_t* book, uint32_t* position) {
    auto* e = Calls::As<JLEPWing>(o, kLinkEPWing);
    if (!e) return 0;
    if (book) *book = e->book();
    if (position) *position = e->position();
    return 1;
}

QN_EXPORT int32_t QNSetEPWingData(QNObject* o, int32_t book, uint32_t position) {
    auto* e = Calls::As<JLEPWing>(o, kLinkEPWing);
    if (!e) return 0;
    e->set(book, position);
    return 1;
}

QN_EXPORT void* QNBitmapToDIB(const QNBitmap* bitmap, const QNPalette* palette) {
    return Guarded<void*>(nullptr, [&] { return qnapi::BitmapToDib(bitmap, palette); });
}

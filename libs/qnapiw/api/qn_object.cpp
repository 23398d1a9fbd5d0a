// The attachment-object calls: the shared accessors (qnapi/object_calls.h)
// over this library's objects, the creation of each kind for the open file
// dictionary, and the EPWING reference's two numbers.
#include <cstddef>

#include "api/qn_internal.h"
#include "qnapi/bitmap_dib.h"
#include "qnapi/object_calls.h"

using namespace qnapiw_api;
using namespace qnapiw;

// A field inserted or resized ahead of these members stops the build here, instead of silently
// shifting what a separately built caller reads. Sixteen bytes lie between rect and kind, and
// dataSize fills the end of the 64 bytes.
static_assert(sizeof(QNOleParam) == 64 && offsetof(QNOleParam, rect) == 36 && offsetof(QNOleParam, kind) == 52 &&
                  offsetof(QNOleParam, dataSize) == 60,
              "the OLE parameter record keeps its offsets");

namespace {

// Binds the shared call templates to this library's classes; Ch is char because texts are 8-bit
// here.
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

// QNCreateObject hands its type number to Calls::Make unchanged, which works only while both sets
// of constants agree.
static_assert(QN_OBJECT_BINARY == qnapi::kLinkBinary && QN_OBJECT_OLE == qnapi::kLinkOle &&
                  QN_OBJECT_FILE == qnapi::kLinkFile && QN_OBJECT_SOUND == qnapi::kLinkVoice &&
                  QN_OBJECT_EPWING == qnapi::kLinkEPWing,
              "the object types are the kind bytes");

QN_EXPORT QNObject* QNCreateObject(_QNC* h, int32_t type) {
    return Guarded<QNObject*>(nullptr, [&]() -> QNObject* {
        Qarn* q = Engine(h);
        if (!q) return nullptr;
        Link* link = Calls::Make(q, type);
        // An EPWING reference is built here only when Make has returned nothing for that type. It
        // starts with book 0 and position 0, to be filled in by QNSetEPWingData.
        if (!link && type == QN_OBJECT_EPWING) {
            link = new JLEPWing(q, q->NextObjectId(), 0, 0);
            link->set_loose(true);
        }
        return reinterpret_cast<QNObject*>(link);
    });
}

QNAPI_OBJECT_EXPORTS(char, Calls)

QN_EXPORT int32_t QNGetEPWingData(QNObject* o, int32_t* book, uint32_t* position) {
    auto* e = Calls::As<JLEPWing>(o, kLinkEPWing);
    if (!e) return 0;
    // Either output may be null, so a caller can ask for just one of the two numbers.
    if (book) *book = e->book();
    if (position) *position = e->position();
    return 1;
}

// Replaces both numbers together; to change one, read the other first and pass it back.
QN_EXPORT int32_t QNSetEPWingData(QNObject* o, int32_t book, uint32_t position) {
    auto* e = Calls::As<JLEPWing>(o, kLinkEPWing);
    if (!e) return 0;
    e->set(book, position);
    return 1;
}

QN_EXPORT void* QNBitmapToDIB(const QNBitmap* bitmap, const QNPalette* palette) {
    return Guarded<void*>(nullptr, [&] { return qnapi::BitmapToDib(bitmap, palette); });
}

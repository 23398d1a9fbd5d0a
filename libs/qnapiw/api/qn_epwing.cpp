// The object calls only the legacy library exports: the EPWING reference's
// two numbers (book and position) and the conversion of a bitmap to a DIB.
#include "qnapi/api/object_traits.h"
#include "qnapi/bitmap_dib.h"

using qnapi::Guarded;
using qnapi_bind::ObjectCalls;
using qnapiw::JLEPWing;

static_assert(QN_OBJECT_EPWING == qnapi::kLinkEPWing, "the EPWING object type is its kind byte");

QN_EXPORT int32_t QNGetEPWingData(QNObject* o, int32_t* book, uint32_t* position) {
    auto* e = ObjectCalls::As<JLEPWing>(o, qnapi::kLinkEPWing);
    if (!e) return 0;
    if (book) *book = e->book();
    if (position) *position = e->position();
    return 1;
}

QN_EXPORT int32_t QNSetEPWingData(QNObject* o, int32_t book, uint32_t position) {
    auto* e = ObjectCalls::As<JLEPWing>(o, qnapi::kLinkEPWing);
    if (!e) return 0;
    e->set(book, position);
    return 1;
}

QN_EXPORT void* QNBitmapToDIB(const QNBitmap* bitmap, const QNPalette* palette) {
    return Guarded<void*>(nullptr, [&] { return qnapi::BitmapToDib(bitmap, palette); });
}

// The string calls of the interface (_QNString) and the conversion of a
// bitmap into a packed device-independent bitmap (qnapi/bitmap_dib.h).
#include <cstdlib>
#include <cstring>
#include <new>

#include "api/qn_internal.h"
#include "api/qn_string.h"
#include "qnapi/bitmap_dib.h"

using qnapi::Guarded;

// A negative length is refused. A null text gives an empty string whatever the length, so the
// object made always has a buffer.
QN_EXPORT _QNString* QNCreateString(const QNWCHAR* text, int32_t length) {
    return Guarded<_QNString*>(nullptr, [&]() -> _QNString* {
        if (length < 0) return nullptr;
        auto* s = new (std::nothrow) _QNString;
        if (!s) return nullptr;
        if (!s->Assign(text, text ? static_cast<size_t>(length) : 0)) {
            delete s;
            return nullptr;
        }
        return s;
    });
}

// Takes null too. The null result lets a caller clear its pointer in the same statement.
QN_EXPORT _QNString* QNDeleteString(_QNString* string) {
    delete string;
    return nullptr;
}

// The result points into the caller's text, just past the units copied: with a length of 5 it is
// text + 5. Null means that no text was taken.
QN_EXPORT const QNWCHAR* QNSetString(_QNString* string, const QNWCHAR* text, int32_t length) {
    return Guarded<const QNWCHAR*>(nullptr, [&]() -> const QNWCHAR* {
        if (!string) return nullptr;
        if (!text) {
            // A null text with no length empties the string.
            if (length == 0) string->Assign(nullptr, 0);
            return nullptr;
        }
        if (length < 0 || !string->Assign(text, static_cast<size_t>(length))) return nullptr;
        return text + length;
    });
}

// The pointer belongs to the string and ends with the next successful Assign or with the deletion.
QN_EXPORT const QNWCHAR* QNGetString(_QNString* string) { return string ? string->text : nullptr; }

QN_EXPORT int32_t QNGetStringLength(_QNString* string) { return string ? static_cast<int32_t>(string->length) : 0; }

QN_EXPORT void* QNBitmapToDIB(const QNBitmap* bitmap, const QNPalette* palette) {
    return Guarded<void*>(nullptr, [&] { return qnapi::BitmapToDib(bitmap, palette); });
}

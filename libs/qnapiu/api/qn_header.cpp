// The header and extended-header calls: the header of a file read without
// opening it for use, and the named values of the open dictionary's
// extended header (integers as decimal text, texts in the key coding).
#include <cstddef>
#include <cstdlib>
#include <cstring>

#include "api/qn_internal.h"
#include "api/qn_string.h"
#include "dictionary/dic_bytes.h"

using qnapi::Guarded;
using qnapi::Open;

// Callers pass in their own structure, so a layout change has to stop the build here rather than
// shift what they read.
static_assert(sizeof(QNHeaderInfo) == 332, "QNHeaderInfo keeps its 332 bytes");
// The total size alone would not catch two fields of equal size changing places.
static_assert(offsetof(QNHeaderInfo, headerSize) == 280 && offsetof(QNHeaderInfo, indexBytes) == 288 &&
                  offsetof(QNHeaderInfo, words) == 312 && offsetof(QNHeaderInfo, byte164) == 316 &&
                  offsetof(QNHeaderInfo, objectCounter) == 320 && offsetof(QNHeaderInfo, byte167) == 328,
              "QNHeaderInfo keeps its offsets");

// Needs no handle and leaves no error number: 0 stands for a null info as well as for a header
// that PeekHeader could not read.
QN_EXPORT int32_t QNGetHeaderInfo(const QNWCHAR* path, QNHeaderInfo* info) {
    return Guarded<int32_t>(0, [&]() -> int32_t {
        uint8_t h[qnapiu::kHeaderSize];
        if (!info || qnapiu::Qarn::PeekHeader(path, h) != 0) return 0;
        // Cleared only after the header was read, so a failed call leaves the caller's structure
        // untouched; fields not assigned below arrive as zeros.
        std::memset(info, 0, sizeof *info);
        info->headerSize = ReadLE16(h + qnapiu::kHeaderSizeField);
        info->version = ReadLE16(h + qnapiu::kFormatVersion);
        info->maxHeadword = ReadLE16(h + qnapiu::kMaxHeadword);
        info->value144 = ReadLE16(h + qnapiu::kReported144);
        info->indexUnits = ReadLE16(h + qnapiu::kIndexUnits);
        info->unitSize = ReadLE16(h + qnapiu::kUnitSizeField);
        // Derived, not read from the header: 20 units of 1024 bytes give 20480.
        info->indexBytes = info->indexUnits * info->unitSize;
        info->indexEntries = ReadLE32(h + qnapiu::kIndexCount);
        info->dataUnits = ReadLE32(h + qnapiu::kDataUnits);
        info->firstFree = ReadLE32(h + qnapiu::kFreeHead);
        info->words = ReadLE32(h + qnapiu::kRecords);
        info->byte164 = h[qnapiu::kReserved164];
        info->type = h[qnapiu::kType];
        info->byte166 = h[qnapiu::kReported166];
        info->wideIndex = h[qnapiu::kWideIndex];
        info->objectCounter = ReadLE32(h + qnapiu::kObjectCounter);
        info->byte167 = h[qnapiu::kTypeMark];
        return 1;
    });
}

// The default also answers for a null handle, no open dictionary, a null name or an exception, so
// a caller cannot tell these from a stored value equal to it.
QN_EXPORT int32_t QNGetExtHeaderInt(_QNC* h, const char* name, int32_t value_default) {
    return Guarded<int32_t>(value_default, [&]() -> int32_t {
        qnapiu::Qarn* q = Open(h);
        std::string value;
        // A missing item and an empty one both answer the default.
        if (!q || !name || !q->GetExtHeaderRaw(name, &value) || value.empty()) return value_default;
        // Parsing stops at the first character that is no digit: "12ab" gives 12, and text without
        // a leading number gives 0, not the default.
        return static_cast<int32_t>(std::strtoll(value.c_str(), nullptr, 10));
    });
}

QN_EXPORT int32_t QNSetExtHeaderInt(_QNC* h, const char* name, int32_t value) {
    return Guarded<int32_t>(0, [&]() -> int32_t {
        qnapiu::Qarn* q = Open(h);
        if (!q || !name) return 0;
        // The engine's error number tells a failed rewrite.
        q->SetExtHeaderInt(name, value);
        // 1 means only that a dictionary was open and a name given; QNGetErrorCode then asks that
        // same dictionary for its error.
        return 1;
    });
}

QN_EXPORT int32_t QNGetExtHeaderStr(_QNC* h, const char* name, _QNString* string) {
    return Guarded<int32_t>(0, [&]() -> int32_t {
        qnapiu::Qarn* q = Open(h);
        if (!q || !name || !string) return 0;
        std::u16string text;
        // A missing or empty item leaves the caller's string as it was, so the length returned is
        // then the one it already had.
        if (q->GetExtHeaderStr(name, &text) && !text.empty()) string->Assign(text.data(), text.size());
        return static_cast<int32_t>(string->length);
    });
}

QN_EXPORT int32_t QNSetExtHeaderStr(_QNC* h, const char* name, const QNWCHAR* text) {
    return Guarded<int32_t>(0, [&]() -> int32_t {
        qnapiu::Qarn* q = Open(h);
        if (!q || !name) return 0;
        // Null text is stored as an empty one, which QNGetExtHeaderStr treats like a missing item.
        q->SetExtHeaderStr(name, text ? text : u"");
        return 1;
    });
}

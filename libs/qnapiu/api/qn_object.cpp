// The attachment-object calls: thin accessors over the library's objects
// (engine/jlink.h) that test the object's kind first. A pointer that is no
// live object of the library answers as an object of another kind would.
#include <cstddef>
#include <cstring>

#include "api/qn_internal.h"
#include "engine/jlink.h"
#include "engine/ole_item.h"

using qnapi::Guarded;
using qnapi::LinkOf;
using qnapi::ObjectOf;
using qnapi::Open;
using namespace qnapiu;

static_assert(sizeof(QNOleParam) == 64 && offsetof(QNOleParam, rect) == 36 && offsetof(QNOleParam, kind) == 52 &&
                  offsetof(QNOleParam, scale) == 56 && offsetof(QNOleParam, ratio) == 58 &&
                  offsetof(QNOleParam, dataSize) == 60,
              "the OLE parameter record keeps its offsets");

namespace {

template <typename T>
T* As(QNObject* object, uint8_t kind) {
    JLink* link = LinkOf(object);
    return link && link->kind() == kind ? static_cast<T*>(link) : nullptr;
}

int32_t CopyOut(const std::u16string& text, QNWCHAR* buffer) {
    if (buffer) {
        if (!text.empty()) std::memcpy(buffer, text.data(), text.size() * sizeof(char16_t));
        buffer[text.size()] = u'\0';
    }
    return static_cast<int32_t>(text.size());
}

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

QN_EXPORT int32_t QNDeleteObject(QNObject* object) {
    return Guarded<int32_t>(0, [&]() -> int32_t {
        // Objects of the handle's records are the handle's, not the caller's.
        JLink* link = LinkOf(object);
        if (!link || !link->loose()) return 0;
        delete link;
        return 1;
    });
}

QN_EXPORT int32_t QNGetObjectType(QNObject* object) {
    JLink* link = LinkOf(object);
    return link ? link->kind() : 0;
}

QN_EXPORT int32_t QNGetObjectId(QNObject* object) {
    JLink* link = LinkOf(object);
    return link ? static_cast<int32_t>(link->id()) : 0;
}

QN_EXPORT int32_t QNGetObjTitle(QNObject* object, QNWCHAR* buffer) {
    JLink* link = LinkOf(object);
    return link ? CopyOut(link->title(), buffer) : 0;
}

QN_EXPORT int32_t QNSetObjTitle(QNObject* object, const QNWCHAR* title) {
    return Guarded<int32_t>(0, [&]() -> int32_t {
        JLink* link = LinkOf(object);
        if (!link) return 0;
        link->set_title(title);
        return 1;
    });
}

QN_EXPORT int32_t QNGetDataFileLink(QNObject* object, QNWCHAR* buffer) {
    JLFile* file = As<JLFile>(object, kLinkFile);
    return file ? CopyOut(file->path(), buffer) : 0;
}

QN_EXPORT int32_t QNGetFileLinkName(QNObject* object, QNWCHAR* buffer) { return QNGetDataFileLink(object, buffer); }

QN_EXPORT int32_t QNSetDataFileLink(QNObject* object, const QNWCHAR* path) {
    return Guarded<int32_t>(0, [&]() -> int32_t {
        JLFile* file = As<JLFile>(object, kLinkFile);
        if (!file) return 0;
        file->set_path(path);
        return 1;
    });
}

QN_EXPORT int32_t QNSetFileLinkName(QNObject* object, const QNWCHAR* path) { return QNSetDataFileLink(object, path); }

QN_EXPORT int32_t QNSetDataPCMLINK(QNObject* object, const QNWCHAR* path, int32_t a, int32_t b) {
    return Guarded<int32_t>(0, [&]() -> int32_t {
        JLVoice* voice = As<JLVoice>(object, kLinkVoice);
        if (!voice) return 0;
        // The format block as four 32-bit words: the second becomes 0, the
        // third A and the fourth B.
        WaveFormat f = voice->format();
        f.samples_per_second = 0;
        f.bytes_per_second = static_cast<uint32_t>(a);
        f.block_align = static_cast<uint16_t>(static_cast<uint32_t>(b) & 0xFFFF);
        f.bits_per_sample = static_cast<uint16_t>(static_cast<uint32_t>(b) >> 16);
        voice->SetLinkedFile(path, f);
        return 1;
    });
}

QN_EXPORT int32_t QNGetLengthBinary(QNObject* object) {
    JLUFO* binary = As<JLUFO>(object, kLinkBinary);
    return binary && binary->payload() ? static_cast<int32_t>(binary->payload()->size()) : 0;
}

QN_EXPORT const void* QNGetDataBinary(QNObject* object) {
    JLUFO* binary = As<JLUFO>(object, kLinkBinary);
    return binary && binary->payload() && binary->payload()->size() ? binary->payload()->data() : nullptr;
}

QN_EXPORT int32_t QNGetExtraData(QNObject* object) {
    JLUFO* binary = As<JLUFO>(object, kLinkBinary);
    return binary ? static_cast<int32_t>(binary->extra()) : 0;
}

QN_EXPORT int32_t QNSetDataBinary(QNObject* object, const void* data, int32_t length, int32_t extra) {
    return Guarded<int32_t>(0, [&]() -> int32_t {
        JLUFO* binary = As<JLUFO>(object, kLinkBinary);
        if (!binary || length < 0) return 0;
        binary->SetBorrowed(static_cast<const uint8_t*>(data), data ? static_cast<size_t>(length) : 0,
                            static_cast<uint32_t>(extra));
        return 1;
    });
}

QN_EXPORT int32_t QNGetOleObjParam(QNObject* object, QNOleParam* param) {
    return Guarded<int32_t>(0, [&]() -> int32_t {
        JLOle* ole = As<JLOle>(object, kLinkOle);
        OleParams p;
        if (!ole || !param || !ole->Params(&p)) return 0;
        for (int i = 0; i < 4; ++i) param->rect[i] = p.rect[i];
        param->kind = p.kind;
        param->scale = p.scale;
        param->ratio = p.ratio;
        param->dataSize = p.data_size;
        return 1;
    });
}

QN_EXPORT int32_t QNGetOleObjData(QNObject* object, void* buffer, int32_t* aspect) {
    return Guarded<int32_t>(0, [&]() -> int32_t {
        JLOle* ole = As<JLOle>(object, kLinkOle);
        return ole ? ole->Data(static_cast<uint8_t*>(buffer), buffer ? aspect : nullptr) : 0;
    });
}

QN_EXPORT int32_t QNSetOleObj(QNObject* object, const QNOleParam* param, const void* data, int32_t length,
                              int32_t aspect) {
    return Guarded<int32_t>(0, [&]() -> int32_t {
        JLOle* ole = As<JLOle>(object, kLinkOle);
        if (!ole || !data || length <= 0) return 0;
        if (!ole->StoreImage(static_cast<const uint8_t*>(data), length, aspect)) return 0;
        if (param) ole->set_display(param->scale, param->ratio);
        return 1;
    });
}

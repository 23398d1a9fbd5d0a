// The bodies of the attachment-object calls that both access libraries
// export, written once over the library's object types: thin accessors
// that test the object's kind first. A pointer that is no live object of
// the library answers as an object of another kind would. Each library's
// export calls these with its own types (a traits type O):
//   O::Ch, O::Link, O::UFO, O::File, O::Voice, O::Ole, O::OleParams,
//   O::IsLive(pointer).
//
// Threads: as the calls (callers serialise).
#pragma once

#include <cstdint>
#include <cstring>

#include "qnapi/jlink_base.h"

namespace qnapi {

// Resolves an opaque object pointer in two steps: the pointer must be live, and where a call needs
// one kind of object, the kind must match before the pointer is cast to that class. A failed test
// answers 0 or null and leaves the caller's buffers and records untouched. The struct keeps no
// state; titles, paths, payloads and images belong to the objects. Make marks its result as loose
// and Delete refuses an object without that mark, so the mark decides who may free it. The export
// macro at the end runs the deleting, storing and OLE calls through Guarded and the plain
// accessors directly.
template <class O>
struct ObjectCalls {
    using Ch = typename O::Ch;
    using Link = typename O::Link;

    // The liveness test has to come before the first dereference, since the pointer comes from the
    // caller and may be stale. The cast from void* adjusts nothing, so the handle given out must
    // be the address of the Link itself.
    static Link* LinkOf(void* object) { return O::IsLive(object) ? static_cast<Link*>(object) : nullptr; }
    // The static_cast has no run-time check: the kind comparison is what makes it valid. T and
    // `kind` must therefore name the same class at every call; a wrong pair would compile and read
    // the object as something else.
    template <typename T>
    static T* As(void* object, uint8_t kind) {
        Link* link = LinkOf(object);
        return link && link->kind() == kind ? static_cast<T*>(link) : nullptr;
    }
    // Answers the length in units without the terminator, so the buffer needs room for one unit
    // more: a title of 3 units answers 3 and writes 4. The buffer's size is never known here; a
    // caller asks with a null buffer first, then allocates.
    template <class Text>
    static int32_t CopyOut(const Text& text, Ch* buffer) {
        if (buffer) {
            // An empty text may have a null data pointer, which memcpy must not get even for 0
            // bytes. The terminator below is still written, so an empty text leaves a valid empty
            // string.
            if (!text.empty()) std::memcpy(buffer, text.data(), text.size() * sizeof(Ch));
            buffer[text.size()] = Ch(0);
        }
        return static_cast<int32_t>(text.size());
    }

    // A new object of one of the kinds both libraries make (binary, OLE,
    // file, sound) for the dictionary `q`, loose (the caller's until it is
    // recorded or deleted); null for another kind.
    template <class Owner>
    static Link* Make(Owner* q, int32_t kind) {
        Link* link = nullptr;
        switch (kind) {
            case kLinkBinary:
                // The next id is drawn from the dictionary here, so `q` must not be null for this
                // kind, nor for files and sounds.
                link = new typename O::UFO(q, q->NextObjectId());
                break;
            case kLinkOle:
                // Its item takes an id when an image is first stored.
                link = new typename O::Ole(q, nullptr);
                break;
            case kLinkFile:
                link = new typename O::File(q, nullptr, q->NextObjectId());
                break;
            case kLinkVoice:
                link = new typename O::Voice(q, q->NextObjectId());
                break;
            default:
                // Returns at once, because the code after the switch dereferences `link`.
                return nullptr;
        }
        // Without this mark Delete would refuse the new object and the caller could not free it.
        link->set_loose(true);
        return link;
    }

    // Objects of the handle's records are the handle's, not the caller's.
    static int32_t Delete(void* object) {
        Link* link = LinkOf(object);
        // A dead pointer and an object that belongs to a record both answer 0, and nothing is
        // freed.
        if (!link || !link->loose()) return 0;
        delete link;
        return 1;
    }
    static int32_t Type(void* object) {
        Link* link = LinkOf(object);
        return link ? link->kind() : 0;
    }
    // 0 does not always mean a dead pointer: an OLE object that has no item yet also has the id 0.
    static int32_t Id(void* object) {
        Link* link = LinkOf(object);
        return link ? static_cast<int32_t>(link->id()) : 0;
    }
    // An empty title answers 0 just as a dead pointer does, but then a terminator is written to
    // the buffer, while for a dead pointer the buffer stays as it was.
    static int32_t GetTitle(void* object, Ch* buffer) {
        Link* link = LinkOf(object);
        return link ? CopyOut(link->title(), buffer) : 0;
    }
    static int32_t SetTitle(void* object, const Ch* title) {
        Link* link = LinkOf(object);
        if (!link) return 0;
        link->set_title(title);
        return 1;
    }
    static int32_t GetFileLink(void* object, Ch* buffer) {
        auto* file = As<typename O::File>(object, kLinkFile);
        return file ? CopyOut(file->path(), buffer) : 0;
    }
    static int32_t SetFileLink(void* object, const Ch* path) {
        auto* file = As<typename O::File>(object, kLinkFile);
        if (!file) return 0;
        file->set_path(path);
        return 1;
    }
    static int32_t SetLinkedSound(void* object, const Ch* path, int32_t a, int32_t b) {
        auto* voice = As<typename O::Voice>(object, kLinkVoice);
        if (!voice) return 0;
        // The format block as four 32-bit words: the second becomes 0, the
        // third A and the fourth B.
        WaveFormat f = voice->format();
        // `f` is a copy of the sound's present format, so the fields not assigned here, the first
        // word, keep their values.
        f.samples_per_second = 0;
        f.bytes_per_second = static_cast<uint32_t>(a);
        // The low half of B goes here and the high half into the next field: B = 0x00100004 gives
        // a block alignment of 4 and 16 bits per sample. The cast to unsigned comes before the
        // shift so that a negative B brings no sign bits along.
        f.block_align = static_cast<uint16_t>(static_cast<uint32_t>(b) & 0xFFFF);
        f.bits_per_sample = static_cast<uint16_t>(static_cast<uint32_t>(b) >> 16);
        // The changed copy takes effect through this call, which hands over path and format
        // together.
        voice->SetLinkedFile(path, f);
        return 1;
    }
    // 0 stands for another kind, no payload and an empty payload alike.
    static int32_t BinaryLength(void* object) {
        auto* binary = As<typename O::UFO>(object, kLinkBinary);
        return binary && binary->payload() ? static_cast<int32_t>(binary->payload()->size()) : 0;
    }
    // Points into the object's own payload, with no copy made, so the caller must not free it. An
    // empty payload answers null rather than a pointer to no bytes, in step with the length 0 of
    // BinaryLength.
    static const void* BinaryData(void* object) {
        auto* binary = As<typename O::UFO>(object, kLinkBinary);
        return binary && binary->payload() && binary->payload()->size() ? binary->payload()->data() : nullptr;
    }
    static int32_t BinaryExtra(void* object) {
        auto* binary = As<typename O::UFO>(object, kLinkBinary);
        return binary ? static_cast<int32_t>(binary->extra()) : 0;
    }
    static int32_t SetBinary(void* object, const void* data, int32_t length, int32_t extra) {
        auto* binary = As<typename O::UFO>(object, kLinkBinary);
        // A negative length is refused before the cast to size_t, where -1 would become the
        // largest size.
        if (!binary || length < 0) return 0;
        // Null data counts as 0 bytes whatever length came with it: null with 100 stores length 0,
        // still sets the extra value and answers 1.
        binary->SetBorrowed(static_cast<const uint8_t*>(data), data ? static_cast<size_t>(length) : 0,
                            static_cast<uint32_t>(extra));
        return 1;
    }
    // The OLE parameter record from offset 36 (P: the library's record).
    template <class P>
    static int32_t OleParam(void* object, P* param) {
        auto* ole = As<typename O::Ole>(object, kLinkOle);
        typename O::OleParams p;
        // The values are first read into the local `p`, so a refusal by Params leaves the caller's
        // record unwritten.
        if (!ole || !param || !ole->Params(&p)) return 0;
        for (int i = 0; i < 4; ++i) param->rect[i] = p.rect[i];
        param->kind = p.kind;
        param->scale = p.scale;
        param->ratio = p.ratio;
        param->dataSize = p.data_size;
        return 1;
    }
    static int32_t OleData(void* object, void* buffer, int32_t* aspect) {
        auto* ole = As<typename O::Ole>(object, kLinkOle);
        // With a null buffer the call asks for the size, and the aspect pointer is held back so
        // that the caller's variable is not written.
        return ole ? ole->Data(static_cast<uint8_t*>(buffer), buffer ? aspect : nullptr) : 0;
    }
    template <class P>
    static int32_t SetOle(void* object, const P* param, const void* data, int32_t length, int32_t aspect) {
        auto* ole = As<typename O::Ole>(object, kLinkOle);
        // Unlike SetBinary, missing data or a length of 0 is refused here, so this call cannot be
        // used to empty an object.
        if (!ole || !data || length <= 0) return 0;
        // The image is stored before the display values, so a refused image leaves scale and ratio
        // as they were. Of the parameter record those two fields alone are read; a null record
        // keeps the present ones.
        if (!ole->StoreImage(static_cast<const uint8_t*>(data), length, aspect)) return 0;
        if (param) ole->set_display(param->scale, param->ratio);
        return 1;
    }
};

}  // namespace qnapi

// The exports of the object calls over ObjectCalls<O> (CALLS) with the
// library's text unit CH; the library defines QN_EXPORT, QNObject,
// QNOleParam and brings qnapi::Guarded into scope first.
#define QNAPI_OBJECT_EXPORTS(CH, CALLS)                                                                  \
    QN_EXPORT int32_t QNDeleteObject(QNObject* o) {                                                      \
        return Guarded<int32_t>(0, [&] { return CALLS::Delete(o); });                                    \
    }                                                                                                    \
    QN_EXPORT int32_t QNGetObjectType(QNObject* o) { return CALLS::Type(o); }                            \
    QN_EXPORT int32_t QNGetObjectId(QNObject* o) { return CALLS::Id(o); }                                \
    QN_EXPORT int32_t QNGetObjTitle(QNObject* o, CH* buffer) { return CALLS::GetTitle(o, buffer); }      \
    QN_EXPORT int32_t QNSetObjTitle(QNObject* o, const CH* title) {                                      \
        return Guarded<int32_t>(0, [&] { return CALLS::SetTitle(o, title); });                           \
    }                                                                                                    \
    QN_EXPORT int32_t QNGetDataFileLink(QNObject* o, CH* buffer) { return CALLS::GetFileLink(o, buffer); } \
    QN_EXPORT int32_t QNGetFileLinkName(QNObject* o, CH* buffer) { return CALLS::GetFileLink(o, buffer); } \
    QN_EXPORT int32_t QNSetDataFileLink(QNObject* o, const CH* path) {                                   \
        return Guarded<int32_t>(0, [&] { return CALLS::SetFileLink(o, path); });                         \
    }                                                                                                    \
    QN_EXPORT int32_t QNSetFileLinkName(QNObject* o, const CH* path) {                                   \
        return Guarded<int32_t>(0, [&] { return CALLS::SetFileLink(o, path); });                         \
    }                                                                                                    \
    QN_EXPORT int32_t QNSetDataPCMLINK(QNObject* o, const CH* path, int32_t a, int32_t b) {              \
        return Guarded<int32_t>(0, [&] { return CALLS::SetLinkedSound(o, path, a, b); });                \
    }                                                                                                    \
    QN_EXPORT int32_t QNGetLengthBinary(QNObject* o) { return CALLS::BinaryLength(o); }                  \
    QN_EXPORT const void* QNGetDataBinary(QNObject* o) { return CALLS::BinaryData(o); }                  \
    QN_EXPORT int32_t QNGetExtraData(QNObject* o) { return CALLS::BinaryExtra(o); }                      \
    QN_EXPORT int32_t QNSetDataBinary(QNObject* o, const void* data, int32_t length, int32_t extra) {    \
        return Guarded<int32_t>(0, [&] { return CALLS::SetBinary(o, data, length, extra); });            \
    }                                                                                                    \
    QN_EXPORT int32_t QNGetOleObjParam(QNObject* o, QNOleParam* param) {                                 \
        return Guarded<int32_t>(0, [&] { return CALLS::OleParam(o, param); });                           \
    }                                                                                                    \
    QN_EXPORT int32_t QNGetOleObjData(QNObject* o, void* buffer, int32_t* aspect) {                      \
        return Guarded<int32_t>(0, [&] { return CALLS::OleData(o, buffer, aspect); });                   \
    }                                                                                                    \
    QN_EXPORT int32_t QNSetOleObj(QNObject* o, const QNOleParam* param, const void* data, int32_t length, \
                                  int32_t aspect) {                                                      \
        return Guarded<int32_t>(0, [&] { return CALLS::SetOle(o, param, data, length, aspect); });       \
    }

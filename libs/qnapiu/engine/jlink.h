// The objects attached to an entry of a generation-5 dictionary, read from
// and written to the object's stored form inside a record
// (docs/dictionary-format-gen5.md). The kinds both access libraries share
// (qnapi/jlink_base.h) store their texts as BOCU-1 here:
//   kind 0 JLUFO  binary data of a kind the library does not know,
//   kind 2 JLFile a link to a file,
//   kind 3 JLVoice a sound: a linked wave file or embedded wave data;
// this library's own is
//   kind 1 JLOle  an embedded OLE object, kept through the driver's OLE
//                 service (OleItem, engine/ole_item.h).
// An object field of any other kind byte is read as a JLUFO, which keeps
// the bytes and writes them back behind the kind byte 0.
//
// A stored form that cannot be taken in (a damaged form, an OLE image
// without a driver or refused by the OLE service) is kept byte for byte and
// written back unchanged: reading never drops an object's data.
//
// Ownership: an entry body (Japa) owns its objects; an object does not own
// its dictionary; payloads and OLE items live until their last reference.
// Threads: the live list has its own lock; an object itself, its payload
// counts and the OLE items are used by one thread at a time (callers of the
// library serialise their calls).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/ole_item.h"
#include "qnapi/jlink_base.h"
#include "qnapi/ole_link.h"

namespace qnapiu {

class Qarn;

// The stored texts of this library: BOCU-1 bytes.
struct Gen5Links {
    using Text = std::u16string;
    using Owner = Qarn;
    static size_t Bytes(const std::u16string& text);
    static size_t Put(const std::u16string& text, uint8_t* out);
    static std::u16string Take(const uint8_t* bytes, size_t n);
    static std::u16string Ascii(const char* s) { return std::u16string(s, s + std::char_traits<char>::length(s)); }
    static uint32_t NextId(Qarn* dictionary);
    // Kinds above 3 make a JLUFO.
    static std::unique_ptr<qnapi::JLinkT<Gen5Links>> Make(uint8_t kind, Qarn* dictionary);
    static constexpr bool kLinkedSoundNameSize = false;
};

using qnapi::kLinkBinary;
using qnapi::kLinkFile;
using qnapi::kLinkNoMemory;
using qnapi::kLinkNothingToStore;
using qnapi::kLinkOle;
using qnapi::kLinkVoice;
using qnapi::JLinkObject;
using qnapi::LinkKind;
using qnapi::WaveFormat;
using JLink = qnapi::JLinkT<Gen5Links>;
using JLUFO = qnapi::JLUFOT<Gen5Links>;
using JLFile = qnapi::JLFileT<Gen5Links>;
using JLVoice = qnapi::JLVoiceT<Gen5Links>;
using JLRaw = qnapi::JLRawT<Gen5Links>;

using qnapi::OleParams;

class JLOle : public qnapi::JLOleT<Gen5Links, OleItem> {
public:
    static constexpr uint32_t kHeadLength = 77;

    // Holds `item` (taking over the caller's reference) or none.
    JLOle(Qarn* dictionary, OleItem* item) : JLOleT(dictionary, item) {}
    // Rebuilds the object from a data image through the OLE service, making
    // its item first; false when there is no service or it refuses the
    // image (the object is then as it was).
    bool StoreImage(const uint8_t* image, int32_t length, int32_t aspect);
    // The values of the interface's parameter record: from the item, or
    // from the head of a stored form kept without an item. False when the
    // object has neither.
    bool Params(OleParams* out) const;
    // The data image into `buffer` (null: only its size) and the draw
    // aspect; the image's size, 0 when there is none.
    int32_t Data(uint8_t* buffer, int32_t* aspect) const;
    uint32_t GetHeadLength() const override { return kHeadLength; }
    bool ShareById(const uint8_t* stored, size_t length) override;
    std::unique_ptr<JLink> Clone(Qarn* dictionary) const override;
    std::u16string Describe() const override;

protected:
    uint32_t StoredLength() const override { return FormLength(kHeadLength); }
    bool Write(uint8_t* out, uint32_t room) override;
    bool Read(const uint8_t* stored, size_t length) override;

private:
    // The data image and head of a stored form kept without an item.
    bool RawImage(const uint8_t** image, size_t* size, size_t* head) const;
};

// Objects that still name `dictionary` name none from now on.
inline void DetachLinks(const Qarn* dictionary) { qnapi::DetachLinks<Gen5Links>(dictionary); }
// Whether `link` is a live object of this library (a pointer a caller hands
// back through the interface is checked with it).
inline bool IsLiveLink(const void* link) { return qnapi::IsLiveLink<Gen5Links>(link); }
using qnapi::RehomeLinks;
// A file link (kind 2) to `path` with `id`.
std::unique_ptr<JLink> MakeFileLink(Qarn* dictionary, const char16_t* path, size_t path_length, uint32_t id);

}  // namespace qnapiu

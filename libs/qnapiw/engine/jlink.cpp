// The stored texts of the legacy library's objects (8-bit bytes as they
// are), its object factory and the moves between the record codec's fields
// and the objects; the OLE kind is in jlink_ole.cpp.
#include "engine/jlink.h"

#include <cstring>

#include "engine/qarn.h"

namespace qnapiw {

size_t LegacyLinks::Put(const std::string& text, uint8_t* out) {
    const size_t n = Bytes(text);
    if (n) std::memcpy(out, text.data(), n);
    out[n] = 0;
    return n + 1;
}

uint32_t LegacyLinks::NextId(Qarn* dictionary) { return dictionary ? dictionary->NextObjectId() : 0; }

std::unique_ptr<Link> LegacyLinks::Make(uint8_t kind, Qarn* dictionary) {
    switch (kind) {
        case kLinkOle:
            return std::make_unique<JLOle>(dictionary, nullptr);
        case kLinkFile:
            return std::make_unique<JLFile>(dictionary, nullptr, 0);
        case kLinkVoice:
            return std::make_unique<JLVoice>(dictionary, 0);
        case kLinkEPWing:
            return std::make_unique<JLEPWing>(dictionary, 0, 0, 0);
        default:
            return std::make_unique<JLUFO>(dictionary, 0, kind);
    }
}

std::unique_ptr<Link> ToObject(const JLink& stored, Qarn* owner) {
    if (stored.kind == kLinkEPWing && stored.data.empty())
        // The record field holds the two numbers only: id 0, no title.
        return std::make_unique<JLEPWing>(owner, 0, static_cast<int16_t>(stored.book), stored.position);
    auto object = LegacyLinks::Make(stored.kind, owner);
    // A form the object cannot take in stays inside it byte for byte.
    object->Set(reinterpret_cast<const uint8_t*>(stored.data.data()), stored.data.size());
    return object;
}

bool ToStored(Link& object, JLink* out) {
    *out = JLink{};
    if (object.kind() == kLinkEPWing && !object.raw()) {
        auto& e = static_cast<JLEPWing&>(object);
        out->kind = kLinkEPWing;
        out->book = static_cast<uint16_t>(e.book());
        out->position = e.position();
        return true;
    }
    const uint32_t n = object.GetLength();
    if (n == 0) return false;
    out->kind = object.raw() ? object.kind() : object.StoredKind();
    if (object.kind() == kLinkBinary) out->kind = object.StoredKind();
    out->data.resize(n);
    return object.Get(reinterpret_cast<uint8_t*>(out->data.data()), n);
}

}  // namespace qnapiw

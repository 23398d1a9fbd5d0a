// The stored texts of this library's objects (BOCU-1) and its object
// factory; the kinds themselves are qnapi/jlink_base.h's, the OLE kind is
// in jlink_ole.cpp.
#include "engine/jlink.h"

#include "engine/japa.h"
#include "engine/qarn.h"
#include "foundation/encodings.h"

namespace qnapiu {

namespace {

size_t TextUnits(const std::u16string& s) {
    size_t nul = s.find(u'\0');
    return nul == std::u16string::npos ? s.size() : nul;
}

}  // namespace

// Leaves out the closing NUL, which Put does count: Put returns this value plus one, so its buffer
// needs that extra byte.
size_t Gen5Links::Bytes(const std::u16string& s) {
    const size_t n = TextUnits(s);
    return n ? static_cast<size_t>(Bocu1Encode(s.data(), s.data() + n, nullptr)) : 0;
}

size_t Gen5Links::Put(const std::u16string& s, uint8_t* out) {
    const size_t n = TextUnits(s);
    uint8_t* end = n ? Bocu1EncodeRange(s.data(), s.data() + n, out, nullptr) : out;
    *end = 0;
    return static_cast<size_t>(end - out) + 1;
}

std::u16string Gen5Links::Take(const uint8_t* bytes, size_t n) { return DecodeText(bytes, n); }

// The dictionary must not be null here; TakeSoundFiles makes that test itself before it asks for
// an id.
uint32_t Gen5Links::NextId(Qarn* dictionary) { return dictionary->NextObjectId(); }

std::unique_ptr<JLink> Gen5Links::Make(uint8_t kind, Qarn* dictionary) {
    switch (kind) {
        case kLinkOle:
            return std::make_unique<JLOle>(dictionary, nullptr);
        case kLinkFile:
            return std::make_unique<JLFile>(dictionary, nullptr, 0);
        case kLinkVoice:
            return std::make_unique<JLVoice>(dictionary, 0);
        default:
            return std::make_unique<JLUFO>(dictionary, 0);
    }
}

// The path may be a slice from the middle of a longer text, as with the file names TakeSoundFiles
// finds. The constructor gets no length, so the copy supplies the NUL that ends the name.
std::unique_ptr<JLink> MakeFileLink(Qarn* dictionary, const char16_t* path, size_t path_length, uint32_t id) {
    std::u16string p(path, path_length);
    return std::make_unique<JLFile>(dictionary, p.c_str(), id);
}

}  // namespace qnapiu

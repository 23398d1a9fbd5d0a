/*
 * Converts bytes to Base64 text and back. The two free functions do the work on the caller's
 * buffers; the converter objects copy their input, size a zero-filled output and run one of those
 * functions from their constructor.
 */
#include "foundation/base64.h"

#include <cstring>
#include <new>

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

struct DecodeTable {
    int8_t value[256];
};

constexpr DecodeTable MakeDecodeTable() {
    DecodeTable t{};
    for (int i = 0; i < 256; ++i) t.value[i] = -1;
    // Stops at 64, so the NUL that ends kAlphabet keeps -1 and is skipped in decoding like other
    // foreign characters.
    for (int i = 0; i < 64; ++i) t.value[static_cast<unsigned char>(kAlphabet[i])] = static_cast<int8_t>(i);
    return t;
}

constexpr DecodeTable kDecode = MakeDecodeTable();

}  // namespace

size_t Base64Encode(const void* bytes, size_t n, char* out) {
    const uint8_t* p = static_cast<const uint8_t*>(bytes);
    char* o = out;
    size_t i = 0;
    for (; i + 3 <= n; i += 3) {
        // The bytes 4D 61 6E become 0x4D616E, cut into 19, 22, 5 and 46: "TWFu". v has only 24
        // bits, so the first index needs no mask.
        const uint32_t v = uint32_t{p[i]} << 16 | uint32_t{p[i + 1]} << 8 | p[i + 2];
        *o++ = kAlphabet[v >> 18];
        *o++ = kAlphabet[(v >> 12) & 63];
        *o++ = kAlphabet[(v >> 6) & 63];
        *o++ = kAlphabet[v & 63];
    }
    // A single byte 4D gives the indexes 19 and 16 and so "TQ==".
    if (n - i == 1) {
        const uint32_t v = uint32_t{p[i]} << 16;
        *o++ = kAlphabet[v >> 18];
        *o++ = kAlphabet[(v >> 12) & 63];
        *o++ = '=';
        *o++ = '=';
    } else if (n - i == 2) {
        const uint32_t v = uint32_t{p[i]} << 16 | uint32_t{p[i + 1]} << 8;
        *o++ = kAlphabet[v >> 18];
        *o++ = kAlphabet[(v >> 12) & 63];
        *o++ = kAlphabet[(v >> 6) & 63];
        *o++ = '=';
    }
    *o = 0;
    return static_cast<size_t>(o - out);
}

size_t Base64Decode(const char* text, size_t n, void* out) {
    const uint8_t* t = reinterpret_cast<const uint8_t*>(text);
    uint8_t* o = static_cast<uint8_t*>(out);
    uint32_t bits = 0;
    int count = 0;  // bits gathered in `bits`
    size_t written = 0;
    for (size_t i = 0; i < n; ++i) {
        if (t[i] == '=') break;
        const int v = kDecode.value[t[i]];
        if (v < 0) continue;
        bits = (bits << 6) | static_cast<uint32_t>(v);
        count += 6;
        if (count >= 8) {
            // For "TWFu", two characters gather 12 bits, 19 * 64 + 22 = 1238; the top 8 give 77
            // (4D) and 4 bits wait for the next character. Bits still waiting at the end of the
            // text are dropped.
            count -= 8;
            o[written++] = static_cast<uint8_t>(bits >> count);
            bits &= (1u << count) - 1;
        }
    }
    return written;
}

bool Base64Buffer::Resize(size_t n) {
    if (n > capacity_) {
        uint8_t* p = new (std::nothrow) uint8_t[n];
        // The old block is still in place here, so a failed growth keeps content and size.
        if (!p) return false;
        if (size_) std::memcpy(p, data_, size_);
        delete[] data_;
        data_ = p;
        capacity_ = n;
    }
    if (n > size_) std::memset(data_ + size_, 0, n - size_);
    size_ = n;
    return true;
}

bool Base64Buffer::Set(const void* bytes, size_t n) {
    // With the size at 0, Resize does not copy old content that is about to be replaced.
    size_ = 0;
    if (!Resize(n)) return false;
    if (n) std::memcpy(data_, bytes, n);
    return true;
}

bool Base64Buffer::SetText(const char* text) { return Set(text, text ? std::strlen(text) + 1 : 0); }

void Base64Buffer::Zero() {
    if (size_) std::memset(data_, 0, size_);
}

TBase64::TBase64(const void* bytes, size_t n) {
    if (bytes && n) input_.Set(bytes, n);
    output_.Resize(Base64EncodedSize(n));
}

// Convert is called here and not in TBase64, where it is still pure virtual during construction.
TBase64Encode::TBase64Encode(const void* bytes, size_t n) : TBase64(bytes, n) { Convert(); }

void TBase64Encode::Convert() {
    // Even empty input needs 12 / 3 = 4 bytes, so an output whose allocation failed, with size 0,
    // always stops here and Data stays null.
    if (output_.Size() < Base64EncodedSize(input_.Size())) return;
    output_.Zero();
    Base64Encode(input_.Data(), input_.Size(), reinterpret_cast<char*>(output_.Data()));
}

TBase64Decode::TBase64Decode(const char* text, size_t n) : TBase64(text, n) { Convert(); }

void TBase64Decode::Convert() {
    if (output_.Size() < Base64EncodedSize(input_.Size())) return;
    output_.Zero();
    if (input_.Size()) Base64Decode(reinterpret_cast<const char*>(input_.Data()), input_.Size(), output_.Data());
}

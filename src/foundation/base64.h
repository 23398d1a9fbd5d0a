// Base64 (RFC 4648, standard alphabet, no line breaks) between bytes and
// 8-bit text, as free functions on caller buffers and as small converter
// objects that own their input copy and their output.
//
// Decoding never fails: characters outside the alphabet (line breaks,
// blanks, anything else) are skipped and the first '=' ends the text.
// Threads: no shared state.
#pragma once

#include <cstddef>
#include <cstdint>

// Room for the text of n bytes, its NUL included.
inline size_t Base64EncodedSize(size_t n) { return (4 * n + 12) / 3; }
// Room for the bytes of n characters.
inline size_t Base64DecodedSize(size_t n) { return (3 * n + 3) / 4; }

// Writes the text and its NUL; answers the characters without the NUL.
size_t Base64Encode(const void* bytes, size_t n, char* out);
// Answers the bytes written. `out` may be `text` itself (in-place decoding:
// the output never overtakes the input).
size_t Base64Decode(const char* text, size_t n, void* out);

// An owned byte buffer {data, size}, reallocated only when it must grow.
class Base64Buffer {
public:
    Base64Buffer() = default;
    ~Base64Buffer() { delete[] data_; }
    Base64Buffer(const Base64Buffer&) = delete;
    Base64Buffer& operator=(const Base64Buffer&) = delete;

    bool Set(const void* bytes, size_t n);
    bool SetText(const char* text);  // with its NUL
    // Resizes keeping the content; new bytes are zero.
    bool Resize(size_t n);
    void Zero();
    uint8_t* Data() const { return data_; }
    size_t Size() const { return size_; }

private:
    uint8_t* data_ = nullptr;
    size_t size_ = 0;
    size_t capacity_ = 0;
};

// Converts at construction. Size() is Base64EncodedSize of the input
// length for both directions; the output is zero-filled first, so the text
// (and the decoded bytes) are NUL-terminated. A decoder's caller knows the
// decoded length itself.
class TBase64 {
public:
    virtual ~TBase64() = default;
    TBase64(const TBase64&) = delete;
    TBase64& operator=(const TBase64&) = delete;
    virtual const uint8_t* Data() const { return output_.Data(); }
    const char* Text() const { return reinterpret_cast<const char*>(output_.Data()); }
    virtual size_t Size() const { return output_.Size(); }

protected:
    TBase64(const void* bytes, size_t n);
    virtual void Convert() = 0;
    Base64Buffer input_;
    Base64Buffer output_;
};

class TBase64Encode : public TBase64 {
public:
    TBase64Encode(const void* bytes, size_t n);

protected:
    void Convert() override;
};

class TBase64Decode : public TBase64 {
public:
    TBase64Decode(const char* text, size_t n);

protected:
    void Convert() override;
};

// AES-256 cipher objects for the entry texts of encrypted shared
// dictionaries. The form is fixed by the texts already stored on the
// dictionary servers: the key is the key text itself (with its NUL, cut at
// 32 bytes, zero-filled), each 16-byte block is enciphered by itself (no
// chaining, no IV) and the data is zero-padded (encryption always adds at
// least one zero byte). It is a compatibility format, not a way to protect
// new secrets; those go through the protected-secret store.
//
// TCryptoDataBuffer: an owned byte area of length + padding + extra bytes;
// padding makes length + padding whole blocks; padding and extra stay zero.
// The cipher objects own all their buffers; the pointer that Encrypt or
// Decrypt answers stays valid until the object is destroyed.
// Threads: an object is used by one thread at a time.
#pragma once

#include <cstddef>
#include <cstdint>

#include "foundation/aes_block.h"

class TCryptoDataBuffer {
public:
    TCryptoDataBuffer(size_t length, int block_size, size_t extra);
    virtual ~TCryptoDataBuffer();
    TCryptoDataBuffer(const TCryptoDataBuffer&) = delete;
    TCryptoDataBuffer& operator=(const TCryptoDataBuffer&) = delete;

    virtual void ZeroTail();
    // Null when the allocation failed.
    virtual uint8_t* Data() const { return data_; }
    virtual size_t Length() const { return length_; }
    virtual size_t PaddedLength() const { return length_ + padding_; }
    // Copies min(n, length) bytes (n < 0: the NUL-terminated text with its
    // NUL), zeroes the rest of the length and the tail.
    virtual void Set(const void* src, ptrdiff_t n);
    // Zeroes the length bytes and the tail.
    virtual void Clear();

protected:
    uint8_t* data_ = nullptr;
    size_t length_;
    int block_size_;
    size_t padding_;
    size_t extra_;
};

class TAesDataBuffer : public TCryptoDataBuffer {
public:
    // Zero-filled.
    explicit TAesDataBuffer(size_t length);
    TAesDataBuffer(const void* bytes, size_t n);
};

class TAes {
public:
    TAes() : key_(32) {}
    void SetKey(const char* key) { key_.Set(key ? key : "", -1); }
    const uint8_t* KeyBytes() const { return key_.Data(); }
    uint32_t DataLength() const { return data_length_; }
    void SetDataLength(uint32_t n) { data_length_ = n; }

private:
    TAesDataBuffer key_;
    uint32_t data_length_ = 0;
};

class TEncrypt {
public:
    virtual ~TEncrypt() = default;
    virtual size_t Size() const = 0;
    virtual const uint8_t* Data() const = 0;
    // The output bytes, or null when the key could not be used.
    virtual const uint8_t* Encrypt(const char* key) = 0;
};

class TDecrypt {
public:
    virtual ~TDecrypt() = default;
    virtual size_t Size() const = 0;
    virtual const uint8_t* Data() const = 0;
    virtual const uint8_t* Decrypt(const char* key) = 0;
};

// Output length (n + 16) / 16 * 16: at least one zero byte of padding.
class TAesEncryptBase : public TEncrypt {
public:
    TAesEncryptBase(const void* bytes, size_t n);
    size_t Size() const override { return aes_.DataLength(); }
    const uint8_t* Data() const override { return output_.Data(); }
    const uint8_t* Encrypt(const char* key) override;

private:
    TAes aes_;
    TAesDataBuffer input_;
    TAesDataBuffer output_;
};

// Output length n rounded up to whole blocks; the plaintext's zero padding
// stays in the output for the caller to cut.
class TAesDecryptBase : public TDecrypt {
public:
    TAesDecryptBase(const void* bytes, size_t n);
    size_t Size() const override { return aes_.DataLength(); }
    const uint8_t* Data() const override { return output_.Data(); }
    const uint8_t* Decrypt(const char* key) override;

private:
    TAes aes_;
    size_t blocks_;
    TAesDataBuffer input_;
    TAesDataBuffer output_;
};

class TAesEncrypt : public TAesEncryptBase {
public:
    using TAesEncryptBase::TAesEncryptBase;
};

class TAesDecrypt : public TAesDecryptBase {
public:
    using TAesDecryptBase::TAesDecryptBase;
};

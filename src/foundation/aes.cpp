/*
 * Encrypts or decrypts a byte string with AES-256, one 16-byte block at a time, through the
 * functions of aes_block. A cipher object copies its input into a zero-padded buffer at
 * construction and sizes its output; a later Encrypt or Decrypt sets the key, builds a key
 * schedule on the stack and fills the output. A failed allocation leaves a null buffer, which both
 * calls test first and answer with null.
 */
#include "foundation/aes.h"

#include <cstring>
#include <new>

#include <openssl/crypto.h>

TCryptoDataBuffer::TCryptoDataBuffer(size_t length, int block_size, size_t extra)
    : length_(length), block_size_(block_size), extra_(extra) {
    // Rounds up to whole blocks: 17 bytes in blocks of 16 give 32 - 17 = 15, and a length that is
    // already whole gives 0. A block size of 0 or less means no padding.
    padding_ = block_size > 0 ? (length + block_size - 1) / block_size * block_size - length : 0;
    data_ = new (std::nothrow) uint8_t[length_ + padding_ + extra_]();
}

TCryptoDataBuffer::~TCryptoDataBuffer() {
    // OPENSSL_cleanse is used because the compiler may drop a plain memset of memory about to be
    // freed.
    if (data_) OPENSSL_cleanse(data_, length_ + padding_ + extra_);  // may hold a key
    delete[] data_;
}

void TCryptoDataBuffer::ZeroTail() {
    if (data_) std::memset(data_ + length_, 0, padding_ + extra_);
}

void TCryptoDataBuffer::Set(const void* src, ptrdiff_t n) {
    if (!data_) return;
    size_t count = 0;
    if (src) count = n < 0 ? std::strlen(static_cast<const char*>(src)) + 1 : static_cast<size_t>(n);
    if (count > length_) count = length_;
    if (count) std::memcpy(data_, src, count);
    std::memset(data_ + count, 0, length_ - count);
    ZeroTail();
}

void TCryptoDataBuffer::Clear() {
    if (!data_) return;
    std::memset(data_, 0, length_);
    ZeroTail();
}

TAesDataBuffer::TAesDataBuffer(size_t length) : TCryptoDataBuffer(length, 16, 16) {}

TAesDataBuffer::TAesDataBuffer(const void* bytes, size_t n) : TCryptoDataBuffer(n, 16, 16) {
    Set(bytes, static_cast<ptrdiff_t>(n));
}

TAesEncryptBase::TAesEncryptBase(const void* bytes, size_t n)
    : input_(bytes, n), output_((n + 16) / 16 * 16) {
    // n = 16 gives 32, one block more than the data; that second block is read from the 16 extra
    // bytes of the input buffer.
    aes_.SetDataLength(static_cast<uint32_t>((n + 16) / 16 * 16));
}

const uint8_t* TAesEncryptBase::Encrypt(const char* key) {
    // The input buffer holds at least DataLength bytes: the data, its
    // padding to whole blocks and 16 zero bytes after that.
    if (!input_.Data() || !output_.Data() || !aes_.KeyBytes()) return nullptr;
    aes_.SetKey(key);
    AesKeySchedule ks;
    const bool ok = AesSetEncryptKey(aes_.KeyBytes(), 256, &ks);
    output_.Clear();
    if (!ok) return nullptr;
    for (size_t off = 0; off < aes_.DataLength(); off += 16)
        if (!AesEncryptBlock(ks, input_.Data() + off, output_.Data() + off)) {
            output_.Clear();
            return nullptr;
        }
    OPENSSL_cleanse(&ks, sizeof ks);
    return output_.Data();
}

TAesDecryptBase::TAesDecryptBase(const void* bytes, size_t n)
    : blocks_((n + 15) / 16), input_(bytes, n), output_((n + 15) / 16 * 16) {
    // n = 20 gives 32: the 12 bytes missing from the second block are read as zeros from the
    // padding.
    aes_.SetDataLength(static_cast<uint32_t>((n + 15) / 16 * 16));
}

const uint8_t* TAesDecryptBase::Decrypt(const char* key) {
    if (!input_.Data() || !output_.Data() || !aes_.KeyBytes()) return nullptr;
    aes_.SetKey(key);
    AesKeySchedule ks;
    const bool ok = AesSetDecryptKey(aes_.KeyBytes(), 256, &ks);
    output_.Clear();
    if (!ok) return nullptr;
    for (size_t b = 0; b < blocks_; ++b)
        if (!AesDecryptBlock(ks, input_.Data() + 16 * b, output_.Data() + 16 * b)) {
            output_.Clear();
            return nullptr;
        }
    OPENSSL_cleanse(&ks, sizeof ks);
    return output_.Data();
}

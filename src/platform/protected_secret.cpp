/*
 * Seals small secrets into marked text with AES-256-GCM and opens them again, using one key file
 * per protector. Protect and Unprotect both hold mutex_ and go through LoadKey, which keeps the
 * key in key_ once it has been read, so later calls do not touch the file. Protect may create the
 * key file, while Unprotect only reads it, since a new key could not open an older text.
 * CurrentUser hands out one protector for each key path.
 */
#include "platform/protected_secret.h"

#include <openssl/evp.h>
#include <openssl/rand.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <map>
#include <memory>

#include "foundation/base64.h"
#include "foundation/file_io.h"
#include "foundation/folders.h"
#include "platform/registry.h"

namespace {

constexpr char kKeyMagic[4] = {'Q', 'K', 'Y', '1'};
constexpr size_t kKeyBytes = 32;
constexpr size_t kKeyFileBytes = sizeof kKeyMagic + kKeyBytes;
constexpr size_t kNonceBytes = 12;
constexpr size_t kTagBytes = 16;
// A secret is a password or a key: anything longer is no text of ours.
constexpr size_t kMaxSecret = 1u << 20;

struct CipherContext {
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    ~CipherContext() { EVP_CIPHER_CTX_free(ctx); }
};

// mkdir -p with mode 0700, the last folder checked as a private one.
bool MakeKeyFolder(const std::string& file) {
    size_t slash = file.rfind('/');
    if (slash == std::string::npos || slash == 0) return false;
    const std::string dir = file.substr(0, slash);
    // For /home/u/.config/velmora/secret-key this tries /home, /home/u and /home/u/.config;
    // velmora itself is left to MakePrivateFolder, whose answer decides the result.
    for (size_t i = 1; i < dir.size(); ++i)
        if (dir[i] == '/') ::mkdir(dir.substr(0, i).c_str(), 0700);  // existing folders answer EEXIST
    return MakePrivateFolder(dir);
}

bool ReadAll(int fd, uint8_t* out, size_t n) { return PReadFull(fd, out, n, 0) == 0; }

}  // namespace

SecretProtector::SecretProtector(std::string key_file) : key_file_(std::move(key_file)) {}

std::string SecretProtector::CurrentUserKeyPath() {
    // Beside the settings tree, in its folder.
    const std::string tree = RegistryStore::CurrentUserPath();
    return tree.substr(0, tree.rfind('/') + 1) + "secret-key";
}

SecretProtector& SecretProtector::CurrentUser() {
    static std::mutex mutex;
    // Protectors hold nothing to write back: they may go with the module.
    static std::map<std::string, std::unique_ptr<SecretProtector>> protectors;
    const std::string path = CurrentUserKeyPath();
    std::lock_guard<std::mutex> guard(mutex);
    auto& slot = protectors[path];
    if (!slot) slot = std::make_unique<SecretProtector>(path);
    return *slot;
}

bool SecretProtector::IsProtected(std::string_view text) { return text.substr(0, std::strlen(kMarker)) == kMarker; }

// The caller must hold mutex_. With create false, a missing or empty key file is a failure.
bool SecretProtector::LoadKey(bool create) {
    if (!key_.empty()) return true;
    FileIo& io = Fio();
    FileStatInfo info;
    if (io.StatPath(key_file_, &info) != 0) {
        if (!create || !MakeKeyFolder(key_file_)) return false;
    }
    const int fd = io.Open(key_file_, create ? (kFioRead | kFioWrite | kFioCreate) : kFioRead, 0600);
    if (fd < 0) return false;
    struct Closer {
        int fd;
        ~Closer() { Fio().Close(fd); }
    } closer{fd};
    // The size is taken again under the lock: a process that waited here while another wrote the
    // key now sees 36 bytes (4 of magic, 32 of key) and reads them in place of making its own.
    if (io.Lock(fd, create, true) != 0 || io.Stat(fd, &info) != 0) return false;
    if (!info.is_regular || info.uid != static_cast<uint32_t>(::geteuid()) || info.links > 1) return false;
    if ((info.mode & 0077) != 0 && io.SetMode(fd, 0600) != 0) return false;
    uint8_t bytes[kKeyFileBytes];
    if (info.size == 0 && create) {
        std::memcpy(bytes, kKeyMagic, sizeof kKeyMagic);
        if (RAND_bytes(bytes + sizeof kKeyMagic, kKeyBytes) != 1) return false;
        if (PWriteFull(fd, bytes, sizeof bytes, 0) != 0 || io.Flush(fd) != 0) {
            // Emptying the file lets the next Protect start afresh; a partly written key would be
            // refused by the size test from then on.
            io.Truncate(fd, 0);
            return false;
        }
    } else if (info.size != static_cast<int64_t>(kKeyFileBytes) || !ReadAll(fd, bytes, sizeof bytes) ||
               std::memcmp(bytes, kKeyMagic, sizeof kKeyMagic) != 0) {
        return false;
    }
    key_.assign(bytes + sizeof kKeyMagic, bytes + kKeyFileBytes);
    OPENSSL_cleanse(bytes, sizeof bytes);
    return true;
}

std::string SecretProtector::Protect(const void* data, size_t n) {
    std::lock_guard<std::mutex> guard(mutex_);
    if (n > kMaxSecret || !LoadKey(true)) return {};
    // Layout: 12 bytes of nonce, n of ciphertext, 16 of tag. A 10-byte secret gives 38 bytes
    // before Base64.
    std::vector<uint8_t> sealed(kNonceBytes + n + kTagBytes);
    // GCM must not use a nonce twice under one key, so each call draws a new one; equal secrets
    // therefore give different texts.
    if (RAND_bytes(sealed.data(), kNonceBytes) != 1) return {};
    CipherContext c;
    int len = 0;
    const auto* marker = reinterpret_cast<const uint8_t*>(kMarker);
    // The order matters: cipher, then nonce length, then key and nonce. The marker goes in with a
    // null output, which makes it authenticated data: covered by the tag but not encrypted.
    if (!c.ctx || EVP_EncryptInit_ex(c.ctx, EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1 ||
        EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_SET_IVLEN, kNonceBytes, nullptr) != 1 ||
        EVP_EncryptInit_ex(c.ctx, nullptr, nullptr, key_.data(), sealed.data()) != 1 ||
        EVP_EncryptUpdate(c.ctx, nullptr, &len, marker, static_cast<int>(std::strlen(kMarker))) != 1)
        return {};
    if (n && EVP_EncryptUpdate(c.ctx, sealed.data() + kNonceBytes, &len, static_cast<const uint8_t*>(data),
                               static_cast<int>(n)) != 1)
        return {};
    // The tag exists only after the final step, which itself adds no bytes in GCM.
    if (EVP_EncryptFinal_ex(c.ctx, sealed.data() + kNonceBytes + n, &len) != 1 ||
        EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_GET_TAG, kTagBytes, sealed.data() + kNonceBytes + n) != 1)
        return {};
    std::string text(Base64EncodedSize(sealed.size()), '\0');
    text.resize(Base64Encode(sealed.data(), sealed.size(), text.data()));
    return kMarker + text;
}

bool SecretProtector::Unprotect(std::string_view text, std::vector<uint8_t>* out) {
    if (!IsProtected(text)) return false;
    text.remove_prefix(std::strlen(kMarker));
    // Bounds the work before anything is decoded: the longest text Protect makes comes from 12 +
    // 1048576 + 16 bytes.
    if (text.size() > Base64EncodedSize(kNonceBytes + kMaxSecret + kTagBytes)) return false;
    std::lock_guard<std::mutex> guard(mutex_);
    if (!LoadKey(false)) return false;
    std::vector<uint8_t> sealed(Base64DecodedSize(text.size()) + 1);
    sealed.resize(Base64Decode(text.data(), text.size(), sealed.data()));
    if (sealed.size() < kNonceBytes + kTagBytes) return false;
    const size_t n = sealed.size() - kNonceBytes - kTagBytes;
    // The spare byte keeps plain.data() + n inside the buffer for the final step, even when n is
    // 0.
    std::vector<uint8_t> plain(n + 1);
    CipherContext c;
    int len = 0;
    const auto* marker = reinterpret_cast<const uint8_t*>(kMarker);
    uint8_t* tag = sealed.data() + kNonceBytes + n;
    if (!c.ctx || EVP_DecryptInit_ex(c.ctx, EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1 ||
        EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_SET_IVLEN, kNonceBytes, nullptr) != 1 ||
        EVP_DecryptInit_ex(c.ctx, nullptr, nullptr, key_.data(), sealed.data()) != 1 ||
        EVP_DecryptUpdate(c.ctx, nullptr, &len, marker, static_cast<int>(std::strlen(kMarker))) != 1)
        return false;
    if (n && EVP_DecryptUpdate(c.ctx, plain.data(), &len, sealed.data() + kNonceBytes, static_cast<int>(n)) != 1)
        return false;
    // The tag is checked in the final step, so the bytes in plain are unverified until then: they
    // are wiped on a mismatch and out is left untouched.
    if (EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_SET_TAG, kTagBytes, tag) != 1 ||
        EVP_DecryptFinal_ex(c.ctx, plain.data() + n, &len) != 1) {
        OPENSSL_cleanse(plain.data(), plain.size());
        return false;
    }
    plain.resize(n);
    *out = std::move(plain);
    return true;
}

// SecretProtector: per-user protection of small secrets (stored passwords,
// service keys) that stands in for the system's data-protection service.
// A secret is sealed with AES-256-GCM under a random key kept in a key file
// of the user's own (mode 0600, beside the settings tree); the protected
// text is the marker "{qp1}" followed by the Base64 of nonce, ciphertext
// and tag (docs/protected-secrets.md). The marker tells the form apart from
// older stored forms, which are Base64 only. No key is built into the code:
// without its key file a protected text cannot be read back.
//
// The key file is made on the first Protect, under a file lock and never
// over an existing one; a key file that is not a regular file of this user's, or
// whose bytes are not a key, is refused rather than replaced (the secrets
// sealed with it would be lost). Its mode is narrowed to 0600 when wider.
//
// Ownership: CurrentUser() protectors live until the process ends.
// Threads: every call takes the protector's mutex; the key file is read and
// made under a file lock, so processes that start at once agree on one key.
#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

class SecretProtector {
public:
    static constexpr const char* kMarker = "{qp1}";

    explicit SecretProtector(std::string key_file);
    SecretProtector(const SecretProtector&) = delete;
    SecretProtector& operator=(const SecretProtector&) = delete;

    // The protector of the current user: the key file "secret-key" in the
    // folder of the settings tree ($XDG_CONFIG_HOME/velmora, else
    // $HOME/.config/velmora). One per distinct path.
    static SecretProtector& CurrentUser();
    static std::string CurrentUserKeyPath();

    const std::string& key_file() const { return key_file_; }

    // The protected text of `n` bytes; empty when it cannot be made (the
    // key file cannot be made or read).
    std::string Protect(const void* data, size_t n);
    // The bytes of a protected text; false when the text is not of this
    // form, was sealed with another key or has been changed.
    bool Unprotect(std::string_view text, std::vector<uint8_t>* out);
    // Whether a text carries the marker of the protected form.
    static bool IsProtected(std::string_view text);

private:
    bool LoadKey(bool create);

    std::string key_file_;
    std::mutex mutex_;
    std::vector<uint8_t> key_;  // empty until loaded
};

/*
 * Keeps the process-wide settings of the internet dictionaries, sets up the client object of one
 * open dictionary, and stores the passwords in the user's settings tree. Configure is meant to run
 * before an open, because Opened reads the shared client's mode and may change it for later opens.
 * Opened also needs the path that Prepare kept, from which it derives the information dictionary.
 * A password travels as UTF-16LE bytes, is sealed into text, and is written as a registry string;
 * Read goes the other way and also accepts the older form.
 */
#include "engine/inet_client.h"

#include <chrono>
#include <thread>
#include <vector>

#include "engine/qarn.h"
#include "foundation/base64.h"
#include "foundation/codepage.h"
#include "foundation/encodings.h"
#include "platform/protected_secret.h"
#include "platform/registry.h"

namespace qnapiu {

namespace {

const std::u16string kPasswordKey = u"Software\\Velmora\\QNC640\\InetPW";

// The extra byte keeps the buffer non-empty even for empty text; the result is then cut to the
// count the decoder returned.
std::vector<uint8_t> Base64Bytes(const std::string& text) {
    std::vector<uint8_t> out(Base64DecodedSize(text.size()) + 1);
    out.resize(Base64Decode(text.data(), text.size(), out.data()));
    return out;
}

bool Printable(uint32_t c) { return c >= 0x20 && c <= 0x7E; }

// The older form: Base64 twice over a text whose every second character,
// from the second on, is the password's. The text is UTF-16LE when its
// filler characters read so (printable ASCII units), else 8-bit (UTF-8, or
// the ANSI code page when it is not UTF-8).
bool DecodeOlderForm(const std::string& value, std::u16string* password) {
    const std::vector<uint8_t> once = Base64Bytes(value);
    const std::vector<uint8_t> text = Base64Bytes(std::string(once.begin(), once.end()));
    if (text.empty()) return false;
    // In the wide form a filler and its character take four bytes: 78 00 61 00 gives "a", as 78 61
    // does in the 8-bit form. An 8-bit text passes the wide test only if its password bytes at
    // those places are zero.
    bool wide = text.size() % 4 == 0;
    for (size_t i = 0; wide && i < text.size(); i += 4) wide = Printable(text[i]) && text[i + 1] == 0;
    std::u16string out;
    if (wide) {
        for (size_t i = 2; i + 1 < text.size(); i += 4) out += static_cast<char16_t>(text[i] | (text[i + 1] << 8));
    } else {
        if (text.size() % 2) return false;
        std::string kept;
        for (size_t i = 0; i < text.size(); i += 2) {
            if (!Printable(text[i])) return false;
            kept += static_cast<char>(text[i + 1]);
        }
        // UTF-8 is tried first because its validity can be tested, while a code page would accept
        // many UTF-8 texts and garble them.
        if (IsValidUtf8(kept.c_str(), static_cast<int>(kept.size()))) {
            out = Utf8ToU16(kept);
        } else {
            const int n = MultiByteToWide(AnsiCodePage(), kept.data(), static_cast<int>(kept.size()), nullptr, 0);
            if (n <= 0) return false;
            out.resize(static_cast<size_t>(n));
            MultiByteToWide(AnsiCodePage(), kept.data(), static_cast<int>(kept.size()), out.data(), n);
        }
    }
    *password = std::move(out);
    return true;
}

// Widens each byte to a UTF-16LE unit and adds the terminator, so "ab" becomes 61 00 62 00 00 00.
// This is right for ASCII only.
std::vector<uint8_t> RegText(const std::string& text) {
    std::vector<uint8_t> bytes;
    for (unsigned char c : text) bytes.push_back(c), bytes.push_back(0);
    bytes.push_back(0), bytes.push_back(0);
    return bytes;
}

// Stops at the first zero unit or at the end of the data, so a value without a terminator reads
// too. Read takes an empty result as a failure.
std::string RegTextValue(const std::vector<uint8_t>& bytes) {
    std::string text;
    for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
        const uint16_t unit = static_cast<uint16_t>(bytes[i] | (bytes[i + 1] << 8));
        if (unit == 0) break;
        // Stored forms are ASCII; anything else is no password of ours.
        if (unit > 0x7F) return {};
        text += static_cast<char>(unit);
    }
    return text;
}

}  // namespace

// ---- InetClient

InetClient& InetClient::Get() {
    static InetClient client;
    return client;
}

void InetClient::Configure(bool local_mode, const char16_t* proxy, int32_t proxy_port) {
    local_mode_ = local_mode;
    switched_ = false;
    proxy_ = proxy ? proxy : u"";
    proxy_port_ = proxy_port;
}

int InetClient::WaitIdle(uint32_t milliseconds) {
    const auto start = std::chrono::steady_clock::now();
    for (;;) {
        // The look comes before the sleep, so an idle worker costs no wait. With 250 ms it looks
        // at about 0, 100 and 200 ms and returns 0 at about 300.
        if (!worker_running.load() || worker_waiting.load()) return 1;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        if (std::chrono::steady_clock::now() - start >= std::chrono::milliseconds(milliseconds)) return 0;
    }
}

// ---- Skylex

void Skylex::Prepare(const char16_t* file_name, const char16_t* /*temp_name*/) {
    file_name_ = file_name ? file_name : u"";
}

bool Skylex::Opened(bool /*read_only*/) {
    InetClient& client = InetClient::Get();
    // The server address and the user, as a login would take them.
    Qarn info;
    const std::u16string info_path = InfoDictionaryPath(file_name_.c_str());
    // A failed open of the information dictionary leaves address and user empty but does not fail
    // the local file's open.
    if (info.OpenReadOnly(info_path.c_str()) == 0) {
        info.GetExtHeaderStr(kInetUrlItem, &url_);
        info.GetExtHeaderStr(kInetUserItem, &user_);
        info.Close();
    }
    if (!client.local_mode()) {
        // No HTTP library to bind in this build.
        client.SwitchToLocal();
    }
    // Tests switched() rather than the mode: after the first open has switched the client, later
    // opens find local mode set and must still report the error.
    if (client.switched()) status_ = kErrNetwork;
    return true;
}

void Skylex::AttrChanged(const uint8_t* key, uint8_t old_attribute, uint8_t new_attribute) {
    // A change of the level goes as a level change, one of the memory mark
    // as a mark change.
    if ((old_attribute ^ new_attribute) & 0x0F) LevelChanged(key, new_attribute & 0x0F);
    // The two tests are independent: 0x03 to 0x25 differs in 0x26, so it counts as a level change
    // and a mark change.
    if ((old_attribute ^ new_attribute) & 0x20) ++changes_;
}

// ---- names

std::u16string InfoDictionaryPath(const char16_t* file) {
    std::u16string path = file ? file : u"";
    size_t name = path.rfind(u'/');
    name = name == std::u16string::npos ? 0 : name + 1;
    const size_t dot = path.rfind(u'.');
    // A dot before the file name belongs to a folder: in "/a.b/words" the dot is at 2 and the name
    // starts at 5, so nothing is cut.
    if (dot != std::u16string::npos && dot >= name) path.resize(dot);
    return path + u".nd";
}

// ---- passwords

std::u16string InetPasswords::ValueName(const uint8_t identifier[8]) {
    static const char16_t kHex[] = u"0123456789abcdef";
    std::u16string name;
    for (int i = 0; i < 8; ++i) {
        name += kHex[identifier[i] >> 4];
        name += kHex[identifier[i] & 0x0F];
    }
    return name;
}

bool InetPasswords::Store(const uint8_t identifier[8], const char16_t* password) {
    const std::u16string text = password ? password : u"";
    std::vector<uint8_t> bytes;
    // Low byte first and without a terminator; Read rebuilds the units in the same order.
    for (char16_t c : text) bytes.push_back(static_cast<uint8_t>(c)), bytes.push_back(static_cast<uint8_t>(c >> 8));
    const std::string sealed = SecretProtector::CurrentUser().Protect(bytes.data(), bytes.size());
    if (sealed.empty()) return false;
    RegistryStore& store = RegistryStore::CurrentUser();
    if (store.CreateKey(kPasswordKey) != kRegOk) return false;
    const std::vector<uint8_t> value = RegText(sealed);
    return store.SetValue(kPasswordKey, ValueName(identifier), kRegSz, value.data(), value.size()) == kRegOk;
}

bool InetPasswords::Read(const uint8_t identifier[8], std::u16string* password) {
    RegistryStore& store = RegistryStore::CurrentUser();
    std::vector<uint8_t> data;
    uint32_t type = 0;
    if (store.QueryValue(kPasswordKey, ValueName(identifier), &type, &data) != kRegOk || type != kRegSz) return false;
    const std::string value = RegTextValue(data);
    if (value.empty()) return false;
    if (SecretProtector::IsProtected(value)) {
        std::vector<uint8_t> bytes;
        // An odd byte count cannot be UTF-16 text, so it fails before the caller's string is
        // touched.
        if (!SecretProtector::CurrentUser().Unprotect(value, &bytes) || bytes.size() % 2) return false;
        password->clear();
        for (size_t i = 0; i < bytes.size(); i += 2) *password += static_cast<char16_t>(bytes[i] | (bytes[i + 1] << 8));
        return true;
    }
    if (!DecodeOlderForm(value, password)) return false;
    // The reversible form goes at once: the value is written protected.
    Store(identifier, password->c_str());
    // The result of Store is not tested: the password is already decoded, so a failed rewrite does
    // not fail the read.
    return true;
}

}  // namespace qnapiu

#include "foundation/system_helpers.h"

#include <locale.h>
#include <strings.h>
#include <sys/random.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <algorithm>
#include <cstring>
#include <string>

#include "foundation/file_io.h"
#include "foundation/path_utils.h"
#include "foundation/text_utils.h"

namespace {

std::atomic<uint16_t> g_language{0};

// Codes of the HTTP client layer, in the numbering its callers keep.
struct HttpText {
    int code;
    const char* text;
};
constexpr HttpText kHttpTexts[] = {
    {12001, "No more handles could be generated at this time."},
    {12002, "The operation timed out."},
    {12003, "An extended error was returned from the server."},
    {12004, "An internal error occurred."},
    {12005, "The URL is invalid."},
    {12006, "The URL does not use a recognized protocol."},
    {12007, "The server name or address could not be resolved."},
    {12009, "An option value is invalid."},
    {12012, "The HTTP client layer is being shut down."},
    {12013, "The user name is not valid."},
    {12014, "The password is not valid."},
    {12015, "The login request was denied."},
    {12017, "The operation was cancelled."},
    {12018, "The handle is of the wrong type for the operation."},
    {12029, "A connection with the server could not be established."},
    {12030, "The connection with the server was terminated abnormally."},
    {12031, "The connection with the server was reset."},
    {12037, "The server's security certificate has expired."},
    {12038, "The server's security certificate has a wrong name."},
    {12044, "The server asks for a client certificate."},
    {12045, "The server's security certificate is not trusted."},
    {12152, "The server returned an invalid or unrecognized response."},
    {12156, "The proxy could not be reached."},
    {12157, "The secure channel could not be established."},
    {12175, "A security error occurred."},
};

}  // namespace

bool IsSoundFileExt(const char16_t* path, const char16_t* extension) {
    const char16_t* ext = extension ? extension : GetFileExtPtr(path);
    if (!ext || !*ext) return false;
    for (const char16_t* known : {u"mp3", u"wav", u"wma", u"ogg", u"mid"})
        if (SameTextNoCase(ext, known)) return true;
    return false;
}

int64_t GetFileSize64(const char16_t* path) {
    if (!path || !*path) return -1;
    int fd = Fio().Open(PathToNative(path), kFioRead);
    if (fd < 0) return -1;
    FileStatInfo info;
    int64_t size = Fio().Stat(fd, &info) == 0 ? info.size : 0;
    Fio().Close(fd);
    return size;
}

__tnstrW GetSystemErrorText(int code) {
    if (code >= 12000) {
        for (const HttpText& t : kHttpTexts)
            if (t.code == code) return __tnstrW((std::string(t.text) + "\r\n").c_str(), true);
        return __tnstrW();
    }
    if (code <= 0) return __tnstrW();
    char buffer[256];
    // GNU strerror_r answers a pointer that may or may not be the buffer.
    const char* text = strerror_r(code, buffer, sizeof buffer);
    std::string unknown = "Unknown error " + std::to_string(code);
    if (!text || unknown == text) return __tnstrW();
    return __tnstrW((std::string(text) + "\r\n").c_str(), true);
}

void SetMessageLanguage(const char* name) {
    uint16_t lang = 0;
    if (name && strcasecmp(name, "English") == 0) {
        lang = kLangEnglish;
    } else if (name && strcasecmp(name, "Japanese") == 0) {
        locale_t l = newlocale(LC_ALL_MASK, "ja_JP.UTF-8", static_cast<locale_t>(0));
        if (l) {
            freelocale(l);
            lang = kLangJapanese;
        }
    }
    g_language.store(lang);
}

uint16_t GetMessageLanguage() { return g_language.load(); }

void FillRandomHex(const char16_t* text, char* buffer, int length) {
    if (!buffer || length < 0) return;
    std::string seed = text ? __tnstrW(text).ToAnsiString() : std::string();
    int n = static_cast<int>(std::min<size_t>(seed.size(), static_cast<size_t>(length)));
    std::memcpy(buffer, seed.data(), n);
    static const char kDigits[] = "0123456789abcdef";
    unsigned char bytes[64];
    size_t have = 0, used = 0;
    for (int i = n; i < length; i += 2) {
        if (used == have) {
            ssize_t got;
            do got = getrandom(bytes, sizeof bytes, 0); while (got < 0 && errno == EINTR);
            have = got > 0 ? static_cast<size_t>(got) : 0;
            used = 0;
            if (have == 0) {  // no randomness to be had: the text ends here
                buffer[i] = 0;
                break;
            }
        }
        unsigned char b = bytes[used++];
        buffer[i] = kDigits[b >> 4];
        if (i + 1 < length) buffer[i + 1] = kDigits[b & 15];
    }
    buffer[length] = 0;
}

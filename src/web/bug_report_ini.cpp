/*
 * Supplies an INI file of the settings in which the service key is not in clear text. If the
 * profile's own INI already meets that, its path is returned; otherwise a copy goes to the temp
 * path, made from the file's bytes or, for a profile without an INI, from its settings tree. An
 * empty path means failure. The same files are reached both directly and through IniStore, so the
 * Flush and Forget calls between the two must keep their places.
 */
#include "web/bug_report_ini.h"

#include <cstdint>
#include <vector>

#include "foundation/file_io.h"
#include "foundation/folders.h"
#include "foundation/path_utils.h"
#include "foundation/strings.h"
#include "platform/ini_file.h"
#include "platform/protected_secret.h"
#include "settings/qn_profile.h"
#include "settings/reg_key_ini.h"

namespace qarn::web {
namespace {

constexpr char16_t kKeySection[] = u"Common";
constexpr char16_t kKeyName[] = u"GoogleTransKey";

// Puts the service key of the INI file in its protected form; a key that
// cannot be protected is removed. The caller flushes.
bool ProtectServiceKey(const std::string& file) {
    IniStore& store = IniStore::Instance();
    std::u16string value;
    if (!store.GetString(file, kKeySection, kKeyName, &value) || value.empty()) return true;
    const std::string text = U16ToUtf8(value);
    // A key already in protected form is left alone, so it is not sealed a second time.
    if (SecretProtector::IsProtected(text)) return true;
    const std::string sealed = SecretProtector::CurrentUser().Protect(text.data(), text.size());
    // The answer is then that of the removal: a copy without the key still counts as a success.
    if (sealed.empty()) return store.WriteString(file, kKeySection, kKeyName, nullptr);
    const std::u16string stored = Utf8ToU16(sealed);
    return store.WriteString(file, kKeySection, kKeyName, &stored);
}

bool WriteMarkedFile(const std::string& file) {
    IniStore::Instance().Forget(file);
    const int fd = Fio().Open(file, kFioWrite | kFioCreate | kFioTruncate, 0600);
    if (fd < 0) return false;
    static const uint8_t kMark[2] = {0xFF, 0xFE};
    const bool ok = WriteFull(fd, kMark, sizeof kMark) == 0;
    // Close stands first so that the descriptor is closed even when the write failed; its own
    // failure counts as well.
    return Fio().Close(fd) == 0 && ok;
}

}  // namespace

std::u16string BugReportIniTempPath() {
    __tnstrW folder = GetTempFolder();
    if (folder.IsEmpty()) return {};
    return std::u16string(folder.c_str()) + u"qarn2.ini";
}

bool WriteSettingsCopy(const char16_t* path, bool typed) {
    const std::string file = PathToNative(path);
    if (!WriteMarkedFile(file)) return false;
    QnProfile& profile = AppProfile();
    TRegKey* source = profile.RootKey();
    // A profile not opened yet has no root key, so it is opened and asked again.
    if (!source && profile.Open(nullptr, true)) source = profile.RootKey();
    if (!source) return false;
    bool ok;
    {
        IniStore::DeferCommits batch;
        TRegKeyIni target(path, u"");
        ok = target.CopyFrom(source, typed);
        // Protection precedes the flush, which would otherwise write the key as it was copied.
        // With `ok` on the right, both steps run even after a copy that failed.
        ok = ProtectServiceKey(file) && ok;
        ok = IniStore::Instance().Flush(file) && ok;
    }
    IniStore::Instance().Forget(file);
    return ok;
}

// A missing or empty key answers false, since there is nothing to protect.
bool IniHoldsClearServiceKey(const char16_t* path) {
    std::u16string value;
    if (!IniStore::Instance().GetString(PathToNative(path), kKeySection, kKeyName, &value) || value.empty())
        return false;
    return !SecretProtector::IsProtected(U16ToUtf8(value));
}

bool WriteProtectedIniCopy(const char16_t* from, const char16_t* to) {
    const std::string source = PathToNative(from);
    const std::string target = PathToNative(to);
    // The source is read as raw bytes below, so changes the store still holds must reach the file
    // first.
    IniStore::Instance().Flush(source);
    std::vector<uint8_t> bytes;
    const int in = Fio().Open(source, kFioRead);
    if (in < 0) return false;
    uint8_t chunk[65536];
    ssize_t n;
    while ((n = Fio().Read(in, chunk, sizeof chunk)) > 0) bytes.insert(bytes.end(), chunk, chunk + n);
    Fio().Close(in);
    // The loop ends on 0 at the end of the file or below 0 on an error; a partial read is not
    // used.
    if (n < 0) return false;
    IniStore::Instance().Forget(target);
    const int out = Fio().Open(target, kFioWrite | kFioCreate | kFioTruncate, 0600);
    bool ok = out >= 0 && WriteFull(out, bytes.data(), bytes.size()) == 0;
    if (out >= 0) ok = Fio().Close(out) == 0 && ok;
    // The raw copy carries the key as the source had it, so it is protected through the store
    // before the copy counts as good.
    if (ok) ok = ProtectServiceKey(target) && IniStore::Instance().Flush(target);
    IniStore::Instance().Forget(target);
    // A failed copy may still hold the clear key, so it is not left on disk.
    if (!ok) Fio().Remove(target);
    return ok;
}

std::u16string WriteBugReportIni() {
    const __tnstrW own = AppProfile().IniPath();
    const std::u16string temp = BugReportIniTempPath();
    if (!own.IsEmpty()) {
        // The caller may get the profile's own file, not a temporary one, and must not delete the
        // returned path blindly.
        if (!IniHoldsClearServiceKey(own.c_str())) return std::u16string(own.c_str());
        // Copying the file onto itself would put its protection and, on failure, its removal on
        // the live settings, so this case answers empty.
        if (temp.empty() || PathEquals(own.c_str(), temp.c_str())) return {};
        return WriteProtectedIniCopy(own.c_str(), temp.c_str()) ? temp : std::u16string();
    }
    if (temp.empty()) return {};
    return WriteSettingsCopy(temp.c_str(), true) ? temp : std::u16string();
}

void DeleteBugReportIni() {
    const std::u16string temp = BugReportIniTempPath();
    if (temp.empty()) return;
    const __tnstrW own = AppProfile().IniPath();
    // If the profile itself lives at the temp path, deleting it would lose the user's settings.
    if (!own.IsEmpty() && PathEquals(own.c_str(), temp.c_str())) return;
    IniStore::Instance().Forget(PathToNative(temp.c_str()));
    Fio().Remove(PathToNative(temp.c_str()));
}

}  // namespace qarn::web

// Native-messaging host registration: see native_host.h.
#include "ipc/ui/native_host.h"

#include <picojson.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>

#include "foundation/file_io.h"
#include "foundation/folders.h"
#include "foundation/strings.h"
#include "settings/reg_profile.h"

namespace {

// Leaves `out` untouched when the file can't be opened; otherwise clears it first, so one string
// can serve several reads.
bool ReadWhole(const std::string& path, std::string* out) {
    int fd = Fio().Open(path, kFioRead | kFioRegularOnly);
    if (fd < 0) return false;
    out->clear();
    char buf[4096];
    for (ssize_t n; (n = Fio().Read(fd, buf, sizeof buf)) > 0;) {
        out->append(buf, static_cast<size_t>(n));
        // Checked after the append, so at most 1 MiB plus one 4096-byte buffer is held.
        if (out->size() > (1u << 20)) break;  // no manifest is that long
    }
    Fio().Close(fd);
    return true;
}

// Works like mkdir -p: each prefix that ends before a slash or at the end is checked, then made if
// absent. Starting at 1 skips the leading slash, so "/home/u/.mozilla" gives "/home", "/home/u"
// and "/home/u/.mozilla".
bool MakeFolders(const std::string& folder) {
    std::string path;
    for (size_t at = 1; at <= folder.size(); ++at) {
        if (at == folder.size() || folder[at] == '/') {
            path = folder.substr(0, at);
            FileStatInfo st;
            if (Fio().StatPath(path, &st) == 0) {
                if (!st.is_dir) return false;
            } else if (mkdir(path.c_str(), 0755) != 0) {
                return false;
            }
        }
    }
    return true;
}

// Writes text to path through a temporary file and a rename, unless the
// file holds that text already.
void WriteIfChanged(const std::string& path, const std::string& text) {
    std::string old;
    // A file that can't be opened counts as changed and goes on to be written.
    if (ReadWhole(path, &old) && old == text) return;
    const std::string folder = path.substr(0, path.rfind('/'));
    if (!MakeFolders(folder)) return;
    // The temporary file sits in the target's own folder because a rename can't cross file
    // systems.
    const std::string temp = path + ".tmp";
    int fd = Fio().Open(temp, kFioWrite | kFioCreate | kFioTruncate | kFioRegularOnly, 0644);
    if (fd < 0) return;
    const bool ok = WriteFull(fd, text.data(), text.size()) == 0 && Fio().Flush(fd) == 0;
    Fio().Close(fd);
    // The old manifest stays in place until the complete, flushed text replaces it; on any failure
    // the temporary file is removed.
    if (!ok || Fio().Rename(temp, path) != 0) Fio().Remove(temp);
}

// A value that isn't an absolute path counts as unset. With XDG_CONFIG_HOME unset and HOME
// "/home/u", the fallback "/.config" gives "/home/u/.config"; without a usable HOME the result is
// empty and callers skip their manifests.
std::string EnvFolder(const char* name, const char* fallback_under_home) {
    const char* v = getenv(name);
    if (v && *v == '/') return v;
    const char* home = getenv("HOME");
    return home && *home == '/' ? std::string(home) + fallback_under_home : std::string();
}

}  // namespace

void RegisterNativeMessagingHost(const char16_t* key_path, const char16_t* manifest_name) {
    TRegProfile profile(key_path);
    std::unique_ptr<TRegKey> key(profile.CreateKey(kNativeHostName));
    if (!key) return;
    const __tnstrW value = ProgramFolder() + manifest_name;
    // The empty name addresses the key's default value, which is written only when it differs.
    if (key->ReadString(u"", u"").view() != value.view()) key->WriteString(u"", value.c_str());
    key->Close();
    profile.Close();
}

std::string MakeHostManifest(const std::string& shipped, const std::string& relay_path) {
    picojson::value v;
    const std::string err = picojson::parse(v, shipped);
    if (!err.empty() || !v.is<picojson::object>()) return {};
    // `get` returns a reference, so this adds or replaces "path" inside `v` and keeps the other
    // members.
    v.get<picojson::object>()["path"] = picojson::value(relay_path);
    // picojson keeps object members sorted by name, so equal input yields equal text, which
    // WriteIfChanged needs to skip the write.
    return v.serialize(true);
}

void RegisterNativeMessagingHosts() {
    RegisterNativeMessagingHost(u"Software\\Mozilla\\NativeMessagingHosts", u"qarn-relay.json");
    RegisterNativeMessagingHost(u"Software\\Google\\Chrome\\NativeMessagingHosts", u"qarn-relay-chrome.json");

    const std::string folder = U16ToUtf8(ProgramFolder().c_str());
    // The name is appended directly, so the program folder must end with a separator.
    const std::string relay = folder + "qarn-relay";
    const std::string file = "/" + U16ToUtf8(kNativeHostName) + ".json";
    std::string shipped;
    const std::string home = EnvFolder("HOME", "");
    if (!home.empty() && ReadWhole(folder + "qarn-relay.json", &shipped)) {
        const std::string text = MakeHostManifest(shipped, relay);
        if (!text.empty()) WriteIfChanged(home + "/.mozilla/native-messaging-hosts" + file, text);
    }
    const std::string config = EnvFolder("XDG_CONFIG_HOME", "/.config");
    if (!config.empty() && ReadWhole(folder + "qarn-relay-chrome.json", &shipped)) {
        const std::string text = MakeHostManifest(shipped, relay);
        // Both remaining manifests need this text, so nothing is left to do without it.
        if (text.empty()) return;
        WriteIfChanged(config + "/google-chrome/NativeMessagingHosts" + file, text);
        WriteIfChanged(config + "/chromium/NativeMessagingHosts" + file, text);
    }
}

// Opening an internet dictionary's local copy (QNOpenEx with the internet
// flag) and waiting for its client (QNWaitNetUpdate). The open hands the
// client its connection settings, records the server address and the user
// in the information dictionary beside the local file, keeps the password
// protected for the client's logins, and opens the local file in internet
// mode; when the address or the user changed, the file is opened once more
// so that the client starts from the new ones.
#include <memory>

#include "api/qn_internal.h"
#include "engine/inet_client.h"
#include "foundation/file_io.h"
#include "foundation/strings.h"

using qnapi::Guarded;
using qnapiu::InetClient;
using qnapiu::Qarn;

namespace {

constexpr uint8_t kInfoType = 9;

// Sets the item when the text is given and differs from the stored one: 1
// set, 0 nothing to do, -1 failed.
int UpdateItem(Qarn& info, const char* item, const char16_t* text) {
    if (!text) return 0;
    std::u16string stored;
    info.GetExtHeaderStr(item, &stored);
    if (stored == text) return 0;
    return info.SetExtHeaderStr(item, text) ? 1 : -1;
}

// Records address, user and password beside the local file; false when the
// information dictionary cannot be opened, made or written (its error in
// *error). *changed tells whether the address or the user changed.
bool RecordConnection(const char16_t* path, const QNOpenOptions& options, bool* changed, int* error) {
    const std::u16string info_path = qnapiu::InfoDictionaryPath(path);
    Qarn info;
    FileStatInfo st;
    const bool opened = Fio().StatPath(U16ToUtf8(info_path), &st) == 0
                            ? info.Open(info_path.c_str()) == 0
                            : info.Create(info_path.c_str(), u"", kInfoType, 0) == 0;
    if (!opened) {
        *error = info.error();
        return false;
    }
    const int url = UpdateItem(info, qnapiu::kInetUrlItem, options.url);
    const int user = UpdateItem(info, qnapiu::kInetUserItem, options.user);
    if (url < 0 || user < 0) {
        *error = info.error();
        info.Close();
        return false;
    }
    *changed = url > 0 || user > 0;
    // A password that cannot be stored does not fail the open.
    if (options.password) qnapiu::InetPasswords::Store(info.header() + qnapiu::kIdentifier, options.password);
    info.Close();
    return true;
}

}  // namespace

namespace qnapi {

int32_t OpenInternet(_QNC* h, const char16_t* path, const QNOpenOptions& options) {
    const bool read_only = options.flags & QN_OPEN_READONLY;
    CloseDictionary(h);
    InetClient::Get().Configure(options.flags & QN_OPEN_LOCAL_MODE, options.proxy, options.proxy_port);
    bool changed = false;
    if (!read_only) {
        int error = 0;
        if (!RecordConnection(path, options, &changed, &error)) {
            h->lastError = error;
            return 0;
        }
    }
    auto dic = std::make_unique<Qarn>();
    auto open = [&] {
        dic->SetInternetMode(true);
        return read_only ? dic->OpenReadOnly(path) : dic->Open(path);
    };
    int r = open();
    if (r == 0 && changed) {
        dic->Close();
        r = open();
    }
    if (r < 0) {
        h->lastError = dic->error();
        return 0;
    }
    return KeepOpened(h, std::move(dic));
}

}  // namespace qnapi

QN_EXPORT int32_t QNWaitNetUpdate(uint32_t milliseconds) {
    return Guarded<int32_t>(1, [&] { return InetClient::Get().WaitIdle(milliseconds); });
}

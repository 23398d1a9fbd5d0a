// The exported QN calls of the handle and calling frame: handle life, open,
// create and close (each open handle holds one use of the EPWING driver
// bridge), the error channel and the informational calls. No exception
// leaves an export: each body runs inside Guarded, which turns one into the
// call's failure answer.
#include <cstddef>
#include <memory>
#include <new>

#include "api/qn_internal.h"
#include "engine/qnc_dic.h"
#include "engine/yovu_bridge.h"

namespace {

using qnapi::Guarded;
using qnapiu::Qarn;

constexpr int32_t kInterfaceVersion = 4097;
constexpr uint8_t kTypePlain = 9;
constexpr uint8_t kTypeReadOnly = 137;

static_assert(offsetof(QNOpenOptions, flags) == 0 && offsetof(QNOpenOptions, url) == 8 &&
                  offsetof(QNOpenOptions, proxy) == 16 && offsetof(QNOpenOptions, proxy_port) == 24 &&
                  offsetof(QNOpenOptions, user) == 32 && offsetof(QNOpenOptions, password) == 40,
              "QNOpenOptions keeps its field order with native pointers");

// The message ring: four slots, the index of the next one. The library
// carries no message texts, so a look-up finds none, frees nothing it
// returned and leaves the ring where it is.
struct MessageRing {
    std::unique_ptr<char16_t[]> slots[4];
    int next = 0;
} g_messages;

}  // namespace

namespace qnapi {

bool CloseDictionary(_QNC* h) {
    if (!h->dictionary) return false;
    if (h->bridgeUse) qnapiu::YOVWIF::Get().Release();
    h->bridgeUse = false;
    h->dictionary->Close();
    h->dictionary.reset();
    return true;
}

// A driver that cannot be had fails nothing.
int32_t KeepOpened(_QNC* h, std::unique_ptr<Qarn> dic) {
    dic->SetRecordOptions(17);
    h->dictionary = std::move(dic);
    h->bridgeUse = qnapiu::YOVWIF::Get().AddRef();
    return 1;
}

int32_t OpenOn(_QNC* h, const char16_t* path, bool read_only) {
    CloseDictionary(h);
    auto dic = std::make_unique<Qarn>();
    int r = read_only ? dic->OpenReadOnly(path) : dic->Open(path);
    if (r < 0) {
        h->lastError = dic->error();
        return 0;
    }
    return KeepOpened(h, std::move(dic));
}

}  // namespace qnapi

using qnapi::CloseDictionary;

QN_EXPORT int32_t QNGetVersion(void) { return kInterfaceVersion; }

QN_EXPORT int32_t QNIsQarn(const QNWCHAR* path) {
    return Guarded<int32_t>(0, [&] {
        if (!path) return 0;
        Qarn probe;
        return probe.OpenReadOnly(path) == 0 ? 1 : 0;
    });
}

QN_EXPORT _QNC* QNCreateHandle(void) {
    return Guarded<_QNC*>(nullptr, [] { return new (std::nothrow) _QNC; });
}

QN_EXPORT void QNDeleteHandle(_QNC* h) {
    Guarded<int>(0, [&] {
        if (h) CloseDictionary(h);
        delete h;
        return 0;
    });
}

QN_EXPORT int32_t QNOpenEx(_QNC* h, const QNWCHAR* path, const QNOpenOptions* options) {
    return Guarded<int32_t>(0, [&]() -> int32_t {
        if (!h) return 0;
        const uint32_t flags = options ? options->flags : 0;
        if (flags & QN_OPEN_INTERNET) return qnapi::OpenInternet(h, path, *options);
        return qnapi::OpenOn(h, path, flags & QN_OPEN_READONLY);
    });
}

QN_EXPORT int32_t QNOpen(_QNC* h, const QNWCHAR* path, int32_t read_only) {
    QNOpenOptions options{};
    options.flags = read_only ? QN_OPEN_READONLY : 0;
    return QNOpenEx(h, path, &options);
}

QN_EXPORT int32_t QNCreate(_QNC* h, const QNWCHAR* path, const int32_t* option) {
    return Guarded<int32_t>(0, [&]() -> int32_t {
        if (!h) return 0;
        CloseDictionary(h);
        auto dic = std::make_unique<Qarn>();
        const int type = option && *option ? kTypeReadOnly : kTypePlain;
        if (dic->Create(path, u"", type, 0) < 0) {
            h->lastError = dic->error();
            return 0;
        }
        return qnapi::KeepOpened(h, std::move(dic));
    });
}

QN_EXPORT int32_t QNClose(_QNC* h) {
    return Guarded<int32_t>(0, [&] { return h && CloseDictionary(h) ? 1 : 0; });
}

QN_EXPORT void QNSetFastMode(_QNC* h, int32_t flag) {
    Guarded<int>(0, [&] {
        if (h && h->dictionary) {
            if (flag)
                h->dictionary->SetFastMode(false, true);
            else
                h->dictionary->SetFastMode(true, false);
        }
        return 0;
    });
}

QN_EXPORT int32_t QNSetCodePage(_QNC* h, int32_t a, int32_t b, int32_t c, int32_t d) {
    if (h) {
        h->codePages[0] = a;
        h->codePages[1] = b;
        h->codePages[2] = c;
        h->codePages[3] = d;
    }
    return d;
}

QN_EXPORT const uint8_t* QNGetHeader(_QNC* h) { return h && h->dictionary ? h->dictionary->header() : nullptr; }

QN_EXPORT const QNWCHAR* QNGetFileName(_QNC* h) {
    return h && h->dictionary ? h->dictionary->file_name() : nullptr;
}

QN_EXPORT int32_t QNGetDicVersion(_QNC* h) {
    if (!h || !h->dictionary) return 0;
    const uint8_t* header = h->dictionary->header();
    return header[qnapiu::kFormatVersion] | (header[qnapiu::kFormatVersion + 1] << 8);
}

namespace {
int32_t WordCount(_QNC* h) { return h && h->dictionary ? static_cast<int32_t>(h->dictionary->RecordCount()) : 0; }
}  // namespace

QN_EXPORT int32_t QNGetWordNum(_QNC* h) { return WordCount(h); }
QN_EXPORT int32_t QNGetIndexNum(_QNC* h) { return WordCount(h); }
QN_EXPORT int32_t QNGetNumWord(_QNC* h) { return WordCount(h); }

QN_EXPORT void QNSetDivRatio(_QNC* /*h*/, int32_t /*ratio*/) {}

QN_EXPORT int32_t QNGetErrorCode(_QNC* h) {
    if (!h) return 0;
    return h->dictionary ? h->dictionary->error() : h->lastError;
}

QN_EXPORT const QNWCHAR* QNGetErrorMessage(int32_t error) {
    return Guarded<const QNWCHAR*>(nullptr, [&]() -> const QNWCHAR* {
        auto& slot = g_messages.slots[g_messages.next];
        slot.reset();
        const char16_t* text = qnapiu::LibraryMessage(error);
        if (!text) return nullptr;
        size_t n = 0;
        while (text[n]) ++n;
        slot.reset(new char16_t[n + 1]);
        for (size_t i = 0; i <= n; ++i) slot[i] = text[i];
        g_messages.next = (g_messages.next + 1) % 4;
        return slot.get();
    });
}

// The exported QN calls of this library's handle frame that the legacy
// one answers otherwise: open (local or internet; each open handle holds
// one use of the EPWING driver bridge), fast mode, the file
// name and the error channel. The calls both libraries answer alike are in
// libs/qnapi/api. No exception leaves an export (Guarded).
#include <cstddef>
#include <memory>
#include <new>

#include "api/qn_internal.h"
#include "engine/qnc_dic.h"
#include "engine/yovu_bridge.h"

namespace {

using qnapi::Guarded;
using qnapiu::Qarn;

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

QN_EXPORT const QNWCHAR* QNGetFileName(_QNC* h) {
    return h && h->dictionary ? h->dictionary->file_name() : nullptr;
}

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

// The companion programs' way to the main window: see main_window_link.h.
#include "ipc/main_window_link.h"

#include <algorithm>
#include <vector>

// Finds the application's window by probing each candidate with code 1 and taking the first whose
// answer the caller accepts. Both functions share one sender, which turns a time-out into the
// result -1, so an accepted list of {1, -1} also takes a window too busy to reply.
WindowHandle FindQarnMainWindow(std::initializer_list<int64_t> accepted, int timeout_ms) {
    FindOptions options;
    options.skip_own_process = true;
    for (const WindowInfo& w : EnumWindowsOfClass(kMainWindowClass, options)) {
        SendResult r = SendCopyDataTimeout(w.handle, 1, nullptr, timeout_ms);
        if (r.status != SendStatus::kAnswered && r.status != SendStatus::kTimedOut) continue;
        if (std::find(accepted.begin(), accepted.end(), r.result) != accepted.end()) return w.handle;
    }
    return 0;
}

SendResult SendCopyDataTimeout(WindowHandle window, uint64_t code, const std::u16string* text, int timeout_ms) {
    std::vector<uint8_t> bytes;
    if (text) {
        bytes.reserve(2 * text->size() + 2);
        for (char16_t c : *text) {
            bytes.push_back(static_cast<uint8_t>(c));
            bytes.push_back(static_cast<uint8_t>(c >> 8));
        }
        // Low byte first, then a two-byte NUL: an empty string sends 2 bytes, and null text none.
        bytes.push_back(0);
        bytes.push_back(0);
    }
    SendResult r = SendWindowMessage(window, kWmCopyData, 0, code, bytes.empty() ? nullptr : bytes.data(),
                                     bytes.size(), timeout_ms);
    if (r.status == SendStatus::kTimedOut) r.result = -1;
    return r;
}

#include "program/running_instances.h"

#include "platform/desktop.h"

namespace {

constexpr uint64_t kCopyAlive = 1;
constexpr uint64_t kCopyIsGroup = 16;
constexpr uint64_t kCopySelectGroup = 17;
// Class names longer than this were cut by the window-class buffer and so
// never matched.
constexpr size_t kClassBufferUnits = 79;

}  // namespace

int64_t SendCopyDataTimeout(WindowHandle window, uint64_t code, const char16_t* text, int timeout_ms) {
    // The layer's send already answers -1 after the time-out and 0 when
    // nothing could be sent; no thread is needed for the wait.
    return SendCopyData(window, code, text, timeout_ms);
}

TFindQarn::TFindQarn(const char16_t* group_name, bool older_edition)
    : class_name_(older_edition ? kOlderEditionClass : kMainWindowClass),
      group_name_(group_name ? group_name : u""),
      older_edition_(older_edition) {}

WindowHandle TFindQarn::Find() {
    found_ = 0;
    if (class_name_.empty() || class_name_.size() + 1 > kClassBufferUnits) return 0;
    FindOptions options;
    options.skip_own_process = true;
    for (const WindowInfo& window : EnumWindowsOfClass(class_name_, options))
        if (FindInstanceEnumProc(window)) break;
    return found_;
}

bool TFindQarn::FindInstanceEnumProc(const WindowInfo& window) {
    // The enumeration already gave windows of the class, of other processes.
    if (window.class_name != class_name_) return false;
    if (!older_edition_) {
        if (!group_name_.empty()) {
            if (SendCopyDataTimeout(window.handle, kCopyIsGroup, group_name_.c_str(), kFindTestTimeoutMs) == 0)
                return false;
        } else {
            const int64_t alive = SendCopyDataTimeout(window.handle, kCopyAlive, nullptr, kFindTestTimeoutMs);
            if (alive != 1 && alive != -1) return false;
        }
    }
    found_ = window.handle;
    return true;
}

WindowHandle FindRunningInstance() { return TFindQarn(nullptr, false).Find(); }

WindowHandle FindRunningAnsiInstance() { return TFindQarn(nullptr, true).Find(); }

bool SendSelectGroup(WindowHandle window, const char16_t* group_name) {
    return SendCopyDataTimeout(window, kCopySelectGroup, group_name, kSelectGroupTimeoutMs) != 0;
}

/*
 * Passes a message to the installed hook, or prints it to standard error and derives the answer
 * from the button flags. One lock guards the hook while it is copied or swapped.
 */
#include "foundation/message_box.h"

#include <cstdio>
#include <mutex>
#include <string>

#include "foundation/seams.h"
#include "foundation/strings.h"

namespace {

std::mutex g_hook_lock;
MessageBoxHook g_hook;

int DefaultAnswer(unsigned flags) {
    // The mask drops icon and default-button bits: 0x34 becomes 4, which answers No.
    switch (flags & kMbButtonMask) {
        case kMbOkCancel: case kMbYesNoCancel: return kIdCancel;
        case kMbYesNo: return kIdNo;
        default: return kIdOk;
    }
}

}  // namespace

QARN_SEAM("SetMessageBoxHook", [] {
    std::lock_guard<std::mutex> lock(g_hook_lock);
    return !g_hook;
});

MessageBoxHook SetMessageBoxHook(MessageBoxHook hook) {
    std::lock_guard<std::mutex> lock(g_hook_lock);
    MessageBoxHook old = std::move(g_hook);
    g_hook = std::move(hook);
    return old;
}

int ShowMessageBox(void* owner, const char16_t* text, const char16_t* caption, unsigned flags) {
    text = text ? text : u"";
    caption = caption ? caption : u"";
    MessageBoxHook hook;
    {
        std::lock_guard<std::mutex> lock(g_hook_lock);
        // The copy is called after the lock is released, so a hook may show another box or replace
        // itself without deadlock.
        hook = g_hook;
    }
    if (hook) return hook(owner, text, caption, flags);
    std::string line = U16ToUtf8(caption);
    if (!line.empty()) line += ": ";
    line += U16ToUtf8(text);
    std::fprintf(stderr, "%s\n", line.c_str());
    return DefaultAnswer(flags);
}

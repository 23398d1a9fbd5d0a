#include "foundation/clipboard.h"

#include <atomic>
#include <mutex>
#include <optional>

#include "foundation/seams.h"

namespace {

class LocalClipboard final : public ClipboardAccess {
public:
    bool GetText(void*, std::u16string* text) override {
        std::lock_guard<std::mutex> hold(mutex_);
        if (!text_) return false;
        *text = *text_;
        return true;
    }
    bool Empty(void*) override {
        std::lock_guard<std::mutex> hold(mutex_);
        text_.reset();
        return true;
    }
    bool SetText(void*, std::u16string_view text) override {
        std::lock_guard<std::mutex> hold(mutex_);
        text_ = std::u16string(text);
        return true;
    }

private:
    std::mutex mutex_;
    std::optional<std::u16string> text_;
};

LocalClipboard& Local() {
    static auto* local = new LocalClipboard;  // lives as long as the process
    return *local;
}

std::atomic<ClipboardAccess*> g_access{nullptr};

}  // namespace

QARN_SEAM("SetClipboardAccess", [] { return g_access.load() == nullptr; });

ClipboardAccess& Clipboard() {
    ClipboardAccess* a = g_access.load();
    return a ? *a : Local();
}

ClipboardAccess* SetClipboardAccess(ClipboardAccess* access) {
    ClipboardAccess* previous = g_access.exchange(access);
    return previous ? previous : &Local();
}

// FakeDesktop: an in-memory desktop for offscreen tests (and for a process
// without a display). It keeps a stacking list of windows; activating one
// makes it the foreground and raises it, maximising fills the work area.
// Tests set the fields directly.
//
// Threads: every call takes the object's mutex; tests change fields before
// other threads use it, or through the setters.
#pragma once

#include <mutex>

#include "platform/desktop.h"

class FakeDesktop : public Desktop {
public:
    struct Window {
        DesktopWindow id = 0;
        std::u16string title;
        uint32_t pid = 0;
        DesktopRect rect;
        bool visible = true;
        bool maximised = false;
    };

    // Adds a window on top of the others; answers its id.
    DesktopWindow AddWindow(const std::u16string& title, uint32_t pid, DesktopRect rect);
    void RemoveWindow(DesktopWindow window);
    void SetForeground(DesktopWindow window);
    void SetCursor(DesktopPoint point);
    void SetWorkArea(DesktopRect rect);
    // Bottom first, as X stacks them.
    std::vector<DesktopWindow> Stacking();
    Window Get(DesktopWindow window);

    DesktopWindow ForegroundWindow() override;
    std::u16string WindowTitle(DesktopWindow window) override;
    uint32_t WindowProcess(DesktopWindow window) override;
    DesktopWindow WindowAtPoint(DesktopPoint point) override;
    bool WindowRect(DesktopWindow window, DesktopRect* rect) override;
    bool IsWindow(DesktopWindow window) override;
    DesktopPoint CursorPos() override;
    DesktopRect WorkArea() override;
    std::vector<DesktopWindow> WindowsOfProcess(uint32_t pid) override;
    bool ActivateWindow(DesktopWindow window) override;
    bool PlaceWindowBelow(DesktopWindow window, DesktopWindow above) override;
    bool RaiseWindow(DesktopWindow window) override;
    bool MaximiseWindow(DesktopWindow window) override;

private:
    Window* FindLocked(DesktopWindow window);

    std::mutex lock_;
    std::vector<Window> windows_;  // bottom first
    DesktopWindow foreground_ = 0;
    DesktopWindow next_id_ = 0x1000;
    DesktopPoint cursor_;
    DesktopRect work_area_{0, 0, 1920, 1040};
};

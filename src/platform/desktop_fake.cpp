/*
 * Plays a window manager in memory, with one vector as the whole stacking order: its last element
 * is the top window. Raising or restacking moves an entry within the vector, and the hit test
 * reads it from the back. Each method here but FindLocked takes lock_ for its whole run, so none
 * of them may call another that does. Requests have taken full effect when the call returns,
 * unlike those sent to a real window manager.
 */
#include "platform/desktop_fake.h"

#include <algorithm>

// The pointer aims into windows_, so it is good only while the lock is held and until the vector
// is changed. An id of 0 finds nothing, as ids start at 0x1000.
FakeDesktop::Window* FakeDesktop::FindLocked(DesktopWindow window) {
    for (Window& w : windows_) {
        if (w.id == window) return &w;
    }
    return nullptr;
}

DesktopWindow FakeDesktop::AddWindow(const std::u16string& title, uint32_t pid, DesktopRect rect) {
    std::lock_guard<std::mutex> guard(lock_);
    Window w;
    w.id = next_id_++;
    w.title = title;
    w.pid = pid;
    w.rect = rect;
    windows_.push_back(w);
    return w.id;
}

void FakeDesktop::RemoveWindow(DesktopWindow window) {
    std::lock_guard<std::mutex> guard(lock_);
    windows_.erase(std::remove_if(windows_.begin(), windows_.end(), [&](const Window& w) { return w.id == window; }),
                   windows_.end());
    // No other window is promoted: the foreground becomes 0, none, until it is set again.
    if (foreground_ == window) foreground_ = 0;
}

void FakeDesktop::SetForeground(DesktopWindow window) {
    std::lock_guard<std::mutex> guard(lock_);
    foreground_ = window;
}

void FakeDesktop::SetCursor(DesktopPoint point) {
    std::lock_guard<std::mutex> guard(lock_);
    cursor_ = point;
}

void FakeDesktop::SetWorkArea(DesktopRect rect) {
    std::lock_guard<std::mutex> guard(lock_);
    work_area_ = rect;
}

std::vector<DesktopWindow> FakeDesktop::Stacking() {
    std::lock_guard<std::mutex> guard(lock_);
    std::vector<DesktopWindow> ids;
    for (const Window& w : windows_) ids.push_back(w.id);
    return ids;
}

FakeDesktop::Window FakeDesktop::Get(DesktopWindow window) {
    std::lock_guard<std::mutex> guard(lock_);
    Window* w = FindLocked(window);
    return w ? *w : Window();
}

DesktopWindow FakeDesktop::ForegroundWindow() {
    std::lock_guard<std::mutex> guard(lock_);
    return foreground_;
}

std::u16string FakeDesktop::WindowTitle(DesktopWindow window) {
    std::lock_guard<std::mutex> guard(lock_);
    Window* w = FindLocked(window);
    return w ? w->title : std::u16string();
}

uint32_t FakeDesktop::WindowProcess(DesktopWindow window) {
    std::lock_guard<std::mutex> guard(lock_);
    Window* w = FindLocked(window);
    return w ? w->pid : 0;
}

DesktopWindow FakeDesktop::WindowAtPoint(DesktopPoint point) {
    std::lock_guard<std::mutex> guard(lock_);
    for (auto it = windows_.rbegin(); it != windows_.rend(); ++it) {
        if (it->visible && it->rect.Contains(point.x, point.y)) return it->id;
    }
    return 0;
}

bool FakeDesktop::WindowRect(DesktopWindow window, DesktopRect* rect) {
    std::lock_guard<std::mutex> guard(lock_);
    Window* w = FindLocked(window);
    if (!w) return false;
    *rect = w->rect;
    return true;
}

bool FakeDesktop::IsWindow(DesktopWindow window) {
    std::lock_guard<std::mutex> guard(lock_);
    return FindLocked(window) != nullptr;
}

DesktopPoint FakeDesktop::CursorPos() {
    std::lock_guard<std::mutex> guard(lock_);
    return cursor_;
}

DesktopRect FakeDesktop::WorkArea() {
    std::lock_guard<std::mutex> guard(lock_);
    return work_area_;
}

std::vector<DesktopWindow> FakeDesktop::WindowsOfProcess(uint32_t pid) {
    std::lock_guard<std::mutex> guard(lock_);
    std::vector<DesktopWindow> ids;
    for (const Window& w : windows_) {
        if (w.pid == pid) ids.push_back(w.id);
    }
    return ids;
}

bool FakeDesktop::ActivateWindow(DesktopWindow window) {
    std::lock_guard<std::mutex> guard(lock_);
    auto it = std::find_if(windows_.begin(), windows_.end(), [&](const Window& w) { return w.id == window; });
    if (it == windows_.end()) return false;
    // Copied before the erase, which ends the element; pushing the copy back puts it on top.
    Window w = *it;
    w.visible = true;
    windows_.erase(it);
    windows_.push_back(w);
    foreground_ = window;
    return true;
}

bool FakeDesktop::PlaceWindowBelow(DesktopWindow window, DesktopWindow above) {
    std::lock_guard<std::mutex> guard(lock_);
    auto it = std::find_if(windows_.begin(), windows_.end(), [&](const Window& w) { return w.id == window; });
    // All checks come before the erase, so a refused call leaves the stack as it was.
    if (it == windows_.end() || window == above || !FindLocked(above)) return false;
    Window w = *it;
    windows_.erase(it);
    // Looked up after the erase, which shifts later elements and voids iterators. The insert goes
    // in front of this position, one place lower: with 1, 2, 3 from the bottom, placing 3 below 1
    // gives 3, 1, 2.
    auto at = std::find_if(windows_.begin(), windows_.end(), [&](const Window& x) { return x.id == above; });
    windows_.insert(at, w);
    return true;
}

bool FakeDesktop::RaiseWindow(DesktopWindow window) {
    std::lock_guard<std::mutex> guard(lock_);
    auto it = std::find_if(windows_.begin(), windows_.end(), [&](const Window& w) { return w.id == window; });
    if (it == windows_.end()) return false;
    // Foreground and visibility stay as they are, which is the difference from ActivateWindow.
    Window w = *it;
    windows_.erase(it);
    windows_.push_back(w);
    return true;
}

bool FakeDesktop::MaximiseWindow(DesktopWindow window) {
    std::lock_guard<std::mutex> guard(lock_);
    Window* w = FindLocked(window);
    if (!w) return false;
    w->maximised = true;
    // The former rectangle is not kept, and a later SetWorkArea does not resize the window.
    w->rect = work_area_;
    return true;
}

// THookKeyBuffer: the text typed in other programs, as the keyboard hook
// reports their keys to the main window in its report-all mode. Each key
// answers what the window does with its word input: search the buffer,
// clear the input, run its Esc handling, or nothing.
//
// Virtual-key codes and the hook's modifier mask (1 Shift, 2 Ctrl, 4 Alt,
// 64 Caps Lock). Invariant: the buffer holds at most kCapacity characters;
// a key beyond that drops the buffer's first word first.
//
// Threads: GUI thread only.
#pragma once

#include <string>

class THookKeyBuffer {
public:
    static constexpr size_t kCapacity = 1024;
    static constexpr int kShift = 1;
    static constexpr int kCtrl = 2;
    static constexpr int kAlt = 4;
    static constexpr int kCapsLock = 64;

    enum class Action { kNone, kSearch, kClear, kEsc };

    Action Key(int virtualKey, int mask);
    // What kSearch puts into the word input (may be empty).
    const std::u16string& Text() const { return text_; }
    void Clear() { text_.clear(); }

private:
    std::u16string text_;
};

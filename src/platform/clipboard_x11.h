// The X11 CLIPBOARD selection as the clipboard capture uses it: a thread
// with an X connection of its own watches the selection's owner (XFixes
// SetSelectionOwner notifies) and reads the text on request, bounded in
// time and size, so that a hung or hostile owner never blocks the caller
// longer than the time-out and never makes it copy more than it asked for.
//
// A read converts CLIPBOARD to UTF8_STRING (STRING, Latin-1, when the owner
// offers no UTF-8) into a property of the thread's own window. Each read
// uses the next of four properties, so that the late answer of an owner
// that missed its time-out is never taken for the answer to a later read.
// A transfer in INCR steps (texts far above every limit of the capture)
// counts as no text.
//
// Ownership: the watcher owns its thread, its display connection and its
// window; the destructor stops the thread (it never waits on an owner).
// Threads: ReadText and the destructor from any thread, one read at a time
// (further readers wait for the first); `on_change` runs on the watcher's
// thread.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

// The clipboard as a reader of its text.
class ClipboardReader {
public:
    virtual ~ClipboardReader() = default;
    // The clipboard's text. With `refuse_longer`, a text of more than
    // `max_units` UTF-16 units answers false; otherwise it is cut to them
    // (never inside a surrogate pair). False when there is no text.
    virtual bool ReadText(std::u16string* text, size_t max_units, bool refuse_longer) = 0;
};

class X11ClipboardWatcher : public ClipboardReader {
public:
    static constexpr int kDefaultTimeoutMs = 500;

    // Null when the display cannot be opened or has no XFixes.
    static std::unique_ptr<X11ClipboardWatcher> Open(const char* display_name, std::function<void()> on_change);
    ~X11ClipboardWatcher() override;

    bool ReadText(std::u16string* text, size_t max_units, bool refuse_longer) override;
    void SetTimeoutMs(int ms);

    struct Impl;

private:
    explicit X11ClipboardWatcher(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

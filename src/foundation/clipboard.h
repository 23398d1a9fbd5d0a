// ClipboardAccess: the seam through which the foundation's clipboard text
// files (TCBIFile, TCBOFile) reach the clipboard. The engine side has no
// display, so the default is a process-local text store; the application
// installs an implementation over the desktop clipboard at start-up, and
// tests install their own.
//
// Owner: an opaque window handle of the caller (may be null), passed on.
// Threads: the default store is safe from any thread; SetClipboardAccess is
// meant for start-up and tests.
#pragma once

#include <string>
#include <string_view>

class ClipboardAccess {
public:
    virtual ~ClipboardAccess() = default;
    // The clipboard's Unicode text; false when the clipboard cannot be
    // opened or holds no text.
    virtual bool GetText(void* owner, std::u16string* text) = 0;
    // Empties the clipboard; false when it cannot be opened.
    virtual bool Empty(void* owner) = 0;
    // Replaces the clipboard's content by the text.
    virtual bool SetText(void* owner, std::u16string_view text) = 0;
};

// The instance in use; never null.
ClipboardAccess& Clipboard();
// Installs `access` (null: the default store) and answers the previous one.
ClipboardAccess* SetClipboardAccess(ClipboardAccess* access);

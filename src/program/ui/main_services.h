// What the main window's message handlers ask of parts of the program that
// install themselves later: the clipboard capture, the hot-key set, the
// pop-up search, the per-conversation dictionary state of the inter-process
// interface (DdeDicMan), word editing and the dialogs, dropped-file import,
// sound playback and the backing files of shared dictionaries. Each service has an inert default - nothing shown,
// nothing imported, nothing played, every dictionary up to date - so the
// handlers answer as their callers expect whatever is installed.
//
// Threads: set at start-up (or by a test) before the main window exists;
// called on the GUI thread.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/winmsg.h"

class Japa;
class MultiQarn;

// The clipboard capture as the main window drives it. Mode bit 0x1 is the
// automatic clipboard search.
class IClipCapture {
public:
    virtual ~IClipCapture() = default;
    virtual int GetMode() = 0;
    virtual void SetMode(int mode) = 0;
    // Automatic search on, results to `target` (0 main window, 0x400 the
    // pop-up, 0x20 the Popup Search Window).
    virtual void SetAutoMode(int target) = 0;
    virtual void CaptureOnce(int target) = 0;
    // The clipboard's text; false when it holds none.
    virtual bool ReadText(std::u16string* text) = 0;
    virtual void OnClipboardChange() = 0;
    virtual void ProcessQueued() = 0;
};

// The pop-up state of one conversation of the inter-process interface,
// bound to a dictionary group; shared between the main window and the
// DDE service (hence held by shared_ptr).
class DdeDicMan {
public:
    virtual ~DdeDicMan() = default;
    // `sender`: the window the request came from (0: the foreground one),
    // whose rectangle bounds a pop-up placed at the pointer.
    virtual void PopupSearch(const std::u16string& text, WindowHandle sender) = 0;
    virtual void PopupSearch2(const std::u16string& text, WindowHandle sender) = 0;
    virtual void PopupSearch3(const std::u16string& text, WindowHandle sender) = 0;
    // "x,y" sets the position of the following pop-ups; any other text clears it.
    virtual void SetPopupPoint(const std::u16string& text) = 0;
    virtual void PopupSearchConfig(const std::u16string& options) = 0;
    virtual void PopupSearchDialog() = 0;
    virtual void SetSourceUrl(const std::u16string& url) = 0;
    virtual void SetSpellText(const std::u16string& text) = 0;
    // The position of the next word no dictionary holds, -1 when none.
    virtual int SpellCheck() = 0;
};

// What the pop-up request of the inter-process interface carries (0x802C).
struct PopupRequest {
    std::u16string text;
    int x = -1;  // -1: no position
    int y = -1;
    uint32_t flags = 0;
};

// The pop-up request record that the inter-process interface fills before
// it posts 0x802C (process-wide, GUI thread).
PopupRequest& PendingPopupRequest();

struct MainWindowServices {
    IClipCapture* capture = nullptr;  // null: the window's own mode-keeping stand-in
    // The group name stored for hot key n (0 to 3); empty when none.
    std::function<std::u16string(int n)> hotkey_group_name;
    std::function<void(WindowHandle host)> set_host64_window;
    std::function<void(const std::u16string& wave_file)> play_sound;
    std::function<void()> show_clip_history;
    std::function<void(const std::u16string& text)> send_text_to_popup_window;
    // Pop-up search: whether a text may be looked up, and the launchers
    // (kind 256 the whole text, 257 its first word, 258 the sentence).
    std::function<bool(const std::u16string& text)> can_popup_search;
    std::function<void(int kind, const PopupRequest& request, intptr_t callback)> launch_popup;
    // A new pop-up state for the group; null when there is no DDE service.
    std::function<std::shared_ptr<DdeDicMan>(MultiQarn* group)> new_dde_dic_man;
    // Import of one dropped file; true when it was taken.
    std::function<bool(const std::u16string& path)> import_dropped_file;
    std::function<void(int flag)> edit_current_entry;
    std::function<void(int kind)> show_options_dialog;
    std::function<void(int dictionary)> ev_dic_edit;
    // Brings dictionary n's backing files up to date (a shared internet
    // dictionary's local copy); true when it succeeded.
    std::function<bool(MultiQarn& group, int n)> update_backing_files;
    // The view's history: one step back or forward.
    std::function<void(bool forward)> view_step;
};

// Replaces the services (unset members keep their inert defaults).
void SetMainWindowServices(const MainWindowServices& services);
const MainWindowServices& GetMainWindowServices();

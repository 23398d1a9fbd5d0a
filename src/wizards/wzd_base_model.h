// TWzdBaseModel: the part of a wizard that decides. It owns the wizard's
// navigation state (current page, navigation flags), answers which page
// comes next, back or on Skip, checks a page before it is left, and tells the
// dialog what to show through the small WzdHost interface, so that a
// model's page graph and checks run without any window.
//
// Invariants: CurPage is negative exactly when no page is shown; after every
// SetPage the flags are back, next and cancel on, finish and skip off; the
// button state is 0 while no page is shown.
//
// Ownership: the host (the dialog) owns the model; the model keeps a plain
// pointer back to it. Threads: GUI thread only.
#pragma once

#include <cstdint>

#include "foundation/strings.h"

// What a model needs of the window that shows it.
class WzdHost {
public:
    virtual ~WzdHost() = default;
    // Hides `old_page` (when not negative) and shows `new_page` (when not
    // negative); applies the model's buttons in between.
    virtual void ShowPage(int old_page, int new_page) = 0;
    // Applies button-state bits to the buttons of the current frame; nothing
    // when no frame is current.
    virtual void ApplyButtons(uint32_t state) = 0;
    virtual bool HasCurrentFrame() const = 0;
    virtual void SetResultText(const char16_t* text) = 0;
    virtual void SetResultDetail(const char16_t* text) = 0;
    // The owner window handed to message boxes and help (may be null).
    virtual void* WindowHandle() = 0;
};

struct WzdPageEntry {
    int32_t page;
    int32_t helpTopic;
};

enum : uint32_t {
    WZF_BACK = 0x01,
    WZF_NEXT = 0x02,
    WZF_FINISH = 0x08,
    WZF_CANCEL = 0x10,
    WZF_SKIP = 0x20,
};
enum : uint32_t {
    WZB_BACK = 0x01,
    WZB_NEXT = 0x02,
    WZB_HELP = 0x04,
    WZB_FINISH = 0x08,
    WZB_CANCEL = 0x10,
    WZB_SKIP = 0x20,
};

class TWzdBaseModel {
public:
    // `table` ends with a row whose page is negative; it outlives the model.
    TWzdBaseModel(WzdHost* host, const WzdPageEntry* table);
    virtual ~TWzdBaseModel() = default;
    TWzdBaseModel(const TWzdBaseModel&) = delete;
    TWzdBaseModel& operator=(const TWzdBaseModel&) = delete;

    virtual bool CanNext(int page);
    virtual bool CanBack(int page);
    virtual void PageChanged() {}
    virtual void SetPage(int page);
    virtual int GetNextPage() = 0;
    virtual int GetSkipPage() { return -1; }
    virtual int GetBackPage() = 0;
    virtual uint32_t GetButtonState();
    virtual bool CanCancel() { return true; }
    virtual void Cancelled() {}

    void GoNext();
    void GoSkip();
    void GoBack();
    void SetFinishMode(bool on);
    // Sets or clears one navigation flag; refreshes the buttons when it changed.
    void SetFlag(uint32_t flag, bool on);
    void UpdateButtons();
    void ShowHelp();
    const WzdPageEntry* FindPageEntry(int page) const;
    int GetHelpTopic() const;

    bool Confirm(const char16_t* text);
    bool Confirm(uint32_t text_id);
    int MsgBox(const char16_t* text, unsigned flags);
    int MsgBox(uint32_t text_id, unsigned flags);
    void Inform(const char16_t* text);
    void Inform(uint32_t text_id);
    void ErrorBox(const char16_t* text);
    void ErrorBox(uint32_t text_id);
    void SetResultText(const char16_t* text);
    void SetResultText(uint32_t text_id);
    void SetResultDetail(const char16_t* text);

    // The dialog that takes the model attaches itself here.
    void SetHost(WzdHost* host) { host_ = host; }
    WzdHost* GetDialog() const { return host_; }
    void* GetWindowHandle() const { return host_ ? host_->WindowHandle() : nullptr; }

    int CurPage = 0;
    uint32_t Flags = WZF_BACK | WZF_NEXT | WZF_CANCEL;

protected:
    WzdHost* host_;
    const WzdPageEntry* pageTable_;
};

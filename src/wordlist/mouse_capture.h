// The word list's mouse layer: TMouseViewIF is the view interface of the
// shared state machine over one page (Squre), TMouseCapture the page's
// capture (a text selection inside one field of one entry, a selected
// object, a pressed mark icon, right presses, double clicks), and TAutoLink
// the one link or dictionary word offered under the pointer.
//
// Selection fields of the capture, as the page reads them: `item` the
// selection's line (relative to the page's top, shifted when the list
// scrolls), `anchor`/`end` the character range in the field, `part` the
// area (-1 none; 2 headword, 3 pronunciation, 4 level, 5 translation, 6
// example; 15 the line is chosen but no area yet; 16 + n object n).
//
// The offer: line -1 or area -1 means none; link -1 an automatic word
// (its band is drawn), else the index of one of the entry's own links (no
// band). Inverting the band twice removes it.
//
// Ownership: the page owns its capture; the capture embeds its view
// interface and its offer, and borrows the page.
// Threads: GUI thread only.
#pragma once

#include <memory>
#include <vector>

#include "render/hyper_link.h"
#include "wordlist/mouse_capture_common.h"
#include "wordlist/squre.h"

class TMouseCapture;

// Timer ids of the page's links and hover pop-ups.
inline constexpr int kTimerLinkStart = 143;
inline constexpr int kTimerHoverCheck = 144;
inline constexpr int kTimerLinkConfirm = 145;
inline constexpr int kTimerHoverPress = 146;
inline constexpr int kTimerHoverCtrlUp = 147;

class TMouseViewIF : public TMouseViewIFCommon {
public:
    explicit TMouseViewIF(Squre* page) : page(page) {}

    bool HitTest(int item, TMouseHitInfo* hit) override;
    int HitArea(int x, int y, int mask, DrawRect* rect) override;
    void ItemSelected(int item) override;
    JLink* GetObject(int item, int index) override;
    void RedrawObject(int item, int index) override;
    // An object that asked to be activated is edited in place.
    void ActivateObject(int item, int index) override;
    const char16_t* GetItemText(int item) override;
    void OpenObject(int item, int index, int flag) override;
    // A right press an object took: its menu at the press's point.
    void ObjectPressed(JLink* object, int x, int y) override;
    DrawContext* BeginDraw() override;
    void EndDraw() override;
    void InvalidateItem(int item) override;
    void InvertButton(int id, int flags, const DrawRect& rect) override;
    void InvertRect(const DrawRect& rect, const DrawRect* rect2, int flags) override;
    int LinkAt(int item, int x, int y) override;
    bool SetTimer(int id, int milliseconds) override;
    void KillTimer(int id) override;
    void SetCursor(int kind) override;
    QObject* GetWindowHandle() override;
    bool AutoLinkEnabled() override;

    Squre* page;

private:
    // One drawing scope of the page per BeginDraw not yet ended.
    std::vector<std::unique_ptr<Squre::DrawScope>> scopes_;
};

class TAutoLinkCommon {
public:
    virtual ~TAutoLinkCommon() = default;
};

class TAutoLink : public TAutoLinkCommon {
public:
    TAutoLink(TMouseViewIF* view, TMouseCapture* capture) : view(view), capture(capture) {}

    bool HasOffer() const { return line >= 0 && area >= 0; }
    void Clear() { area = -1; }
    // Shows the offer under the point again and arms the confirming timer
    // (145; at once unless `delayed`). 0 without an offer.
    int Offer(int x, int y, int keys, bool delayed);
    // Timer 143 at 1 ms for the link, whose owner value and point are kept.
    void Start(const THyperLink& offered, int x, int y);
    // A click: follows the offer, or a link under the point; true when it
    // was handled.
    bool Click(int x, int y, int keys);
    // -2 as link or start matches anything.
    bool IsSame(int atLine, int atArea, int atLink, int atStart) const;
    // Inverts the offered range's band (draws or removes it).
    void Redraw();

    TMouseViewIF* view;
    TMouseCapture* capture;
    int line = -1;
    int area = -1;
    int link = -1;
    int start = 0;
    int end = 0;
    int linkValue = 0;
    bool started = false;
    int pointX = 0;
    int pointY = 0;
    THyperLink record;
};

class TMouseCapture : public TMouseCaptureCommon {
public:
    explicit TMouseCapture(Squre* page);

    void ResetSelection() override { EndSelection(); }
    void OnPendingTimer() override;
    void ExtendSelection(int x, int y) override;
    void ButtonPressed(int code, const DrawRect& rect) override;
    void ObjectPressBegins(int item, const TMouseHitInfo& hit, bool flag) override {}
    void StepUp(int area) override;
    void StepDown(int area) override;
    void Clicked(int x, int y, int keys, int value) override;
    void Hover(int x, int y, int keys, int code) override;
    int ClickValue() override { return 0; }

    // The selection redrawn unselected and forgotten; open object edits end.
    void EndSelection();
    // A new moving end: only the difference is inverted.
    void SetSelectionEnd(int position);
    void RButtonDown(int x, int y, int keys);
    void RButtonUp(int x, int y, int keys);
    void DoubleClick(int x, int y, int keys);
    bool IsWordLinkOffer() const;
    void StartHoverTimer();
    // The selection band of line `line` drawn again after a paint.
    void RedrawSelection(int line);
    bool ValidSelection() const;

    TMouseViewIF viewIF;
    // The hit test of the press that began the selection (the moves
    // overwrite `hit`): the anchor of the drag's selection rules.
    Draw4PosInfo pressRecord;
    TAutoLink autoLink;
    Squre* page;

private:
    // Inverts the band between two ends of the selection.
    void InvertRange(int from, int oldTo, int newTo);
};

// TPopupMouse: the word capture over a pop-up's entry frame, the shared
// mouse state machine of the entry views over TPopupMouseViewIF. The frame
// passes every move, press and release to it first and treats the mouse as
// held while it is not idle. Only attached objects the frame's hit test
// reports take part (no text selection in a pop-up); a press anywhere else
// goes back to idle at once and the frame handles it (links, forwarding).
//
// Ownership: the frame owns the capture, which holds the view interface.
// Threads: GUI thread only.
#pragma once

#include <QPoint>

#include "wordlist/mouse_capture_common.h"

class TJapaFrame;

class TPopupMouseViewIF : public TMouseViewIFCommon {
public:
    explicit TPopupMouseViewIF(TJapaFrame* frame) : frame_(frame) {}

    bool HitTest(int item, TMouseHitInfo* hit) override;
    int HitArea(int x, int y, int mask, DrawRect* rect) override;
    JLink* GetObject(int item, int index) override;
    void RedrawObject(int item, int index) override;
    void ActivateObject(int, int) override {}
    const char16_t* GetItemText(int) override { return u""; }
    void OpenObject(int item, int index, int flag) override;
    void ObjectPressed(JLink*, int, int) override {}
    DrawContext* BeginDraw() override;
    void EndDraw() override;
    void InvalidateItem(int item) override;
    int LinkAt(int item, int x, int y) override;
    void SetCursor(int kind) override;
    QObject* GetWindowHandle() override;

private:
    TJapaFrame* frame_;
};

class TPopupMouse : public TMouseCaptureCommon {
public:
    explicit TPopupMouse(TJapaFrame* frame);

    void ResetSelection() override {}
    void OnPendingTimer() override {}
    void ExtendSelection(int, int) override {}
    void ObjectPressBegins(int, const TMouseHitInfo&, bool) override {}
    int ClickValue() override { return 0; }

    // The frame's input; each answers whether the capture holds the mouse.
    bool Move(const QPoint& p, int keys);
    bool Down(const QPoint& p, int keys);
    bool Up(const QPoint& p, int keys);
    bool Holding() const { return !IsIdle(); }

private:
    TPopupMouseViewIF viewIF_;
};

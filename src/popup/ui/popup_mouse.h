// TPopupMouse: the word capture over a pop-up's entry frame. It takes the
// frame's mouse input first; while it holds the mouse (a capture gesture
// in progress) the frame does nothing else with that input.
//
// Threads: GUI thread only.
#pragma once

#include <QPoint>

class TJapaFrame;

class TPopupMouse {
public:
    explicit TPopupMouse(TJapaFrame* frame) : frame_(frame) {}
    virtual ~TPopupMouse() = default;

    // Each answers whether the capture holds the mouse after the input.
    virtual bool MouseMove(const QPoint&) { return false; }
    virtual bool MouseDown(const QPoint&) { return false; }
    virtual bool MouseUp(const QPoint&) { return false; }
    virtual bool Holding() const { return false; }

protected:
    TJapaFrame* frame_;
};

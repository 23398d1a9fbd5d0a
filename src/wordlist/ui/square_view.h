// TSquareView: the window of one page of the word list: a paint box
// ("PaintBox") that shows the view's backing image and a vertical scroll
// bar 17 pixels wide ("ScrBar"). It hands paint, mouse, scroll-bar, resize,
// timer, gesture and posted command messages to the page's engine (an
// SquViewHandler, normally the page's Squre) and offers the engine the
// services of TSquareViewIF.
//
// Drawing: everything is drawn into the backing QImage, which always has
// the paint box's size. The counted device context is a DrawContext over
// that image: the first AcquireDC opens a QPainter on it, nested users
// share that painter, and the release that brings the count back to 0 ends
// it and shows what was drawn. A paint event first lets the engine paint
// the parts that were invalidated (InvalidatePaintBox, uncovered strips of
// ScrollContents, a new size), on the same counted context with the
// event's rectangle as clip, then shows the image; drawing done outside
// paint events is only shown.
//
// Messages (in-process AppMessages to the view): menu commands 0x0111 with
// a high word of 0 in wParam, timers 0x0113, object notifications 0x0622,
// double clicks 0x0800 (wParam 8 while Ctrl was down; the pointer position
// is read when it is handled), key commands 0x8201 and character commands
// 0x8203. Window timers are single-shot QTimers, one per id, owned by the
// view, so a timer of a view that is gone never fires.
//
// Ownership: the view owns its children, its timers and the last pop-up
// menu; the page interface and the handler are borrowed and must outlive
// the view or be detached first.
// Threads: GUI thread only.
#pragma once

#include <QImage>
#include <QPainter>
#include <QPointer>
#include <QRegion>
#include <QWidget>

#include <map>
#include <memory>

#include "render/draw_context.h"
#include "wordlist/gestures.h"
#include "wordlist/squ_view_if.h"

class QMenu;
class QScrollBar;
class QTimer;
class TSquareIF;
class TSquareView;

inline constexpr uint32_t kMsgCommand = 0x0111;
inline constexpr uint32_t kMsgTimer = 0x0113;
inline constexpr uint32_t kMsgOleNotify = 0x0622;
inline constexpr uint32_t kMsgDoubleClick = 0x0800;
inline constexpr uint32_t kMsgKeyCommand = 0x8201;
inline constexpr uint32_t kMsgCharCommand = 0x8203;
// A pinch's finger distance is its scale factor times this spread, which Qt
// does not report.
inline constexpr int kPinchSpread = 200;

class TSquarePaintBox : public QWidget {
    Q_OBJECT
public:
    explicit TSquarePaintBox(TSquareView* view);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    // Left and right buttons to the engine; other buttons are ignored.
    void MouseButton(QMouseEvent* event, bool down);

    TSquareView* view_;
};

class TSquareView : public QWidget, public TSquareViewIF {
    Q_OBJECT
public:
    explicit TSquareView(QWidget* owner, TSquareIF* page = nullptr);
    ~TSquareView() override;

    void Attach(TSquareIF* page) { page_ = page; }
    TSquareIF* Page() const { return page_; }
    void SetHandler(SquViewHandler* handler) { handler_ = handler; }
    SquViewHandler* Handler() const { return handler_; }

    TSquarePaintBox* PaintBox() const { return paint_box_; }
    QScrollBar* ScrBar() const { return scroll_bar_; }
    const QImage& Image() const { return image_; }
    int DCUses() const { return dc_uses_; }
    // The menu shown last (owned by the view), null before the first.
    QMenu* CurrentMenu() const { return menu_.get(); }
    bool TimerActive(int id) const;

    // TSquareViewIF.
    int ClientWidth() const override;
    int ClientHeight() const override;
    DrawContext* AcquireDC() override;
    bool ReleaseDC() override;
    void InvalidatePaintBox() override;
    void SetPointerShape(int shape) override;
    void SetBackgroundColor(COLORREF color) override;
    void SetHintText(const char16_t* text) override;
    int GetScrollPos(int bar) const override;
    void SetScrollPos(int bar, int position) override;
    void SetScrollRange(int bar, int minimum, int maximum) override;
    void ShowScrollBar(int bar, bool show) override;
    void ScrollContents(int dx, int dy) override;
    void SetTimer(int id, int milliseconds) override;
    void KillTimer(int id) override;
    void ShowPopupMenu(const SquMenu& menu, int x, int y) override;
    QObject* Window() override { return this; }
    bool ScreenToClient(int* x, int* y) override;
    bool ClientToScreen(int* x, int* y) override;

    // Gesture steps as Qt's pinch (its total scale factor) and pan (its
    // offset from the start) report them.
    void HandlePinch(Qt::GestureState state, qreal total_scale);
    void HandlePan(Qt::GestureState state, QPointF offset, int dpi);

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    friend class TSquarePaintBox;

    void PaintBoxPaint(const QRect& rect, QPainter& screen);
    void PaintBoxResized();
    void PaintBoxDblClick(Qt::KeyboardModifiers modifiers);
    void ScrBarScroll(int action);
    intptr_t Dispatch(uint32_t code, uintptr_t wparam, intptr_t lparam);
    // Makes the image the paint box's size (filled, all of it invalid).
    void EnsureImage();
    bool BeginPainter();
    void EndPainter();
    COLORREF Background() const;

    TSquareIF* page_ = nullptr;
    SquViewHandler* handler_ = nullptr;
    TSquarePaintBox* paint_box_ = nullptr;
    QScrollBar* scroll_bar_ = nullptr;
    QImage image_;
    QPainter painter_;
    DrawContext dc_;
    int dc_uses_ = 0;
    QRegion invalid_;
    COLORREF back_color_ = 0xFFFFFFFF;
    std::unique_ptr<QMenu> menu_;
    std::map<int, QTimer*> timers_;
    ZoomGesture zoom_;
    PanGesture pan_;
};

/*
 * Keeps the page as an off-screen image, copies it to the paint box, and passes input to the
 * handler. The region invalid_ records which parts of the image are stale; a paint event has the
 * handler redraw those before the copy. Drawing code borrows one shared context through AcquireDC
 * and ReleaseDC, which count their uses so that calls may nest. Whatever replaces or shifts the
 * image must end the active painter first and restore its state afterwards. Mouse, scroll bar,
 * timer and gesture events go to the handler directly, while menu commands and double clicks come
 * back as messages through Dispatch. Without a handler, input is dropped.
 */
#include "wordlist/ui/square_view.h"

#include <QCursor>
#include <QGestureEvent>
#include <QHBoxLayout>
#include <QMenu>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPanGesture>
#include <QPinchGesture>
#include <QScrollBar>
#include <QTimer>

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "foundation/ui/control_helpers.h"
#include "platform/ui/app_message.h"
#include "wordlist/ui/squ_qmenu.h"
#include "wordlist/view_colors.h"

namespace {

constexpr int kScrollBarWidth = 17;

// QRect's right and bottom are the last pixels inside, while DrawRect's edges lie one past them: a
// 30 by 40 rectangle at (10, 20) becomes {10, 20, 40, 60}.
DrawRect ToDrawRect(const QRect& r) { return DrawRect{r.left(), r.top(), r.right() + 1, r.bottom() + 1}; }

// The painter state that drawing code leaves between calls.
struct PainterState {
    QFont font;
    bool clipping = false;
    QRegion clip;
    QPainter::RenderHints hints;

    // Only font, clip and render hints are carried over; pen, brush and transform start again at
    // Qt's defaults.
    void Save(const QPainter& p) {
        font = p.font();
        clipping = p.hasClipping();
        if (clipping) clip = p.clipRegion();
        hints = p.renderHints();
    }
    // Expects a freshly begun painter, which has no clip, so there is nothing to remove when none
    // was saved.
    void Restore(QPainter& p) const {
        p.setFont(font);
        p.setRenderHints(hints);
        if (clipping) p.setClipRegion(clip);
    }
};

// Moves the pixels of a 32-bit image by (dx, dy); both smaller than the
// image in magnitude.
void MovePixels(QImage& image, int dx, int dy) {
    const int w = image.width(), h = image.height();
    const qsizetype bpl = image.bytesPerLine();
    uchar* bits = image.bits();
    // Bytes kept per row, at four bytes a pixel. With width 100 and dx -10, 360 bytes move from
    // byte 40 to byte 0.
    const int n = (w - std::abs(dx)) * 4;
    const int src_x = dx < 0 ? -dx * 4 : 0, dst_x = dx > 0 ? dx * 4 : 0;
    auto row = [&](int dst_y) {
        const int src_y = dst_y - dy;
        // With dy 0 source and target overlap within one row, which memmove allows and memcpy does
        // not.
        std::memmove(bits + dst_y * bpl + dst_x, bits + src_y * bpl + src_x, static_cast<size_t>(n));
    };
    // Rows are copied in the order that reads each source before it is overwritten. With height
    // 100 and dy 10, row 99 takes row 89 first and row 10 takes row 0 last; moving up runs the
    // other way.
    if (dy > 0) {
        for (int y = h - 1; y >= dy; --y) row(y);
    } else {
        for (int y = 0; y < h + dy; ++y) row(y);
    }
}

}  // namespace

TSquarePaintBox::TSquarePaintBox(TSquareView* view) : QWidget(view), view_(view) {
    setObjectName(QStringLiteral("PaintBox"));
    // Qt then does not erase the box before a paint, so paintEvent must cover the whole exposed
    // rectangle itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
}

void TSquarePaintBox::paintEvent(QPaintEvent* event) {
    QPainter screen(this);
    view_->PaintBoxPaint(event->rect(), screen);
}

void TSquarePaintBox::resizeEvent(QResizeEvent*) { view_->PaintBoxResized(); }

void TSquarePaintBox::MouseButton(QMouseEvent* event, bool down) {
    SquViewHandler* h = view_->Handler();
    if (!h) return;
    // buttons() holds the buttons still down, so on a release the released one is missing from the
    // flags; button() names the one that changed.
    const int keys = ShiftStateToKeyFlag(event->modifiers(), event->buttons());
    const QPoint p = event->position().toPoint();
    if (event->button() == Qt::LeftButton)
        down ? h->LButtonDown(keys, p.x(), p.y()) : h->LButtonUp(keys, p.x(), p.y());
    else if (event->button() == Qt::RightButton)
        down ? h->RButtonDown(keys, p.x(), p.y()) : h->RButtonUp(keys, p.x(), p.y());
}

void TSquarePaintBox::mousePressEvent(QMouseEvent* event) { MouseButton(event, true); }

void TSquarePaintBox::mouseMoveEvent(QMouseEvent* event) {
    if (SquViewHandler* h = view_->Handler()) {
        const QPoint p = event->position().toPoint();
        h->MouseMove(ShiftStateToKeyFlag(event->modifiers(), event->buttons()), p.x(), p.y());
    }
}

void TSquarePaintBox::mouseReleaseEvent(QMouseEvent* event) { MouseButton(event, false); }

void TSquarePaintBox::mouseDoubleClickEvent(QMouseEvent* event) {
    // The second press of a double click: the double click first, then the
    // press itself, as the class library ordered them.
    if (event->button() == Qt::LeftButton) view_->PaintBoxDblClick(event->modifiers());
    // Qt sends a double-click event in place of the second press, so without this call the handler
    // would get a button-up with no button-down. It also serves the right button.
    mousePressEvent(event);
}

TSquareView::TSquareView(QWidget* owner, TSquareIF* page) : QWidget(owner), page_(page) {
    setObjectName(QStringLiteral("SquareView"));
    resize(323, 243);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Qt::black);
    setPalette(palette);
    setAutoFillBackground(true);

    paint_box_ = new TSquarePaintBox(this);
    scroll_bar_ = new QScrollBar(Qt::Vertical, this);
    scroll_bar_->setObjectName(QStringLiteral("ScrBar"));
    scroll_bar_->setFixedWidth(kScrollBarWidth);
    // With a page step of 0 a page action does not move the bar by itself; the handler decides how
    // far to go.
    scroll_bar_->setPageStep(0);
    scroll_bar_->setFocusPolicy(Qt::NoFocus);
    // actionTriggered reports user actions only, so a position set through SetScrollPos does not
    // come back as a scroll request.
    connect(scroll_bar_, &QScrollBar::actionTriggered, this, [this](int action) { ScrBarScroll(action); });

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(paint_box_, 1);
    layout->addWidget(scroll_bar_);

    grabGesture(Qt::PinchGesture);
    grabGesture(Qt::PanGesture);
}

TSquareView::~TSquareView() {
    // Cleared first, so nothing that still happens during destruction reaches the handler. The
    // painter must end before the image it draws on is destroyed.
    handler_ = nullptr;
    for (auto& [id, timer] : timers_) timer->stop();
    if (painter_.isActive()) painter_.end();
}

bool TSquareView::TimerActive(int id) const {
    auto it = timers_.find(id);
    return it != timers_.end() && it->second->isActive();
}

int TSquareView::ClientWidth() const { return paint_box_->width(); }
int TSquareView::ClientHeight() const { return paint_box_->height(); }

COLORREF TSquareView::Background() const { return ResolveBackColor(back_color_); }

// Matches the image to the paint box. A new size discards the old pixels and marks the whole image
// stale.
void TSquareView::EnsureImage() {
    const QSize size = paint_box_->size();
    if (image_.size() == size && !(image_.isNull() && !size.isEmpty())) return;
    // A resize can arrive in the middle of a drawing operation. The painter must let go of the old
    // image before it is replaced, and its state is put back so that the operation can continue.
    const bool painting = painter_.isActive();
    PainterState state;
    if (painting) {
        state.Save(painter_);
        painter_.end();
    }
    if (size.isEmpty()) {
        image_ = QImage();
        invalid_ = QRegion();
    } else {
        image_ = QImage(size, QImage::Format_RGB32);
        image_.fill(ToQColor(Background()));
        invalid_ = QRegion(image_.rect());
    }
    // Cleared so that the context does not offer an ended painter; BeginPainter fills both again,
    // except when the box is empty.
    dc_.image = nullptr;
    dc_.painter = nullptr;
    if (painting && BeginPainter()) state.Restore(painter_);
}

bool TSquareView::BeginPainter() {
    if (image_.isNull() || !painter_.begin(&image_)) return false;
    dc_.image = &image_;
    dc_.painter = &painter_;
    return true;
}

void TSquareView::EndPainter() {
    if (painter_.isActive()) painter_.end();
    dc_.image = nullptr;
    dc_.painter = nullptr;
}

DrawContext* TSquareView::AcquireDC() {
    // Only the outermost call begins the painter. The result is never null, but with an empty
    // paint box the context has no painter.
    if (dc_uses_++ == 0) {
        EnsureImage();
        BeginPainter();
    }
    return &dc_;
}

bool TSquareView::ReleaseDC() {
    // An unmatched release is ignored, so the count cannot go below zero. After two acquires the
    // first release returns false, and the second ends the painter, requests a paint and returns
    // true.
    if (dc_uses_ <= 0) return false;
    if (--dc_uses_ > 0) return false;
    EndPainter();
    paint_box_->update();
    return true;
}

void TSquareView::PaintBoxPaint(const QRect& rect, QPainter& screen) {
    EnsureImage();
    if (image_.isNull()) return;
    const QRegion need = invalid_.intersected(rect);
    if (!need.isEmpty()) {
        // The bounding rectangle may cover valid pixels too: stale strips at rows 0 to 9 and 90 to
        // 99 redraw all 100 rows.
        const QRect clip = need.boundingRect();
        // Removed before the handler paints, so that areas it invalidates meanwhile stay marked
        // for the next paint.
        invalid_ -= clip;
        // A paint inside a drawing operation (a nested event loop) lends the
        // same context and gives it back as it was.
        const TNFONT* font = dc_.font;
        const COLORREF text = dc_.textColor, back = dc_.bgColor;
        // Must be read before AcquireDC raises the count.
        const bool nested = dc_uses_ > 0;
        AcquireDC();
        if (painter_.isActive()) {
            painter_.save();
            painter_.setClipRect(clip);
            painter_.fillRect(clip, ToQColor(Background()));
        }
        if (handler_) handler_->Paint(&dc_, ToDrawRect(clip));
        if (painter_.isActive()) painter_.restore();
        // ReleaseDC is not used here because it calls update(), and every paint would then request
        // another.
        if (--dc_uses_ == 0) EndPainter();
        if (nested) {
            dc_.font = const_cast<TNFONT*>(font);
            dc_.textColor = text;
            dc_.bgColor = back;
        }
    }
    screen.drawImage(rect.topLeft(), image_, rect);
}

void TSquareView::PaintBoxResized() {
    EnsureImage();
    paint_box_->update();
}

void TSquareView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (handler_) handler_->OnViewResized();
}

void TSquareView::InvalidatePaintBox() {
    // Only marks the pixels; the handler redraws them at the next paint. Without an image there is
    // nothing to mark, as EnsureImage marks a new one whole.
    if (!image_.isNull()) invalid_ = QRegion(image_.rect());
    paint_box_->update();
}

void TSquareView::SetPointerShape(int shape) { SetControlCursor(paint_box_, shape); }

// Only stores the color; pixels already drawn keep the old one until they are invalidated.
void TSquareView::SetBackgroundColor(COLORREF color) { back_color_ = color; }

void TSquareView::SetHintText(const char16_t* text) {
    paint_box_->setToolTip(text && text[0] ? QString::fromUtf16(text) : QString());
}

int TSquareView::GetScrollPos(int bar) const { return bar == kSquScrollBar ? scroll_bar_->value() : -1; }

void TSquareView::SetScrollPos(int bar, int position) {
    if (bar == kSquScrollBar) scroll_bar_->setValue(position);
}

void TSquareView::SetScrollRange(int bar, int minimum, int maximum) {
    if (bar == kSquScrollBar) scroll_bar_->setRange(minimum, maximum);
}

void TSquareView::ShowScrollBar(int bar, bool show) {
    if (bar == kSquScrollBar) scroll_bar_->setVisible(show);
}

void TSquareView::ScrBarScroll(int action) {
    int code;
    switch (action) {
        case QAbstractSlider::SliderSingleStepSub: code = 0; break;
        case QAbstractSlider::SliderSingleStepAdd: code = 1; break;
        case QAbstractSlider::SliderPageStepSub: code = 2; break;
        case QAbstractSlider::SliderPageStepAdd: code = 3; break;
        case QAbstractSlider::SliderMove: code = 4; break;
        // Jumps to either end of the range have no code and are not passed on.
        default: return;
    }
    // Line and page moves are the engine's: the bar shows where it put the
    // list, not the bar's own step.
    int position = code == 4 ? scroll_bar_->sliderPosition() : scroll_bar_->value();
    // Qt emits the signal after moving the slider position but before changing the value. Going
    // back to the value cancels the bar's step: from value 50, a move to 51 returns to 50.
    if (code != 4) scroll_bar_->setSliderPosition(scroll_bar_->value());
    // The position goes by address, but a change made by the handler is not read back.
    if (handler_) handler_->OnScrollBar(code, &position);
}

void TSquareView::ScrollContents(int dx, int dy) {
    EnsureImage();
    if (image_.isNull() || (dx == 0 && dy == 0)) return;
    const QRect all = image_.rect();
    // Only one painter may be active on an image, and a second one fills the uncovered strip
    // below.
    const bool painting = painter_.isActive();
    PainterState state;
    if (painting) {
        state.Save(painter_);
        painter_.end();
    }
    // A shift by the full width or height leaves no pixel to keep, and MovePixels accepts only
    // smaller ones.
    const bool whole = std::abs(dx) >= all.width() || std::abs(dy) >= all.height();
    if (!whole) MovePixels(image_, dx, dy);
    // With 100 rows and dy -20 the kept pixels end at row 79, so rows 80 to 99 are uncovered.
    const QRegion uncovered = whole ? QRegion(all) : QRegion(all) - QRegion(all.translated(dx, dy));
    {
        QPainter fill(&image_);
        for (const QRect& r : uncovered) fill.fillRect(r, ToQColor(Background()));
    }
    // Stale areas travel with their pixels, so they are shifted before the uncovered strip is
    // added; otherwise old pixels would count as current at their new place.
    invalid_.translate(dx, dy);
    invalid_ = invalid_.intersected(all) + uncovered;
    if (painting && BeginPainter()) state.Restore(painter_);
    paint_box_->update();
}

void TSquareView::SetTimer(int id, int milliseconds) {
    // Setting a running timer starts its wait afresh. Each id keeps one QTimer, which fires once
    // and must be set again for another call.
    KillTimer(id);
    QTimer*& timer = timers_[id];
    if (!timer) {
        timer = new QTimer(this);
        timer->setSingleShot(true);
        connect(timer, &QTimer::timeout, this, [this, id] {
            if (handler_) handler_->OnTimer(id);
        });
    }
    timer->start(std::max(0, milliseconds));
}

void TSquareView::KillTimer(int id) {
    auto it = timers_.find(id);
    if (it != timers_.end()) it->second->stop();
}

void TSquareView::ShowPopupMenu(const SquMenu& menu, int x, int y) {
    // The menu is kept in a member because popup() returns while it is still open.
    menu_ = BuildQMenu(menu, this);
    connect(menu_.get(), &QMenu::triggered, this, [this](QAction* action) {
        // Entries without data carry no command and are ignored.
        if (action->data().isValid()) PostAppMessage(this, kMsgCommand, static_cast<uintptr_t>(action->data().toInt()));
    });
    menu_->popup(paint_box_->mapToGlobal(QPoint(x, y)));
}

void TSquareView::PaintBoxDblClick(Qt::KeyboardModifiers modifiers) {
    PostAppMessage(this, kMsgDoubleClick, (modifiers & Qt::ControlModifier) ? 8 : 0);
}

intptr_t TSquareView::Dispatch(uint32_t code, uintptr_t wparam, intptr_t lparam) {
    if (!handler_) return 0;
    switch (code) {
        case kMsgCommand:
            // Only values with an empty upper half are commands: 0x0005 runs command 5, while
            // 0x10005 is dropped.
            if ((wparam >> 16) == 0) handler_->Command(static_cast<int>(wparam & 0xFFFF));
            return 0;
        case kMsgTimer: handler_->OnTimer(static_cast<int>(wparam)); return 0;
        case kMsgOleNotify: return handler_->OnOleNotify(static_cast<int>(wparam), lparam);
        case kMsgDoubleClick: {
            // The message carries no position, so the pointer's place at the time of dispatch is
            // used.
            const QPoint p = paint_box_->mapFromGlobal(QCursor::pos());
            handler_->DoubleClick(static_cast<int>(wparam), p.x(), p.y());
            return 0;
        }
        case kMsgKeyCommand: return handler_->KeyCommand(wparam, lparam);
        case kMsgCharCommand: return handler_->CharCommand(wparam, lparam);
        default: return 0;
    }
}

void TSquareView::HandlePinch(Qt::GestureState state, qreal total_scale) {
    const int distance = static_cast<int>(std::lround(total_scale * kPinchSpread));
    if (state == Qt::GestureStarted) {
        // The first event only sets the distance that later ones are compared with.
        ZoomBegin(zoom_, distance);
        return;
    }
    if (!handler_) return;
    // The sign gives the direction and the size the number of steps: -2 calls FontSmaller twice.
    // Each step is repainted at once, so the intermediate sizes show.
    for (int run = ZoomStep(zoom_, distance); run != 0; run += run > 0 ? -1 : 1) {
        if (run > 0)
            handler_->FontLarger();
        else
            handler_->FontSmaller();
        paint_box_->repaint();
    }
    // Reported once at the end of the gesture, and only if ZoomEnd returns true, not after each
    // step.
    if ((state == Qt::GestureFinished || state == Qt::GestureCanceled) && ZoomEnd(zoom_)) handler_->FontsZoomed();
}

void TSquareView::HandlePan(Qt::GestureState state, QPointF offset, int dpi) {
    const int x = static_cast<int>(std::lround(offset.x())), y = static_cast<int>(std::lround(offset.y()));
    if (state == Qt::GestureStarted) {
        PanBegin(pan_, x, y);
        return;
    }
    if (!handler_) return;
    const bool end = state == Qt::GestureFinished || state == Qt::GestureCanceled;
    // One update can yield both a link move and a wheel step; a zero in either field means no
    // action.
    const PanStep step = PanUpdate(pan_, x, y, end, dpi);
    if (step.linkMove) handler_->LinkMove(step.linkMove > 0);
    if (step.wheel < 0) handler_->WheelUp();
    if (step.wheel > 0) handler_->WheelDown();
}

bool TSquareView::event(QEvent* event) {
    if (event->type() == AppMessage::EventType()) {
        auto* m = static_cast<AppMessage*>(event);
        // The answer is stored in the message itself, where the sender can read it.
        m->result = Dispatch(m->code, m->wParam, m->lParam);
        return true;
    }
    if (event->type() == QEvent::Gesture) {
        auto* gestures = static_cast<QGestureEvent*>(event);
        // A pinch takes precedence: a pan in the same event is then not handled.
        if (auto* pinch = static_cast<QPinchGesture*>(gestures->gesture(Qt::PinchGesture))) {
            HandlePinch(pinch->state(), pinch->totalScaleFactor());
            gestures->accept(pinch);
            return true;
        }
        if (auto* pan = static_cast<QPanGesture*>(gestures->gesture(Qt::PanGesture)))
            HandlePan(pan->state(), pan->offset(), logicalDpiY());
    }
    return QWidget::event(event);
}

bool TSquareView::ScreenToClient(int* x, int* y) {
    // Client coordinates are those of the paint box, as in the mouse events, not of the whole
    // view.
    const QPoint p = paint_box_->mapFromGlobal(QPoint(*x, *y));
    *x = p.x();
    *y = p.y();
    return true;
}

bool TSquareView::ClientToScreen(int* x, int* y) {
    const QPoint p = paint_box_->mapToGlobal(QPoint(*x, *y));
    *x = p.x();
    *y = p.y();
    return true;
}

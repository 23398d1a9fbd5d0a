/*
 * Draws a push button by hand, so that its face and caption take their own colours while the style
 * still supplies the raised frame, the disabled caption and the focus rectangle. All colours start
 * from the widget's palette. Hovering swaps the back colour itself: entering saves it, leaving
 * puts it back, and painting needs to know of one back colour alone.
 */
#include "desktop/ui/color_button.h"

#include <QEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>

TColorButton::TColorButton(QWidget* parent) : TColorButton(QString(), parent) {}

TColorButton::TColorButton(const QString& text, QWidget* parent)
    : QPushButton(text, parent),
      back_(palette().color(QPalette::Button)),
      fore_(palette().color(QPalette::ButtonText)),
      hover_(palette().color(QPalette::Button)) {}

void TColorButton::SetBackColor(const QColor& colour) {
    back_ = colour;
    update();
}

void TColorButton::SetForeColor(const QColor& colour) {
    fore_ = colour;
    update();
}

void TColorButton::SetHoverColor(const QColor& colour) {
    hover_ = colour;
    update();
}

void TColorButton::enterEvent(QEnterEvent* event) {
    QPushButton::enterEvent(event);
    // The flag keeps a second enter without a leave between from saving the hover colour as the
    // one to restore.
    if (!hovering_) {
        hovering_ = true;
        saved_back_ = back_;
        SetBackColor(hover_);
    }
}

void TColorButton::leaveEvent(QEvent* event) {
    QPushButton::leaveEvent(event);
    if (hovering_) {
        hovering_ = false;
        SetBackColor(saved_back_);
    }
}

void TColorButton::changeEvent(QEvent* event) {
    QPushButton::changeEvent(event);
    if (event->type() == QEvent::EnabledChange || event->type() == QEvent::FontChange) update();
}

void TColorButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const bool pressed = isDown();
    const bool focused = hasFocus();
    const bool enabled = isEnabled();
    const bool is_default = isDefault() && window()->isActiveWindow();
    QRect r = rect();
    if (is_default || focused) {
        painter.setPen(palette().color(QPalette::Shadow));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(r.adjusted(0, 0, -1, -1));
        r.adjust(1, 1, -1, -1);
    }
    if (pressed) {
        painter.fillRect(r, palette().button());
        painter.setPen(palette().color(QPalette::Dark));
        painter.drawRect(r.adjusted(0, 0, -1, -1));
    } else {
        QStyleOptionButton frame;
        frame.initFrom(this);
        frame.rect = r;
        // Replaces the state that initFrom filled in, so the style sees no hover or focus and adds
        // no look of its own for them.
        frame.state = (enabled ? QStyle::State_Enabled : QStyle::State_None) | QStyle::State_Raised;
        style()->drawPrimitive(QStyle::PE_PanelButtonCommand, &frame, &painter, this);
    }
    // For a 100 by 30 button that is neither default nor focused, the colour covers 96 by 26
    // pixels from (2, 2); pressed, from (3, 3). An outline takes one more pixel on each side.
    QRect inside = r.adjusted(2, 2, -2, -2);
    if (pressed) inside.translate(1, 1);
    painter.fillRect(inside, back_);
    QRect caption = inside;
    if (enabled) {
        painter.setPen(fore_);
        painter.drawText(caption, Qt::AlignCenter | Qt::TextSingleLine, text());
    } else {
        style()->drawItemText(&painter, caption, Qt::AlignCenter | Qt::TextSingleLine, palette(), false, text(),
                              QPalette::ButtonText);
    }
    if (is_default && focused) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        focus.rect = rect().adjusted(4, 4, -4, -4);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &painter, this);
    }
}

/*
 * Turns a plain label into a clickable link by recolouring its palette on mouse events. A left
 * press sets pressed_, which decides which of the two colours shows, and the release clears it and
 * may emit Click.
 */
#include "desktop/ui/label_button.h"

#include <QEnterEvent>
#include <QMouseEvent>

TTntLabelButton::TTntLabelButton(QWidget* parent) : TTntLabelButton(QString(), parent) {}

TTntLabelButton::TTntLabelButton(const QString& text, QWidget* parent) : QLabel(text, parent) {
    QFont f = font();
    f.setUnderline(true);
    setFont(f);
    Show(font_colour_);
}

void TTntLabelButton::Show(const QColor& colour) {
    QPalette p = palette();
    p.setColor(QPalette::WindowText, colour);
    setPalette(p);
}

QColor TTntLabelButton::ShownColor() const { return palette().color(QPalette::WindowText); }

void TTntLabelButton::SetHoverColor(const QColor& colour) {
    hover_ = colour;
    if (pressed_) Show(hover_);
}

void TTntLabelButton::SetFontColor(const QColor& colour) {
    font_colour_ = colour;
    if (!pressed_) Show(font_colour_);
}

void TTntLabelButton::enterEvent(QEnterEvent* event) {
    QLabel::enterEvent(event);
    setCursor(Qt::PointingHandCursor);
    if (pressed_) Show(hover_);
}

// pressed_ stays set here, so coming back with the button still held shows the hover colour again,
// and a release there still clicks.
void TTntLabelButton::leaveEvent(QEvent* event) {
    QLabel::leaveEvent(event);
    unsetCursor();
    Show(font_colour_);
}

void TTntLabelButton::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QLabel::mousePressEvent(event);
    pressed_ = true;
    Show(hover_);
}

void TTntLabelButton::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !pressed_) return QLabel::mouseReleaseEvent(event);
    // The state and colour are reset before Click is emitted, so a slot finds the label already
    // released.
    pressed_ = false;
    Show(font_colour_);
    if (rect().contains(event->position().toPoint())) emit Click();
}

// TColorButton: a push button painted in colours of its own - a back
// colour (the button face by default), a fore colour for the caption (the
// button text colour) and a hover colour (the button face) that replaces
// the back colour while the mouse is over the button. Setting a colour,
// enabling, disabling and a font change repaint it.
//
// Painting: a one-pixel frame in the window-frame colour when the button is
// the default button or focused; a pressed button is a flat frame in the
// shadow colour with its content one pixel right and down, otherwise the
// style's push-button frame; the inside, inset by 2 pixels, in the back
// colour; the caption centred on one line in the fore colour (the style's
// disabled text when disabled); a focus rectangle 4 pixels inside when it
// is the default button and focused.
//
// Threads: the GUI thread.
#pragma once

#include <QColor>
#include <QPushButton>

class TColorButton : public QPushButton {
    Q_OBJECT
public:
    explicit TColorButton(QWidget* parent = nullptr);
    explicit TColorButton(const QString& text, QWidget* parent = nullptr);

    QColor BackColor() const { return back_; }
    void SetBackColor(const QColor& colour);
    QColor ForeColor() const { return fore_; }
    void SetForeColor(const QColor& colour);
    QColor HoverColor() const { return hover_; }
    void SetHoverColor(const QColor& colour);

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QColor back_;
    QColor fore_;
    QColor hover_;
    QColor saved_back_;  // the back colour while the hover colour shows
    bool hovering_ = false;
};

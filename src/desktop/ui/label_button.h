// TTntLabelButton: a label that acts as a link. It shows its text in its
// own font colour (blue and underlined when made); the mouse over it shows
// the pointing hand, and while the left button is held on it the text
// takes the hover colour (fuchsia by default). Releasing, or leaving the
// label, shows the font colour again; a release over the label is a click
// (Click).
//
// Threads: the GUI thread.
#pragma once

#include <QColor>
#include <QLabel>

class TTntLabelButton : public QLabel {
    Q_OBJECT
public:
    explicit TTntLabelButton(QWidget* parent = nullptr);
    explicit TTntLabelButton(const QString& text, QWidget* parent = nullptr);

    QColor HoverColor() const { return hover_; }
    void SetHoverColor(const QColor& colour);
    // The label's own text colour.
    QColor FontColor() const { return font_colour_; }
    void SetFontColor(const QColor& colour);
    // The colour the text shows in now.
    QColor ShownColor() const;

signals:
    void Click();

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void Show(const QColor& colour);

    QColor font_colour_{Qt::blue};
    QColor hover_{Qt::magenta};
    bool pressed_ = false;
};

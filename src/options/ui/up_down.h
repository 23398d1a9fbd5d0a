// TUpDown: the small pair of arrow buttons beside a numeric edit. The edit
// holds the text the user typed, which may lie outside the range until the
// page checks it; the arrows and the Up and Down keys step the edit's number
// within the range.
//
// ShowUpDownRangeError shows message 0x100000BE with the minimum and the
// maximum through the message-box hook.
//
// Threads: GUI thread only.
#pragma once

#include <QWidget>

class QLineEdit;
class QToolButton;

class TUpDown : public QWidget {
    Q_OBJECT
public:
    static constexpr uint32_t kMsgRange = 0x100000BE;

    TUpDown(QLineEdit* associate, int minimum, int maximum, QWidget* parent);

    QLineEdit* Associate() const { return edit_; }
    int Minimum() const { return min_; }
    int Maximum() const { return max_; }
    // The edit's text as a decimal number (0 without digits), clamped.
    int Position() const;
    void SetPosition(int value);
    // The edit's text as a decimal number, not clamped.
    int TypedValue() const;
    // True when the control is disabled or hidden within `page`, or when the
    // typed number lies within the range.
    bool CheckRange(const QWidget* page) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void Step(int delta);

    QLineEdit* edit_;
    QToolButton* up_;
    QToolButton* down_;
    int min_;
    int max_;
};

void ShowUpDownRangeError(const TUpDown* updown);

#include "options/ui/up_down.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

#include "foundation/message_box.h"
#include "foundation/message_texts.h"
#include "foundation/strings.h"

namespace {

// The leading decimal number of a text (with a sign), 0 without digits.
int LeadingNumber(const QString& text) {
    const QString t = text.trimmed();
    int i = 0;
    bool negative = false;
    if (i < t.size() && (t[i] == u'-' || t[i] == u'+')) negative = t[i++] == u'-';
    long long value = 0;
    for (; i < t.size() && t[i].isDigit() && t[i].unicode() < 128; ++i)
        if (value < 10000000) value = value * 10 + (t[i].unicode() - u'0');
    return static_cast<int>(negative ? -value : value);
}

}  // namespace

TUpDown::TUpDown(QLineEdit* associate, int minimum, int maximum, QWidget* parent)
    : QWidget(parent), edit_(associate), min_(minimum), max_(maximum) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    up_ = new QToolButton(this);
    down_ = new QToolButton(this);
    up_->setArrowType(Qt::UpArrow);
    down_->setArrowType(Qt::DownArrow);
    for (QToolButton* b : {up_, down_}) {
        b->setAutoRepeat(true);
        b->setFocusPolicy(Qt::NoFocus);
        b->setFixedSize(16, 11);
        column->addWidget(b);
    }
    connect(up_, &QToolButton::clicked, this, [this] { Step(1); });
    connect(down_, &QToolButton::clicked, this, [this] { Step(-1); });
    if (edit_) {
        edit_->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("-?[0-9]{0,6}")), edit_));
        edit_->installEventFilter(this);
    }
}

int TUpDown::TypedValue() const {
    if (!edit_) return 0;
    return LeadingNumber(edit_->text());
}

int TUpDown::Position() const { return std::clamp(TypedValue(), min_, max_); }

void TUpDown::SetPosition(int value) {
    if (edit_) edit_->setText(QString::number(std::clamp(value, min_, max_)));
}

bool TUpDown::CheckRange(const QWidget* page) const {
    if (!edit_ || !isEnabledTo(const_cast<QWidget*>(page)) || !isVisibleTo(page)) return true;
    const int value = TypedValue();
    return value >= min_ && value <= max_;
}

void TUpDown::Step(int delta) {
    if (edit_ && edit_->isEnabled()) SetPosition(Position() + delta);
}

bool TUpDown::eventFilter(QObject* watched, QEvent* event) {
    if (watched == edit_ && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Up || key == Qt::Key_Down) {
            Step(key == Qt::Key_Up ? 1 : -1);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TUpDown::changeEvent(QEvent* event) {
    // The pair acts as one control: the edit follows the arrows' state.
    if (event->type() == QEvent::EnabledChange && edit_) edit_->setEnabled(isEnabled());
    QWidget::changeEvent(event);
}

void ShowUpDownRangeError(const TUpDown* updown) {
    if (!updown) return;
    const char16_t* format = GetResText(TUpDown::kMsgRange);
    const __tnstrW text = FormatStr(format ? format : u"%d - %d", updown->Minimum(), updown->Maximum());
    ShowMessageBox(const_cast<TUpDown*>(updown)->window(), text.c_str(), nullptr, kMbOk | kMbIconWarning);
}

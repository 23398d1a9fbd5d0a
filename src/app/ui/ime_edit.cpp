#include "app/ui/ime_edit.h"

#include <QFocusEvent>
#include <QTextCursor>

#include "foundation/ui/window_helpers.h"

void TImeFocusMemory::SetImeMode(QWidget* control, TImeMode mode) {
    mode_ = mode;
    if (control) control->setAttribute(Qt::WA_InputMethodEnabled, mode != TImeMode::Disable);
    if (!focused_once_) open_ = mode == TImeMode::Open;
}

void TImeFocusMemory::FocusOut(int sel_start, int sel_length) {
    start_ = sel_start;
    length_ = sel_length;
    open_ = IsImeOpen(nullptr);
}

void TImeFocusMemory::FocusInBefore(QWidget* control) {
    focused_once_ = true;
    if (ime_control_) SetImeOpen(control, open_);
}

bool TImeFocusMemory::TakeSelection(int* start, int* length) {
    if (start_ < 0) return false;
    *start = start_;
    *length = length_;
    start_ = length_ = -1;
    return true;
}

TTntImeEdit::TTntImeEdit(QWidget* parent) : QLineEdit(parent) {}

void TTntImeEdit::focusInEvent(QFocusEvent* event) {
    memory_.FocusInBefore(this);
    QLineEdit::focusInEvent(event);
    int start = 0, length = 0;
    if (!memory_.TakeSelection(&start, &length)) return;
    if (length > 0) setSelection(start, length);
    else setCursorPosition(start);
}

void TTntImeEdit::focusOutEvent(QFocusEvent* event) {
    int start = hasSelectedText() ? selectionStart() : cursorPosition();
    int length = hasSelectedText() ? static_cast<int>(selectionLength()) : 0;
    memory_.FocusOut(start, length);
    QLineEdit::focusOutEvent(event);
}

TTntImeMemo::TTntImeMemo(QWidget* parent) : QPlainTextEdit(parent) {}

void TTntImeMemo::focusInEvent(QFocusEvent* event) {
    memory_.FocusInBefore(this);
    QPlainTextEdit::focusInEvent(event);
    int start = 0, length = 0;
    if (!memory_.TakeSelection(&start, &length)) return;
    QTextCursor c = textCursor();
    c.setPosition(start);
    c.setPosition(start + length, QTextCursor::KeepAnchor);
    setTextCursor(c);
}

void TTntImeMemo::focusOutEvent(QFocusEvent* event) {
    QTextCursor c = textCursor();
    memory_.FocusOut(c.selectionStart(), c.selectionEnd() - c.selectionStart());
    QPlainTextEdit::focusOutEvent(event);
}

/*
 * Carries the caret or selection and the input method's open state across a focus change. Both
 * edits store them in the shared TImeEditState before the base class handles the focus loss, and
 * take the selection back only after the base class has handled the focus gain.
 */
#include "desktop/ui/ime_edit.h"

#include <QFocusEvent>
#include <QTextCursor>

#include "foundation/ui/window_helpers.h"

void TImeEditState::SetImeMode(TImeMode mode) {
    mode_ = mode;
    control_->setAttribute(Qt::WA_InputMethodEnabled, mode != TImeMode::Disable);
    // After the first focus the state read at focus-out counts, so a later mode change leaves it
    // alone.
    if (!focused_once_) open_ = mode == TImeMode::Open;
}

void TImeEditState::RememberOnFocusOut(int sel_start, int sel_length) {
    start_ = sel_start;
    length_ = sel_length;
    open_ = IsImeOpen(control_);
}

void TImeEditState::RestoreImeOnFocusIn() {
    focused_once_ = true;
    if (ime_control_) SetImeOpen(control_, open_);
}

bool TImeEditState::TakeSelection(int* start, int* length) {
    // A start of -1 marks nothing remembered; taking the selection resets it to that.
    if (start_ < 0) return false;
    *start = start_;
    *length = length_;
    start_ = length_ = -1;
    return true;
}

void TTntImeEdit::focusInEvent(QFocusEvent* event) {
    RestoreImeOnFocusIn();
    QLineEdit::focusInEvent(event);
    int start = 0, length = 0;
    if (!TakeSelection(&start, &length)) return;
    if (length > 0) setSelection(start, length);
    else setCursorPosition(start);
}

void TTntImeEdit::focusOutEvent(QFocusEvent* event) {
    bool selected = hasSelectedText();
    RememberOnFocusOut(selected ? selectionStart() : cursorPosition(), selected ? static_cast<int>(selectionLength()) : 0);
    QLineEdit::focusOutEvent(event);
}

void TTntImeMemo::focusInEvent(QFocusEvent* event) {
    RestoreImeOnFocusIn();
    QPlainTextEdit::focusInEvent(event);
    int start = 0, length = 0;
    if (!TakeSelection(&start, &length)) return;
    QTextCursor c = textCursor();
    c.setPosition(start);
    // KeepAnchor selects from the anchor: start 3 and length 4 select 3 to 7, while length 0
    // leaves a bare caret.
    c.setPosition(start + length, QTextCursor::KeepAnchor);
    setTextCursor(c);
}

void TTntImeMemo::focusOutEvent(QFocusEvent* event) {
    QTextCursor c = textCursor();
    RememberOnFocusOut(c.selectionStart(), c.selectionEnd() - c.selectionStart());
    QPlainTextEdit::focusOutEvent(event);
}

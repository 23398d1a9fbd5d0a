/*
 * Gives three Qt editor classes one set of text operations. The constructor settles which class it
 * has, and the other methods switch on that kind and cast without checking again. ComposeKey
 * builds on this: it reads text and caret, lets ToggleUmlaut pick the span and its other form, and
 * writes that back through Replace. The control is held as a plain pointer, so an EditAccess must
 * not outlive it.
 */
#include "foundation/ui/edit_access.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QTextEdit>

#include "foundation/text_utils.h"

EditAccess::EditAccess(QWidget* control) {
    // A combo box that is not editable has no line edit, so control becomes null here, the casts
    // below fail and the kind stays None.
    if (auto* combo = qobject_cast<QComboBox*>(control)) control = combo->lineEdit();
    if (qobject_cast<QLineEdit*>(control)) kind_ = Kind::Line;
    else if (qobject_cast<QPlainTextEdit*>(control)) kind_ = Kind::Plain;
    else if (qobject_cast<QTextEdit*>(control)) kind_ = Kind::Rich;
    widget_ = kind_ == Kind::None ? nullptr : control;
}

QString EditAccess::Text() const {
    switch (kind_) {
        case Kind::Line: return static_cast<QLineEdit*>(widget_)->text();
        case Kind::Plain: return static_cast<QPlainTextEdit*>(widget_)->toPlainText();
        case Kind::Rich: return static_cast<QTextEdit*>(widget_)->toPlainText();
        default: return QString();
    }
}

int EditAccess::Caret() const {
    switch (kind_) {
        case Kind::Line: return static_cast<QLineEdit*>(widget_)->cursorPosition();
        case Kind::Plain: return static_cast<QPlainTextEdit*>(widget_)->textCursor().position();
        case Kind::Rich: return static_cast<QTextEdit*>(widget_)->textCursor().position();
        default: return 0;
    }
}

bool EditAccess::HasSelection() const {
    switch (kind_) {
        case Kind::Line: return static_cast<QLineEdit*>(widget_)->hasSelectedText();
        case Kind::Plain: return static_cast<QPlainTextEdit*>(widget_)->textCursor().hasSelection();
        case Kind::Rich: return static_cast<QTextEdit*>(widget_)->textCursor().hasSelection();
        default: return false;
    }
}

void EditAccess::RemoveSelection() {
    switch (kind_) {
        // Without a selection del() deletes the character after the caret, whereas the text
        // cursors below do nothing, so check HasSelection() first.
        case Kind::Line: static_cast<QLineEdit*>(widget_)->del(); break;
        case Kind::Plain: static_cast<QPlainTextEdit*>(widget_)->textCursor().removeSelectedText(); break;
        case Kind::Rich: static_cast<QTextEdit*>(widget_)->textCursor().removeSelectedText(); break;
        default: break;
    }
}

void EditAccess::Replace(int start, int end, const QString& text) {
    switch (kind_) {
        case Kind::Line: {
            auto* e = static_cast<QLineEdit*>(widget_);
            // setSelection() takes a length, not an end: the span 3 to 5 is start 3, length 2.
            e->setSelection(start, end - start);
            e->insert(text);  // one undo step, as typing would be
            break;
        }
        case Kind::Plain:
        case Kind::Rich: {
            QTextCursor c = kind_ == Kind::Plain ? static_cast<QPlainTextEdit*>(widget_)->textCursor()
                                                 : static_cast<QTextEdit*>(widget_)->textCursor();
            c.setPosition(start);
            c.setPosition(end, QTextCursor::KeepAnchor);
            c.insertText(text);
            // textCursor() gave a copy. The document is already changed through it; setting it
            // back puts the widget's own caret after the new text.
            if (kind_ == Kind::Plain) static_cast<QPlainTextEdit*>(widget_)->setTextCursor(c);
            else static_cast<QTextEdit*>(widget_)->setTextCursor(c);
            break;
        }
        default: break;
    }
}

bool ComposeKey(QWidget* control, int key, Qt::KeyboardModifiers modifiers) {
    // Keypad and other modifier bits are dropped, so they do not stop Ctrl+Space from matching,
    // while Shift or Alt does.
    Qt::KeyboardModifiers m = modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    if (key != Qt::Key_Space || m != Qt::ControlModifier) return false;
    EditAccess edit(control);
    if (!edit.IsValid() || edit.HasSelection()) return true;
    std::u16string text = edit.Text().toStdU16String();
    int end = edit.Caret();
    int start = end;
    __tnstrW out;
    ToggleUmlaut(out, text.c_str(), start, end);
    // Both positions began at the caret, so start < end holds only when ToggleUmlaut has moved
    // them around a span.
    if (!out.IsEmpty() && start < end) edit.Replace(start, end, QString::fromUtf16(out.c_str()));
    return true;
}

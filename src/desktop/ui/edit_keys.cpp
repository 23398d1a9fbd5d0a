/*
 * Adds two Ctrl key combinations to an edit control through an event filter. The filter sits on
 * the widget that really gets the keys, for an editable combo box its inner line edit, but edits
 * through the control that was passed in.
 */
#include "desktop/ui/edit_keys.h"

#include <QComboBox>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QWidget>

#include "foundation/ui/edit_access.h"
#include "langproc/word_char.h"

namespace {

class EditKeyFilter : public QObject {
public:
    explicit EditKeyFilter(QWidget* control) : QObject(control), control_(control) {}

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride) return false;
        auto* key = static_cast<QKeyEvent*>(event);
        // Other modifier flags, such as the keypad's, are masked out so that they can't spoil the
        // comparison; Shift or Alt held as well still does.
        Qt::KeyboardModifiers m = key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
        bool ours = m == Qt::ControlModifier && (key->key() == Qt::Key_Backspace || key->key() == Qt::Key_Space);
        if (!ours) return false;
        if (event->type() == QEvent::ShortcutOverride) {
            event->accept();  // keeps the keys from shortcuts of the window
            return true;
        }
        if (key->key() == Qt::Key_Backspace) {
            // The call clears the key it is given, so it gets a local copy.
            int k = kKeyCtrlBackspace;
            DeleteWordBeforeCaret(control_, k);
            return true;
        }
        return ComposeKey(control_, key->key(), key->modifiers());
    }

private:
    QWidget* control_;
};

}  // namespace

void DeleteWordBeforeCaret(QWidget* control, int& key) {
    if (key != kKeyCtrlBackspace) return;
    EditAccess edit(control);
    if (edit.IsValid()) {
        if (edit.HasSelection()) {
            edit.RemoveSelection();
        } else if (int caret = edit.Caret(); caret > 0) {
            QString text = edit.Text();
            // The character before the caret decides which kind of run goes: with letters as word
            // characters and spaces not, "foo bar" loses "bar", and "foo " loses just the space.
            bool word = IsWordChar(text[caret - 1].unicode());
            int start = caret;
            while (start > 0 && IsWordChar(text[start - 1].unicode()) == word) --start;
            edit.Replace(start, caret, QString());
        }
    }
    key = 0;
}

void DeleteWordBeforeCaretMemo(QWidget* control, int& key) { DeleteWordBeforeCaret(control, key); }

void InstallEditKeys(QWidget* control) {
    if (!control) return;
    QWidget* target = control;
    if (auto* combo = qobject_cast<QComboBox*>(control); combo && combo->lineEdit()) target = combo->lineEdit();
    target->installEventFilter(new EditKeyFilter(control));
}

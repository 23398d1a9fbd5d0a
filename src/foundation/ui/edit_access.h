// EditAccess: the text, caret and selection of a one-line edit, an editable
// combo box (its line edit) or a multi-line edit, behind one small
// interface, so that the key handlers that work on the text before the
// caret are written once for all of them.
//
// Threads: the GUI thread.
#pragma once

#include <QString>

class QWidget;

class EditAccess {
public:
    // Null control, or one that holds no editable text: IsValid() false.
    explicit EditAccess(QWidget* control);
    bool IsValid() const { return kind_ != Kind::None; }

    QString Text() const;
    int Caret() const;
    bool HasSelection() const;
    void RemoveSelection();
    // Replaces the units [start, end) by `text` and puts the caret after it.
    void Replace(int start, int end, const QString& text);

private:
    enum class Kind { None, Line, Plain, Rich };
    Kind kind_ = Kind::None;
    QWidget* widget_ = nullptr;
};

// The composition key (Ctrl+Space): without a selection, the characters
// before the caret that ToggleUmlaut finds (an umlaut or sharp s and its
// two-letter spelling) are replaced by their other form. Answers true when
// the key is Ctrl+Space alone, which is then consumed in every case.
bool ComposeKey(QWidget* control, int key, Qt::KeyboardModifiers modifiers);
inline bool ComposeKeyInEdit(QWidget* c, int key, Qt::KeyboardModifiers m) { return ComposeKey(c, key, m); }
inline bool ComposeKeyInMemo(QWidget* c, int key, Qt::KeyboardModifiers m) { return ComposeKey(c, key, m); }
inline bool ComposeKeyInCombo(QWidget* c, int key, Qt::KeyboardModifiers m) { return ComposeKey(c, key, m); }

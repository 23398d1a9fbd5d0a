// TTntImeEdit (a one-line edit) and TTntImeMemo (a memo) remember their
// selection and the input method's open state when they lose the focus.
// When one gets the focus again it sets the input method to the state it
// remembered (unless ImeControl is off) and, after the edit's own handling
// (a one-line edit selects all when tabbed into), puts the remembered
// selection back once.
//
// The open state is the program's record of it (SetImeOpen / IsImeOpen,
// foundation/ui/window_helpers.h): the desktop's input method keeps no
// open state per window. At first the remembered state is open when the
// input-method mode asks for open.
//
// Threads: the GUI thread.
#pragma once

#include <QLineEdit>
#include <QPlainTextEdit>

enum class TImeMode { DontCare, Disable, Close, Open };

// What both edits remember across a focus change, and their input-method
// properties.
class TImeEditState {
public:
    explicit TImeEditState(QWidget* control) : control_(control) {}

    bool ImeControl() const { return ime_control_; }
    void SetImeControl(bool on) { ime_control_ = on; }
    TImeMode ImeMode() const { return mode_; }
    // Before the first focus it also sets the remembered open state.
    void SetImeMode(TImeMode mode);

    bool RememberedImeOpen() const { return open_; }
    int RememberedSelStart() const { return start_; }
    int RememberedSelLength() const { return length_; }

protected:
    void RememberOnFocusOut(int sel_start, int sel_length);
    // Sets the input method's state; called before the edit's own handling.
    void RestoreImeOnFocusIn();
    // The selection to put back, once; false when none is remembered.
    bool TakeSelection(int* start, int* length);

private:
    QWidget* control_;
    bool ime_control_ = true;
    TImeMode mode_ = TImeMode::DontCare;
    bool focused_once_ = false;
    bool open_ = false;
    int start_ = -1;
    int length_ = -1;
};

class TTntImeEdit : public QLineEdit, public TImeEditState {
    Q_OBJECT
public:
    explicit TTntImeEdit(QWidget* parent = nullptr) : QLineEdit(parent), TImeEditState(this) {}

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
};

class TTntImeMemo : public QPlainTextEdit, public TImeEditState {
    Q_OBJECT
public:
    explicit TTntImeMemo(QWidget* parent = nullptr) : QPlainTextEdit(parent), TImeEditState(this) {}

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
};

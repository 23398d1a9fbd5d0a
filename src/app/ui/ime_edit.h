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

// What both edits remember across a focus change.
class TImeFocusMemory {
public:
    bool ImeControl() const { return ime_control_; }
    void SetImeControl(bool on) { ime_control_ = on; }
    TImeMode ImeMode() const { return mode_; }
    // Before the first focus it also sets the remembered open state.
    void SetImeMode(QWidget* control, TImeMode mode);

    void FocusOut(int sel_start, int sel_length);
    // Sets the input method's state; call before the edit's own handling.
    void FocusInBefore(QWidget* control);
    // The selection to put back, once; false when none is remembered.
    bool TakeSelection(int* start, int* length);

    bool RememberedOpen() const { return open_; }
    int RememberedStart() const { return start_; }
    int RememberedLength() const { return length_; }

private:
    bool ime_control_ = true;
    TImeMode mode_ = TImeMode::DontCare;
    bool focused_once_ = false;
    bool open_ = false;
    int start_ = -1;
    int length_ = -1;
};

class TTntImeEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit TTntImeEdit(QWidget* parent = nullptr);
    bool ImeControl() const { return memory_.ImeControl(); }
    void SetImeControl(bool on) { memory_.SetImeControl(on); }
    TImeMode ImeMode() const { return memory_.ImeMode(); }
    void SetImeMode(TImeMode mode) { memory_.SetImeMode(this, mode); }
    const TImeFocusMemory& Memory() const { return memory_; }

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    TImeFocusMemory memory_;
};

class TTntImeMemo : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit TTntImeMemo(QWidget* parent = nullptr);
    bool ImeControl() const { return memory_.ImeControl(); }
    void SetImeControl(bool on) { memory_.SetImeControl(on); }
    TImeMode ImeMode() const { return memory_.ImeMode(); }
    void SetImeMode(TImeMode mode) { memory_.SetImeMode(this, mode); }
    const TImeFocusMemory& Memory() const { return memory_; }

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    TImeFocusMemory memory_;
};

// Keys of edit controls: Ctrl+Backspace deletes the word before the caret
// (arriving as the key character 127), Ctrl+Space toggles the umlaut before
// the caret (foundation/ui/edit_access.h).
//
// DeleteWordBeforeCaret: for the key 127 it deletes the selection, or
// without one (and not at the start) the run of word characters (IsWordChar)
// before the caret, or, when the character before it is no word character,
// the run of non-word characters; the key is then consumed (set to 0) in
// every case. Other keys are left alone. One-line edits, editable combo
// boxes and multi-line edits alike.
//
// Threads: the GUI thread.
#pragma once

class QWidget;

inline constexpr int kKeyCtrlBackspace = 127;

void DeleteWordBeforeCaret(QWidget* control, int& key);
void DeleteWordBeforeCaretMemo(QWidget* control, int& key);
// Makes the control answer both keys (an event filter it owns).
void InstallEditKeys(QWidget* control);

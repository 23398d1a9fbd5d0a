// Small helpers of dialogs and forms: system colours, alignment flags,
// cursors, up-down range checks, modeless forms over an owner that they
// disable, focus skipping and message pumping.
//
// Threads: the GUI thread.
#pragma once

#include <cstdint>

#include <Qt>

class QObject;
class QSpinBox;
class QWidget;

// The class library's window and window-text colours (0x80000005,
// 0x80000008) become the palette's current base and text colours as
// 0x00BBGGRR; other colours are answered as they are.
inline constexpr uint32_t kColorWindow = 0x80000005;
inline constexpr uint32_t kColorWindowText = 0x80000008;
uint32_t ResolveSysColor(uint32_t colour);
inline int ValueOrDefault(int value, int def) { return value == -1 ? def : value; }
// The first set bit decides: 1 -> 4, 2 -> 0, 4 -> 8, 8 -> 1, 16 -> 2,
// 32 -> 16; none -> 0.
unsigned AlignToDrawTextFlags(unsigned bits);
// Bit 1 adds 0x2000, bit 2 0x20008000, bit 4 0x4000.
unsigned EllipsisToDrawTextFlags(unsigned bits);
// 0: the default cursor; 32512 the arrow; 32649 the pointing hand; other
// ids change nothing.
void SetControlCursor(QWidget* control, int cursor_id);
// The one key flag of a keyboard or mouse event's state: the first that
// applies of Shift 4, Alt 0, Ctrl 8, left button 1, right button 2, middle
// button 16; 0 for none.
int ShiftStateToKeyFlag(Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons);
// False only when the spin box is shown and its typed number lies outside
// its minimum..maximum.
bool CheckEditRange(QSpinBox* spin);
void ShowModelessForm(QWidget* form, QWidget* owner);
void CloseModelessForm(QWidget* form, QWidget* owner);
void CloseModelessFormAndFocus(QWidget* form, QWidget* owner);
// When the form's focused control is exactly of that class (meta-object
// class name) and has a parent, focus moves to the next control in tab
// order.
void SkipActiveControlOfClass(QWidget* form, const char* class_name);
// The window and message that PostToTarget posts (0 and the parameter) as
// an in-process message; from any thread.
void SetPostTarget(QObject* window, uint32_t message);
bool PostToTarget(intptr_t parameter);
// Command 0 focuses the window; others do nothing.
void RunControlCommand(int command, QWidget* window);
// Lets the event loop handle what is pending once.
void PumpOneMessage();

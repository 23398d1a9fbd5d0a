// Small window helpers: the wait cursor, window texts, groups of dialog
// controls found by their id (the object name), the input-method state, the
// colour-swatch button face, and the ClipboardAccess over the desktop
// clipboard.
//
// Threads: the GUI thread; the clipboard access from any thread (a worker's
// call runs on the GUI thread and waits for it).
#pragma once

#include <QColor>
#include <QFont>
#include <QRect>

#include "foundation/clipboard.h"
#include "foundation/strings.h"

class QPainter;
class QWidget;

// The font of the program's dialogs: the interface face the message texts
// name (QnProfile::GetDefaultFontName), so that Japanese text is drawn by a
// face that has it rather than by a fallback.
QFont InterfaceFont(int points = 9);

// Nested wait cursor: true counts one more user and shows the wait cursor
// once; false counts one less (never below 0) and at 0 puts the previous
// cursor back.
void WaitCursor(bool on);
int WaitCursorDepth();

// The window title of a window, else the control's text ("text" or
// "title" property); empty when it has none.
__tnstrW GetWindowTextStr(QWidget* window);
// Shows or hides each control named by a 0-ended list of ids.
void ShowDlgItems(QWidget* dialog, bool show, const int* ids);
// The input method's open state. The desktop's input method has no open
// state per window that a program can set, so this is the program's own
// record of it (one for the process, as there is one input method), passed
// on to QInputMethod as far as it goes (the virtual keyboard's visibility).
void SetImeOpen(QWidget* window, bool open);
bool IsImeOpen(QWidget* window);

// A push button's face that shows a colour: a frame when focused, sunken
// when pressed, the swatch inset 4 pixels with a black pen, a focus
// rectangle inset 2 pixels.
void DrawColorButton(QPainter* painter, const QRect& rect, const QColor& colour, bool focused, bool pressed,
                     bool enabled);

// The desktop clipboard's text (QClipboard). Install it at start-up with
// SetClipboardAccess(&QtClipboardAccess::Instance()).
class QtClipboardAccess : public ClipboardAccess {
public:
    static QtClipboardAccess& Instance();
    bool GetText(void* owner, std::u16string* text) override;
    bool Empty(void* owner) override;
    bool SetText(void* owner, std::u16string_view text) override;
};

// Empties the clipboard and puts the text (count -1: the whole text).
bool CopyTextToClipboard(QWidget* owner, const char16_t* text, int count);
// Puts the text on the clipboard without emptying it first.
bool PutClipboardText(const char16_t* text, int count);

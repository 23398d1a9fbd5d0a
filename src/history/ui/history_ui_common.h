// What the history and bookmark windows share: the memory-mark images,
// the font of the words, the keyboard-repeat value of the timers, numbers
// with grouped digits, menu actions with their shortcuts, and the
// main window's notify hook.
//
// Threads: GUI thread only.
#pragma once

#include <QIcon>
#include <QKeySequence>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

#include "foundation/strings.h"

class QAction;
class QMenu;
class QObject;
class QWidget;

// The system keyboard-repeat speed value (no Linux twin: its default).
inline constexpr int kKeyboardSpeed = 31;

// Index 0 unmarked, 1 marked.
QIcon MarkIcon(int marked);
// The font the word list uses for its entry item 2.
QFont WordFont();
// "1,234,567".
QString GroupedNumber(long long value);
QString QS(const char16_t* text);
// A menu item named `name` with its caption and shortcut, also added to
// `window` so that the shortcut works while the menu is closed.
QAction* AddMenuItem(QMenu* menu, QWidget* window, const char* name, const QString& caption,
                     const QKeySequence& shortcut = QKeySequence());

// Fills the web-search submenu with the sites (a click runs the site for
// `word()`), enabled when something is selected and a site exists.
void FillWebSearchMenu(QMenu* menu, QWidget* owner, bool selected, std::function<__tnstrW()> word);

// The one modeless dialog of a kind: shown and brought to the front when it
// exists, else made and shown.
template <class Dialog>
Dialog* OpenOnce(QPointer<Dialog>& slot, QWidget* owner) {
    if (!slot) slot = new Dialog(owner);
    slot->show();
    slot->raise();
    slot->activateWindow();
    return slot;
}
template <class Dialog>
void CloseOnce(QPointer<Dialog>& slot) {
    if (!slot) return;
    slot->close();
    delete slot.data();
}

// The main window's set-up: it receives the private message 0x802B
// (PostAppMessage) when a first word is queued for the history file.
void InstallHistoryNotify(QObject* main_window);

// The QMenu of an SquMenu: actions carry their command id as data (and as
// object name), sub-menus and separators as given, check marks and greyed
// items as the menu says. The caption's text after a TAB shows as the
// item's shortcut text.
//
// Threads: GUI thread.
#pragma once

#include <QMenu>

#include <memory>

#include "wordlist/squ_menu.h"

std::unique_ptr<QMenu> BuildQMenu(const SquMenu& menu, QWidget* parent);
// The action of a command id in the menu or its sub-menus; null when none.
QAction* FindMenuAction(QMenu* menu, int id);

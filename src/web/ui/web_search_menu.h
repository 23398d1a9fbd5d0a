// The web-search sites as the windows use them: a submenu of the sites and
// the search of a word on one of them. The page opens through the safe
// opener (app/safe_open.h), which takes only http:, https: and mailto:
// addresses and hands them to the desktop's browser.
//
// Threads: GUI thread only.
#pragma once

#include <functional>

class QAction;
class QMenu;
class QWidget;

// Fills `menu` with one item per web-search site (its data the site index,
// F8 on site 0, Ctrl+F8 on site 1); `handler` receives the clicked item.
// Answers the number of items.
int BuildWebSearchMenu(QMenu* menu, std::function<void(QAction* item)> handler);
// Looks `word` up on site `site`; false when there is no such site, the
// word is empty or the address was refused.
bool RunWebSearch(QWidget* owner, int site, const char16_t* word);

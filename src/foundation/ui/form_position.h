// Saved places of forms and windows: a form's position (and size when it
// can be resized) in a settings key, relative to a reference window and
// kept on its monitor; a main window's normal rectangle and maximized state;
// list-view column widths ("LVColWidth_<n>").
//
// A form "can be resized" when its minimum and maximum sizes differ, or it
// is a tool window; only then are Width and Height stored and restored.
// Missing values keep the form's current state.
//
// Threads: the GUI thread.
#pragma once

#include <QRect>

class QHeaderView;
class QTreeView;
class QTableView;
class QWidget;
class TRegKey;

bool FormIsSizeable(QWidget* form);

// A window the program has not placed yet: at least the size its contents
// and its menu bar ask for (so that every menu title shows), no larger than
// the work area, and centred on `owner` (null: the main window, else the
// work area) by CenterWindowOnOwner. A window already placed is left as it
// is.
void PlaceNewForm(QWidget* form, QWidget* owner);

// A form never placed before is first placed by PlaceNewForm (on the
// reference, else on its parent's window), so that a missing value keeps
// that place rather than the screen's corner.
void LoadFormPos(TRegKey* key, QWidget* form, QWidget* reference);
void SaveFormPos(TRegKey* key, QWidget* form, QWidget* reference);

// The same under the profile section of that name ("PSW").
void LoadFormPosByName(const char16_t* key_name, QWidget* form);
void SaveFormPosByName(const char16_t* key_name, QWidget* form);

// The show request the program was started with (-1: none), for
// LoadWindowPlacement; start-up sets it from its command line.
void SetStartupShowCommand(int show);
int StartupShowCommand();

// Reads the rectangle and maximized values, builds the default or limits
// the stored rectangle to the work area, copies it to `rect_out` when
// given and, with a window, sets its normal geometry and its state (see
// PlacementShowState). Answers 3 when the stored state is maximized, else 0.
int LoadWindowPlacement(TRegKey* key, QWidget* window, const char16_t* rect_name, const char16_t* max_name,
                        int startup_hint, QRect* rect_out);
void SaveWindowPlacement(TRegKey* key, QWidget* window, const char16_t* rect_name, const char16_t* max_name);

// CenterWindowOnOwner (screens.h) of the form over the control's window.
void CenterFormOver(QWidget* form, QWidget* control);

void LoadListViewColumns(TRegKey* key, QHeaderView* header);
void SaveListViewColumns(TRegKey* key, QHeaderView* header);

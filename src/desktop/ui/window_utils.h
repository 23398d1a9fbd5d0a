// Window utilities of the user interface: bringing a window to the front,
// message pumping, the modifier state, the small interface font and its
// metrics, window transparency, images shipped as data, menus from
// (id, caption) rows, dropped file names and text-file preparation.
//
// Threads: the GUI thread (the interface font's user count is not locked).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include <QByteArray>
#include <QFont>
#include <QIcon>
#include <QMenu>

#include "foundation/string_list.h"

class QFontMetrics;
class QMimeData;
class QWidget;
class TOFile;  // foundation/text_ofile.h

// Shows a minimised (or, with the flag, hidden) window again - maximised
// when it was - and asks once that it be raised and activated: of the
// desktop when its window manager manages the window, else of Qt. Answers
// the program's active window.
QWidget* ForceForegroundWindow(QWidget* window, bool restore_hidden);
// The same with the foreground-in-progress flag set for its duration.
QWidget* ForceForegroundWindowGuarded(QWidget* window, bool restore_hidden);
bool IsForegroundInProgress();
// Raises the window above the others without keeping it on top, unless it
// is the foreground window already.
void RaiseWindowOnce(QWidget* window);
// Posts the bring-up request (WM_USER+33, wParam 3) to the window.
bool PostBringUpRequest(QObject* window);
// The desktop's active top-level window (any program's), 0 when none.
uint64_t GetTopLevelForegroundWindow();

void ProcessMessages();
void WaitAndProcessMessages();
// Handles what is pending once; false when nothing was.
bool PumpOneMessageNow();
void HandleOneMessage();

// 0x2000 Shift, 0x4000 Ctrl, 0x8000 Alt, or-ed.
int GetModifierState();
// The icon the desktop shows for the file; a null icon for a null path.
QIcon GetAssociatedIcon(const char16_t* path);

// The interface font (face of QnProfile::GetDefaultFontName, two thirds of
// the title bar height): every Acquire counts a user, the last Release
// frees it.
QFont AcquireUIFont();
void ReleaseUIFont();
int UIFontUsers();
// The average character width of a font as the layouts measure it: the
// width of the letter x. The font's own average (its OS/2 figure) is that
// of a full-width glyph in the CJK faces the interface uses, twice what a
// column of Latin text needs.
int AverageCharWidth(const QFontMetrics& metrics);
// Text height + leading + 2 and average character width (AverageCharWidth)
// + 2 of the interface font, computed once.
int GetUILineHeight();
int GetUICharWidth();
int GetFontLineHeight(QWidget* window, const QFont& font);
void EnsureComInitialized();

// Alpha 256 and above: opaque and no longer layered; below, the window's
// opacity alpha / 255.
void SetWindowAlpha(QWidget* window, int alpha);
// The image of a resource id: the PNG "images/<id>.png" compiled into the
// program's Qt resources, else that file of the data beside the program
// (data/images/ in the source tree); empty when missing or empty.
QByteArray LoadImageResource(int id);
// A box on the active window with the texts of the ids.
int MessageBoxById(uint32_t text_id, uint32_t caption_id, unsigned flags);
// Every dropped local file's full path, in drop order; null when none.
std::unique_ptr<tnstrW_vec> GetDroppedFiles(const QMimeData* drop);
// Before anything is written: the file's code from Common\TextFileCode and
// a byte-order mark when Common\TextFileBOM is on.
bool PrepareTextFile(TOFile& file);

// A menu built from rows of (command id, caption); a caption "-" is a
// separator, a row with id 0 and rows under it... are plain items. Each
// action carries its id as data.
struct MenuRow {
    int id;
    const char16_t* caption;
};
class TNMenu {
public:
    TNMenu(const std::vector<MenuRow>& rows, QWidget* parent = nullptr);
    QMenu* Menu() const { return menu_.get(); }
    QAction* FindCommand(int id) const;

private:
    std::unique_ptr<QMenu> menu_;
};
using TNPopupMenu = TNMenu;

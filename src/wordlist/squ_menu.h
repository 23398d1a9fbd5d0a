// The context menus of the word list as plain data: the entry menu of a
// line and the object menus by the kind of the object, built by pure
// functions from a state record, so that what a menu offers is known (and
// tested) without showing it. The view turns an SquMenu into a QMenu whose
// actions carry the command ids; a chosen command comes back to the view as
// a menu command (WM_COMMAND).
//
// Captions: those of the menu resources; ids above 0x0FFFFFFF name message
// texts, looked up when the menu is built.
//
// Objects add their own items (verbs, commands from 200) through
// SquMenuTarget, the menu interface objects fill; an object that adds
// nothing leaves the menu as it was.
//
// Threads: any; the builders only read their arguments and the message
// texts.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct SquMenuItem {
    int id = 0;  // 0 for separators and sub-menus
    std::u16string caption;
    bool separator = false;
    bool checked = false;
    bool enabled = true;
    std::vector<SquMenuItem> children;  // a sub-menu when not empty

    bool IsSubMenu() const { return !children.empty(); }
};
using SquMenu = std::vector<SquMenuItem>;

// The first item with that command id, searching sub-menus too; null when
// none.
const SquMenuItem* FindMenuCommand(const SquMenu& menu, int id);
// The sub-menu captioned `caption` at the top level; null when none.
const SquMenuItem* FindSubMenu(const SquMenu& menu, const std::u16string& caption);

// What the entry menu of a line depends on.
struct EntryMenuState {
    uint8_t attr = 0;                 // the entry's attribute byte: level bits 0-3, marks 0x20 and 0x40
    bool onLevelArea = false;         // the point lies on the entry's level area
    bool groupTakesObjects = false;   // a dictionary of the group accepts objects
    bool canPasteObject = false;
    bool canPasteOleLink = false;
    bool speechAvailable = false;
    bool groupTakesHighlights = false;
    bool canHighlight = false;        // the selection can be highlighted
    bool highlightPresent = false;    // a highlight lies at the selection
    bool hasBoxLink = false;          // the entry holds a box link
    bool boxesAlwaysOpen = false;     // the renderer's always-open-boxes switch
    bool hasLink = false;             // a link lies under the point (its text goes to 114)
    bool hasSelection = false;        // a text selection exists in any field
    bool hasTranslationKey = false;   // a cloud translation key is set
};

SquMenu BuildEntryMenu(const EntryMenuState& state);

// The menu an object inserts its items into (at a position of the menu it
// is given; -1 or past the end appends). A null text inserts a separator.
class SquMenuTarget {
public:
    explicit SquMenuTarget(SquMenu& items) : items_(items) {}
    void InsertItem(int position, const char16_t* text, int command_id, bool enabled);
    int Count() const { return static_cast<int>(items_.size()); }

private:
    SquMenu& items_;
};

// Calls the object's own menu filler (its AddToMenu) with the target, the
// position and the first command number; answers whether items were added.
using ObjectMenuFiller = std::function<bool(SquMenuTarget& target, int position, int first_command)>;

struct ObjectMenuState {
    int kind = 0;                // the object's type byte
    bool canCopy = true;         // 251 and 250 grey otherwise
    bool canChangeLink = true;   // OLE: 253 grey otherwise
    bool canConvert = false;     // OLE: "Convert to OLE2" (400)
};

// The object's menu by its kind: 1 (OLE) copy, cut, delete, change link,
// with its verbs in a sub-menu at the top; 2 and 5 edit, copy, delete,
// with the object's own items in front; 4 edit, copy, cut, delete; 7 copy;
// any other kind delete. `fill` may be empty.
SquMenu BuildObjectMenu(const ObjectMenuState& state, const ObjectMenuFiller& fill);

// Command ids of the menus.
inline constexpr int kCmdCopyWord = 110, kCmdCopyTrans = 111, kCmdCopyWordTrans = 112, kCmdCopyAll = 113;
inline constexpr int kCmdCopyLink = 114;
inline constexpr int kCmdBoxOpen = 116, kCmdBoxOpenScreen = 117, kCmdBoxAlways = 118, kCmdBoxClose = 119,
                     kCmdBoxCloseAll = 120;
inline constexpr int kCmdNewOle = 121, kCmdNewFileLink = 122, kCmdEmbedFile = 521;
inline constexpr int kCmdDeleteWord = 130, kCmdMemoryMark = 131, kCmdModifiedMark = 132;
inline constexpr int kCmdLevelBase = 140;  // 140 + level 0..15
inline constexpr int kCmdObjectEdit = 160;
inline constexpr int kCmdHighlightRed = 170, kCmdHighlightBlue = 171, kCmdHighlightGreen = 172,
                     kCmdHighlightYellow = 173, kCmdHighlightBold = 175, kCmdHighlightUnderline = 176,
                     kCmdHighlightItalic = 177, kCmdHighlightStrike = 178, kCmdHighlightRemove = 179;
inline constexpr int kCmdVerbBase = 200;
inline constexpr int kCmdLookUpSelection = 248;
inline constexpr int kCmdObjectCut = 250, kCmdCopySelection = 251, kCmdObjectDelete = 252, kCmdChangeLink = 253;
inline constexpr int kCmdPasteObject = 254, kCmdPasteOleLink = 255, kCmdPasteAs = 256, kCmdTranslate = 257;
inline constexpr int kCmdOlePasteSpecial = 270;
// What the OLE commands show: objects of a server have no stand-in here.
inline constexpr char16_t kNoServerObjectsText[] = u"OLE objects are not available on this system";
inline constexpr int kCmdConvertOle2 = 400;
inline constexpr int kCmdSpeak = 2001;

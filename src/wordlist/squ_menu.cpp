/*
 * Builds the context menus of a word entry and of an object as plain data, without showing them.
 * The entry menu starts as a full template, and BuildEntryMenu then checks, greys, removes and
 * inserts items according to the state it is given. Some of these edits go by position relative to
 * a sub-menu, so they depend on the order of the template. The object menu is instead chosen by
 * kind and then extended by a filler, which adds its items through SquMenuTarget.
 */
#include "wordlist/squ_menu.h"

#include <algorithm>

#include "foundation/message_ids.h"
#include "foundation/message_texts.h"

namespace {

// These captions also serve to find the sub-menus again after the template is built, so both uses
// must share one constant.
inline constexpr char16_t kHighlightMenu[] = u"強調表示(&G)";
inline constexpr char16_t kLevelMenu[] = u"単語レベル";
inline constexpr char16_t kObjectMenu[] = u"オブジェクト";

SquMenuItem Item(int id, const char16_t* caption) {
    SquMenuItem item;
    item.id = id;
    item.caption = caption;
    return item;
}

SquMenuItem TextItem(int id, uint32_t text_id) { return Item(id, GetResText(text_id)); }

SquMenuItem Separator() {
    SquMenuItem item;
    item.separator = true;
    return item;
}

SquMenuItem Sub(const char16_t* caption, SquMenu children) {
    SquMenuItem item;
    item.caption = caption;
    item.children = std::move(children);
    return item;
}

// The command id is the base plus the level, and "none" is level 0. The sixteen items match the
// values 0 to 15 of the low four attribute bits.
SquMenu LevelItems() {
    SquMenu items{Item(kCmdLevelBase, u"なし")};
    for (int level = 1; level <= 15; ++level) {
        std::u16string text;
        // The digits are plain ASCII, so each char can be widened by itself.
        for (char c : std::to_string(level)) text.push_back(static_cast<char16_t>(c));
        items.push_back(Item(kCmdLevelBase + level, text.c_str()));
    }
    return items;
}

// The items of menu resource 1, in order.
SquMenu EntryMenuResource() {
    // BuildEntryMenu relies on two neighbours here: the separator right after the highlight
    // sub-menu and the one right before the object sub-menu. The object sub-menu must also stay
    // last, and the highlight sub-menu must end with a separator and the remove item.
    return {
        Item(kCmdCopyLink, u"コピー(リンク)"),
        Item(kCmdCopyWord, u"コピー(見)\tCtrl+W"),
        Item(kCmdCopyTrans, u"コピー(訳)\tCtrl+J"),
        Item(kCmdCopyWordTrans, u"コピー(見+訳)\tCtrl+B"),
        Item(kCmdCopyAll, u"コピー(見+訳+例)\tCtrl+X"),
        Separator(),
        Item(kCmdBoxOpen, u"BOXを開く - 選択語"),
        Item(kCmdBoxClose, u"BOXを閉じる - 選択語"),
        Item(kCmdBoxOpenScreen, u"BOXを開く - 画面内"),
        Item(kCmdBoxAlways, u"BOXを常に開く"),
        Item(kCmdBoxCloseAll, u"BOXをすべて閉じる"),
        Separator(),
        Sub(kHighlightMenu,
            {Item(kCmdHighlightRed, u"赤(&R)"), Item(kCmdHighlightBlue, u"青(&B)"), Item(kCmdHighlightGreen, u"緑(&G)"),
             Item(kCmdHighlightYellow, u"黄(&Y)"), Separator(), Item(kCmdHighlightBold, u"太字(&D)"),
             Item(kCmdHighlightUnderline, u"下線(&U)"), Item(kCmdHighlightItalic, u"イタリック(&I)"),
             Item(kCmdHighlightStrike, u"打ち消し線(&S)"), Separator(), Item(kCmdHighlightRemove, u"削除(&E)")}),
        Separator(),
        Item(kCmdDeleteWord, u"単語削除...\tCtrl+D"),
        Separator(),
        Item(kCmdMemoryMark, u"暗記必須マーク\tTAB"),
        Item(kCmdModifiedMark, u"修正単語マーク"),
        Sub(kLevelMenu, LevelItems()),
        Separator(),
        Sub(kObjectMenu,
            {Item(kCmdNewFileLink, u"ファイルリンクの作成(&F)..."), Item(kCmdEmbedFile, u"ファイルの埋め込み(&V)..."),
             Item(kCmdNewOle, u"&OLEオブジェクトの作成..."), Separator(), Item(kCmdPasteObject, u"オブジェクト貼付(&P)"),
             Item(kCmdPasteOleLink, u"OLEリンク貼付(&L)"), Item(kCmdOlePasteSpecial, u"OLE形式指定貼付(&S)..."),
             Item(kCmdPasteAs, u"形式を指定して貼付(&T)...")}),
    };
}

// Searches the top level only. BuildEntryMenu uses the result as an index without testing for -1,
// so the template must contain each of the three sub-menus.
int IndexOfSub(const SquMenu& menu, const char16_t* caption) {
    for (size_t i = 0; i < menu.size(); ++i)
        if (menu[i].IsSubMenu() && menu[i].caption == caption) return static_cast<int>(i);
    return -1;
}

int IndexOfCommand(const SquMenu& menu, int id) {
    for (size_t i = 0; i < menu.size(); ++i)
        if (!menu[i].separator && !menu[i].IsSubMenu() && menu[i].id == id) return static_cast<int>(i);
    return -1;
}

// Removes a top-level item; an id that is not there changes nothing.
void RemoveCommand(SquMenu& menu, int id) {
    int i = IndexOfCommand(menu, id);
    if (i >= 0) menu.erase(menu.begin() + i);
}

// The first item with the command id, in sub-menus too (const or not).
template <typename Menu>
auto Command(Menu& menu, int id) -> decltype(&menu[0]) {
    // Searches depth first, in menu order. The result points into the menu's own storage and is
    // invalid once items are inserted or erased.
    for (auto& item : menu) {
        if (item.IsSubMenu()) {
            if (auto* found = Command(item.children, id)) return found;
        } else if (!item.separator && item.id == id) {
            return &item;
        }
    }
    return nullptr;
}

// An id that is not in the menu is ignored, so callers may grey commands that a given menu lacks.
void Grey(SquMenu& menu, int id) {
    if (SquMenuItem* item = Command(menu, id)) item->enabled = false;
}

void Check(SquMenu& menu, int id) {
    if (SquMenuItem* item = Command(menu, id)) item->checked = true;
}

}  // namespace

const SquMenuItem* FindMenuCommand(const SquMenu& menu, int id) { return Command(menu, id); }

const SquMenuItem* FindSubMenu(const SquMenu& menu, const std::u16string& caption) {
    for (const SquMenuItem& item : menu)
        if (item.IsSubMenu() && item.caption == caption) return &item;
    return nullptr;
}

SquMenu BuildEntryMenu(const EntryMenuState& s) {
    SquMenu menu = EntryMenuResource();
    // An attribute of 0x25 is level 5 with the memory mark checked.
    const int level = s.attr & 0x0F;
    if (s.attr & 0x20) Check(menu, kCmdMemoryMark);
    if (s.attr & 0x40) Check(menu, kCmdModifiedMark);

    // On the level area only the levels are offered.
    SquMenu& levels = menu[IndexOfSub(menu, kLevelMenu)].children;
    Check(levels, kCmdLevelBase + level);
    // Returned by value: the items are copied before the local menu they belong to goes away. The
    // reference must not be used after the edits below, which move the items.
    if (s.onLevelArea) return levels;

    // Objects; the speech item stands where the object sub-menu stands.
    int objects = IndexOfSub(menu, kObjectMenu);
    // In the template the object sub-menu is item 20 with a separator at 19. Without objects and
    // speech both go, so the menu does not end in a separator. With speech the separator stays and
    // the speech item takes position 20.
    if (!s.groupTakesObjects) {
        menu.erase(menu.begin() + objects);
        if (!s.speechAvailable) menu.erase(menu.begin() + objects - 1);
    } else {
        // OLE paste special is greyed when either condition fails, so it needs both an object and
        // an OLE link to paste.
        if (!s.canPasteObject) {
            Grey(menu, kCmdPasteObject);
            Grey(menu, kCmdOlePasteSpecial);
            Grey(menu, kCmdPasteAs);
        }
        if (!s.canPasteOleLink) {
            Grey(menu, kCmdPasteOleLink);
            Grey(menu, kCmdOlePasteSpecial);
        }
    }
    // Where the object sub-menu was kept, the speech item lands directly above it.
    if (s.speechAvailable) menu.insert(menu.begin() + objects, TextItem(kCmdSpeak, kMsgMenuSpeakWord));

    // Highlights.
    int highlight = IndexOfSub(menu, kHighlightMenu);
    // Removes the sub-menu and the separator after it, since the separator before it still divides
    // the boxes from the delete command. The edits above touched only later positions, so they did
    // not shift this index.
    if (!s.groupTakesHighlights || (!s.canHighlight && !s.highlightPresent)) {
        menu.erase(menu.begin() + highlight, menu.begin() + highlight + 2);
    } else if (!s.canHighlight) {
        // A highlight is there but no new one can be set, so removal is the one choice left.
        menu[highlight].children = {Item(kCmdHighlightRemove, u"削除(&E)")};
    } else if (!s.highlightPresent) {
        // Nothing to remove: the last two items, the separator and the remove command, are
        // dropped.
        SquMenu& items = menu[highlight].children;
        items.erase(items.end() - 2, items.end());
    }

    // Boxes.
    if (!s.hasBoxLink) {
        // These two act on the selected word; the commands for the screen and for all boxes
        // remain.
        RemoveCommand(menu, kCmdBoxOpen);
        RemoveCommand(menu, kCmdBoxClose);
    }
    if (s.boxesAlwaysOpen) Check(menu, kCmdBoxAlways);

    if (!s.hasLink) RemoveCommand(menu, kCmdCopyLink);

    if (s.hasSelection) {
        // With a selection the four copy commands for the entry make way for the selection
        // commands, which go to the very top.
        for (int id : {kCmdCopyWord, kCmdCopyTrans, kCmdCopyWordTrans, kCmdCopyAll}) RemoveCommand(menu, id);
        SquMenu top{TextItem(kCmdCopySelection, kMsgMenuSelectionWeb), TextItem(kCmdLookUpSelection, kMsgMenuSelectionLookUp)};
        if (s.hasTranslationKey) top.push_back(TextItem(kCmdTranslate, kMsgMenuSelectionTranslate));
        menu.insert(menu.begin(), top.begin(), top.end());
    }
    return menu;
}

// A null text makes a separator and the command id is then ignored. A negative position or one
// past the end appends.
void SquMenuTarget::InsertItem(int position, const char16_t* text, int command_id, bool enabled) {
    SquMenuItem item = text ? Item(command_id, text) : Separator();
    item.enabled = enabled;
    if (position < 0 || position > Count()) position = Count();
    items_.insert(items_.begin() + position, std::move(item));
}

// Each kind starts from its own set of items; a kind without a case gets just the delete command.
// Verbs, conversion and greying follow, since they depend on the items already chosen.
SquMenu BuildObjectMenu(const ObjectMenuState& s, const ObjectMenuFiller& fill) {
    SquMenu menu;
    switch (s.kind) {
        case 1:
            menu = {Item(kCmdObjectEdit, u"編集(&E)..."), Separator(), Item(kCmdCopySelection, u"コピー(&C)"),
                    Item(kCmdObjectCut, u"切り取り(&U)"), Item(kCmdObjectDelete, u"削除(&D)..."), Separator(),
                    Item(kCmdChangeLink, u"リンク変更(&L)...")};
            break;
        case 2:
        case 5:
            menu = {Item(kCmdObjectEdit, u"編集(&E)..."), Separator(), Item(kCmdCopySelection, u"コピー(&C)"),
                    Item(kCmdObjectDelete, u"削除(&D)...")};
            break;
        case 4:
            menu = {Item(kCmdObjectEdit, u"編集(&E)..."), Separator(), Item(kCmdCopySelection, u"コピー(&C)"),
                    Item(kCmdObjectCut, u"切り取り(&U)"), Item(kCmdObjectDelete, u"削除(&D)...")};
            break;
        case 7: menu = {Item(kCmdCopySelection, u"コピー(&C)")}; break;
        default: menu = {Item(kCmdObjectDelete, u"削除(&D)...")}; break;
    }
    if (s.kind == 1) {
        // The verbs are collected in a menu of their own first, so that the sub-menu and its
        // separator appear only if the filler added something.
        SquMenu verbs;
        SquMenuTarget target(verbs);
        if (fill) fill(target, 0, kCmdVerbBase);
        if (!verbs.empty()) {
            SquMenuItem sub;
            sub.caption = GetResText(kMsgObjectVerbs);
            sub.children = std::move(verbs);
            menu.insert(menu.begin(), {std::move(sub), Separator()});
        }
        if (s.canConvert) menu.push_back(Item(kCmdConvertOle2, u"Convert to OLE2"));
        if (!s.canChangeLink) Grey(menu, kCmdChangeLink);
    } else if ((s.kind == 2 || s.kind == 5) && fill) {
        // For these kinds the filler writes straight into the object's menu, with no sub-menu
        // around its items.
        SquMenuTarget target(menu);
        fill(target, 0, kCmdVerbBase);
    }
    // Cutting includes copying, so both are greyed together. Kinds without one of these items are
    // unaffected.
    if (!s.canCopy) {
        Grey(menu, kCmdCopySelection);
        Grey(menu, kCmdObjectCut);
    }
    return menu;
}

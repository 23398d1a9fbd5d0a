/*
 * Builds the context menus for entries and for embedded objects from plain state structs and
 * compares the result with expected items. Flatten turns a menu tree into text lines, so that
 * order, nesting, check marks and greying can be compared in one step. The entry tests begin with
 * a state in which nearly everything is offered and switch single conditions off or on; the object
 * tests go by the object's kind and by a callback that inserts the object's own items.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "foundation/message_texts.h"
#include "foundation/strings.h"
#include "wordlist/squ_menu.h"
#include "wordlist/wordlist_test_env.h"

namespace {

std::string U8(const std::u16string& s) { return __tnstrW(std::u16string_view(s)).ToUtf8(); }

// One line per item: "id caption", "-" for separators, "> caption" for
// sub-menus (their items indented), " [x]" checked, " (grey)" disabled.
void Flatten(const SquMenu& menu, int depth, std::vector<std::string>& out) {
    for (const SquMenuItem& item : menu) {
        // Two spaces for each level of nesting, which is why sub-menu items in the expected lists
        // begin with blanks.
        std::string line(static_cast<size_t>(depth) * 2, ' ');
        if (item.separator)
            line += "-";
        else if (item.IsSubMenu())
            line += "> " + U8(item.caption);
        else
            line += std::to_string(item.id) + " " + U8(item.caption);
        // The check mark comes before the grey mark, so an item with both would read "id caption
        // [x] (grey)".
        if (item.checked) line += " [x]";
        if (!item.enabled) line += " (grey)";
        out.push_back(line);
        if (item.IsSubMenu()) Flatten(item.children, depth + 1, out);
    }
}

std::vector<std::string> Lines(const SquMenu& menu) {
    std::vector<std::string> out;
    Flatten(menu, 0, out);
    return out;
}

// Used where the expected caption is whatever the text resource holds, not a literal in the test.
std::string Text(uint32_t id) { return __tnstrW(GetResText(id)).ToUtf8(); }

// The state with the fullest menu. Its attr combines level 3 in the low bits with 0x20, which
// checks item 131. Selection, translation key, level area and always-open boxes are left at their
// initial values, because turning them on replaces, adds or checks items.
EntryMenuState Everything() {
    EntryMenuState s;
    s.attr = 0x20 | 3;
    s.groupTakesObjects = s.canPasteObject = s.canPasteOleLink = true;
    s.speechAvailable = true;
    s.groupTakesHighlights = s.canHighlight = s.highlightPresent = true;
    s.hasBoxLink = s.hasLink = true;
    return s;
}

TEST(EntryMenu, EveryItemWithItsCaption) {
    std::vector<std::string> expected = {
        "114 コピー(リンク)", "110 コピー(見)\tCtrl+W", "111 コピー(訳)\tCtrl+J", "112 コピー(見+訳)\tCtrl+B",
        "113 コピー(見+訳+例)\tCtrl+X", "-", "116 BOXを開く - 選択語", "119 BOXを閉じる - 選択語",
        "117 BOXを開く - 画面内", "118 BOXを常に開く", "120 BOXをすべて閉じる", "-", "> 強調表示(&G)", "  170 赤(&R)",
        "  171 青(&B)", "  172 緑(&G)", "  173 黄(&Y)", "  -", "  175 太字(&D)", "  176 下線(&U)", "  177 イタリック(&I)",
        "  178 打ち消し線(&S)", "  -", "  179 削除(&E)", "-", "130 単語削除...\tCtrl+D", "-",
        "131 暗記必須マーク\tTAB [x]", "132 修正単語マーク", "> 単語レベル", "  140 なし"};
    // Levels 1 to 15 have ids 141 to 155, and only the level held in attr is checked, here 143.
    for (int level = 1; level <= 15; ++level)
        expected.push_back("  " + std::to_string(140 + level) + " " + std::to_string(level) + (level == 3 ? " [x]" : ""));
    for (const char* line : {"-", "2001 ", "> オブジェクト", "  122 ファイルリンクの作成(&F)...",
                             "  521 ファイルの埋め込み(&V)...", "  121 &OLEオブジェクトの作成...", "  -",
                             "  254 オブジェクト貼付(&P)", "  255 OLEリンク貼付(&L)", "  270 OLE形式指定貼付(&S)...",
                             "  256 形式を指定して貼付(&T)..."})
        expected.push_back(line);
    // The loop above appended 11 lines and "2001 " is the second of them, so it sits 10 from the
    // end. Adding or removing a line after it changes this number.
    expected[expected.size() - 10] += Text(0x1000005F);
    EXPECT_EQ(Lines(BuildEntryMenu(Everything())), expected);
}

TEST(EntryMenu, OnTheLevelAreaOnlyTheLevels) {
    EntryMenuState s = Everything();
    // Bit 0x40 lies outside the level bits, so 0x40 | 12 must still check level 12 and nothing
    // else.
    s.attr = 0x40 | 12;
    s.onLevelArea = true;
    SquMenu menu = BuildEntryMenu(s);
    // The levels stand directly in the menu here, not in a sub-menu, and the loop indexes the
    // items by level, so the size has to be right before it runs.
    ASSERT_EQ(menu.size(), 16u);
    for (int level = 0; level < 16; ++level) {
        EXPECT_EQ(menu[level].id, 140 + level);
        EXPECT_EQ(menu[level].checked, level == 12) << level;
    }
}

// Steps 3 to 8: what each state removes, greys and checks.
TEST(EntryMenu, RemovalAndGreyingRules) {
    // An absent id must not be found at any depth. A grey one must be found but disabled, so the
    // two lists tell removal from greying. Sub-menus have no id to search for and are named by
    // caption.
    struct Case {
        const char* name;
        void (*change)(EntryMenuState&);
        std::vector<int> absent, present, grey, checked;
        std::vector<std::string> subs_absent;
    };
    // Some items hang on two conditions. Item 270 is grey when either the object or the OLE link
    // can't be pasted, while 255 depends on the link alone. The highlight sub-menu goes only when
    // there is nothing to apply and nothing to remove; with one of the two left it stays, with
    // just the matching items. Item 257 needs a translation key as well as a selection.
    const std::vector<Case> cases = {
        {"no objects", [](EntryMenuState& s) { s.groupTakesObjects = false; }, {254, 255, 121}, {2001}, {}, {},
         {"オブジェクト"}},
        {"nothing to paste", [](EntryMenuState& s) { s.canPasteObject = false; }, {}, {254, 255}, {254, 270, 256}, {}, {}},
        {"no OLE link", [](EntryMenuState& s) { s.canPasteOleLink = false; }, {}, {254}, {255, 270}, {}, {}},
        {"no speech", [](EntryMenuState& s) { s.speechAvailable = false; }, {2001}, {254}, {}, {}, {}},
        {"no highlights in the group", [](EntryMenuState& s) { s.groupTakesHighlights = false; },
         {170, 175, 179}, {130}, {}, {}, {"強調表示(&G)"}},
        {"nothing to highlight", [](EntryMenuState& s) { s.canHighlight = s.highlightPresent = false; },
         {170, 179}, {}, {}, {}, {"強調表示(&G)"}},
        {"only a highlight to remove", [](EntryMenuState& s) { s.canHighlight = false; }, {170, 173, 178}, {179}, {},
         {}, {}},
        {"no highlight there", [](EntryMenuState& s) { s.highlightPresent = false; }, {179}, {170, 178}, {}, {}, {}},
        {"no box link", [](EntryMenuState& s) { s.hasBoxLink = false; }, {116, 119}, {117, 118, 120}, {}, {}, {}},
        {"boxes always open", [](EntryMenuState& s) { s.boxesAlwaysOpen = true; }, {}, {}, {}, {118, 131, 143}, {}},
        {"no link", [](EntryMenuState& s) { s.hasLink = false; }, {114}, {110}, {}, {}, {}},
        {"a selection", [](EntryMenuState& s) { s.hasSelection = true; }, {110, 111, 112, 113, 257}, {251, 248, 114},
         {}, {}, {}},
        {"a selection and a translation key",
         [](EntryMenuState& s) { s.hasSelection = s.hasTranslationKey = true; }, {110}, {251, 248, 257}, {}, {}, {}},
        {"modified mark", [](EntryMenuState& s) { s.attr = 0x40; }, {}, {}, {}, {132, 140}, {}},
    };
    for (const Case& c : cases) {
        // A fresh state for each case, so that changes don't add up.
        EntryMenuState s = Everything();
        c.change(s);
        SquMenu menu = BuildEntryMenu(s);
        for (int id : c.absent) EXPECT_EQ(FindMenuCommand(menu, id), nullptr) << c.name << ": " << id;
        for (int id : c.present) EXPECT_NE(FindMenuCommand(menu, id), nullptr) << c.name << ": " << id;
        for (int id : c.grey) {
            const SquMenuItem* item = FindMenuCommand(menu, id);
            // Fatal, because the next line reads through the pointer.
            ASSERT_NE(item, nullptr) << c.name << ": " << id;
            EXPECT_FALSE(item->enabled) << c.name << ": " << id;
        }
        // Greying must not reach further than the case lists: a paste item that is in the menu and
        // not named as grey has to be enabled. In the case without objects these items are missing
        // and are passed over.
        for (int id : {254, 255, 256, 270}) {
            const SquMenuItem* item = FindMenuCommand(menu, id);
            if (item && std::find(c.grey.begin(), c.grey.end(), id) == c.grey.end()) {
                EXPECT_TRUE(item->enabled) << c.name << ": " << id;
            }
        }
        for (int id : c.checked) EXPECT_TRUE(FindMenuCommand(menu, id)->checked) << c.name << ": " << id;
        for (const std::string& sub : c.subs_absent)
            EXPECT_EQ(FindSubMenu(menu, __tnstrW(sub.c_str(), true).ToWideString()), nullptr) << c.name;
    }
}

TEST(EntryMenu, SelectionItemsComeFirstAndSeparatorsStayPaired) {
    EntryMenuState s = Everything();
    // The three selection items take the place of copy items 110 to 113, so the link copy, 114,
    // follows them directly.
    s.hasSelection = s.hasTranslationKey = true;
    std::vector<std::string> lines = Lines(BuildEntryMenu(s));
    EXPECT_EQ(lines[0], "251 " + Text(0x1000004B));
    EXPECT_EQ(lines[1], "248 " + Text(0x1000004C));
    EXPECT_EQ(lines[2], "257 " + Text(0x1000004D));
    EXPECT_EQ(lines[3], "114 コピー(リンク)");

    // Without objects, highlights and speech no two separators meet and
    // the menu does not end in one.
    s = Everything();
    // These three blocks bring separators of their own. With them gone, a separator left behind
    // would show up as a pair or as the last line.
    s.groupTakesObjects = s.speechAvailable = s.groupTakesHighlights = false;
    lines = Lines(BuildEntryMenu(s));
    EXPECT_NE(lines.back(), "-");
    for (size_t i = 1; i < lines.size(); ++i) EXPECT_FALSE(lines[i] == "-" && lines[i - 1] == "-") << i;
    // The speech item alone must bring back exactly one separator in front of it.
    s.speechAvailable = true;
    lines = Lines(BuildEntryMenu(s));
    EXPECT_EQ(lines.back(), "2001 " + Text(0x1000005F));
    EXPECT_EQ(lines[lines.size() - 2], "-");
}

TEST(ObjectMenu, ItemsByKind) {
    struct Case {
        int kind;
        std::vector<std::string> lines;
    };
    // Kinds 1 and 4 can be cut, only kind 1 has a link to change, and 2 and 5 share one menu. Kind
    // 7 can only be copied, and 0 and 3 only deleted; these short menus have no separators.
    for (const Case& c : {
             Case{1, {"160 編集(&E)...", "-", "251 コピー(&C)", "250 切り取り(&U)", "252 削除(&D)...", "-",
                      "253 リンク変更(&L)..."}},
             Case{2, {"160 編集(&E)...", "-", "251 コピー(&C)", "252 削除(&D)..."}},
             Case{5, {"160 編集(&E)...", "-", "251 コピー(&C)", "252 削除(&D)..."}},
             Case{4, {"160 編集(&E)...", "-", "251 コピー(&C)", "250 切り取り(&U)", "252 削除(&D)..."}},
             Case{7, {"251 コピー(&C)"}},
             Case{0, {"252 削除(&D)..."}},
             Case{3, {"252 削除(&D)..."}},
         }) {
        ObjectMenuState s;
        s.kind = c.kind;
        // No callback is given, so only the fixed items appear.
        EXPECT_EQ(Lines(BuildObjectMenu(s, nullptr)), c.lines) << c.kind;
    }
}

TEST(ObjectMenu, ObjectsAddTheirOwnItems) {
    ObjectMenuState ole;
    ole.kind = 1;
    // canConvert appends item 400. The two flags below grey items and don't remove them: canCopy
    // takes both copy and cut, since cutting includes copying, but leaves delete enabled.
    ole.canConvert = true;
    ole.canChangeLink = false;
    ole.canCopy = false;
    int first_seen = 0;
    // Stands in for an object that lists its verbs. It must number its items from the id it is
    // given; position -1 appends. The return value says whether anything was added.
    auto verbs = [&](SquMenuTarget& target, int position, int first) {
        first_seen = first;
        target.InsertItem(position, u"開く", first, true);
        target.InsertItem(-1, u"編集", first + 1, false);
        return true;
    };
    std::vector<std::string> expected = {"> " + Text(0x10000046), "  200 開く", "  201 編集 (grey)", "-",
                                         "160 編集(&E)...", "-", "251 コピー(&C) (grey)", "250 切り取り(&U) (grey)",
                                         "252 削除(&D)...", "-", "253 リンク変更(&L)... (grey)", "400 Convert to OLE2"};
    EXPECT_EQ(Lines(BuildObjectMenu(ole, verbs)), expected);
    EXPECT_EQ(first_seen, 200);
    // The placeholder sub-menu is there before the callback runs, so an answer of false has to
    // take it out together with its separator, leaving the edit item first.
    EXPECT_EQ(Lines(BuildObjectMenu(ole, [](SquMenuTarget&, int, int) { return false; }))[0], "160 編集(&E)...")
        << "without verbs the sub-menu and its separator go";

    ObjectMenuState file;
    file.kind = 2;
    // For this kind the items go straight into the top of the menu, with no sub-menu around them.
    // A null caption inserts a separator, which divides them from the edit item.
    auto play = [](SquMenuTarget& target, int position, int first) {
        target.InsertItem(position, u"再生(&P)", first, true);
        target.InsertItem(position + 1, nullptr, 0, true);
        return true;
    };
    EXPECT_EQ(Lines(BuildObjectMenu(file, play)),
              (std::vector<std::string>{"200 再生(&P)", "-", "160 編集(&E)...", "-", "251 コピー(&C)", "252 削除(&D)..."}));
    ObjectMenuState other;
    other.kind = 4;
    // Five lines are edit, separator, copy, cut and delete: the callback's two additions are
    // missing.
    EXPECT_EQ(BuildObjectMenu(other, play).size(), 5u) << "only kinds 2 and 5 take items of their own";
}

}  // namespace

/*
 * Turns the stored shortcut text into a table of packed key values and back, and holds the list of
 * actions. Parse walks the text item by item through views, with ReadNumber moving a position
 * along each one; Format writes the same form from the table.
 */
#include "options/shortcut_params.h"

#include <string>
#include <string_view>

namespace {

// Position and number differ: 17 stands between 12 and 13, and 6 is absent. Look entries up by
// position, and use number for the command.
constexpr TShortcutAction kActions[kShortcutActionCount] = {
    {u"自動検索 ON/OFF", 0},
    {u"自動検索 ON", 1},
    {u"自動検索 OFF", 2},
    {u"QARNを最前面へ", 3},
    {u"QARN本体で自動検索に変更", 4},
    {u"クイックポップアップ検索に変更", 5},
    {u"辞書グループ変更1", 7},
    {u"辞書グループ変更2", 8},
    {u"辞書グループ変更3", 9},
    {u"辞書グループ変更4", 10},
    {u"クリップボード検索", 11},
    {u"クリップボード履歴の表示", 12},
    {u"ｸﾘｯﾌﾟﾎﾞｰﾄﾞをﾎﾟｯﾌﾟｱｯﾌﾟ検索ｳｲﾝﾄﾞｳへ", 17},
    {u"タブ切替1", 13},
    {u"タブ切替2", 14},
    {u"タブ切替3", 15},
    {u"タブ切替4", 16},
};

// A decimal number with an optional sign at `at`, moving past it; 0 when
// there are no digits. Saturates instead of overflowing.
int ReadNumber(std::u16string_view item, size_t& at) {
    bool negative = false;
    if (at < item.size() && (item[at] == u'-' || item[at] == u'+')) negative = item[at++] == u'-';
    long long value = 0;
    // Digits past the limit are still consumed, so `at` ends behind the whole number and the
    // caller's search for a blank starts there.
    for (; at < item.size() && item[at] >= u'0' && item[at] <= u'9'; ++at)
        if (value < 100000) value = value * 10 + (item[at] - u'0');
    return static_cast<int>(negative ? -value : value);
}

void AppendNumber(std::u16string& out, int n) {
    for (char c : std::to_string(n)) out.push_back(static_cast<char16_t>(c));
}

}  // namespace

const TShortcutAction& ShortcutActionAt(int position) {
    // Any position outside the list gives the first action, so the reference is valid.
    return kActions[position >= 0 && position < kShortcutActionCount ? position : 0];
}

void TShortcutTable::Parse(const char16_t* text) {
    for (int& key : keys) key = 0;
    for (__tnstrW& name : groupNames) name = u"";
    std::u16string_view rest(text ? text : u"");
    while (!rest.empty()) {
        const size_t bar = rest.find(u'|');
        const std::u16string_view item = rest.substr(0, bar);
        rest = bar == std::u16string_view::npos ? std::u16string_view() : rest.substr(bar + 1);
        size_t at = 0;
        const int number = ReadNumber(item, at);
        int key = 0, modifiers = 0;
        std::u16string_view name;
        const size_t equals = item.find(u'=', at);
        if (equals != std::u16string_view::npos) {
            at = equals + 1;
            key = ReadNumber(item, at);
            const size_t blank = item.find(u' ', at);
            if (blank != std::u16string_view::npos) {
                at = blank + 1;
                modifiers = ReadNumber(item, at);
                const size_t second = item.find(u' ', at);
                // The rest of the item is the name, so it may contain blanks.
                if (second != std::u16string_view::npos) name = item.substr(second + 1);
            }
        }
        if (number < 0 || number >= kEntries) continue;
        // "7=65 3 Main" stores (3 << 8) | 65 = 833 for entry 7 and the name Main. When a number
        // occurs twice, the later item wins.
        keys[number] = ((modifiers & 0xFF) << 8) | (key & 0xFF);
        if (IsGroupEntry(number)) GroupName(number) = __tnstrW(name);
    }
}

__tnstrW TShortcutTable::Format() const {
    std::u16string out;
    for (int n = 0; n < kEntries; ++n) {
        if (keys[n] == 0) continue;
        if (!out.empty()) out += u'|';
        AppendNumber(out, n);
        out += u'=';
        AppendNumber(out, keys[n] & 0xFF);
        out += u' ';
        AppendNumber(out, keys[n] >> 8);
        if (IsGroupEntry(n)) {
            out += u' ';
            out += groupNames[n - kFirstGroup].view();
        }
    }
    return __tnstrW(std::u16string_view(out));
}

/*
 * Turns a bounded history list into menu items and maps a clicked item back to its entry. Items
 * carry no index; their place in the menu gives it, so the menu has to be rebuilt after the list
 * changes and must hold no other items. Positions travel inside the entry text, packed on adding
 * and unpacked on lookup.
 */
#include "desktop/ui/file_history_menu.h"

#include <QAction>
#include <QMenu>

#include <algorithm>
#include <string>

namespace {

std::u16string_view Field(std::u16string_view text, int n) {
    for (int i = 0; i < n; ++i) {
        const size_t tab = text.find(u'\t');
        if (tab == std::u16string_view::npos) return {};
        text.remove_prefix(tab + 1);
    }
    return text.substr(0, text.find(u'\t'));
}

// Tells a missing field from an empty one, for which Field answers the same: "a" has no field 1,
// "a" plus a tab has an empty one.
bool HasField(std::u16string_view text, int n) {
    size_t tabs = 0;
    for (char16_t c : text) tabs += c == u'\t';
    return tabs >= static_cast<size_t>(n);
}

int Decimal(std::u16string_view text) {
    long long value = 0;
    bool negative = !text.empty() && text.front() == u'-';
    if (negative) text.remove_prefix(1);
    for (char16_t c : text) {
        if (c < u'0' || c > u'9') break;
        value = value * 10 + (c - u'0');
        // Stops long before the 64-bit value could overflow; the minimum below then caps it, so
        // 99999999999 reads as 2147483647.
        if (value > 0x7FFFFFFF) break;
    }
    value = std::min<long long>(value, 0x7FFFFFFF);
    return static_cast<int>(negative ? -value : value);
}

}  // namespace

TFileHistoryMenu::TFileHistoryMenu(QMenu* parent, int maximum, ClickHandler onClick, QWidget* owner)
    : HistoryArray(maximum), parent_(parent), onClick_(std::move(onClick)), owner_(owner) {}

void TFileHistoryMenu::Add(const char16_t* path, int line, int offset) {
    if (!(flags & kWithPosition)) {
        HistoryArray::Add(path);
        return;
    }
    std::u16string entry = path ? path : u"";
    for (int n : {line, offset}) {
        entry += u'\t';
        for (char c : std::to_string(n)) entry += static_cast<char16_t>(c);
    }
    HistoryArray::Add(entry.c_str());
}

__tnstrW TFileHistoryMenu::GetKey(const char16_t* text) {
    const std::u16string_view t = text ? text : u"";
    if (!(flags & kWithPosition)) return __tnstrW(t);
    return __tnstrW(Field(t, 0));
}

void TFileHistoryMenu::ClearMenu() {
    if (!parent_) return;
    for (QAction* a : parent_->actions()) {
        parent_->removeAction(a);
        delete a;
    }
}

void TFileHistoryMenu::BuildMenu() {
    ClearMenu();
    if (!parent_) return;
    // With 12 entries, k = 1 shows index 11, the newest, and k = 10 shows index 2 under the key 0.
    for (int k = 1; k <= count; ++k) {
        QString caption;
        if (k <= 10) caption = QStringLiteral("&%1 ").arg(k % 10);
        caption += QString::fromUtf16(GetKey(Text(count - k)).c_str());
        QAction* item = parent_->addAction(caption);
        if (onClick_) QObject::connect(item, &QAction::triggered, parent_, [this, item] { onClick_(item); });
    }
}

__tnstrW TFileHistoryMenu::GetEntry(QAction* item, int* line, int* offset) {
    if (!parent_ || !item) return __tnstrW();
    const int k = static_cast<int>(parent_->actions().indexOf(item)) + 1;
    // Reverses the order of BuildMenu: the first of 12 items gives 12 - 1 = 11. An item from
    // elsewhere has k = 0 and is turned away below.
    const int index = static_cast<int>(parent_->actions().size()) - k;
    if (k <= 0 || index < 0 || index >= count) return __tnstrW();
    const char16_t* text = Text(index);
    const std::u16string_view entry = text ? text : u"";
    if (!(flags & kWithPosition)) return __tnstrW(entry);
    // A missing field leaves the caller's variable untouched, so it should hold a default
    // beforehand.
    if (line && HasField(entry, 1)) *line = Decimal(Field(entry, 1));
    if (offset && HasField(entry, 2)) *offset = Decimal(Field(entry, 2));
    return __tnstrW(Field(entry, 0));
}

/*
 * Turns an SquMenu tree into a QMenu tree, one recursive call per sub-menu, and finds an action in
 * such a tree again by its command id.
 */
#include "wordlist/ui/squ_qmenu.h"

namespace {

void Fill(QMenu* target, const SquMenu& items) {
    for (const SquMenuItem& item : items) {
        const QString caption = QString::fromStdU16String(item.caption);
        if (item.separator) {
            target->addSeparator();
        } else if (item.IsSubMenu()) {
            QMenu* sub = target->addMenu(caption);
            sub->setEnabled(item.enabled);
            Fill(sub, item.children);
        } else {
            QAction* action = target->addAction(caption);
            action->setData(item.id);
            action->setObjectName(QString::number(item.id));
            action->setEnabled(item.enabled);
            if (item.checked) {
                action->setCheckable(true);
                action->setChecked(true);
            }
        }
    }
}

}  // namespace

// The caller owns the result; with a parent given, it must be destroyed before that parent, which
// would otherwise delete it too.
std::unique_ptr<QMenu> BuildQMenu(const SquMenu& menu, QWidget* parent) {
    auto result = std::make_unique<QMenu>(parent);
    Fill(result.get(), menu);
    return result;
}

// Depth first, and the first match wins. Actions without data are passed over, since their toInt()
// would give 0 and match id 0.
QAction* FindMenuAction(QMenu* menu, int id) {
    if (!menu) return nullptr;
    for (QAction* action : menu->actions()) {
        if (action->menu()) {
            if (QAction* found = FindMenuAction(action->menu(), id)) return found;
        } else if (!action->isSeparator() && action->data().isValid() && action->data().toInt() == id) {
            return action;
        }
    }
    return nullptr;
}

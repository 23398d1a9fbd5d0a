/*
 * Builds the menu of web-search sites and opens a word's page on a chosen one. The index stored in
 * each menu item is the `site` that RunWebSearch expects.
 */
#include "web/ui/web_search_menu.h"

#include <QAction>
#include <QMenu>

#include "desktop/safe_open.h"
#include "foundation/strings.h"
#include "web/web_sites.h"

int BuildWebSearchMenu(QMenu* menu, std::function<void(QAction* item)> handler) {
    menu->clear();
    const std::vector<TWebSite> sites = WebSearchSites();
    for (size_t i = 0; i < sites.size(); ++i) {
        QAction* item = menu->addAction(QString::fromStdU16String(sites[i].name));
        item->setData(static_cast<int>(i));
        if (i == 0) item->setShortcut(QKeySequence(Qt::Key_F8));
        if (i == 1) item->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F8));
        // With `menu` as context the connection ends when the menu goes; the handler is copied
        // into it.
        if (handler) QObject::connect(item, &QAction::triggered, menu, [handler, item] { handler(item); });
    }
    return static_cast<int>(sites.size());
}

bool RunWebSearch(QWidget* owner, int site, const char16_t* word) {
    if (!word || !*word) return false;
    const std::vector<TWebSite> sites = WebSearchSites();
    // The index may come from a menu built earlier, so it is checked against the present list:
    // with three sites, 0 to 2 pass.
    if (site < 0 || site >= static_cast<int>(sites.size())) return false;
    const std::string url = BuildWebSearchUrl(sites[static_cast<size_t>(site)].url, word);
    return SafeOpenUrl(owner, Utf8ToU16(url).c_str());
}

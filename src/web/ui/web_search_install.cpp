/*
 * Connects the web search to the rest of the program at start-up. InstallWebSearch sets the
 * web-dictionary folder, registers the search service, and wraps the history and word-list
 * services in classes that answer the web calls themselves and forward the others to the services
 * installed before. It also fills in the pop-up's site callbacks, the web-dictionary settings and
 * the options page. The remaining functions give the main window the site names, a search by index
 * and a message box.
 */
#include "web/ui/web_search_install.h"

#include <QApplication>

#include "foundation/message_box.h"
#include "foundation/message_texts.h"
#include "groups/multi_qarn.h"
#include "groups/ui/dic_setting_dialog.h"
#include "history/history_main.h"
#include "langproc/web_search_ext.h"
#include "options/ui/setting_dialog.h"
#include "popup/ui/popup_services.h"
#include "settings/qn_profile.h"
#include "web/ui/config_web_search_frame.h"
#include "web/ui/web_search_menu.h"
#include "web/web_dic_site.h"
#include "web/web_dic_store.h"
#include "web/web_search_thread.h"
#include "web/web_sites.h"
#include "wordlist/squ_key_command.h"

namespace {

// Null when no window of the program is active.
QWidget* ActiveOwner() { return QApplication::activeWindow(); }

// The history's services with the web sites; the rest stays with the
// services installed before.
class TWebHistoryServices : public THistoryServices {
public:
    // Only a reference is kept, so the wrapped services must outlive this object.
    explicit TWebHistoryServices(THistoryServices& next) : next_(next) {}
    bool EditWordDialog(void* owner, const char16_t* word, int dictionary, Japa* entry, bool choose, int flag) override {
        return next_.EditWordDialog(owner, word, dictionary, entry, choose, flag);
    }
    bool OpenTextInPSWindow(const char16_t* path, int position, int length, int line) override {
        return next_.OpenTextInPSWindow(path, position, length, line);
    }
    int SpeakText(const char16_t* text, void* owner) override { return next_.SpeakText(text, owner); }
    std::vector<std::u16string> WebSearchSites() override {
        std::vector<std::u16string> names;
        // The leading :: is needed: inside the class the plain name means this method, which would
        // call itself without end.
        for (const TWebSite& site : ::WebSearchSites()) names.push_back(site.name);
        return names;
    }
    bool RunWebSearch(void* owner, int site, const char16_t* word) override {
        // `owner` must have been a QWidget pointer when it became void*, since the cast checks
        // nothing.
        return ::RunWebSearch(static_cast<QWidget*>(owner), site, word);
    }
    bool PlaySoundLink(void* owner, JLink* link) override { return next_.PlaySoundLink(owner, link); }
    THistoryServices* Wrapped() override { return &next_; }

private:
    THistoryServices& next_;
};

// The word list's key services with the web sites and the site cache.
class TWebSquKeyServices : public TSquKeyServices {
public:
    explicit TWebSquKeyServices(TSquKeyServices& next) : next_(next) {}
    TSquPopupWindow* FindPopupWindow(intptr_t record) override { return next_.FindPopupWindow(record); }
    int KeyboardModifiers() override { return next_.KeyboardModifiers(); }
    bool ClipboardCapture() override { return next_.ClipboardCapture(); }
    void SetFocusReturn() override { next_.SetFocusReturn(); }
    void CloseAllPopupSearches() override { next_.CloseAllPopupSearches(); }
    void ShowPopupConfigDialog(bool flag) override { next_.ShowPopupConfigDialog(flag); }
    bool PagePopupShowing(Squre* page) override { return next_.PagePopupShowing(page); }
    void RecordHistoryWord(const char16_t* word) override { next_.RecordHistoryWord(word); }
    void RemoveWordFromHistory(const char16_t* word) override { next_.RemoveWordFromHistory(word); }
    void ToggleMark(Squre* page, const char16_t* key, uint8_t bit) override { next_.ToggleMark(page, key, bit); }
    // This interface passes no owner, so the window active at the time of the key serves as one.
    void RunWebSearch(int site, const char16_t* word) override { ::RunWebSearch(ActiveOwner(), site, word); }
    void TranslateToPopup(const char16_t* text, int x, int y) override { next_.TranslateToPopup(text, x, y); }
    // Drops the web-dictionary sites and then passes the call on, so that services further down
    // the chain can discard theirs too.
    void DiscardWebSiteCache() override {
        DiscardWebDicSites();
        next_.DiscardWebSiteCache();
    }
    void ShowHelpTopic(int topic) override { next_.ShowHelpTopic(topic); }
    TSquKeyServices* Wrapped() override { return &next_; }

private:
    TSquKeyServices& next_;
};

}  // namespace

// A null group or one that is not a MultiQarn gives an empty list. Dictionaries without a file
// name are skipped, so positions need not match those in the group: of three with the middle one
// unnamed, the third becomes store 1.
std::vector<std::shared_ptr<TWebDicStore>> GroupWebDicStores(TLangProcGroup* group) {
    std::vector<std::shared_ptr<TWebDicStore>> stores;
    auto* multi = dynamic_cast<MultiQarn*>(group);
    if (!multi) return stores;
    for (int i = 0; i < multi->Count(); ++i)
        if (Qarn* dic = multi->Dic(i); dic && dic->GetFileName()) stores.push_back(MakeWebDicStore(dic));
    return stores;
}

// The order is that of WebSearchSites, so a position in this list is the `site` number that
// RunWebSearchFromMain takes.
std::vector<QString> WebSearchSiteNames() {
    std::vector<QString> names;
    for (const TWebSite& site : WebSearchSites()) names.push_back(QString::fromStdU16String(site.name));
    return names;
}

void RunWebSearchFromMain(int site, const char16_t* word) { RunWebSearch(ActiveOwner(), site, word); }

void InstallWebSearch() {
    static bool installed = false;
    // A second call does nothing, so callbacks and settings replaced since the first one are not
    // overwritten.
    if (installed) return;
    installed = true;
    SetWebDicFolder(std::u16string(AppProfile().GetSwdPath(false).c_str()));
    // Static because SetWebSearchService receives a pointer to it; the same holds for the two
    // wrappers below.
    static TWebDicSearchService service(&GroupWebDicStores);
    SetWebSearchService(&service);
    WriteDefaultWebSites();

    TPopupServices& popup = PopupServices();
    popup.webSiteCount = [] { return static_cast<int>(WebSearchSites().size()); };
    popup.webSiteName = [](int site) {
        std::u16string name;
        GetWebSearchSite(site, &name, nullptr);
        return name;
    };
    // The services in force are fetched before the next line replaces them. In the reverse order
    // the wrapper would hold a reference to itself and forward its calls in a circle.
    static TWebHistoryServices history(HistoryServices());
    SetHistoryServices(&history);
    static TWebSquKeyServices keys(SquKeyServices());
    SetSquKeyServices(&keys);
    WebDicSettings webDic;
    webDic.has_settings = [](const char16_t* file, bool* can_configure) {
        int flag = 0;
        // HasSettings reports through an int, which becomes a bool for the caller: 0 gives false,
        // any other value true. A caller that does not need it may pass null for can_configure.
        const bool has = SharedWebDicSites()->HasSettings(file ? file : u"", &flag);
        if (can_configure) *can_configure = flag != 0;
        return has;
    };
    webDic.configure = [](QWidget* owner, const char16_t* file) {
        // The local shared_ptr holds the set of sites while Configure works on the raw pointer
        // obtained from it.
        std::shared_ptr<TWebDicSite> sites = SharedWebDicSites();
        // An unknown file is ignored. The handle given is that of the top-level window around
        // `owner`, or 0 without an owner.
        if (TWebDicInfo* site = sites->FindSite(file ? file : u""))
            site->Configure(owner, owner ? static_cast<unsigned long>(owner->window()->winId()) : 0);
    };
    SetWebDicSettings(std::move(webDic));
    TSettingDialog::SetPageMaker(TConfigWebSearchFrame::kPage,
                                 [](QWidget* sheet) -> TConfigDummyFrame* { return new TConfigWebSearchFrame(sheet); });
}

void ShowWebSearchMessage(QWidget* owner, uint32_t id) {
    // Id 0 stands for no message; it and an empty text both end here without a box.
    const char16_t* text = id ? GetResText(id) : nullptr;
    if (!text || !*text) return;
    ShowMessageBox(owner, text, u"Web検索", kMbOk | kMbIconInformation);
}

/*
 * Fetches the list of offered dictionaries and prepares it for display. RequestDicList binds the
 * XML child elements to one reused record, and ListReader copies that record into the list at each
 * element's end. SortDicList and SetInstalledStatus then work on the filled list, and
 * GetDicStatusText turns the stored status into display text.
 */
#include "wizards/dic_list.h"

#include <algorithm>
#include <vector>

#include "foundation/message_texts.h"
#include "foundation/string_list.h"
#include "groups/dic_group.h"
#include "inet/http_xml.h"
#include "settings/program_version.h"
#include "settings/qn_profile.h"
#include "skylex_encode.h"

namespace {

constexpr uint32_t kTextUpToDate = 0x10000171;
constexpr uint32_t kTextUpgradable = 0x10000172;
constexpr const char16_t* kUpToDate = u"Up to date";
constexpr const char16_t* kUpgradable = u"Upgradable";

struct ListReader {
    TDicListItems* items;
    TDicListItem fields;

    static void OnEnd(void* self) {
        auto* r = static_cast<ListReader*>(self);
        const TDicListItem& f = r->fields;
        // Without a key the item could not be matched to an installed group, so it is dropped
        // along with items that lack a file name.
        if (f.upgradekey.IsEmpty() || f.filename.IsEmpty()) return;
        auto* item = new TDicListItem(f);
        if (!skylex::IsHttpAddress(item->hp_url.ToUtf8())) item->hp_url.Clear();
        if (!skylex::IsHttpAddress(item->dl_url.ToUtf8())) item->dl_url.Clear();
        // A non-zero result means the list did not take the item, so it is freed here.
        if (r->items->Add(item) != 0) delete item;
    }
};

}  // namespace

std::string BuildDicListUrl() {
    QnProfile& profile = AppProfile();
    std::string url = profile.ReadString(u"Common", u"DicListSrvUrl", kDefaultDicListServerUrl).ToUtf8();
    // An address without a query and version 2.1 ends in "?app=QARN2&version=2.1"; one with a
    // query gets "&app=" instead.
    url += url.find('?') == std::string::npos ? "?app=" : "&app=";
    url += "QARN2";
    __tnstrW version = profile.ReadString(u"Common", u"Version", u"");
    if (!version.IsEmpty()) {
        url += "&version=";
        skylex::AppendEncoded(url, version.ToUtf8());
    }
    return url;
}

bool RequestDicList(TDicListItems& items) {
    ListReader reader{&items, {}};
    TElemListMulti list(&ListReader::OnEnd, &reader);
    THttpXml http;
    // The bindings point into reader, so it has to stay alive until Request returns.
    TDicListItem& f = reader.fields;
    http.OpenScope("dictionary", &list);
    http.BindText("upgradekey", &f.upgradekey);
    http.BindText("name", &f.name);
    http.BindText("status", &f.status);
    http.BindText("version", &f.version);
    http.BindText("date", &f.date);
    http.BindText("filename", &f.filename);
    http.BindInteger("filesize", &f.filesize);
    http.BindText("description", &f.description);
    http.BindText("hp_url", &f.hp_url);
    http.BindText("dl_url", &f.dl_url);
    http.BindInteger("dl_count", &f.dl_count);
    http.BindInteger("rating", &f.rating);
    http.CloseScope();
    return http.Request(BuildDicListUrl().c_str());
}

void SortDicList(TDicListItems& items) {
    // Sorts a copy of the pointers and writes them back, so the items themselves neither move nor
    // change owner.
    std::vector<TDicListItem*> order(items.begin(), items.end());
    std::stable_sort(order.begin(), order.end(), [](const TDicListItem* a, const TDicListItem* b) {
        if (a->rating != b->rating) return a->rating > b->rating;
        return CompareUnitsW(a->name, b->name) < 0;
    });
    for (size_t i = 0; i < order.size(); ++i) items.Items()[i] = order[i];
}

void SetInstalledStatus(TDicListItems& items) {
    GroupTextMap versions;
    CollectUpgradeKeys(nullptr, &versions);
    for (TDicListItem* item : items) {
        // A status sent by the server wins over the local comparison.
        if (!item->status.IsEmpty()) continue;
        auto it = versions.find(item->upgradekey.ToWideString());
        if (it == versions.end()) continue;
        // Installed 1.2 against offered 1.3 gives "Upgradable"; an equal or newer installed
        // version is "Up to date".
        bool current = CompareVersionText(it->second.c_str(), item->version) >= 0;
        item->status = current ? kUpToDate : kUpgradable;
    }
}

__tnstrW GetDicStatusText(const char16_t* status) {
    std::u16string_view s(status ? status : u"");
    // The status field holds these fixed English words as markers; other text is returned as it
    // stands, and null gives an empty text.
    if (s == kUpToDate) return __tnstrW(GetResText(kTextUpToDate));
    if (s == kUpgradable) return __tnstrW(GetResText(kTextUpgradable));
    return __tnstrW(s);
}

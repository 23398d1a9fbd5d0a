#include "wizards/server_list.h"

#include "inet/http_xml.h"
#include "settings/qn_profile.h"
#include "skylex_encode.h"

namespace {

struct ServerReader {
    std::vector<TServerListItem>* items;
    TServerListItem fields;

    static void OnEnd(void* self) {
        auto* r = static_cast<ServerReader*>(self);
        if (r->fields.url.IsEmpty() || !skylex::IsHttpAddress(r->fields.url.ToUtf8())) return;
        r->items->push_back(r->fields);
    }
};

}  // namespace

__tnstrW RootServerUrl() {
    __tnstrW url = AppProfile().ReadString(u"Network", u"RootServer", u"");
    return url.IsEmpty() ? __tnstrW(kDefaultRootServerUrl) : url;
}

bool RequestServerList(const char16_t* url, std::vector<TServerListItem>& items) {
    ServerReader reader{&items, {}};
    TElemListMulti list(&ServerReader::OnEnd, &reader);
    THttpXml http;
    http.OpenScope("server", &list);
    http.BindText("name", &reader.fields.name);
    http.BindText("url", &reader.fields.url);
    http.CloseScope();
    return http.Request(__tnstrW(url ? url : u"").ToUtf8().c_str());
}

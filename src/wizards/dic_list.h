// The dictionary-list client: asks the dictionary-list server
// (Common\DicListSrvUrl) for the dictionary sets it offers, reads the XML
// answer into TDicListItem records, orders them and marks the installed
// ones. docs/dictionary-packages.md gives the query and the answer.
//
// Query: the server address, then "?app=QARN2" ("&app=" when the address
// has a query already) and "&version=" with Common\Version when that is not
// empty; values are UTF-8 and percent-encoded.
// Answer: every "dictionary" element, under any wrapper, with the children
// upgradekey, name, status, version, date, filename, filesize, description,
// hp_url, dl_url, dl_count and rating. An element without upgradekey or
// filename is dropped; a field it leaves out is empty (never the value of the
// element before). Addresses other than http or https (hp_url, dl_url) are
// dropped from the item, so that nothing else is ever opened or fetched.
//
// Threads: the GUI thread; RequestDicList blocks it until the answer is in
// (within the HTTP library's time-outs).
#pragma once

#include <cstdint>
#include <string>

#include "foundation/flex_array.h"
#include "foundation/strings.h"

struct TDicListItem {
    __tnstrW upgradekey;
    __tnstrW name;
    __tnstrW status;
    __tnstrW version;
    __tnstrW date;
    __tnstrW filename;
    int32_t filesize = 0;
    __tnstrW description;
    __tnstrW hp_url;
    __tnstrW dl_url;
    int32_t dl_count = 0;
    int32_t rating = 0;
};

class TDicListItems : public FlexObjectArray<TDicListItem> {
public:
    TDicListItems() : FlexObjectArray<TDicListItem>(16, true) {}
};

// The built-in list server (its host is a name of ours under ".example").
inline constexpr const char16_t* kDefaultDicListServerUrl =
    u"https://dicsrv.velmora.example/cgi-bin/dicsrv/list.cgi";

// The request's address for the profile's settings.
std::string BuildDicListUrl();
// Appends the offered items; false when the request or the parse failed
// (the items completed before a failure stay). True with no items when the
// HTTP library cannot be loaded.
bool RequestDicList(TDicListItems& items);
// Rating descending, then name ascending by code units.
void SortDicList(TDicListItems& items);
// Items that an installed group carries (by upgrade key) and that have no
// status of the server's get "Up to date" or "Upgradable".
void SetInstalledStatus(TDicListItems& items);
__tnstrW GetDicStatusText(const char16_t* status);

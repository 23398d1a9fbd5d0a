// The list of shared-dictionary servers: the root server (Network\RootServer)
// answers an XML document whose "server" elements, under any wrapper, carry
// a "name" and a "url" (docs/server-list.md). RequestServerList reads them
// in document order; an element without a url, or whose url is not http or
// https, is dropped, so that nothing else is ever offered for use.
//
// Threads: any one thread; the request blocks it within the HTTP library's
// time-outs.
#pragma once

#include <vector>

#include "foundation/strings.h"

struct TServerListItem {
    __tnstrW name;
    __tnstrW url;
};

// The built-in root server (its host is a name of ours under ".example").
inline constexpr const char16_t* kDefaultRootServerUrl = u"https://dicsrv.velmora.example/cgi-bin/dicsrv/servers.cgi";

// Network\RootServer, or the built-in address when it is not set.
__tnstrW RootServerUrl();

// Appends the servers; false when the request or the parse failed (the
// items read before a failure stay).
bool RequestServerList(const char16_t* url, std::vector<TServerListItem>& items);

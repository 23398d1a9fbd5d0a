// The remote addresses the web services call, in one table.
//
// Every REST call and the settings upload build their address from this
// table, never from a literal at the call site, so tests point the whole
// area at a local HTTP server with one SetWebEndpoint call. Keys travel in
// request headers, never in these addresses.
//
// Threads: the table is read from any thread; SetWebEndpoint is for
// start-up and tests and must not race with requests.
#pragma once

#include <string>
#include <string_view>

namespace qarn::web {

enum class WebEndpoint {
    kTranslate,      // cloud translation (POST, JSON)
    kSuggest,        // search suggestions (GET, "%s" is the encoded word)
    kTtsVoices,      // cloud speech: the voice list (GET)
    kTtsSynthesize,  // cloud speech: synthesis (POST, JSON; LINEAR16 audio)
    kSettingsUpload, // support upload of the settings zip (POST, form)
    kCount
};

// The address of `endpoint` (the built-in one unless a test or the start-up
// replaced it).
std::string GetWebEndpoint(WebEndpoint endpoint);

// Replaces the address of `endpoint`; an empty `url` restores the built-in.
void SetWebEndpoint(WebEndpoint endpoint, std::string_view url);

} // namespace qarn::web

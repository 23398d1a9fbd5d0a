// Search suggestions for a typed word from the suggestion service.
//
// StartSuggestFetch fetches on a worker thread of its own; a newer fetch
// cancels the one under way. The answer ([word, [suggestion...], ...]) is
// read into a list of texts to which the word asked for is appended, and
// handed to the installed reply with ok = true; a failed fetch hands an
// empty list with the word only and ok = false. The reply runs on the
// worker and must be done with the list when it returns (start-up installs
// one that sends the reply message to the window and waits for it).
//
// Threads: StartSuggestFetch from any thread; the reply on the worker.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace qarn::web {

// Search\GoogleSuggest (default on).
bool IsGoogleSuggestEnabled();

using SuggestReply =
    std::function<void(void* window, uint32_t message, bool ok, const std::vector<std::u16string>& list)>;
void SetSuggestReply(SuggestReply reply);
void StartSuggestFetch(const std::u16string& word, void* window, uint32_t message);
// Ends the fetch under way (its reply is not given).
void CancelSuggestFetches();
// Waits until no fetch runs, first cancelling the one under way when
// `cancel` (the shut-down); for tests and the shut-down.
void WaitSuggestFetches(bool cancel);

// The suggestions of an answer; false when it cannot be read.
bool ParseSuggestions(const std::string& body, std::vector<std::u16string>* out);

}  // namespace qarn::web

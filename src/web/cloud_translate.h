// Cloud translation of a text into Japanese, and the user's key for it.
//
// TranslateText posts the text to the translation service with the key in
// a request header and waits for the answer; the result is empty on
// failure, with the error text set (the service's message, an unreadable
// or oversized answer). A translation that succeeds marks the key valid
// (Common\GoogleTransKeyValid); an answer that refuses the key (400, 401,
// 403) marks it invalid.
//
// EnsureGoogleTransKey answers true with the key when one is set and known
// to be valid; otherwise it asks through the installed key asker (an input
// dialog, preset with the stored key), stores a key that was given
// (protected, QnProfile::SetGoogleTransKey) and answers whether one was.
// Without an asker it answers whether a key is set.
//
// Threads: TranslateText on any thread; EnsureGoogleTransKey on the GUI
// thread (its asker shows a dialog).
#pragma once

#include <functional>
#include <string>

namespace qarn::web {

bool TranslateText(const std::u16string& text, const std::u16string& key, std::u16string* result,
                   std::u16string* error);
// Reads a translation answer (for TranslateText and its tests).
bool ParseTranslation(const std::string& body, std::u16string* result, std::u16string* error);

// Asks for a key with `key` preset; false when cancelled.
using TransKeyAsker = std::function<bool(std::u16string* key)>;
void SetTransKeyAsker(TransKeyAsker asker);
bool EnsureGoogleTransKey(std::u16string* key);

}  // namespace qarn::web

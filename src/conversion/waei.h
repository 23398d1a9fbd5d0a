// The reversed (Japanese-English) dictionary of a dictionary: each item of
// an entry's translation (split at commas, semicolons and line ends, their
// full-width forms included, blanks around them dropped) becomes a
// headword whose translation lists the source headwords that carry it,
// joined by ", ", in the order they were added.
//
// UtyWaeiExecute brings an automatic reverse dictionary up to date after
// its source was edited: every reversed entry of the source is written
// into the destination, which merges what it holds already (a converter
// dictionary of the native format opened for appending), so that words
// the reverse dictionary has gain the new translations and new words are
// added. The trace line "Waei done: elap=%d src=%d new=%d mod=%d def=%d"
// gives the time in milliseconds, the source entries read, the entries
// added and changed, and the damaged source entries skipped.
//
// Threads: the caller's; both dictionaries are used by it alone.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

class Dictionary;

std::vector<std::u16string> TranslationItems(std::u16string_view translation);

using ReversedEntries = std::map<std::u16string, std::u16string>;
// `headword` as stored (its display part after a TAB is what is listed).
void AddReversed(ReversedEntries& into, const char16_t* headword, std::u16string_view translation);

// False when a read or a write failed (the destination keeps what was
// written until then).
bool UtyWaeiExecute(Dictionary* source, Dictionary* destination);

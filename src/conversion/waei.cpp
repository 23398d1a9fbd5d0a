/*
 * Collects the whole reversed dictionary in memory before anything is written. UtyWaeiExecute
 * reads the source to its end, AddReversed splits each translation through TranslationItems and
 * gathers the headwords per item in a sorted map, and the map is then written out in key order.
 * Both dictionaries must already be open.
 */
#include "conversion/waei.h"

#include <chrono>

#include "conversion/format_dictionary.h"
#include "dictionary/find_str.h"
#include "foundation/debug_trace.h"

std::vector<std::u16string> TranslationItems(std::u16string_view text) {
    std::vector<std::u16string> items;
    std::u16string item;
    // Trims blanks, tabs and ideographic spaces; an item of blanks alone is dropped, so "a, ,b;"
    // gives just "a" and "b".
    auto flush = [&] {
        size_t a = item.find_first_not_of(u" \t\u3000");
        size_t b = item.find_last_not_of(u" \t\u3000");
        if (a != std::u16string::npos) items.push_back(item.substr(a, b - a + 1));
        item.clear();
    };
    for (char16_t c : text) {
        if (c == u',' || c == u';' || c == u'\n' || c == u'\r' || c == u'\u3001' || c == u'\uFF0C' || c == u'\uFF1B') {
            flush();
        } else {
            item.push_back(c);
        }
    }
    flush();
    return items;
}

void AddReversed(ReversedEntries& into, const char16_t* headword, std::u16string_view translation) {
    const std::u16string head = GetDisplayWord(headword ? headword : u"");
    for (const std::u16string& item : TranslationItems(translation)) {
        // A new item starts as an empty string in the map, so the separator is added from the
        // second headword on.
        std::u16string& heads = into[item];
        if (!heads.empty()) heads += u", ";
        heads += head;
    }
}

bool UtyWaeiExecute(Dictionary* source, Dictionary* destination) {
    if (!source || !destination) return false;
    const auto start = std::chrono::steady_clock::now();
    ReversedEntries reversed;
    int read = 0;
    __tnstrW word;
    Japa entry;
    while (source->ReadNext(word, entry) == 0) {
        ++read;
        AddReversed(reversed, word.c_str(), entry.translation.view());
    }
    // The end of the input is a failed read without an error number.
    bool ok = source->GetErrorCode() == 0;
    // After a failed read ok is already false and nothing is written; otherwise the first failed
    // write ends the loop.
    for (auto it = reversed.begin(); ok && it != reversed.end(); ++it) {
        Japa out;
        out.translation = it->second.c_str();
        ok = destination->Write(it->first.c_str(), out) == 0;
    }
    if (destination->Flush() != 0) ok = false;
    const auto elapsed =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
    DebugTrace("Waei done: elap=%d src=%d new=%d mod=%d def=%d", static_cast<int>(elapsed), read,
               destination->NewCount(), destination->ModifiedCount(), source->DefectedCount());
    return ok;
}

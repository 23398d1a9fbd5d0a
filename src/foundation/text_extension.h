// TextExtension: the file extensions (without the dot, as the user wrote
// them) that mark a file as plain text, from the setting Common\TextExt:
// pieces separated by ";". One global list, built with the default
// "txt;c;cpp;h;java" when the module starts; the word-list view replaces it
// from the setting at start-up, and the code that opens, previews or
// classifies files asks it through StringListContainsNoCase.
//
// Invariants: no two items are equal ignoring case (the first spelling
// stays); empty pieces are dropped, so a stray ";" never makes files
// without an extension count as text.
// Threads: set at start-up on the GUI thread, read afterwards.
#pragma once

#include "foundation/string_list.h"

class TextExtension : public tnstrW_vec {
public:
    static constexpr const char16_t* kDefault = u"txt;c;cpp;h;java";

    // The list of `text`, or of the default when null.
    explicit TextExtension(const char16_t* text = nullptr);
    // Replaces the whole list by the pieces of `text`.
    void Set(const char16_t* text);
};

// The program's list.
TextExtension& GlobalTextExtension();

// True when an item equals `text` ignoring case (unit by unit through the
// system's upper-case mapping).
bool StringListContainsNoCase(const tnstrW_vec& list, const char16_t* text);

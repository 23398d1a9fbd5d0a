// FENGFile (6): the marked text format, read only. An entry starts at a
// line that begins with the marker '■'; the headword runs up to " : ", the
// translation follows; the following lines that begin with "* " add to the
// example (joined by " / "). Headwords are normalised: full-width letters,
// digits and symbols become their ASCII forms, runs of separators (comma,
// ideographic comma and full stop, full-width comma and stop, ideographic
// space) become one ",", the wave dash and the ellipses become "~".
//
// The normalisation is defined on CP932 codes; the table is built once from
// the code page, so it follows the code page's own mapping.
//
// Ownership and threads as Dictionary.
#pragma once

#include <string>

#include "conversion/text_dictionary.h"

class FENGFile : public OtherDictionary {
public:
    FENGFile() : OtherDictionary(kFormatFeng) {}
    bool CanWrite() const override { return false; }
    int ReadNext(__tnstrW& word, Japa& japa) override;
    int Write(const char16_t*, const Japa&) override { return Fail(kDicErrNone); }

    static std::u16string NormaliseHeadword(std::u16string_view text);
    static char16_t Marker();

private:
    std::u16string pending_;  // the marker line that ended the last entry
    bool has_pending_ = false;
};

// UserFile (8): entries written through a user template, write only. The
// template is plain text in which these placeholders are replaced for each
// entry: "%word%", "%trans%", "%example%", "%pron%", "%level%" (decimal),
// and "%%" for one '%'; any other text is copied as it stands. Texts are
// inserted as they are (a template for a mark-up language escapes nothing).
// Without a template each entry is written as headword, TAB, translation and
// a line end.
//
// Ownership and threads as Dictionary.
#pragma once

#include "conversion/text_dictionary.h"

class UserFile : public OtherDictionary {
public:
    UserFile() : OtherDictionary(kFormatUser) {}
    bool CanRead() const override { return false; }
    int ReadNext(__tnstrW&, Japa&) override { return Fail(kDicErrUnsupported); }
    int Write(const char16_t* word, const Japa& japa) override;

    void SetTemplate(const char16_t* text) { template_ = text; }
    // Set by the caller before the last entry is written.
    bool last_record = false;

    static std::u16string Expand(std::u16string_view tpl, const char16_t* word, const Japa& japa);

private:
    __tnstrW template_;
};

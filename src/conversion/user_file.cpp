/*
 * Turns each entry into text by one pass over the template and hands the result to Put. Inserted
 * texts are not scanned again, so a "%word%" inside a translation stays as it is.
 */
#include "conversion/user_file.h"

std::u16string UserFile::Expand(std::u16string_view tpl, const char16_t* word, const Japa& japa) {
    struct Place {
        std::u16string_view name;
        int which;
    };
    // The first match at a position wins. "%%word%" does not match "%word%" at its start, so "%%"
    // yields one '%' and "word%" is copied, giving "%word%".
    static constexpr Place places[] = {
        {u"%word%", 0}, {u"%trans%", 1}, {u"%example%", 2}, {u"%pron%", 3}, {u"%level%", 4}, {u"%%", 5},
    };
    std::u16string out;
    size_t i = 0;
    while (i < tpl.size()) {
        if (tpl[i] != u'%') {
            out.push_back(tpl[i++]);
            continue;
        }
        bool matched = false;
        for (const Place& p : places) {
            if (tpl.substr(i, p.name.size()) != p.name) continue;
            switch (p.which) {
                case 0: out.append(word ? word : u""); break;
                case 1: out.append(japa.translation.view()); break;
                case 2: out.append(japa.example.view()); break;
                case 3: out.append(japa.pronunciation.view()); break;
                // Only the low four bits are the level: attribute 0x23 prints "3".
                case 4: out.append(__tnstrW(static_cast<int>(japa.attribute & 0x0F)).view()); break;
                default: out.push_back(u'%'); break;
            }
            i += p.name.size();
            matched = true;
            break;
        }
        // An unmatched '%' is copied alone, and scanning resumes right after it.
        if (!matched) out.push_back(tpl[i++]);
    }
    return out;
}

int UserFile::Write(const char16_t* word, const Japa& japa) {
    error_ = 0;
    std::u16string text =
        Expand(template_.IsEmpty() ? std::u16string_view(u"%word%\t%trans%\n") : template_.view(), word, japa);
    if (!Put(text)) return Fail(kDicErrReadWrite);
    return 0;
}

#include "foundation/text_extension.h"

#include <string_view>

TextExtension::TextExtension(const char16_t* text) { Set(text ? text : kDefault); }

void TextExtension::Set(const char16_t* text) {
    Clear();
    std::u16string_view rest = text ? text : u"";
    // ';' is never half of a surrogate pair, so cutting at it keeps pairs whole.
    while (!rest.empty()) {
        size_t end = rest.find(u';');
        std::u16string_view piece = rest.substr(0, end);
        if (!piece.empty()) {
            __tnstrW item(piece);
            if (!StringListContainsNoCase(*this, item.c_str())) Add(item.c_str());
        }
        if (end == std::u16string_view::npos) break;
        rest.remove_prefix(end + 1);
    }
}

TextExtension& GlobalTextExtension() {
    static auto* list = new TextExtension;  // lives as long as the process
    return *list;
}

bool StringListContainsNoCase(const tnstrW_vec& list, const char16_t* text) {
    std::u16string_view wanted = text ? text : u"";
    for (int i = 0; i < list.Count(); ++i) {
        std::u16string_view item = list.Text(i);
        if (item.size() != wanted.size()) continue;
        size_t k = 0;
        while (k < item.size() && CharUpperW(item[k]) == CharUpperW(wanted[k])) ++k;
        if (k == item.size()) return true;
    }
    return false;
}

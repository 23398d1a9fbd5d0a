#include "wizards/ui/web_links.h"

#include <string_view>

#include "app/safe_open.h"

namespace {

bool StartsNoCase(std::u16string_view text, std::u16string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        char16_t c = text[i];
        if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
        if (c != prefix[i]) return false;
    }
    return true;
}

}  // namespace

bool IsWebAddress(const char16_t* text) {
    if (!text) return false;
    std::u16string_view t(text);
    return (StartsNoCase(t, u"http://") && t.size() > 7) || (StartsNoCase(t, u"https://") && t.size() > 8);
}

bool OpenWebAddress(QWidget* owner, const char16_t* text) {
    if (!IsWebAddress(text)) return false;
    return SafeOpenUrl(owner, text);
}

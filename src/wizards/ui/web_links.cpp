#include "wizards/ui/web_links.h"

#include <string>

#include "desktop/safe_open.h"
#include "foundation/strings.h"
#include "skylex_encode.h"

bool IsWebAddress(const char16_t* text) {
    if (!text) return false;
    const std::string address = __tnstrW(text).ToUtf8();
    const size_t scheme = address.find("://");
    return skylex::IsHttpAddress(address) && scheme != std::string::npos && address.size() > scheme + 3;
}

bool OpenWebAddress(QWidget* owner, const char16_t* text) {
    if (!IsWebAddress(text)) return false;
    return SafeOpenUrl(owner, text);
}

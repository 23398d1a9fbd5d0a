// Percent-encoding of query values, shared by the library's MakeURI and the
// program's own address building so that both write the same bytes.
//
// A value is taken as UTF-8 bytes: the unreserved characters of RFC 3986
// (letters, digits, "-", ".", "_", "~") and "," (which joins list items in
// one value) stay as they are; every other byte becomes "%XX" (upper-case
// hexadecimal). Header only; no state.
#pragma once

#include <string>
#include <string_view>

namespace skylex {

inline bool StaysInQuery(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
           c == '_' || c == '~' || c == ',';
}

inline void AppendEncoded(std::string& out, std::string_view utf8) {
    static const char kHex[] = "0123456789ABCDEF";
    for (unsigned char c : utf8) {
        if (StaysInQuery(c)) {
            out.push_back(static_cast<char>(c));
        } else {
            out.push_back('%');
            out.push_back(kHex[c >> 4]);
            out.push_back(kHex[c & 15]);
        }
    }
}

// True for an address that begins "http://" or "https://" (any case).
inline bool IsHttpAddress(std::string_view address) {
    auto starts = [&](std::string_view prefix) {
        if (address.size() < prefix.size()) return false;
        for (size_t i = 0; i < prefix.size(); ++i) {
            char c = address[i];
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
            if (c != prefix[i]) return false;
        }
        return true;
    };
    return starts("http://") || starts("https://");
}

}  // namespace skylex

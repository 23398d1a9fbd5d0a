// Option strings and positions: see dde_options.h.
#include "ipc/dde_options.h"

namespace {

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// Reads decimal digits at p (at least one there), saturating.
int32_t ReadNumber(const char16_t*& p) {
    int32_t n = 0;
    for (; IsDigit(*p); ++p) n = n > 100000000 ? n : n * 10 + (*p - u'0');
    return n;
}

}  // namespace

bool ParseOptionString(const char16_t* text, std::u16string* texts, int16_t values[kOptionLetters]) {
    if (!text) return true;
    const char16_t* p = text;
    for (;;) {
        while (*p == u' ' || *p == u'\t') ++p;
        if (!*p) return true;
        bool letters[kOptionLetters] = {};
        bool any = false;
        for (;; ++p) {
            char16_t c = *p;
            if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
            if (c < u'a' || c > u'z') break;
            letters[c - u'a'] = true;
            any = true;
        }
        if (!any) return false;
        int32_t value = 0;
        std::u16string quoted;
        bool has_text = false;
        auto read_quoted = [&] {
            ++p;  // the opening quote
            while (*p && *p != u'\'') quoted += *p++;
            if (*p == u'\'') ++p;
            has_text = true;
        };
        const char16_t c = *p;
        if (!c || c == u' ' || c == u'\t') {
            value = 1;
        } else if (c == u'+') {
            value = 1;
            ++p;
        } else if (c == u'-') {
            ++p;
            value = IsDigit(*p) ? ReadNumber(p) << 8 : 0;
        } else if (IsDigit(c)) {
            value = ReadNumber(p) & 0xFF;
            if (*p == u'-' && IsDigit(p[1])) {
                ++p;
                value += ReadNumber(p) * 256;
            }
            if (*p == u'\'') read_quoted();
        } else if (c == u'\'') {
            read_quoted();
        } else {
            ++p;
        }
        for (int i = 0; i < kOptionLetters; ++i) {
            if (!letters[i]) continue;
            values[i] = static_cast<int16_t>(value);
            if (has_text && texts) texts[i] = quoted;
        }
    }
}

void ParsePoint(const char16_t* text, int point[2]) {
    const char16_t* p = text ? text : u"";
    if (IsDigit(*p)) {
        const int32_t x = ReadNumber(p);
        if (*p == u',' && IsDigit(p[1])) {
            ++p;
            const int32_t y = ReadNumber(p);
            if (!*p) {
                point[0] = x;
                point[1] = y;
                return;
            }
        }
    }
    point[0] = -1;
}

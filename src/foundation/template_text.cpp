#include "foundation/template_text.h"

#include <cstring>
#include <optional>
#include <string>
#include <utility>

#include "foundation/seams.h"

namespace {

TemplateAsker& InstalledAsker() {
    static TemplateAsker asker;
    return asker;
}

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// Units of the code point at i: 2 for a whole surrogate pair, else 1.
size_t CodePointUnits(const char16_t* text, size_t i, size_t n) {
    bool high = text[i] >= 0xD800 && text[i] <= 0xDBFF;
    return high && i + 1 < n && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF ? 2 : 1;
}

bool Ask(const TemplateAsker& asker, void* owner, std::u16string_view prompt, std::u16string_view initial,
         std::u16string* answer) {
    if (!asker) return false;
    __tnstrW text(initial);
    if (!asker(owner, __tnstrW(prompt).c_str(), text)) return false;
    *answer = text.ToWideString();
    return true;
}

}  // namespace

QARN_SEAM("SetTemplateAsker", [] { return !InstalledAsker(); });

TemplateAsker SetTemplateAsker(TemplateAsker asker) { return std::exchange(InstalledAsker(), std::move(asker)); }

char16_t* ExpandTemplateText(void* owner, const char16_t* text, int length) {
    return ExpandTemplateText(owner, text, length, InstalledAsker());
}

char16_t* ExpandTemplateText(void* owner, const char16_t* text, int length, const TemplateAsker& asker) {
    if (!text) text = u"";
    const size_t n = length < 0 ? __tnstrW::StrLen(text) : static_cast<size_t>(length);
    std::optional<std::u16string> vars[10];
    std::u16string out;
    out.reserve(n + 16);
    size_t i = 0;
    while (i < n) {
        if (text[i] != u'$') {
            size_t k = CodePointUnits(text, i, n);
            out.append(text + i, k);
            i += k;
            continue;
        }
        if (i + 1 < n && text[i + 1] == u'$') {
            out += u'$';
            i += 2;
            continue;
        }
        if (i + 1 >= n || !IsDigit(text[i + 1])) {
            out += u'$';
            ++i;
            continue;
        }
        size_t digits_end = i + 1;
        while (digits_end < n && IsDigit(text[digits_end])) ++digits_end;
        std::optional<std::u16string>& var = vars[text[digits_end - 1] - u'0'];  // the number modulo 10
        const size_t after = i + 2;                                             // "$N" only
        if (var) {
            out += *var;
            i = after;
            continue;
        }
        const char16_t kind = after < n ? text[after] : 0;
        if (kind == u':' || kind == u'(') {
            const size_t body = after + 1;
            size_t end = body;
            while (end < n && text[end] != u'\r' && text[end] != u'\n' && !(kind == u'(' && text[end] == u')')) ++end;
            bool closed = kind == u':' || (end < n && text[end] == u')');
            if (end == body || !closed) {
                out += u'$';
                ++i;
                continue;
            }
            std::u16string_view definition(text + body, end - body);
            size_t comma = definition.rfind(u',');
            std::u16string_view prompt = comma == std::u16string_view::npos ? definition : definition.substr(0, comma);
            std::u16string_view initial = comma == std::u16string_view::npos ? std::u16string_view() : definition.substr(comma + 1);
            std::u16string answer;
            if (!Ask(asker, owner, prompt, initial, &answer)) return nullptr;
            var = std::move(answer);
            if (kind == u'(') {
                i = end + 1;
            } else {
                i = end;
                if (i < n && text[i] == u'\r') ++i;
                if (i < n && text[i] == u'\n') ++i;
            }
            continue;
        }
        std::u16string answer;
        if (!Ask(asker, owner, std::u16string_view(), std::u16string_view(), &answer)) return nullptr;
        out += answer;
        var = std::move(answer);
        i = after;
    }
    auto* result = new char16_t[out.size() + 1];
    memcpy(result, out.data(), out.size() * sizeof(char16_t));
    result[out.size()] = 0;
    return result;
}

#include "foundation/time_format.h"

#include <langinfo.h>
#include <locale.h>

#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "foundation/time_utils.h"

namespace {

std::mutex g_locale_lock;
locale_t g_locale = nullptr;

locale_t OpenLocale(const char* name) {
    locale_t loc = newlocale(LC_ALL_MASK, name ? name : "", nullptr);
    if (loc) {
        const char* codeset = nl_langinfo_l(CODESET, loc);
        if (!codeset || std::strcmp(codeset, "UTF-8") != 0) {
            freelocale(loc);
            loc = nullptr;
        }
    }
    if (!loc) loc = newlocale(LC_ALL_MASK, "C.UTF-8", nullptr);
    if (!loc) loc = newlocale(LC_ALL_MASK, "C", nullptr);
    return loc;
}

locale_t TimeLocale() {
    std::lock_guard<std::mutex> lock(g_locale_lock);
    if (!g_locale) g_locale = OpenLocale(nullptr);
    return g_locale;
}

// The output buffer; a cut never splits a UTF-8 sequence.
struct Output {
    char* buffer;
    size_t size;
    size_t length = 0;
    bool cut = false;

    void Put(const char* text, size_t n) {
        if (cut) return;
        size_t room = size - 1 - length;
        if (n > room) {
            n = room;
            while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
            cut = true;
        }
        std::memcpy(buffer + length, text, n);
        length += n;
        buffer[length] = 0;
    }
    void Put(const char* text) { Put(text, std::strlen(text)); }
    void PutChar(char c) { Put(&c, 1); }
};

// Formats with the C library for the conversions of the locale's own formats
// that our language lacks (%e, %r, %EY ...).
void PutLibrary(Output& out, const char* conversion, const struct tm& t) {
    char text[128];
    size_t n = strftime_l(text, sizeof text, conversion, &t, TimeLocale());
    out.Put(text, n);
}

// Index into a name table; records filled by callers may hold anything.
int Wrap(int value, int n) { return ((value % n) + n) % n; }

void PutNumber(Output& out, int value, int places, char pad, bool no_pad) {
    if (!no_pad) {
        if (places >= 3 && value < 100) out.PutChar(pad);
        if (places >= 2 && value < 10) out.PutChar(pad);
    }
    char text[16];
    std::snprintf(text, sizeof text, "%d", value);
    out.Put(text);
}

const char* LongDateFormat() {
    const char* era = nl_langinfo_l(ERA_D_FMT, TimeLocale());
    return era && era[0] ? era : "%A, %B %#d, %Y";
}

// locale_format: the text is one of the locale's formats (C library
// language), whose extra conversions go to the library.
void Format(Output& out, const char* format, const struct tm& t, bool locale_format, int depth) {
    locale_t loc = TimeLocale();
    for (const char* p = format; *p && !out.cut; ++p) {
        if (*p != '%') {
            out.PutChar(*p);
            continue;
        }
        char pad = '0';
        bool no_pad = false;
        const char* start = p;
        ++p;
        for (;;) {
            if (*p == '#') {
                no_pad = true;
                ++p;
            } else if (*p == '+' && p[1]) {
                pad = p[1];
                p += 2;
            } else if (*p == '+') {
                ++p;  // '+' at the end: nothing follows
            } else {
                break;
            }
        }
        if (!*p) return;  // a format ending inside a conversion stops there
        char letter = *p;
        if (locale_format && (letter == 'E' || letter == 'O') && p[1]) {
            std::string conversion = std::string("%") + letter + p[1];
            ++p;
            PutLibrary(out, conversion.c_str(), t);
            continue;
        }
        auto recurse = [&](const char* inner) {
            if (depth < 4) Format(out, inner, t, true, depth + 1);
        };
        switch (letter) {
            case 'a': out.Put(nl_langinfo_l(ABDAY_1 + Wrap(t.tm_wday, 7), loc)); break;
            case 'A': out.Put(nl_langinfo_l(DAY_1 + Wrap(t.tm_wday, 7), loc)); break;
            case 'b': case 'h': out.Put(nl_langinfo_l(ABMON_1 + Wrap(t.tm_mon, 12), loc)); break;
            case 'B': out.Put(nl_langinfo_l(MON_1 + Wrap(t.tm_mon, 12), loc)); break;
            case 'c':
                if (no_pad) recurse(LongDateFormat());
                else recurse(nl_langinfo_l(D_FMT, loc));
                out.PutChar(' ');
                recurse(nl_langinfo_l(T_FMT, loc));
                break;
            case 'C': PutNumber(out, (t.tm_year + 1900) / 100, 2, pad, no_pad); break;
            case 'd': PutNumber(out, t.tm_mday, 2, pad, no_pad); break;
            case 'D': case 'x':
                recurse(letter == 'x' && no_pad ? LongDateFormat() : nl_langinfo_l(D_FMT, loc));
                break;
            case 'X': recurse(nl_langinfo_l(T_FMT, loc)); break;
            case 'g': {
                const char* eras = nl_langinfo_l(ERA, loc);
                if (eras && eras[0]) PutLibrary(out, "%EC", t);
                else out.Put("A.D.");
                break;
            }
            case 'H': PutNumber(out, t.tm_hour, 2, pad, no_pad); break;
            case 'I': PutNumber(out, t.tm_hour % 12 == 0 ? 12 : t.tm_hour % 12, 2, pad, no_pad); break;
            case 'j': PutNumber(out, t.tm_yday + 1, 3, pad, no_pad); break;
            case 'm': PutNumber(out, t.tm_mon + 1, 2, pad, no_pad); break;
            case 'M': PutNumber(out, t.tm_min, 2, pad, no_pad); break;
            case 'p': out.Put(nl_langinfo_l(t.tm_hour < 12 ? AM_STR : PM_STR, loc)); break;
            case 'S': PutNumber(out, t.tm_sec, 2, pad, no_pad); break;
            case 'U': PutNumber(out, (t.tm_yday + 7 - t.tm_wday) / 7, 2, pad, no_pad); break;
            case 'W': PutNumber(out, (t.tm_yday + 7 - (t.tm_wday + 6) % 7) / 7, 2, pad, no_pad); break;
            case 'w': PutNumber(out, t.tm_wday, 1, pad, true); break;
            case 'y': PutNumber(out, (t.tm_year + 1900) % 100, 2, pad, no_pad); break;
            case 'Y': PutNumber(out, t.tm_year + 1900, 1, pad, true); break;
            case 'Z': case 'z': tzset(); out.Put(tzname[t.tm_isdst > 0 ? 1 : 0]); break;
            case '%': out.PutChar('%'); break;
            default:
                if (locale_format) {
                    PutLibrary(out, std::string(start, p + 1).c_str(), t);
                } else {
                    out.PutChar(pad);
                    out.PutChar(pad);
                }
                break;
        }
    }
}

__tnstrW Stamp(int64_t time, bool seconds) {
    if (time == 0) return __tnstrW(u"0");
    struct tm* t = GmTimeOf(&time);
    char text[40];
    if (seconds) {
        std::snprintf(text, sizeof text, "%04d%02d%02d%02d%02d%02d", t->tm_year + 1900, t->tm_mon + 1, t->tm_mday,
                      t->tm_hour, t->tm_min, t->tm_sec);
    } else {
        std::snprintf(text, sizeof text, "%04d%02d%02d%02d%02d", t->tm_year + 1900, t->tm_mon + 1, t->tm_mday,
                      t->tm_hour, t->tm_min);
    }
    return __tnstrW(text, true);
}

int Field(const char16_t* text, size_t at, size_t width) {
    int value = 0;
    for (size_t i = at; i < at + width && text[i] >= u'0' && text[i] <= u'9'; ++i) value = value * 10 + (text[i] - u'0');
    return value;
}

}  // namespace

int FormatTimeA(char* buffer, size_t size, const char* format, const struct tm* time) {
    if (!buffer || size == 0) return 0;
    buffer[0] = 0;
    if (!format || !time) return 0;
    Output out{buffer, size};
    Format(out, format, *time, false, 0);
    return out.cut ? 0 : static_cast<int>(out.length);
}

__tnstrW FormatTime(const char16_t* format, const int64_t* time) {
    // The output is held to 79 characters; a UTF-8 character takes up to four
    // bytes, so the byte buffer is sized for that.
    constexpr size_t kMaxChars = 79;
    struct tm t = *LocalTimeOf(time);
    std::string narrow = __tnstrA(format ? format : u"", true).c_str();
    char buffer[kMaxChars * 4 + 1];
    FormatTimeA(buffer, sizeof buffer, narrow.c_str(), &t);
    std::u16string wide = Utf8ToU16(buffer);
    if (wide.size() > kMaxChars) {
        size_t n = kMaxChars;
        if (wide[n - 1] >= 0xD800 && wide[n - 1] <= 0xDBFF) --n;  // keep pairs whole
        wide.resize(n);
    }
    return __tnstrW(std::u16string_view(wide));
}

__tnstrW FormatTimeStamp14(int64_t time) { return Stamp(time, true); }

__tnstrW FormatTimeStamp(int64_t time) { return Stamp(time, false); }

int64_t ParseTimeStamp(const char16_t* text) {
    size_t n = text ? SafeStrLen(text) : 0;
    if (n < 8) return 0;
    struct tm t = {};
    t.tm_year = Field(text, 0, 4) - 1900;
    t.tm_mon = Field(text, 4, 2) - 1;
    t.tm_mday = Field(text, 6, 2);
    if (n >= 12) {
        t.tm_hour = Field(text, 8, 2);
        t.tm_min = Field(text, 10, 2);
    }
    if (n >= 14) t.tm_sec = Field(text, 12, 2);
    return MakeTimeUtc64(&t);
}

void SetTimeFormatLocale(const char* name) {
    locale_t loc = OpenLocale(name);
    std::lock_guard<std::mutex> lock(g_locale_lock);
    // The previous locale may still be in use by a formatting thread, so it
    // is kept (a few hundred bytes per change) rather than freed.
    static std::vector<locale_t>* retired = new std::vector<locale_t>;
    if (g_locale) retired->push_back(g_locale);
    g_locale = loc;
}

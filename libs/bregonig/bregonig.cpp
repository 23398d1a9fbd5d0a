// libbregonig.so: the BREGEXP calling interface (foundation/bregexp_api.h)
// over Oniguruma with UTF-16LE texts and Perl syntax. Only the interface's
// C functions are exported.
//
// Kept in a library and a file of its own: Oniguruma's headers clash with
// <regex.h> and ICU's.
//
// A compiled expression is one Compiled object (a BREGEXP with the engine's
// state behind it); it belongs to one thread at a time, as the interface
// says. Oniguruma is initialised once per process.
#include <oniguruma.h>

#include <cstring>
#include <mutex>
#include <new>
#include <string>
#include <vector>

#include "foundation/bregexp_api.h"

#define BREG_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// Callers hold this as a plain BREGEXP pointer. startp and endp point into the starts and ends
// vectors, so these must not change size once CompilePattern has set the pointers. Deletion has to
// go through this type, or the engine's objects would not be released.
struct Compiled : BREGEXP {
    OnigRegex regex = nullptr;
    OnigRegion* region = nullptr;
    std::u16string pattern;
    std::u16string options;
    std::vector<const char16_t*> starts;
    std::vector<const char16_t*> ends;
    // Copy of a target holding lone surrogates, with each one replaced by
    // U+FFFD (same length, so offsets map back one to one).
    std::u16string clean;

    Compiled() {
        startp = nullptr;
        endp = nullptr;
        nparens = 0;
    }
    // CompilePattern also deletes half-built objects, so either pointer may still be null. The
    // argument 1 frees the region itself along with its arrays.
    ~Compiled() {
        if (region) onig_region_free(region, 1);
        if (regex) onig_free(regex);
    }
};

std::once_flag engine_once;
// Lets EndEngine skip onig_end when the library is unloaded before a pattern was ever compiled.
bool engine_initialised = false;

void InitEngine() {
    std::call_once(engine_once, [] {
        OnigEncoding encodings[] = {ONIG_ENCODING_UTF16_LE};
        engine_initialised = onig_initialize(encodings, 1) == ONIG_NORMAL;
    });
}

// The engine's tables go with this library: the program loads and frees it
// with its expressions, and is the engine's only user, so each unload hands
// the tables back instead of leaving them behind in an unmapped library.
__attribute__((destructor)) void EndEngine() {
    if (engine_initialised) onig_end();
}

// The buffer must hold kBregMessageSize units; longer text is cut so that the closing zero still
// fits. The cast to unsigned char keeps bytes above 0x7F from being sign-extended.
void SetMessage(char16_t* message, const char* text) {
    if (!message) return;
    int i = 0;
    for (; text[i] && i < kBregMessageSize - 1; ++i) {
        message[i] = static_cast<unsigned char>(text[i]);
    }
    message[i] = 0;
}

// A compile error comes with info, which lets the engine quote the offending part of the pattern;
// a search error has only its code. The buffer starts zeroed and has one spare unit for the
// terminator.
void SetEngineMessage(char16_t* message, int code, OnigErrorInfo* info) {
    if (!message) return;
    OnigUChar text[ONIG_MAX_ERROR_MESSAGE_LEN + 1] = {};
    if (info) {
        onig_error_code_to_str(text, code, info);
    } else {
        onig_error_code_to_str(text, code);
    }
    SetMessage(message, reinterpret_cast<const char*>(text));
}

size_t Length16(const char16_t* s) {
    size_t n = 0;
    while (s[n]) ++n;
    return n;
}

// Null options mean none. An unknown letter fails the call and leaves *out unset.
bool ParseOptions(const char16_t* options, OnigOptionType* out, char16_t* message) {
    OnigOptionType bits = ONIG_OPTION_NONE;
    for (const char16_t* p = options; p && *p; ++p) {
        switch (*p) {
            case u'i': bits |= ONIG_OPTION_IGNORECASE; break;
            // The engine's Perl syntax has single-line mode on by default, so Perl's m is
            // expressed by taking it away.
            case u'm': bits |= ONIG_OPTION_NEGATE_SINGLELINE; break;
            // The names cross over here: Oniguruma's MULTILINE makes the dot match a newline,
            // which is what Perl calls s.
            case u's': bits |= ONIG_OPTION_MULTILINE; break;
            case u'x': bits |= ONIG_OPTION_EXTEND; break;
            // Accepted without effect; a call still finds one hit.
            case u'g': break;
            default:
                SetMessage(message, "unknown option letter");
                return false;
        }
    }
    *out = bits;
    return true;
}

bool IsHigh(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLow(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// A valid pair is stepped over as one character. A high half in the last unit counts as lone,
// because the unit after it lies outside the range. D83D DE00 passes, while DE00 D83D is caught at
// its first unit.
bool HasLoneSurrogate(const char16_t* s, const char16_t* e) {
    for (const char16_t* p = s; p < e; ++p) {
        if (IsHigh(*p)) {
            if (p + 1 < e && IsLow(p[1])) {
                ++p;
                continue;
            }
            return true;
        }
        if (IsLow(*p)) return true;
    }
    return false;
}

// Compiles into a new Compiled; null with the message set on failure.
Compiled* CompilePattern(const char16_t* pattern, const char16_t* options, char16_t* message) {
    OnigOptionType bits;
    if (!ParseOptions(options, &bits, message)) return nullptr;
    size_t length = Length16(pattern);
    // A pattern with a lone surrogate is refused, unlike a target, which Search repairs in a copy.
    if (HasLoneSurrogate(pattern, pattern + length)) {
        SetMessage(message, "invalid character in pattern");
        return nullptr;
    }
    InitEngine();
    auto* rx = new (std::nothrow) Compiled;
    if (!rx) {
        SetMessage(message, "out of memory");
        return nullptr;
    }
    try {
        rx->pattern.assign(pattern, length);
        rx->options = options ? options : u"";
    } catch (...) {
        delete rx;
        SetMessage(message, "out of memory");
        return nullptr;
    }
    OnigErrorInfo info{};
    const auto* begin = reinterpret_cast<const OnigUChar*>(pattern);
    // The engine takes byte pointers, so the length in UTF-16 units is doubled.
    int r = onig_new(&rx->regex, begin, begin + length * 2, bits, ONIG_ENCODING_UTF16_LE,
                     ONIG_SYNTAX_PERL_NG, &info);
    if (r != ONIG_NORMAL) {
        // A failed onig_new leaves no expression to free, so the destructor must find null here.
        rx->regex = nullptr;
        SetEngineMessage(message, r, &info);
        delete rx;
        return nullptr;
    }
    rx->region = onig_region_new();
    int groups = onig_number_of_captures(rx->regex);
    // A missing region and a failed vector allocation share one error path below.
    bool sized = rx->region != nullptr;
    try {
        // Slot 0 is the whole hit and the groups follow: (a)(b) has 2 groups and needs 3 slots.
        // nparens counts the groups alone.
        rx->starts.assign(static_cast<size_t>(groups) + 1, nullptr);
        rx->ends.assign(static_cast<size_t>(groups) + 1, nullptr);
    } catch (...) {
        sized = false;
    }
    if (!sized) {
        delete rx;
        SetMessage(message, "out of memory");
        return nullptr;
    }
    rx->nparens = groups;
    rx->startp = rx->starts.data();
    rx->endp = rx->ends.data();
    return rx;
}

// Returns 1 for a hit, 0 for none and -1 with a message on error. The search begins at
// target_start, but the engine is given the text from str_start, so lookbehind and anchors can see
// what comes before. The hit pointers are written only on a hit; after 0 or -1 they may still hold
// those of an earlier call.
int Search(Compiled* rx, const char16_t* str_start, const char16_t* target_start,
           const char16_t* target_end, char16_t* message) {
    if (!str_start) str_start = target_start;
    if (!target_end || target_start < str_start || target_end < target_start) {
        SetMessage(message, "invalid target range");
        return -1;
    }
    const char16_t* base = str_start;
    // The check covers the text before target_start too, since the engine may read it.
    if (HasLoneSurrogate(str_start, target_end)) {
        try {
            rx->clean.assign(str_start, static_cast<size_t>(target_end - str_start));
        } catch (...) {
            SetMessage(message, "out of memory");
            return -1;
        }
        for (size_t i = 0; i < rx->clean.size(); ++i) {
            char16_t c = rx->clean[i];
            if (IsHigh(c) && i + 1 < rx->clean.size() && IsLow(rx->clean[i + 1])) {
                ++i;
            } else if (IsHigh(c) || IsLow(c)) {
                rx->clean[i] = 0xFFFD;
            }
        }
        base = rx->clean.data();
    }
    const auto* str = reinterpret_cast<const OnigUChar*>(base);
    // Offsets are counted in UTF-16 units from str_start and doubled to bytes, which holds for the
    // clean copy as well.
    const OnigUChar* end = str + (target_end - str_start) * 2;
    const OnigUChar* start = str + (target_start - str_start) * 2;
    onig_region_clear(rx->region);
    int r = onig_search(rx->regex, str, end, start, end, rx->region, ONIG_OPTION_NONE);
    if (r == ONIG_MISMATCH) return 0;
    if (r < 0) {
        SetEngineMessage(message, r, nullptr);
        return -1;
    }
    for (int i = 0; i <= rx->nparens; ++i) {
        if (i < rx->region->num_regs && rx->region->beg[i] != ONIG_REGION_NOTPOS) {
            // Region offsets are bytes, so they are halved, and they are added to str_start rather
            // than base: the caller gets pointers into its own text even if the copy was searched.
            // Bytes 4 to 10 become units 2 to 5.
            rx->starts[i] = str_start + rx->region->beg[i] / 2;
            rx->ends[i] = str_start + rx->region->end[i] / 2;
        } else {
            // A group that took no part gets null pointers, as group 1 does when (a)|(b) matches
            // "b".
            rx->starts[i] = nullptr;
            rx->ends[i] = nullptr;
        }
    }
    return 1;
}

}  // namespace

// *rxp serves as a cache of one expression: the same pattern and options reuse it, others replace
// it, and a null pattern runs whatever it holds. A caller that starts without an expression must
// set *rxp to null.
BREG_EXPORT int BoMatchW(const char16_t* pattern, const char16_t* options, const char16_t* str_start,
                         const char16_t* target_start, const char16_t* target_end, int one_shot,
                         BREGEXP** rxp, char16_t* message) {
    if (message) message[0] = 0;
    if (!rxp) {
        SetMessage(message, "no expression given");
        return -1;
    }
    auto* rx = static_cast<Compiled*>(*rxp);
    if (pattern) {
        const char16_t* opts = options ? options : u"";
        // Options are compared as text, so "gi" after "ig" compiles again.
        if (!rx || rx->pattern != pattern || rx->options != opts) {
            // The old expression goes before the new one is compiled, so a failed compile leaves
            // *rxp null and not a stale object.
            delete rx;
            *rxp = nullptr;
            rx = CompilePattern(pattern, opts, message);
            if (!rx) return -1;
            *rxp = rx;
        }
    }
    if (!rx) {
        SetMessage(message, "no compiled expression");
        return -1;
    }
    // Without a target the call only compiles; the expression stays in *rxp even if one_shot is
    // set.
    if (!target_start) return 0;
    int r = Search(rx, str_start, target_start, target_end, message);
    if (one_shot) {
        // A one-shot call does not keep the expression; its hit pointers
        // would dangle, so a one-shot caller gets the answer only.
        delete rx;
        *rxp = nullptr;
    }
    return r;
}

// Splits the command into pattern and options and leaves the rest to BoMatchW. A null command
// repeats the expression already in *rxp. The target's start is also passed as the text's start,
// so nothing before it is visible to the pattern.
BREG_EXPORT int BMatchW(const char16_t* command, const char16_t* target_start,
                        const char16_t* target_end, BREGEXP** rxp, char16_t* message) {
    if (message) message[0] = 0;
    if (!command) return BoMatchW(nullptr, nullptr, target_start, target_start, target_end, 0, rxp, message);
    const char16_t* p = command;
    if (*p == u'm') ++p;
    char16_t delimiter = *p;
    // Without the leading m only a slash may delimit; after it, the next character does, whatever
    // it is.
    if (!delimiter || (command[0] != u'm' && delimiter != u'/')) {
        SetMessage(message, "expected m/pattern/options");
        return -1;
    }
    ++p;
    std::u16string pattern;
    try {
        for (; *p && *p != delimiter; ++p) {
            // Other escapes keep their backslash for the engine: m#a\#b\d#i gives the pattern
            // a#b\d with option i. Taking both characters at once also keeps an escaped delimiter
            // from closing the pattern.
            if (*p == u'\\' && p[1]) {
                // An escaped delimiter stands for the character itself.
                if (p[1] != delimiter) pattern.push_back(*p);
                ++p;
            }
            pattern.push_back(*p);
        }
    } catch (...) {
        SetMessage(message, "out of memory");
        return -1;
    }
    if (*p != delimiter) {
        SetMessage(message, "pattern not closed");
        return -1;
    }
    return BoMatchW(pattern.c_str(), p + 1, target_start, target_start, target_end, 0, rxp, message);
}

BREG_EXPORT int BSubstW(const char16_t*, const char16_t*, const char16_t*, BREGEXP**, char16_t* message) {
    SetMessage(message, "substitution is not supported");
    return -1;
}

BREG_EXPORT int BoSubstW(const char16_t*, const char16_t*, const char16_t*, const char16_t*,
                         const char16_t*, const char16_t*, void*, BREGEXP**, char16_t* message) {
    SetMessage(message, "substitution is not supported");
    return -1;
}

// The cast makes the destructor of Compiled run; null is accepted and does nothing.
BREG_EXPORT void BRegfreeW(BREGEXP* rx) { delete static_cast<Compiled*>(rx); }

BREG_EXPORT const char* BRegexpVersion() {
    // Built on the first call and kept, so the returned pointer stays valid while the library is
    // loaded.
    static const std::string version = std::string("BREGEXP layer 1.0 (Oniguruma ") + onig_version() + ")";
    return version.c_str();
}

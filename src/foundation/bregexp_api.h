// The C calling interface of the regular-expression library
// ("bregonig.dll", on this system libbregonig.so beside the programs),
// shared by the library (libs/bregonig) and its run-time binding
// (regexp_binding.h). Texts are UTF-16 code units; every range is given as
// [start, end) pointers into the caller's text.
//
// A compiled expression (BREGEXP) is made and owned by the library; the
// caller keeps the pointer, passes it back for each match and frees it with
// BRegfreeW. After a successful match startp[i] / endp[i] (i = 0 the whole
// match, 1..nparens the groups) point into the searched text, both null for
// a group that took no part in the match; they stay valid until the next
// call with the same expression.
//
// Answers: negative on error (the message buffer, when given, receives a
// NUL-terminated text of at most kBregMessageSize - 1 units), 0 no match,
// positive a match. No call throws.
#pragma once

#include <cstdint>

constexpr int kBregMessageSize = 80;

struct BREGEXP {
    const char16_t** startp;
    const char16_t** endp;
    int nparens;
};

extern "C" {
// Compiles `pattern` with `options` (letters: i ignore case, m ^ and $ at
// every line, s . matches a line end, x extended form, g accepted and
// ignored) into *rx when pattern is given (an expression compiled from the
// same pattern and options is kept), then, when target_start is not null,
// searches [target_start, target_end) of the text that starts at
// str_start (look-behind and ^ see the text before target_start).
using BoMatchWProc = int (*)(const char16_t* pattern, const char16_t* options,
                             const char16_t* str_start, const char16_t* target_start,
                             const char16_t* target_end, int one_shot, BREGEXP** rx,
                             char16_t* message);
// The same with the pattern in the form "m/pattern/options" (or
// "/pattern/options"; the character after m is the delimiter); a null
// `command` reuses *rx.
using BMatchWProc = int (*)(const char16_t* command, const char16_t* target_start,
                            const char16_t* target_end, BREGEXP** rx, char16_t* message);
// Substitution forms of the interface. This library does not substitute:
// both answer -1 with a message.
using BSubstWProc = int (*)(const char16_t* command, const char16_t* target_start,
                            const char16_t* target_end, BREGEXP** rx, char16_t* message);
using BoSubstWProc = int (*)(const char16_t* pattern, const char16_t* substitution,
                             const char16_t* options, const char16_t* str_start,
                             const char16_t* target_start, const char16_t* target_end,
                             void* callback, BREGEXP** rx, char16_t* message);
using BRegfreeWProc = void (*)(BREGEXP* rx);
// A static 8-bit text naming the library and its engine.
using BRegexpVersionProc = const char* (*)();
}

// Converters between the program's UTF-16 text (char16_t units) and its byte
// encodings: BOCU-1 (keys and entry texts of native dictionaries), UTF-8.
// The ANSI code page lives in codepage.h.
//
// All functions work on caller buffers or return new[] buffers; none keeps
// state between calls, so all are safe from any thread.
#pragma once

#include <cstddef>
#include <cstdint>

// A per-code-point mapping applied by the BOCU-1 coder (a language
// processor's folding of keys). Null means identity.
using CodeMapFunc = uint32_t (*)(uint32_t code_point);

// "All ones": no end pointer, the text ends at its NUL.
inline const char16_t* const kNoEndW = reinterpret_cast<const char16_t*>(~uintptr_t{0});
inline const uint8_t* const kNoEndB = reinterpret_cast<const uint8_t*>(~uintptr_t{0});

// Encodes UTF-16 units from `src` up to `src_end` (or kNoEndW) into `dst`
// and answers the pointer just past the last byte written; writes no
// terminator. `dst` has room for 3 bytes a unit.
uint8_t* Bocu1EncodeRange(const char16_t* src, const char16_t* src_end, uint8_t* dst, CodeMapFunc map);

// Encodes a text (src_end null or kNoEndW: up to the NUL) and answers the
// byte count; with a null destination only counts.
int Bocu1Encode(const char16_t* src, const char16_t* src_end, uint8_t* dst);

// Decodes BOCU-1 bytes at *cursor (up to `end` or kNoEndB) into at most
// `max_units` units. dst null: a new[] buffer of max_units + 1 units is made.
// The output is NUL-terminated; *cursor is left after the last byte taken;
// *out_units (when not null) receives the unit count without the NUL.
char16_t* Bocu1Decode(const uint8_t** cursor, const uint8_t* end, int max_units, char16_t* dst,
                      int* out_units, CodeMapFunc map);

// Bocu1Decode without a mapping into dst, for bytes that may be read 16 on
// from any place before `end` (a key in a buffer with room after it) and a
// dst with room for max_units + 16 units and the NUL: answers the units.
int Bocu1DecodePadded(const uint8_t** cursor, const uint8_t* end, int max_units, char16_t* dst);

// The state after code point c: the `prev` that the next code point is coded
// against. Spaces leave the state alone and are not covered here.
int32_t Bocu1NextPrev(uint32_t c);
// Decodes BOCU-1 bytes from *cursor on towards `target` without writing
// the text, as Bocu1Decode would decode them from the state *prev: the
// characters are taken from bytes before `end`, and the walk stops at the
// first character that ends at or after `target`. *prev and *last (the
// last code point passed; a reset byte passes none) are carried in and
// out. Answers kBocu1AtTarget when a character ends exactly at `target`,
// kBocu1PastTarget when one runs past it, and kBocu1Stopped at a 00 or a
// sequence that does not decode before `target` (*cursor is left where
// Bocu1Decode leaves it).
enum Bocu1Walked { kBocu1AtTarget, kBocu1PastTarget, kBocu1Stopped };
Bocu1Walked Bocu1Walk(const uint8_t** cursor, const uint8_t* target, const uint8_t* end, int32_t* prev, int32_t* last);
// Writes the bytes of one code point (1 to 4; up to 0x20 the byte itself)
// coded against *prev and moves *prev on as the encoder does; answers the
// byte count, 0 for a code point above U+10FFFF.
int Bocu1EncodeCodePoint(uint32_t c, int32_t* prev, uint8_t* out);

// New[] UTF-16 text of NUL-terminated BOCU-1 bytes; *nul_out (when not null)
// receives the position of the input's NUL.
char16_t* Bocu1DecodeString(const uint8_t* src, const uint8_t** nul_out);

// Bytes written without the NUL, or -1 when the next character would not fit
// (capacity < 0: unlimited). n < 0: up to the NUL.
int Utf16ToUtf8(const char16_t* src, int n, char* dst, int capacity);
// Units written without the NUL, or -1 when the next character would not fit.
// Only lead bytes decide a sequence's length (continuation bytes are not
// checked); a stray continuation byte, a value above U+10FFFF or an overlong
// U+0000 gives U+FFFD.
int Utf8ToUtf16(const char* src, int n, char16_t* dst, int capacity);
int Utf8CharLen(uint32_t code_point);
// A code point above U+FFFF is answered as (high surrogate << 16) | low.
// Answers 0 at a NUL or at a sequence cut short by a NUL (*next is then left
// at the NUL); a stray continuation byte or a lead above F4 gives U+FFFD and
// moves one byte on.
uint32_t Utf8DecodeChar(const char* p, const char** next);
// Strict RFC 3629 check (no overlong forms, surrogates or values above
// U+10FFFF); n < 0: up to the NUL.
bool IsValidUtf8(const char* s, int n);

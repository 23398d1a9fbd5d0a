// Free functions on UTF-16 (and a few 8-bit) texts that many modules need:
// the program's own character classes (separators, brackets, word ends),
// number formatting with grouping and number parsing, hexadecimal and percent
// encodings, escaping for regular expressions, joining lines and the German
// umlaut toggle.
//
// Pointers answered point into the caller's text; in-place functions never
// make the text longer. No state; safe from any thread.
#pragma once

#include <cstddef>
#include <cstdint>

#include "foundation/strings.h"

// --- Character classes -----------------------------------------------------
bool IsSeparatorChar(char16_t c);   // NUL , U+3000 U+3001 U+3002 U+FF0C U+FF0E U+FF61 U+FF64
bool IsDelimiterChar(char16_t c);   // separators, TAB LF CR ; U+FF1B
bool IsAsciiAlnum(char16_t c);
bool IsOpenBracket(char16_t c);
bool IsWideOpenBracket(char16_t c);  // the full-width part of the opening brackets
bool IsCloseBracket(char16_t c);
bool IsRegexMeta(char16_t c);        // \ [ ] - + * ? . ^ $ ( ) |
// One or more letters or '-' followed by ':'.
bool HasSchemePrefix(const char16_t* text);

// --- Texts -----------------------------------------------------------------
// First character at or below U+0020 (FindBlank: also U+3000), or the NUL.
const char16_t* FindSpace(const char16_t* text);
const char16_t* FindBlank(const char16_t* text);
char16_t LastChar(const char16_t* text);
// Equal texts; null equals the empty text.
bool TextEquals(const char16_t* a, const char16_t* b);
// End of the word at the start of the text: letters, digits, '-', U+30FC,
// apostrophes and '_' of one script class (katakana, hiragana, Latin, other).
const char16_t* FindWordEnd(const char16_t* text);
// In place: removes each marker (or, where it does not occur, the second
// marker) with the characters that follow it up to a separator (taken along)
// or a full-width opening bracket other than U+300A (left in place). With
// `katakana`, a separator followed by a katakana letter does not end the cut.
void RemoveMarkedParts(char16_t* text, const char16_t* marker, const char16_t* second_marker, bool katakana);
// In place: CR and LF removed, non-empty lines joined with one space.
void JoinLines(__tnstrW& text);
// out = text with '\' before each metacharacter; true when any was escaped.
bool EscapeRegex(const char16_t* text, __tnstrW& out);
// In place: only the first character upper-cased when that changes it,
// otherwise the whole text.
void CapitalizeOrUpper(char16_t* text);
// At position == end: turns a two-letter spelling before the position into
// its umlaut character or an umlaut character into its spelling. Moves the
// position back over what is to be replaced and answers the replacement in
// `out` (empty when there is nothing to toggle).
void ToggleUmlaut(__tnstrW& out, const char16_t* text, int& position, int end);

// --- Numbers and encodings -------------------------------------------------
__tnstrW FormatNumber(int value);                   // 1,234,567 / -1,000 / 0
__tnstrW FormatNumber64(uint64_t value);
__tnstrW FormatNumber64Ex(uint64_t value, bool grouping);
// Hexadecimal digits at the start (case ignored); *end gets the first other
// character when not null.
uint64_t ParseHexW(const char16_t* text, const char16_t** end);
// Decimal digits at the start, at most n characters.
int64_t ParseDecimalN(const char16_t* text, int n);
// Value x 10^n of a decimal with at most one '.', further digits dropped.
int64_t ParseFixedPoint(const char16_t* text, int n);
// Two lower-case hexadecimal digits per byte, high half first.
__tnstrW BytesToHex(const uint8_t* bytes, size_t n);
// Writes 2n digits and a NUL into a buffer of 2n + 1 characters.
void BytesToHexBuf(char16_t* buffer, const uint8_t* bytes, size_t n);
void BytesToHexStr(__tnstrW& out, const uint8_t* bytes, size_t n);
// out = text with reserved and non-ASCII characters as %XX (characters above
// U+00FF as the %XX of their UTF-8 bytes).
void PercentEncodeW(const char16_t* text, __tnstrW& out);
// Bytes below 0x20, from 0x80 up and the reserved characters as %XX.
void PercentEncodeA(const char* text, __tnstrA& out);

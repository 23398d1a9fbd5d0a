// The small grammars of the inter-process commands: option strings of
// letters with values («c1w0», «cw+», «l3-10», «t2 z-», «c'abc'w1») and
// pop-up positions («120,45»).
//
// Threads: pure functions.
#pragma once

#include <cstdint>
#include <string>

inline constexpr int kOptionLetters = 26;

// Reads the letters a-z (any case) of the text and their values into
// values[letter - 'a'] (the caller fills -1 beforehand); quoted texts go
// to texts[letter - 'a'] when texts is given. A run of letters takes its
// value from what ends it: a blank or the end 1, '+' 1, '-' and digits the
// number << 8, '-' alone 0, digits their number & 0xFF (a following "-N"
// adds N × 256), a quote 0 or the digits before it, anything else 0.
// False when a value follows no letters.
bool ParseOptionString(const char16_t* text, std::u16string* texts, int16_t values[kOptionLetters]);

// "digits,digits" sets x and y; anything else sets x to -1 and keeps y.
void ParsePoint(const char16_t* text, int point[2]);

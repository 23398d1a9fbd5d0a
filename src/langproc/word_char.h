// Word characters of the language processors and of every text scanner that
// must agree with them (pop-up capture, sentence collection, word ranges).
//
// A UTF-16 code unit is a word character when it is a letter or decimal
// digit of any script (the class FindWordEnd of the foundation uses), or one
// of "-", U+30FC, "'", "_", U+2019. Everything else - spaces, punctuation,
// controls, NUL and surrogate units - separates words.
//
// Threads: the class table is built once, on first use, and is read-only
// afterwards; safe from any thread.
#pragma once

#include <cstdint>

// True for a word character as described above.
bool IsWordChar(char16_t c);

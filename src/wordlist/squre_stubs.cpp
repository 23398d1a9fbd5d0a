// Entry points of the key commands, the entry commands and the page's
// frame. They do nothing until those parts of the engine are in place; the
// view and the page engine already call them.
#include "wordlist/squre.h"

// The page's frame.
void Squre::ForgetObjectEdits(const char16_t*) {}

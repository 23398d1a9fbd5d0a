// ExpandTemplateText: turns a template text into the text to insert,
// asking the user for the values of up to ten numbered variables.
//
// Syntax ('$' is the marker, N one digit):
//   "$$"                   a literal '$';
//   "$N:prompt,default"    a definition line: asks, then the line and its
//                          line end disappear from the output;
//   "$N(prompt,default)"   an inline definition: asks, then disappears;
//   "$N"                   a use: the variable's value.
// The variable's number is read from all the digits after the '$' and
// taken modulo 10, but only the first digit is consumed ("$12" with
// variable 2 set gives its value followed by "2"). In a definition the
// prompt is the text up to the last ',' and the default the text after it
// (no ',': all prompt, empty default). A definition whose text is empty, or
// a '(' without a ')' on its line, is no definition: the '$' is copied. A
// set variable is never asked again; what follows its use is plain text.
// A use of an unset variable asks with an empty prompt and default, and
// its answer is written there as well as at later uses. A '$' before any
// other character is copied. The walk steps by code points, so a surrogate
// pair is copied whole.
//
// The question goes to the asker: the one given, else the one installed at
// start-up (the one-line input dialog, app/ui/template_asker.h); without
// one every question counts as cancelled.
//
// Threads: the thread of the asker (the GUI thread for the dialog).
#pragma once

#include <functional>

#include "foundation/strings.h"

// Shows `prompt` with `answer` as the initial text; false when cancelled.
using TemplateAsker = std::function<bool(void* owner, const char16_t* prompt, __tnstrW& answer)>;

// Installs the asker used when none is given (empty: none) and answers the
// previous one.
TemplateAsker SetTemplateAsker(TemplateAsker asker);

// The expanded text as a new[] NUL-terminated array owned by the caller,
// or null when a question was cancelled. length < 0: up to the NUL.
char16_t* ExpandTemplateText(void* owner, const char16_t* text, int length);
char16_t* ExpandTemplateText(void* owner, const char16_t* text, int length, const TemplateAsker& asker);

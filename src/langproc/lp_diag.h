// Assertion and trace output of the language processors, in one place.
#pragma once

// The assertion box "source:function:line"; execution goes on.
void LpAssertionFailure(const char* source, const char* function, int line);
// A line for the debug monitor.
void LpDebugTrace(const char* text);

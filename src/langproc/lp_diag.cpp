/*
 * Writes assertion failures to stderr and returns; trace text is discarded.
 */
#include "langproc/lp_diag.h"

#include <cstdio>

void LpAssertionFailure(const char* source, const char* function, int line) {
    fprintf(stderr, "Assertion Failure: %s:%s:%d\n", source, function, line);
}

void LpDebugTrace(const char* text) { (void)text; }

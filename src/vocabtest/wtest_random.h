// The one generator behind every draw of the vocabulary test (dictionary
// weights, blocks, K, history windows, the remedial shuffle, the place of
// the right answer among the choices), so that a seed repeats a test.
//
// Threads: GUI thread only.
#pragma once

#include "foundation/rand15.h"

Rand15& WTestRandom();

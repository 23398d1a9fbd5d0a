#include "foundation/rand15.h"

#include <gtest/gtest.h>

namespace {

// The sequence the formulas were written for: seed 1 gives 41, 18467, ...
TEST(Rand15, KnownSequenceAndRange) {
    Rand15 r(1);
    for (int want : {41, 18467, 6334, 26500, 19169, 15724}) EXPECT_EQ(r.Next(), want);
    Rand15 a(0xDEADBEEF), b(0xDEADBEEF);
    for (int i = 0; i < 10000; ++i) {
        int n = a.Next();
        ASSERT_EQ(n, b.Next());
        ASSERT_GE(n, 0);
        ASSERT_LE(n, Rand15::kMax);
    }
}

}  // namespace

// Fixture of the standard processor's search tests: an opened TLangProcStd
// over the shipped character tables, with an irregular-form list of its own
// (the shipped one also holds regular forms such as "stopped", which would
// hide the suffix rules).
#pragma once

#include <gtest/gtest.h>

#include "langproc/langproc_std.h"
#include "langproc/lp_app.h"
#include "lp_test_util.h"

namespace lptest {

class StdProcTest : public ::testing::Test {
protected:
    void SetUp() override {
        profile_.program = QARN_BIN_DIR;
        profile_.irreg1 = dir_.Write("irreg.txt", "went\tgo\nbetter\tgood\n");
        previous_ = SetLangProcAppProfile(&profile_);
        ASSERT_TRUE(proc_.Open());
    }
    void TearDown() override { SetLangProcAppProfile(previous_); }

    ScratchDir dir_;
    FakeProfile profile_;
    TLangProcProfile* previous_ = nullptr;
    TLangProcStd proc_;
};

}  // namespace lptest

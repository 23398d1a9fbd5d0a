// The private home of the web tests (settings, working files) and the
// program's message texts, set up once for the whole test program.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "foundation/message_texts.h"
#include "foundation/strings.h"
#include "platform/temp_home.h"

class WebTestHome : public TempHome {
public:
    void SetUp() override {
        TempHome::SetUp();
        TextResClose();
        ASSERT_TRUE(TextResOpen(Utf8ToU16(std::string(QARN_BIN_DIR) + "/qarnu.txr").c_str(), -1, 0));
    }
};

inline ::testing::Environment* const kWebTestHome = ::testing::AddGlobalTestEnvironment(new WebTestHome);

// What the bridge tests share: the bridge pointed at a driver file and
// given back whole after each test, and a message-box hook that records
// every box and answers from a queue.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "dictionary/yovwif.h"
#include "foundation/message_box.h"

struct RecordedBox {
    std::u16string text;
    std::u16string caption;
    unsigned flags;
};

class BridgeTest : public ::testing::Test {
protected:
    void UseDriver(const std::string& path) {
        Unload();
        EPWingBridge().SetDriverPath(path);
    }
    void SetUp() override {
        UseDriver(YOVU_LIB);
        old_hook_ = SetMessageBoxHook([this](void*, const char16_t* text, const char16_t* caption, unsigned flags) {
            boxes.push_back({text ? text : u"", caption ? caption : u"", flags});
            if (answers.empty()) return int(kIdNo);
            int answer = answers.front();
            answers.pop_front();
            return answer;
        });
    }
    void TearDown() override {
        SetMessageBoxHook(old_hook_);
        Unload();
        EPWingBridge().SetDriverPath(YOVU_LIB);
    }
    static void Unload() {
        while (EPWingBridge().IsLoaded()) EPWingBridge().Release();
    }

    std::vector<RecordedBox> boxes;
    std::deque<int> answers;

private:
    MessageBoxHook old_hook_;
};

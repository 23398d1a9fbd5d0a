/*
 * Checks how error numbers and message ids become texts and message boxes. The fixture writes a
 * small text catalogue, opens it and installs a message box hook that records each box in boxes_
 * and answers kIdOk. The first test compares formatted strings alone, the other two also what
 * reaches the hook. Hook and catalogue are set through free functions and outlast the fixture
 * object, so TearDown has to undo both.
 */
#include "foundation/error_messages.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "foundation/message_box.h"
#include "foundation/message_texts.h"
#include "foundation/test_folder.h"

namespace {

// One recorded call; the strings are copies, so they stay valid after the hook has returned.
struct Box {
    std::string text, caption;
    unsigned flags;
};

class ErrorMessageTest : public ::testing::Test {
protected:
    // Error number n has its text at id 0xCF + n: for 98 that is 207 + 98 = 305 = 0x131, which
    // ErrorMessageId returns with 0x10000000 added.
    void SetUp() override {
        // A catalogue with a few known texts; every other id is empty.
        std::map<uint32_t, std::string> texts = {
            {0xB9, "Error caption"},   {0xCF + 16, "open %s failed"}, {0xFD, "common %s"},
            {0xCF + 98, "no file %s"}, {0xCF + 17, "bad %d %s"},      {0xCF + 18, "no placeholder"},
            {0xCF + 19, "100%% done %s"}, {0x244, "copy failed %s"}, {0x245, "count %d of %d"},
        };
        std::string file = "# test catalogue\n";
        // Every line has the same key, so only its position tells which id it belongs to; an id
        // without a text still needs its empty line.
        for (uint32_t i = 0; i <= 0x245; ++i) file += "k=" + (texts.count(i) ? texts[i] : "") + "\n";
        dir_.WriteFile("t.txr", file);
        ASSERT_TRUE(TextResOpen(dir_.Wide("t.txr").c_str(), -1, 0));
        old_ = SetMessageBoxHook([this](void*, const char16_t* text, const char16_t* caption, unsigned flags) {
            boxes_.push_back({U8(text), U8(caption), flags});
            return kIdOk;
        });
    }
    void TearDown() override {
        // The hook captures this fixture and must not remain installed after it.
        SetMessageBoxHook(old_);
        TextResClose();
    }

    TestFolder dir_;
    MessageBoxHook old_;
    std::vector<Box> boxes_;
};

TEST_F(ErrorMessageTest, FormatMapsNumbersArgumentsAndSuffix) {
    struct Case { int number; const char16_t* argument; const char* text; };
    // With an argument, the number follows in brackets; without one, %s becomes empty and the
    // suffix goes, except after the undefined-error text. For an id such as 0x10000244 the suffix
    // is its low part in four hex digits.
    for (const Case& c : {
             Case{16, u"/a.dic", "open /a.dic failed[16]"},
             Case{98, u"/a.dic", "no file /a.dic[98]"},   // its own text, not the common one
             Case{0x10000244, u"x", "copy failed x[0244]"},
             Case{16, nullptr, "open  failed"},            // no file: no placeholder, no suffix
             Case{17, u"/p", "bad %d %s[17]"},             // unusable format: shown as it stands
             Case{18, u"/p", "no placeholder[18]"},
             Case{19, nullptr, "100% done "},
             Case{5, u"/p%s", "/p%s[5]"},                  // no text: the argument, never a format
             Case{5, nullptr, "Undefined error message or load error[5]"},
             Case{0, nullptr, "Undefined error message or load error[0]"},
             Case{-3, nullptr, ""},
             Case{-3, u"/p", "/p[-3]"},
         }) {
        EXPECT_EQ(U8(FormatErrorMessage(c.number, c.argument)), c.text) << c.number;
    }
    EXPECT_EQ(ErrorMessageId(98), 0x10000131u);
    EXPECT_EQ(ErrorBoxMessageId(98), 0x100000FDu);
    // 44 is the last number with its own box text: 207 + 44 = 251 = 0xFB. 98 gets the common text
    // at 0xFD, and 512 is returned unchanged.
    EXPECT_EQ(ErrorBoxMessageId(44), 0x100000FBu);
    EXPECT_EQ(ErrorBoxMessageId(512), 512u);
    EXPECT_EQ(U8(ErrorCodeSuffix(0x10000244)), "[0244]");
}

TEST_F(ErrorMessageTest, BoxUsesTheCommonTextAboveFortyFour) {
    EXPECT_EQ(ShowErrorMessage(nullptr, 16, u"/a.dic", nullptr), kIdOk);
    EXPECT_EQ(ShowErrorMessage(nullptr, 98, u"/a.dic", u"Mine"), kIdOk);
    ASSERT_EQ(boxes_.size(), 2u);
    EXPECT_EQ(boxes_[0].text, "open /a.dic failed[16]");
    // A null caption falls back to the catalogue text at 0xB9.
    EXPECT_EQ(boxes_[0].caption, "Error caption");
    EXPECT_EQ(boxes_[0].flags, kMbOk | kMbIconWarning);
    EXPECT_EQ(boxes_[1].text, "common /a.dic[98]");
    EXPECT_EQ(boxes_[1].caption, "Mine");
}

TEST_F(ErrorMessageTest, MessagesById) {
    EXPECT_EQ(ShowMessageById(nullptr, 0x10000244, 0x100000B9, kMbYesNo | kMbIconQuestion), kIdOk);
    EXPECT_EQ(ShowMessageById(nullptr, 0x10000244, 0, kMbOk), kIdOk);
    ASSERT_EQ(boxes_.size(), 2u);
    // Shown as it stands: ShowMessageById takes no arguments to fill the %s with.
    EXPECT_EQ(boxes_[0].text, "copy failed %s");
    EXPECT_EQ(boxes_[0].caption, "Error caption");
    EXPECT_EQ(boxes_[0].flags, kMbYesNo | kMbIconQuestion);
    // Caption id 0 means an empty caption, not the default one.
    EXPECT_EQ(boxes_[1].caption, "");

    // The kinds string describes the arguments, here two integers, and is compared with the
    // conversions before they are used.
    EXPECT_EQ(U8(FormatMessageText(0x10000245, "ii", 3, 10)), "count 3 of 10");
    EXPECT_EQ(U8(FormatMessageText(0x10000245, "w", u"x")), "count %d of %d");  // kinds do not fit
    EXPECT_EQ(U8(GetResTextDefault(0x100000B9)), "Error caption");
}

}  // namespace

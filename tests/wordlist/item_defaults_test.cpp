/*
 * Applies rows of the default column table to a column and checks which fields change and where
 * the caption comes from. The second test swaps the process-wide text resource for a nearly empty
 * one and puts the real one back at its end.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "foundation/message_texts.h"
#include "platform/temp_home.h"
#include "wordlist/squ_item_defaults.h"
#include "wordlist/squ_item_view.h"

namespace {

TEST(ItemDefaults, TheTableSetsEveryFieldAndReplacesTheFlagWordWhole) {
    const int widths[6] = {32, 40, 60, 70, 40, 320};
    const uint16_t flags[6] = {1, 2, 3, 3, 3, 6};
    for (int n = 0; n < 6; ++n) {
        TSquItemColumn column;
        column.flags = 0xFFFF;  // shown before, and every other bit set
        column.color = 0x123456;
        SetDefaultItemColumn(column, kSquDefaultColumns[n], n);
        EXPECT_EQ(column.width, widths[n]) << n;
        EXPECT_EQ(column.flags, flags[n]) << n;
        EXPECT_EQ(column.value, 0) << n;
        EXPECT_EQ(column.color, 0x123456u) << "other fields stay";
        EXPECT_EQ(column.name.view(), GetResText(0x1000000D + n)) << n;
    }
    EXPECT_EQ(LoadMessageText(2).view(), u"見出語");
    // Message 6 is text 0x1000000D + 6 = 0x10000013, the same numbering as the column captions.
    EXPECT_EQ(LoadMessageText(6).view(), GetResText(0x10000013));
}

TEST(ItemDefaults, WithoutTheTextsTheCaptionIsEmptyAndTheRowStillApplies) {
    const std::string path = TempHome::Root() + "/short.txr";
    // The file holds a single text, so the caption ids have no entry.
    std::ofstream(path) << "10000000=QARN\n";
    TextResClose();
    ASSERT_TRUE(TextResOpen(Utf8ToU16(path).c_str(), -1, 0));
    TSquItemColumn column;
    column.name = u"old";
    column.flags = 2;
    SetDefaultItemColumn(column, kSquDefaultColumns[0], 0);
    EXPECT_TRUE(column.name.IsEmpty());
    EXPECT_EQ(column.flags, 1) << "the shown column ends up hidden";
    EXPECT_EQ(column.width, 32);
    EXPECT_TRUE(LoadMessageText(5).IsEmpty());
    // Later tests in this process look up real captions, so the full resource must be open again.
    TextResClose();
    ASSERT_TRUE(TextResOpen(Utf8ToU16(std::string(QARN_BIN_DIR) + "/qarnu.txr").c_str(), -1, 0));
}

}  // namespace

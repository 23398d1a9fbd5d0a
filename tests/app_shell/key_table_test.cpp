// The shortcut key table: which keys each set of modifiers offers, and the
// stored codes found again (the ShortCut\PARAMS values rely on them).
#include <gtest/gtest.h>

#include <string>

#include "foundation/strings.h"
#include "platform/key_table.h"

namespace {

int Allowed(int mask) {
    int count = 0;
    KeyCodeAt(1000, mask, &count);
    return count;
}

std::string NameAt(int index, int mask) {
    int seen = -1;
    for (int row = 0; row < kKeyRowCount; ++row) {
        if (!(KeyRowAt(row).allowed & mask)) continue;
        if (++seen == index) return U16ToUtf8(KeyRowAt(row).name);
    }
    return {};
}

TEST(KeyTable, ModifierSetsChooseTheirMaskAndKeys) {
    struct MaskCase {
        int modifiers, mask, keys;
    };
    // No modifier, Shift and Shift+Alt offer the named keys only.
    for (MaskCase c : {MaskCase{0, 0x80, 56}, MaskCase{1, 0x01, 56}, MaskCase{2, 0x02, 103}, MaskCase{3, 0x08, 103},
                       MaskCase{4, 0x04, 103}, MaskCase{5, 0x80, 56}, MaskCase{6, 0x20, 103},
                       MaskCase{7, 0x40, 103}}) {
        EXPECT_EQ(KeyComboMask(c.modifiers), c.mask) << c.modifiers;
        EXPECT_EQ(Allowed(c.mask), c.keys) << c.modifiers;
    }
    EXPECT_EQ(NameAt(0, 0x80), "None");
    EXPECT_EQ(NameAt(55, 0x80), "9(num)");
    EXPECT_EQ(NameAt(102, 0x02), "\\");
}

TEST(KeyTable, StoredCodesSelectTheFirstAllowedRow) {
    struct CodeCase {
        int code, mask, index;
        const char* name;
    };
    // 45, 46 and 47 are Insert, Delete and Help before "-", "." and "/".
    for (CodeCase c : {CodeCase{45, 0x02, 43, "Insert"}, CodeCase{46, 0x80, 44, "Delete"},
                       CodeCase{47, 0x04, 45, "Help"}, CodeCase{0, 0x80, 0, "None"}, CodeCase{224, 0x02, 1, "LDown"},
                       CodeCase{131, 0x80, 26, "F20"}, CodeCase{25, 0x80, 30, "漢字"}, CodeCase{65, 0x02, 66, "A"},
                       CodeCase{94, 0x20, 93, "^"}, CodeCase{92, 0x40, 102, "\\"}}) {
        int count = -1;
        EXPECT_EQ(KeyIndexOf(c.code, c.mask, &count), c.index) << c.code;
        EXPECT_EQ(count, c.index);
        EXPECT_EQ(NameAt(c.index, c.mask), c.name) << c.code;
        EXPECT_EQ(KeyCodeAt(c.index, c.mask), c.code) << c.code;
    }
    // Character keys are not offered without Ctrl or Alt.
    int count = 0;
    EXPECT_EQ(KeyIndexOf(65, 0x80, &count), -1);
    EXPECT_EQ(count, 56);
    EXPECT_EQ(KeyIndexOf(65, 0x01), -1);
    // Past the end: "None".
    EXPECT_EQ(KeyCodeAt(56, 0x80, &count), 0);
    EXPECT_EQ(count, 56);
    EXPECT_EQ(KeyCodeAt(103, 0x02, &count), 0);
    EXPECT_EQ(count, 103);
    EXPECT_EQ(KeyCodeAt(-1, 0x02), 0);
    // A stored assignment round-trips: Ctrl+Alt with "@".
    const int stored = (6 << 8) | KeyCodeAt(KeyIndexOf(64, KeyComboMask(6)), KeyComboMask(6));
    EXPECT_EQ(stored, 0x640);
}

}  // namespace

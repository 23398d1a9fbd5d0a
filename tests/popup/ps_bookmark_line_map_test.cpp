/*
 * Checks the conversion between two ways of counting positions in a text: stored ones, where a
 * paragraph break is one unit, and editor ones, where a break is as wide as the separator given to
 * Add. Both directions, the paragraph lookup and the paragraph starts are checked on one small
 * map.
 */
#include "popup/ps_bookmark_line_map.h"

#include <gtest/gtest.h>

namespace {

// Paragraphs of 3, 0 and 5 characters, each break counted as two in the
// editor: stored starts 0, 4, 5; editor starts 0, 5, 7.
PSBookmarkLineMap ThreeParagraphs(int separator) {
    PSBookmarkLineMap map;
    for (int length : {3, 0, 5}) map.Add(length, separator);
    return map;
}

TEST(LineMap, ConvertsBothWaysAcrossParagraphBreaks) {
    const PSBookmarkLineMap map = ThreeParagraphs(2);
    const std::pair<int, int> stored_editor[] = {{0, 0}, {2, 2}, {4, 5}, {5, 7}, {7, 9}, {9, 11}};
    for (auto [stored, editor] : stored_editor) {
        EXPECT_EQ(map.StoredToEditor(stored), editor) << stored;
        EXPECT_EQ(map.EditorToStored(editor), stored) << editor;
    }
    int paragraph = -1, offset = -1;
    // 9 is an editor position here: the third paragraph starts at 7, so the offset is 2.
    map.ParagraphOf(9, &paragraph, &offset);
    EXPECT_EQ(paragraph, 2);
    EXPECT_EQ(offset, 2);
    EXPECT_EQ(map.ParagraphStart(paragraph) + offset, 9);
    EXPECT_EQ(map.ParagraphStart(0), 0);
    // A paragraph number past the end gives the editor length with the last break counted too:
    // 3+2+0+2+5+2 = 14.
    EXPECT_EQ(map.ParagraphStart(99), 14);
}

TEST(LineMap, OneUnitBreaksAndAnEmptyMapAreTheIdentity) {
    const PSBookmarkLineMap same = ThreeParagraphs(1);
    PSBookmarkLineMap empty;
    for (int p : {0, 3, 4, 5, 8, 40}) {
        EXPECT_EQ(same.StoredToEditor(p), p);
        EXPECT_EQ(empty.EditorToStored(p), p);
    }
}

}  // namespace

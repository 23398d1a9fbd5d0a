// The text the keyboard hook's keys build, and what each key asks of the
// word input.
#include <gtest/gtest.h>

#include <string>

#include "app/ui/shell/hook_keys.h"

namespace {

using Action = THookKeyBuffer::Action;
constexpr int kShift = THookKeyBuffer::kShift, kCaps = THookKeyBuffer::kCapsLock;

TEST(HookKeyBuffer, KeysBecomeText) {
    struct Case {
        int key, mask;
        const char16_t* text;
        Action action;
    };
    const Case cases[] = {
        {' ', 0, u"", Action::kNone},  // no leading blank
        {'A', 0, u"a", Action::kSearch},
        {'B', kShift, u"aB", Action::kSearch},
        {'C', kCaps, u"aBC", Action::kSearch},
        {'D', kShift | kCaps, u"aBCd", Action::kSearch},
        {'1', kShift, u"aBCd!", Action::kSearch},
        {'0', kShift, u"aBCd!~", Action::kSearch},
        {'7', 0, u"aBCd!~7", Action::kSearch},
        {189, 0, u"aBCd!~7-", Action::kSearch},
        {190, 0, u"aBCd!~7-.", Action::kSearch},
        {'E', THookKeyBuffer::kCtrl, u"aBCd!~7-.", Action::kNone},
        {112, 0, u"aBCd!~7-.", Action::kNone},  // F1
        {8, 0, u"aBCd!~7-", Action::kSearch},
        {13, 0, u"", Action::kClear},
        {8, 0, u"", Action::kSearch},  // an empty buffer clears the input
        {'X', 0, u"x", Action::kSearch},
        {27, 0, u"", Action::kEsc},
    };
    THookKeyBuffer buffer;
    for (const Case& c : cases) {
        EXPECT_EQ(buffer.Key(c.key, c.mask), c.action) << c.key;
        EXPECT_EQ(buffer.Text(), c.text) << c.key;
    }
}

TEST(HookKeyBuffer, AFullBufferDropsItsFirstWord) {
    THookKeyBuffer buffer;
    for (int i = 0; i < 3; ++i) buffer.Key('A', 0);
    buffer.Key(' ', 0);
    buffer.Key(' ', 0);
    while (buffer.Text().size() < THookKeyBuffer::kCapacity) buffer.Key('B', 0);
    buffer.Key('C', 0);
    EXPECT_EQ(buffer.Text().size(), THookKeyBuffer::kCapacity - 5 + 1);
    EXPECT_EQ(buffer.Text().front(), u'b');
    EXPECT_EQ(buffer.Text().back(), u'c');
    // Without a blank only the first character goes.
    buffer.Key('D', 0);
    while (buffer.Text().size() < THookKeyBuffer::kCapacity) buffer.Key('D', 0);
    buffer.Key('E', 0);
    EXPECT_EQ(buffer.Text().size(), THookKeyBuffer::kCapacity);
    EXPECT_EQ(buffer.Text().back(), u'e');
}

}  // namespace

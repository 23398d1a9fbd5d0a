/*
 * Checks kstr, which holds a word as wide text or as an encoded, NUL-ended key and converts to the
 * other form on request. A code context maps characters on the way in and out, so the same context
 * must serve both directions.
 */
#include "dictionary/kstr.h"

#include <gtest/gtest.h>

#include <cstring>

#include "dic_test_util.h"

namespace {

uint32_t Upper(uint32_t c) { return (c >= 'a' && c <= 'z') ? c - 32 : c; }
uint32_t Lower(uint32_t c) { return (c >= 'A' && c <= 'Z') ? c + 32 : c; }

TEST(kstr, EmptyTextGivesAnEmptyKey) {
    kstr k(u"", DefaultCodeContext());
    ASSERT_NE(k.GetKey(), nullptr);
    EXPECT_EQ(k.GetKey()[0], 0);
    EXPECT_EQ(k.KeyLength(), 0u);
}

TEST(kstr, WideSourceIsAnsweredAsGiven) {
    const char16_t* word = u"apple";
    kstr k(word, DefaultCodeContext());
    // Compares pointers, not text: the caller's own string comes back.
    EXPECT_EQ(k.GetWide(), word);
}

TEST(kstr, RoundTripsWithTheDefaultContext) {
    for (const char16_t* word : {u"apple", u"\u82f1\u548c\u8f9e\u5178", u"a\U0001F600b", u"\u0416\u0436 \u3042"}) {
        kstr from_text(word, DefaultCodeContext());
        const uint8_t* key = from_text.GetKey();
        ASSERT_NE(key, nullptr);
        EXPECT_EQ(std::strlen(reinterpret_cast<const char*>(key)), from_text.KeyLength());
        kstr from_key(key, DefaultCodeContext());
        EXPECT_EQ(std::u16string(from_key.GetWide()), std::u16string(word));
    }
}

TEST(kstr, SetKeyDropsTheOldConversion) {
    kstr a(u"first", DefaultCodeContext());
    std::vector<uint8_t> first(a.GetKey(), a.GetKey() + a.KeyLength() + 1);
    kstr b(u"second", DefaultCodeContext());
    std::vector<uint8_t> second(b.GetKey(), b.GetKey() + b.KeyLength() + 1);
    kstr k(first.data(), DefaultCodeContext());
    // Asking for the wide text here makes a conversion exist before SetKey, so a stale one would
    // show up below.
    EXPECT_EQ(std::u16string(k.GetWide()), u"first");
    k.SetKey(second.data());
    EXPECT_EQ(std::u16string(k.GetWide()), u"second");
}

TEST(kstr, ContextMapsBeforeEncodingAndAfterDecoding) {
    CodeContext upper{&Upper, &Lower};
    kstr k(u"Apple", &upper);
    kstr plain(u"APPLE", DefaultCodeContext());
    EXPECT_EQ(Hex(k.GetKey(), k.KeyLength()), Hex(plain.GetKey(), plain.KeyLength()));
    kstr back(k.GetKey(), &upper);
    // Upper runs before encoding and Lower after decoding, so "Apple" becomes the key of "APPLE"
    // and returns as "apple"; the original capital is lost.
    EXPECT_EQ(std::u16string(back.GetWide()), u"apple");
}

}  // namespace

/*
 * Checks the random hex filler, sound file extensions, file sizes, system error texts and the
 * message language setting. Failures show up as plain values here: -1 for a missing file, an empty
 * text for an unknown error number and 0 for an unknown language.
 */
#include "foundation/system_helpers.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <fstream>

namespace {

// The count leaves out the terminator, so each array is one longer. Text longer than the count is
// cut: "toolong" at 4 leaves "tool" and no digits.
TEST(FillRandomHex, FillsAfterTheTextWithFreshDigits) {
    char a[33], b[33];
    FillRandomHex(u"", a, 32);
    FillRandomHex(u"", b, 32);
    EXPECT_EQ(std::strlen(a), 32u);
    for (int i = 0; i < 32; ++i) EXPECT_TRUE(std::isxdigit(a[i]) && !std::isupper(a[i])) << a;
    EXPECT_STRNE(a, b);
    char c[19];
    FillRandomHex(u"QN-", c, 18);
    EXPECT_EQ(std::string(c, 3), "QN-");
    EXPECT_EQ(std::strlen(c), 18u);
    char d[5];
    FillRandomHex(u"toolong", d, 4);
    EXPECT_STREQ(d, "tool");
    char odd[4];
    FillRandomHex(u"ab", odd, 3);  // one place left: one digit
    EXPECT_EQ(std::strlen(odd), 3u);
}

TEST(SystemHelpers, SoundExtensionsSizesAndErrorTexts) {
    EXPECT_TRUE(IsSoundFileExt(u"/a/b.MP3", nullptr));
    EXPECT_FALSE(IsSoundFileExt(u"/a/b.mpeg", nullptr));
    EXPECT_TRUE(IsSoundFileExt(u"/a/b", u"Ogg"));
    EXPECT_FALSE(IsSoundFileExt(u"/a/b", nullptr));
    std::string path = ::testing::TempDir() + "size.bin";
    // The temporary stream closes at the end of this statement, so the bytes are written out
    // before the size is read.
    std::ofstream(path) << "12345";
    EXPECT_EQ(GetFileSize64(Utf8ToU16(path).c_str()), 5);
    EXPECT_EQ(GetFileSize64(u"/nonexistent/file"), -1);
    EXPECT_EQ(GetSystemErrorText(ENOENT).ToUtf8(), std::string(std::strerror(ENOENT)) + "\r\n");
    EXPECT_FALSE(GetSystemErrorText(12029).IsEmpty());
    EXPECT_TRUE(GetSystemErrorText(12999).IsEmpty());
    EXPECT_TRUE(GetSystemErrorText(99999).IsEmpty());
}

TEST(SystemHelpers, MessageLanguageByNameIgnoringCase) {
    SetMessageLanguage("english");
    EXPECT_EQ(GetMessageLanguage(), kLangEnglish);
    // An unknown name resets the language instead of keeping English.
    SetMessageLanguage("Klingon");
    EXPECT_EQ(GetMessageLanguage(), 0);
}

}  // namespace

// The shipped message catalogues: every id the code asks for has a text, no
// line has slipped (each line's key is its own id), and every text that
// holds a conversion is a format the callers can use.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "foundation/message_ids.h"
#include "foundation/message_texts.h"
#include "foundation/test_folder.h"

namespace {

// The data folder of the source tree (the build copies it beside the programs),
// found from the fixtures folder the build names, not from __FILE__, which a
// compiler cache may make relative.
const std::string kDataFolder = std::string(QARN_TEST_FIXTURES) + "/../../data/";

class Catalogue : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        ASSERT_TRUE(resource_.Open(__tnstrW(Utf8ToU16(kDataFolder + GetParam())).c_str())) << GetParam();
    }
    std::u16string Text(uint32_t id) {
        __tnstrW line;
        if (!resource_.Read(id, line)) return u"";
        return TTextResource::TextOfLine(line.view());
    }
    bool IsConsole() const { return std::string(GetParam()) == "qnconv32.txr"; }

    TTextResource resource_;
};

TEST_P(Catalogue, EveryLineCarriesItsOwnId) {
    ASSERT_GT(resource_.Count(), 0x300u);
    for (uint32_t n = 0; n < resource_.Count(); ++n) {
        __tnstrW line;
        ASSERT_TRUE(resource_.Read(kTextResFirstId + n, line));
        char key[16];
        std::snprintf(key, sizeof key, "%08X=", kTextResFirstId + n);
        ASSERT_TRUE(line.view().starts_with(Utf8ToU16(key))) << "line " << n << ": " << U8(line);
    }
}

TEST_P(Catalogue, NamedIdsHaveTexts) {
    for (uint32_t id : kAllMessageIds) {
        if (IsConsole() && id >= 0x100000CD && id <= 0x10000100) continue;  // its own error block
        EXPECT_FALSE(Text(id).empty()) << std::hex << id;
    }
}

TEST_P(Catalogue, EngineErrorsHaveOnePathPlaceholder) {
    uint32_t base = IsConsole() ? 0x100000CCu : static_cast<uint32_t>(kMsgEngineErrorBase);
    uint32_t other = IsConsole() ? 0x100000FAu : static_cast<uint32_t>(kMsgEngineErrorOther);
    for (int n = kEngineErrorFirst; n <= kEngineErrorLast; ++n) {
        std::u16string text = Text(base + n);
        EXPECT_TRUE(ValidateFormat(text.c_str(), "w")) << n << ": " << U16ToUtf8(text);
    }
    EXPECT_TRUE(ValidateFormat(Text(other).c_str(), "w"));
    if (!IsConsole()) {
        EXPECT_TRUE(ValidateFormat(Text(base + kEngineErrorNoFile).c_str(), "w"));
    }
}

TEST_P(Catalogue, TextsWithConversionsAreUsableFormats) {
    // The argument kinds the callers pass: none, texts, integers.
    static const char* const kKinds[] = {"", "w", "i", "ww", "ii", "wi", "iiii"};
    for (uint32_t n = 0; n < resource_.Count(); ++n) {
        std::u16string text = Text(kTextResFirstId + n);
        if (text.find(u'%') == std::u16string::npos) continue;
        // URL templates of the web-search sites hold the word's place as %s.
        bool ok = false;
        for (const char* kinds : kKinds) ok = ok || ValidateFormat(text.c_str(), kinds);
        ok = ok || ValidateFormat(text.c_str(), "www");
        EXPECT_TRUE(ok) << std::hex << kTextResFirstId + n << ": " << U16ToUtf8(text);
    }
}

INSTANTIATE_TEST_SUITE_P(Shipped, Catalogue, ::testing::Values("qarnu.txr", "qnconv32.txr"));

TEST(Catalogue, NamedIdsAreInOrderAndUnique) {
    for (size_t i = 1; i < std::size(kAllMessageIds); ++i)
        EXPECT_LT(kAllMessageIds[i - 1], kAllMessageIds[i]) << std::hex << kAllMessageIds[i];
}

TEST(Catalogue, ConsoleErrorsMatchTheApplicationsWording) {
    TTextResource app, console;
    ASSERT_TRUE(app.Open(__tnstrW(Utf8ToU16(kDataFolder + "qarnu.txr")).c_str()));
    ASSERT_TRUE(console.Open(__tnstrW(Utf8ToU16(kDataFolder + "qnconv32.txr")).c_str()));
    EXPECT_EQ(app.Count(), console.Count());
    for (int n = kEngineErrorFirst; n <= kEngineErrorLast; ++n) {
        __tnstrW a, c;
        ASSERT_TRUE(app.Read(kMsgEngineErrorBase + n, a));
        ASSERT_TRUE(console.Read(0x100000CC + n, c));
        EXPECT_EQ(TTextResource::TextOfLine(a.view()), TTextResource::TextOfLine(c.view())) << n;
    }
}

}  // namespace

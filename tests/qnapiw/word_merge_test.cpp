// The word-list merge of the legacy library over CP932 text, and the stored
// forms of its attachment objects.
#include <gtest/gtest.h>

#include "engine/jlink.h"
#include "engine/word_merge.h"
#include "legacy_test_util.h"

namespace {

using qnapiw::Japa;

// The translation merge of an import without a separator.
std::string MergedTranslation(const std::string& stored, const std::string& incoming, int* answer = nullptr) {
    Japa dst = Entry(stored), src = Entry(incoming);
    const int r = qnapiw::Merge(dst, src, nullptr, 0, 0x10000, qnapiw::LegacyMergeLists());
    if (answer) *answer = r;
    return dst.translation;
}

TEST(LegacyWordMerge, TranslationsMergeAsWordLists) {
    struct Case {
        const char* stored;
        const char* incoming;
        const char* merged;
    };
    for (const Case& c : {
             Case{"cat,dog", "dog,bird", "cat,dog,bird"},
             Case{"cat, dog", "dog", "cat, dog,dog"},  // the space belongs to the item
             Case{"run(quickly)", "run(fast)", "run(quickly)(fast)"},
             Case{"go", "go / walk away", "go / walk away"},
             Case{"?", "?", "?"},
             Case{"cat\x81\x41" "dog", "bird", "cat\x81\x41" "dog,bird"},  // the ideographic comma stays
             Case{"dog(young)", "dog", "dog(young)"},
             Case{"\x83\x4C(\x82\xA0)", "\x83\x4C(\x82\xA2)", "\x83\x4C(\x82\xA0)(\x82\xA2)"},
         }) {
        EXPECT_EQ(MergedTranslation(c.stored, c.incoming), c.merged) << c.stored << " + " << c.incoming;
    }
}

TEST(LegacyWordMerge, TheByteLimitCutsTheListAndSaysSo) {
    // 8,399 bytes stored, about 1,000 more incoming: the limit is 9,000.
    std::string stored, incoming;
    for (int i = 0; i < 1400; ++i) stored += (i ? "," : "") + std::string("w") + std::to_string(1000 + i);
    for (int i = 0; i < 125; ++i) incoming += (i ? "," : "") + std::string("extra") + std::to_string(100 + i);
    int answer = 0;
    const std::string merged = MergedTranslation(stored, incoming, &answer);
    EXPECT_EQ(answer, 1);
    EXPECT_LE(merged.size(), 9000u);
    EXPECT_GT(merged.size(), 8990u);
    EXPECT_EQ(merged.compare(0, stored.size(), stored), 0) << "the items before the limit stay";
}

TEST(LegacyWordMerge, NormalisationFoldsFullWidthAndSeparators) {
    // "ＡＢ", an ideographic space and comma run, "１", a leader.
    EXPECT_EQ(qnapiw::NormaliseForMerge("\x82\x60\x82\x61\x81\x40\x81\x41\x82\x50\x81\x63", 0x01, false), "AB,1\x81\x60");
    EXPECT_EQ(qnapiw::NormaliseForMerge("a\x81\x9F" "b", 0x10, false), "a,b");
    EXPECT_EQ(qnapiw::NormaliseForMerge("\x82\x60", 0x01, true), "\x82\x60") << "single-byte text is left";
}

TEST(LegacyObjects, StoredSizesCountTheBytesOfTheirTexts) {
    // A linked sound whose file name is 5 bytes stores 6 in its size field.
    qnapiw::JLVoice sound(nullptr, 9);
    sound.SetLinkedFile("a.wav", qnapi::WaveFormat{});
    const uint32_t n = sound.GetLength();
    ASSERT_EQ(n, 4u + 1 + 22 + 6);
    std::vector<uint8_t> form(n);
    ASSERT_TRUE(sound.Get(form.data(), n));
    EXPECT_EQ(form[5], 22) << "the head length";
    EXPECT_EQ(form[7], 6) << "the file name's bytes and NUL";
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(form.data()) + 27), "a.wav");
    // A file link with a 10-byte title: 4 + 11 + 6 + path + 1.
    qnapiw::JLFile file(nullptr, "/x/y.txt", 3);
    file.set_title("0123456789");
    EXPECT_EQ(file.GetLength(), 4u + 11 + 6 + 8 + 1);
    // Read back through the record field.
    std::vector<uint8_t> stored(file.GetLength());
    ASSERT_TRUE(file.Get(stored.data(), static_cast<uint32_t>(stored.size())));
    qnapiw::JLink field{2, std::string(stored.begin(), stored.end())};
    auto back = qnapiw::ToObject(field, nullptr);
    ASSERT_EQ(back->kind(), 2);
    EXPECT_EQ(static_cast<qnapiw::JLFile&>(*back).path(), "/x/y.txt");
    EXPECT_EQ(back->title(), "0123456789");
    // An EPWING reference has no stored form; its field holds the numbers.
    qnapiw::JLEPWing ref(nullptr, 5, 70000, 42);
    EXPECT_EQ(ref.GetLength(), 0u);
    auto copy = ref.Clone(nullptr);
    EXPECT_EQ(static_cast<qnapiw::JLEPWing&>(*copy).book(), 4464);
    EXPECT_EQ(copy->Describe(), "EPWING : 5");
    qnapiw::JLink out;
    ASSERT_TRUE(qnapiw::ToStored(*copy, &out));
    EXPECT_EQ(out.kind, 7);
    EXPECT_TRUE(out.data.empty());
    EXPECT_EQ(out.book, 4464);
    EXPECT_EQ(out.position, 42u);
}

TEST(LegacyObjects, AnOleFormWithoutTheServiceIsKeptAsItCame) {
    // The older edition's form (class name "QARNW..."), with no driver here.
    std::string form("\x07\x00\x00\x00", 4);
    form += "t";
    form.push_back('\0');
    std::string head(62, '\0');
    head[0] = 62;
    head.replace(2, 9, "QARNWPict");
    form += head + "IMG";
    qnapiw::JLink field{1, form};
    auto ole = qnapiw::ToObject(field, nullptr);
    EXPECT_EQ(ole->kind(), 1);
    EXPECT_FALSE(ole->HasContent());
    EXPECT_EQ(ole->Describe(), "<<Link failure>>");
    qnapiw::JLink out;
    ASSERT_TRUE(qnapiw::ToStored(*ole, &out));
    EXPECT_EQ(out.kind, 1);
    EXPECT_EQ(out.data, form);
}

}  // namespace

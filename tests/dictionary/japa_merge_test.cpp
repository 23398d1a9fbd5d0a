#include "dictionary/japa_merge.h"

#include <gtest/gtest.h>

#include <string>

#include "dictionary/japa.h"
#include "foundation/pron_table.h"

namespace {

std::u16string S(const __tnstrW& s) { return s.ToWideString(); }

struct TextCase {
    const char* name;
    const char16_t* target;
    const char16_t* source;
    const char16_t* separator;
    uint32_t flags;
    const char16_t* expected;
};

class MergeTranslation : public ::testing::TestWithParam<TextCase> {};

TEST_P(MergeTranslation, GivesTheMergedText) {
    const TextCase& c = GetParam();
    Japa target, source;
    target.translation = c.target;
    source.translation = c.source;
    EXPECT_EQ(target.Merge(source, c.separator, nullptr, c.flags, nullptr), 0);
    EXPECT_EQ(S(target.translation), std::u16string(c.expected));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MergeTranslation,
    ::testing::Values(
        TextCase{"ItemsOnce", u"apple,pear", u"pear,plum", nullptr, kMergeTranslation, u"apple,pear,plum"},
        TextCase{"SpacesBelongToItems", u"apple, pear", u"pear, plum", nullptr, kMergeTranslation,
                 u"apple, pear,pear, plum"},
        TextCase{"QuestionReplacedBySeparatorMerge", u"?", u"fruit", u"\n", kMergeTranslation, u"fruit"},
        TextCase{"QuestionKeptWithEmptySource", u"?", u"", nullptr, kMergeTranslation, u"?"},
        TextCase{"QuestionAgainstQuestion", u"?", u"?", nullptr, kMergeTranslation, u"?"},
        TextCase{"SameWordJoinsBrackets", u"run (fast)", u"run (quickly)", nullptr, kMergeTranslation,
                 u"run (fast)(quickly)"},
        TextCase{"LeadingBracketsFirst", u"(v)go", u"(adv)go", nullptr, kMergeTranslation, u"(v)(adv)go"},
        TextCase{"PlainItemInsideBracket", u"step (walking)", u"walk", nullptr, kMergeTranslation,
                 u"step (walking)"},
        TextCase{"OwnSeparatorsKept", u"a;b", u"c", nullptr, kMergeTranslation, u"a;b,c"},
        TextCase{"SlashItemsLast", u"a / b", u"c", nullptr, kMergeTranslation, u"a,c / b"},
        TextCase{"SeparatorJoin", u"one", u"two", u"\n", kMergeTranslation, u"one\ntwo"},
        TextCase{"FoldedSource", u"one", u"two、、three", u" ", kMergeTranslation | kMergeFoldSeparators,
                 u"one two,three"},
        TextCase{"UnclosedBracketKept", u"a", u"b (open", nullptr, kMergeTranslation, u"a,b (open"},
        TextCase{"AnnotationRemoved", u"", u"x【＠】note,y", u"", kMergeTranslation | kMergeDropAnnotations,
                 u"xy"},
        TextCase{"TranslationUntouchedWithoutFlag", u"keep", u"other", nullptr, kMergeExample, u"keep"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(JapaMerge, LevelLabelSetsLevelAndIsRemoved) {
    Japa target, source;
    source.translation = u"【レベル】20,x";
    EXPECT_EQ(target.Merge(source, nullptr, nullptr, kMergeTranslation | kMergeLevel | kMergeLevelLabel, nullptr), 0);
    EXPECT_EQ(target.attribute & 0x0F, 15);
    EXPECT_EQ(S(target.translation), u"x");
}

TEST(JapaMerge, LevelAndMarks) {
    struct Case {
        uint8_t target, source;
        uint32_t flags;
        uint8_t expected;
    };
    for (const Case& c : {Case{0x01, 0x22, kMergeMark1, 0x21}, Case{0x00, 0x03, kMergeLevel, 0x03},
                          Case{0x05, 0x03, kMergeLevel, 0x05}, Case{0x05, 0x43, kMergeLevel | kMergeTranslation, 0x45},
                          Case{0x00, 0x23, kMergeExample, 0x00}}) {
        Japa target, source;
        target.attribute = c.target;
        target.translation = u"t";
        source.attribute = c.source;
        source.translation = u"s";
        target.Merge(source, u"\n", nullptr, c.flags, nullptr);
        EXPECT_EQ(target.attribute, c.expected) << std::hex << int(c.target) << " " << int(c.source);
    }
}

TEST(JapaMerge, GroupFlagsCopyIntoEmptyTarget) {
    Japa target, source;
    source.attribute = 0x23;
    source.translation = u"a, b;c";
    source.example = u"ex";
    source.pronunciation = u"pr";
    EXPECT_EQ(target.Merge(source, nullptr, nullptr, kMergeAll, nullptr), 0);
    EXPECT_EQ(S(target.translation), u"a, b;c");
    EXPECT_EQ(S(target.example), u"ex");
    EXPECT_EQ(S(target.pronunciation), u"pr");
    EXPECT_EQ(target.attribute, 0x23);
}

TEST(JapaMerge, ExampleAndPronunciation) {
    struct Case {
        const char16_t* separator;
        uint32_t fold;
        const char16_t* example;
        const char16_t* pronunciation;
    };
    for (const Case& c : {Case{nullptr, kMergeFoldSeparators, u"e1 / e2", u"p1,p2"}, Case{u"\n", 0, u"e1\ne2", u"p1\np2"},
                          Case{u"\n", kMergeFoldSeparators, u"e1 / e2", u"p1\np2"}}) {
        Japa target, source;
        target.example = u"e1";
        source.example = u"e2";
        target.pronunciation = u"p1";
        source.pronunciation = u"p2";
        target.Merge(source, c.separator, nullptr, kMergeExample | kMergePronunciation | c.fold, nullptr);
        EXPECT_EQ(S(target.example), c.example);
        EXPECT_EQ(S(target.pronunciation), c.pronunciation);
    }
}

TEST(JapaMerge, PronunciationLabelsAreCollected) {
    PronTable table;
    table.Add(u"a", u"ア");
    Japa target, source;
    source.translation = u"【発音】ab,x";
    EXPECT_EQ(target.Merge(source, nullptr, nullptr, kMergeTranslation | kMergePronLabels | kMergePronunciation, &table),
              0);
    EXPECT_EQ(S(target.pronunciation), u"アb");
    EXPECT_EQ(S(target.translation), u"x");
}

class TestFileLink : public JLink {
public:
    TestFileLink(DicOwner* d, const char16_t* name, uint32_t id) : JLink(2, d, id) { title() = name; }
    uint32_t GetStoredSize() override { return 0; }
    uint8_t* WriteStored(uint8_t* place, uint32_t) override { return place; }
    bool ReadStored(const uint8_t*, uint32_t) override { return true; }
    JLink* CloneFor(DicOwner* d) override { return new TestFileLink(d, title().c_str(), id()); }
    const char16_t* GetDisplayName(__tnstrW& out) override {
        out = title();
        return out.c_str();
    }
    int CanOpen() override { return 0; }
};

class CountingOwner : public DicOwner {
public:
    uint32_t IncModifyCount() override { return counter++; }
    uint32_t counter = 7;
};

TEST(JapaMerge, SoundLabelBecomesFileLink) {
    SetFileLinkFactory([](DicOwner* d, const char16_t* name, uint32_t id) -> JLink* {
        return new TestFileLink(d, name, id);
    });
    CountingOwner owner;
    Japa target, source;
    source.translation = u"【音声】 hello.wav,rest";
    EXPECT_EQ(target.Merge(source, nullptr, &owner, kMergeTranslation | kMergeSoundLinks, nullptr), 0);
    ASSERT_EQ(target.objects.Count(), 1);
    EXPECT_EQ(S(target.objects.Get(0)->title()), u"hello.wav");
    EXPECT_EQ(target.objects.Get(0)->id(), 7u);
    EXPECT_EQ(S(target.translation), u"rest");

    Japa copy;
    EXPECT_EQ(copy.Merge(target, nullptr, nullptr, kMergeObjects, nullptr), 0);
    EXPECT_EQ(copy.objects.Count(), 1);
    SetFileLinkFactory(nullptr);
}

TEST(JapaMerge, LimitCutsAndSays) {
    WordArray list;
    list.ParseInto(u"aaaa,bbbb,cccc");
    std::u16string out;
    EXPECT_EQ(JoinWordList(out, list, 9), 1);
    EXPECT_EQ(out, u"aaaa,bbbb");
    EXPECT_EQ(JoinWordList(out, list, 14), 0);

    Japa target, source;
    target.example.AssignWideString(std::u16string(kMergeTranslationLimit - 5, u'e'));
    source.example = u"more!";
    EXPECT_EQ(target.Merge(source, nullptr, nullptr, kMergeExample, nullptr), 1);
    EXPECT_EQ(target.example.Length(), kMergeTranslationLimit - 5);
}

TEST(JapaMerge, Normalise) {
    EXPECT_EQ(NormaliseSeparators(u"a、，b…c", kMergeFoldSeparators), u"a,b～c");
    EXPECT_EQ(NormaliseSeparators(u"a◆b", kMergeDiamondsAsComma), u"a,b");
    EXPECT_EQ(NormaliseSeparatorsAscii(u"a。b…"), u"a,b~");
}

}  // namespace

/*
 * Merges one entry into another and checks the text, the level and mark bits, the linked objects
 * and the return value that come out. The flags choose which parts of the source are taken, and
 * the target is changed in place. A null separator merges translations as lists of items and
 * leaves out repeated ones, while a given string joins the two texts with it in between. An owner
 * supplies the ids of links made from sound labels, and a pronunciation table converts the labels
 * collected for that field.
 */
#include "dictionary/japa_merge.h"

#include <gtest/gtest.h>

#include <string>

#include "dictionary/japa.h"
#include "dictionary/jlink_file.h"
#include "foundation/pron_table.h"

namespace {

std::u16string S(const __tnstrW& s) { return s.ToWideString(); }

// name becomes part of the gtest test name, so it must be unique and free of spaces. A null
// separator picks the item merge.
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

// Items are compared as they stand: pear occurs in both lists and goes in once, but " pear" and
// "pear" differ by a space and both stay. Equal words with different brackets become one item, run
// (fast)(quickly). An item after a slash stays last, so c goes in front of " / b". In
// AnnotationRemoved the text from the label up to and including the comma is dropped and the empty
// separator adds nothing, which leaves xy.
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
    // The level has four bits, so the label's 20 is capped at 15. The label goes together with the
    // comma behind it.
    EXPECT_EQ(target.attribute & 0x0F, 15);
    EXPECT_EQ(S(target.translation), u"x");
}

TEST(JapaMerge, LevelAndMarks) {
    struct Case {
        uint8_t target, source;
        uint32_t flags;
        uint8_t expected;
    };
    // Without kMergeLevel the level stays: 0x01 with 0x22 takes just the mark 0x20 and gives 0x21.
    // With it the higher level wins, 3 over 0 but 5 over 3. In the fourth case bit 0x40 comes
    // along as well, so 0x05 and 0x43 give 0x45.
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
    // With no separator examples are joined by " / " and pronunciations by a comma. A newline
    // replaces both, but folding brings " / " back for the example, while the pronunciation keeps
    // the newline.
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
    // The table turns a into ア and has nothing for b, which is kept as it is.
    EXPECT_EQ(S(target.pronunciation), u"アb");
    EXPECT_EQ(S(target.translation), u"x");
}

class CountingOwner : public DicOwner {
public:
    // Returns the value before the increment, so the first link gets id 7.
    uint32_t IncModifyCount() override { return counter++; }
    uint32_t counter = 7;
};

TEST(JapaMerge, SoundLabelsBecomeFileLinks) {
    CountingOwner owner;
    Japa target, source;
    source.translation = u"【音声】 hello.wav,rest【音声】c1.mp3、end";
    EXPECT_EQ(target.Merge(source, nullptr, &owner, kMergeTranslation | kMergeSoundLinks, nullptr), 0);
    ASSERT_EQ(target.objects.Count(), 2);
    auto* link = dynamic_cast<JLFile*>(target.objects.Get(0));
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(S(link->file_name()), u"hello.wav");
    EXPECT_EQ(link->id(), 7u);
    EXPECT_EQ(link->dictionary(), &owner);
    EXPECT_EQ(S(static_cast<JLFile*>(target.objects.Get(1))->file_name()), u"c1.mp3");
    // The first label ends at a comma and the second at 、; both go with their end mark, so rest
    // and end close up.
    EXPECT_EQ(S(target.translation), u"restend");

    // Without the flag the label stays text.
    Japa kept;
    EXPECT_EQ(kept.Merge(source, nullptr, &owner, kMergeTranslation, nullptr), 0);
    EXPECT_EQ(kept.objects.Count(), 0);
    EXPECT_EQ(S(kept.translation), S(source.translation));

    Japa copy;
    EXPECT_EQ(copy.Merge(target, nullptr, nullptr, kMergeObjects, nullptr), 0);
    ASSERT_EQ(copy.objects.Count(), 2);
    EXPECT_EQ(S(static_cast<JLFile*>(copy.objects.Get(0))->file_name()), u"hello.wav");
}

TEST(JapaMerge, LimitCutsAndSays) {
    WordArray list;
    list.ParseInto(u"aaaa,bbbb,cccc");
    std::u16string out;
    // aaaa,bbbb is 4 + 1 + 4 = 9 units and just fits; with cccc it would be 14.
    EXPECT_EQ(JoinWordList(out, list, 9), 1);
    EXPECT_EQ(out, u"aaaa,bbbb");
    EXPECT_EQ(JoinWordList(out, list, 14), 0);

    Japa target, source;
    target.example.AssignWideString(std::u16string(kMergeTranslationLimit - 5, u'e'));
    source.example = u"more!";
    // The five units of "more!" would fill the room exactly, so the separator makes the text too
    // long. The source example is then left out whole, not cut in the middle, and 1 reports it.
    EXPECT_EQ(target.Merge(source, nullptr, nullptr, kMergeExample, nullptr), 1);
    EXPECT_EQ(target.example.Length(), kMergeTranslationLimit - 5);
}

TEST(JapaMerge, Normalise) {
    // Two separators in a row fold into one comma, and the ellipsis becomes a wave dash, or a
    // plain ~ in the ASCII variant.
    EXPECT_EQ(NormaliseSeparators(u"a、，b…c", kMergeFoldSeparators), u"a,b～c");
    EXPECT_EQ(NormaliseSeparators(u"a◆b", kMergeDiamondsAsComma), u"a,b");
    EXPECT_EQ(NormaliseSeparatorsAscii(u"a。b…"), u"a,b~");
}

}  // namespace

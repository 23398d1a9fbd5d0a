// The rule-file reader of the Czech, Russian and Ukrainian processors.
#include <gtest/gtest.h>

#include <string>

#include "langproc/lct_rules.h"
#include "lp_test_util.h"

namespace {

using lptest::U16;

// The scratch folder is deleted on return, so the rules must hold everything they need once Load
// is done. EXPECT is used because a gtest ASSERT cannot stand in a function that returns a value.
TLctRules Read(const std::string& text, bool cyrillic) {
    lptest::ScratchDir dir;
    std::string path = dir.Write("rules.lct", text);
    TLctRules rules(cyrillic);
    EXPECT_TRUE(rules.Load(__tnstrW(path.c_str(), true).c_str()));
    return rules;
}

TEST(LctRules, LevelsAndTheirLengths) {
    TLctRules r = Read(
        "x dropped before any level\n"
        "# Level: nouns\n"
        "ami a\n"
        "u\n"
        "#Level:   \n"  // no name: same level
        "ovi o\n"
        "; Level: verbs\n"
        "al at\n"
        "al it\n"  // a later line replaces the value
        "# Level: empty\n",
        false);
    // The levels are nouns, verbs and empty; the nameless header opened none, so "ovi" joined the
    // nouns. The last level has no rules, hence no length, and LevelApplies(2) is false.
    ASSERT_EQ(r.levels.size(), 3u);
    ASSERT_EQ(r.lengths.size(), 2u);  // the empty last level has none
    // The nouns have "ami" and "ovi" as their longest endings, which gives 3; the verbs have only
    // "al", which gives 2.
    EXPECT_EQ(r.lengths[0], 3u);
    EXPECT_EQ(r.lengths[1], 2u);
    EXPECT_EQ(r.levels[0].size(), 3u);
    // A line with a single field maps its ending to nothing.
    EXPECT_EQ(r.levels[0].at(u"u"), u"");
    EXPECT_EQ(r.levels[0].at(u"ovi"), u"o");
    EXPECT_EQ(r.levels[1].at(u"al"), u"it");
    EXPECT_TRUE(r.LevelApplies(1));
    EXPECT_FALSE(r.LevelApplies(2));
    EXPECT_EQ(r.levels[0].count(u"x"), 0u);
}

// One text is read twice, since the language flag decides which sections are known and how the
// HauntMid lines are stored.
TEST(LctRules, SectionsPerLanguage) {
    const std::string text =
        "# ConsDef:\n"
        "b x\n"
        "\n"
        "# Consonant:\n"
        "c k\n"
        "c \xC4\x8D\n"
        "c c\n"
        "  no key\n"
        "# HauntMid:\n"
        "ck c\n"
        "ck k\n"
        "# ConsonantVowel:\n"
        "y\n"
        "# AppendWord:\n"
        "o\n"
        "\n"
        "# Prefix:\n"
        "po\n";
    TLctRules cz = Read(text, false);
    // Only the first character of a line counts here, so "b x" gives b, and the blank line gives
    // the zero character.
    EXPECT_EQ(cz.consonants, (std::set<char16_t>{u'b', u'\0'}));
    // A repeated key opens a further map instead of replacing the value, so the three lines for
    // "c" give three maps, in file order.
    ASSERT_EQ(cz.consonant_maps.size(), 3u);
    EXPECT_EQ(cz.consonant_maps[0].at(u"c"), u"k");
    EXPECT_EQ(cz.consonant_maps[1].at(u"c"), u"č");
    EXPECT_EQ(cz.consonant_maps[2].at(u"c"), u"c");
    // In this map a later line does replace the value: "ck k" wins over "ck c".
    EXPECT_EQ(cz.middle.at(u"ck"), u"k");
    EXPECT_TRUE(cz.insert_vowels.empty());
    // Czech has no ConsonantVowel section: the line stays in HauntMid.
    EXPECT_EQ(cz.middle.at(u"y"), u"");
    EXPECT_TRUE(cz.consonant_vowels.empty());
    // The blank line is kept as an empty word.
    EXPECT_EQ(cz.append_words, (std::vector<std::u16string>{u"o", u""}));
    EXPECT_EQ(cz.prefixes, (std::vector<std::u16string>{u"po"}));

    TLctRules ru = Read(text, true);
    // With the Cyrillic flag each HauntMid line gives its first letter, repeats included, and
    // middle stays empty. ConsonantVowel is now a section of its own, so "y" is not added to these
    // vowels.
    EXPECT_EQ(ru.insert_vowels, u"cc");
    EXPECT_TRUE(ru.middle.empty());
    EXPECT_EQ(ru.consonant_vowels, (std::set<char16_t>{u'y'}));
}

// A missing file makes Load return false, while an empty file loads successfully; both leave the
// lists empty.
TEST(LctRules, MissingOrEmptyFileLeavesNoRules) {
    TLctRules r(true);
    EXPECT_FALSE(r.Load(u"/nonexistent/rules.lct"));
    EXPECT_TRUE(r.levels.empty());
    TLctRules e = Read("", true);
    EXPECT_TRUE(e.levels.empty() && e.consonants.empty() && e.prefixes.empty());
}

// The search packs level, append-word and prefix numbers in 8 bits and
// consonant-map and insertion-vowel numbers in 4: the reader keeps no more.
TEST(LctRules, ListsAreCappedForTheArgumentPacking) {
    std::string text;
    for (int i = 0; i < 300; ++i) text += "# Level: " + std::to_string(i) + "\nk" + std::to_string(i) + " v\n";
    text += "# Consonant:\n";
    // Every line repeats the key "c", so each one asks for a new map.
    for (int i = 0; i < 20; ++i) text += "c v" + std::to_string(i) + "\n";
    text += "# AppendWord:\n";
    for (int i = 0; i < 300; ++i) text += "w" + std::to_string(i) + "\n";
    text += "# Prefix:\n";
    for (int i = 0; i < 300; ++i) text += "p" + std::to_string(i) + "\n";
    text += "# HauntMid:\n";
    // The letters a to t, one per line, become insertion vowels because the text is read with the
    // Cyrillic flag.
    for (int i = 0; i < 20; ++i) text += std::string(1, static_cast<char>('a' + i)) + "\n";
    TLctRules r = Read(text, true);
    EXPECT_EQ(r.levels.size(), TLctRules::kMaxLevels);
    EXPECT_EQ(r.lengths.size(), TLctRules::kMaxLevels);
    // The last level kept is number 255, so the surplus is cut from the end and the earlier
    // numbers stay valid.
    EXPECT_EQ(r.levels.back().count(u"k255"), 1u);
    EXPECT_EQ(r.consonant_maps.size(), TLctRules::kMaxConsonantMaps);
    EXPECT_EQ(r.append_words.size(), TLctRules::kMaxAppendWords);
    EXPECT_EQ(r.prefixes.size(), TLctRules::kMaxPrefixes);
    EXPECT_EQ(r.insert_vowels.size(), TLctRules::kMaxInsertVowels);
    // 300 entries against 256 places drop 44, and 20 against 16 drop 4. The terms stand for
    // levels, consonant maps, append words, prefixes and insertion vowels.
    EXPECT_EQ(r.Dropped(), 44u + 4u + 44u + 44u + 4u);
}

TEST(LctRules, ByteOrderMarkedUtf16File) {
    lptest::ScratchDir dir;
    std::u16string text = u"\xFEFF# Level: a\n\x0430\x043C\x0438 \x0430\n";
    std::string bytes;
    // Writes each unit low byte first, so the file begins with FF FE. The zero bytes survive
    // because the text is passed on as a std::string with its own length.
    for (char16_t c : text) {
        bytes.push_back(static_cast<char>(c & 0xFF));
        bytes.push_back(static_cast<char>(c >> 8));
    }
    std::string path = dir.Write("u16.lct", bytes);
    TLctRules r(true);
    ASSERT_TRUE(r.Load(__tnstrW(path.c_str(), true).c_str()));
    ASSERT_EQ(r.levels.size(), 1u);
    EXPECT_EQ(r.levels[0].at(u"ами"), u"а");
}

}  // namespace

/*
 * Checks how a typed search expression is turned into regular-expression terms, and that the regex
 * library accepts the result. The table-driven cases pass an expression through Terms, which runs
 * the parser, and compare the outcome with the expected terms after Show has turned both into
 * printable text. Two plain tests cover appending to a list that already has entries and reporting
 * where a '+' splits the input. The last fixture compiles terms with the real library, first on
 * chosen texts and then on random input.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "foundation/regexp_binding.h"
#include "groups/search_expression.h"
#include "regexp/regexp_test_support.h"

namespace {

// Copies the terms into strings of its own, since the parser's list dies on return. The parse
// result is checked with EXPECT, so a refused expression is reported and the terms gathered so far
// are still compared.
std::vector<std::u16string> Terms(const char16_t* expression, const char16_t** split = nullptr) {
    tnstrW_vec list;
    EXPECT_TRUE(ParseSearchExpression(expression, list, split));
    std::vector<std::u16string> out;
    for (int i = 0; i < list.Count(); ++i) out.emplace_back(list.Text(i));
    return out;
}

// Brackets keep term borders and empty terms visible: no terms give "", one empty term gives "[]".
// Code units from 0x80 up are printed as decimal numbers, so U+65E5 shows as <26085> and failure
// messages stay plain ASCII.
std::string Show(const std::vector<std::u16string>& terms) {
    std::string out;
    for (const auto& t : terms) {
        out += '[';
        for (char16_t c : t) {
            if (c < 0x80) out += static_cast<char>(c);
            else out += "<" + std::to_string(int(c)) + ">";
        }
        out += ']';
    }
    return out;
}

struct ExpressionCase {
    // Becomes the suffix of the test's name, so it must be unique and hold only letters, digits
    // and underscores.
    const char* name;
    const char16_t* input;
    std::vector<std::u16string> terms;
};

class Expressions : public ::testing::TestWithParam<ExpressionCase> {};

TEST_P(Expressions, GiveTheirTerms) {
    const ExpressionCase& c = GetParam();
    EXPECT_EQ(Show(Terms(c.input)), Show(c.terms));
}

// Literals such as u"\xFF0D" u"b" are split because a hex escape takes in every hex digit after
// it, and 'b' would become part of the number. In "a|b c" the bar joins a and b into one bracketed
// term, and the blank then ends that term so that c stands alone.
INSTANTIATE_TEST_SUITE_P(
    Parser, Expressions,
    ::testing::Values(
        ExpressionCase{"words", u"apple pie", {u"\\bapple", u"\\bpie"}},
        ExpressionCase{"negation", u"apple -pie -tart", {u"\\bapple", u"-\\bpie", u"-\\btart"}},
        ExpressionCase{"fullwidth_minus_negates", u"a \xFF0D" u"b", {u"\\ba", u"-\\bb"}},
        ExpressionCase{"alternative_then_word", u"a|b c", {u"(\\ba|\\bb)", u"\\bc"}},
        ExpressionCase{"or_word", u"apple OR pear", {u"(\\bapple|\\bpear)"}},
        ExpressionCase{"or_fullwidth_mixed_case", u"a \xFF4F" u"R b", {u"(\\ba|\\bb)"}},
        ExpressionCase{"fullwidth_bar", u"a\xFF5C" u"b", {u"(\\ba|\\bb)"}},
        ExpressionCase{"repeated_or", u"a OR OR b", {u"(\\ba|\\bb)"}},
        ExpressionCase{"or_at_start_is_a_word", u"OR a", {u"\\bOR", u"\\ba"}},
        ExpressionCase{"or_without_blank_is_a_word", u"a ORb", {u"\\ba", u"\\bORb"}},
        ExpressionCase{"trailing_or", u"a OR", {u"(\\ba)"}},
        ExpressionCase{"group_then_word", u"(red|green) apple", {u"(\\bred|\\bgreen)", u"\\bapple"}},
        ExpressionCase{"two_alternative_terms", u"a|b c|d", {u"(\\ba|\\bb)", u"(\\bc|\\bd)"}},
        ExpressionCase{"phrase_with_wildcard", u"\"big app*\"", {u"big app.*?"}},
        ExpressionCase{"wildcard_eats_blanks", u"a \"b c*  d\"", {u"\\ba", u"b c.*?d"}},
        ExpressionCase{"phrase_alternative", u"\"a|b\"", {u"(a|b)"}},
        ExpressionCase{"negated_phrase", u"x \"-y z\"", {u"\\bx", u"-y z"}},
        ExpressionCase{"typographic_quote", u"\x201D" u"a b\x201D", {u"a b"}},
        ExpressionCase{"empty_phrase_is_an_empty_term", u"a \"\" b", {u"\\ba", u"", u"\\bb"}},
        ExpressionCase{"metacharacters_escaped", u"x++", {u"\\bx\\+\\+"}},
        ExpressionCase{"more_metacharacters", u"a.b [x] ^$?", {u"\\ba\\.b", u"\\b\\[x\\]", u"\\b\\^\\$\\?"}},
        ExpressionCase{"plus_without_split_is_a_word", u"a + b", {u"\\ba", u"\\b\\+", u"\\bb"}},
        ExpressionCase{"minus_at_start_is_literal", u"-", {u"\\b\\-"}},
        ExpressionCase{"minus_word_at_start", u"-x", {u"\\b\\-x"}},
        ExpressionCase{"blanks_inside_open_group", u"(a b", {u"(\\ba b)"}},
        ExpressionCase{"lone_close_is_literal", u"a)", {u"\\ba\\)"}},
        ExpressionCase{"bar_at_start_is_literal", u"|a", {u"\\|\\ba"}},
        ExpressionCase{"trailing_bar_dropped", u"a|", {u"(\\ba)"}},
        ExpressionCase{"empty_group_dropped", u"a (", {u"\\ba"}},
        ExpressionCase{"cjk_has_no_boundary", u"\x65E5\x672C \x8A9E", {u"\x65E5\x672C", u"\x8A9E"}},
        ExpressionCase{"negated_cjk_has_no_boundary", u"a -\x65E5", {u"\\ba", u"-\x65E5"}},
        ExpressionCase{"blanks_collapse", u"  a \t\x3000  b  ", {u"\\ba", u"\\bb"}},
        ExpressionCase{"blanks_only", u" \t\x3000 ", {}},
        ExpressionCase{"empty", u"", {}},
        // A group inside a phrase closes with its own ')' (kept compilable).
        ExpressionCase{"group_inside_phrase", u"\"(a b)\"", {u"(a b)"}},
        ExpressionCase{"stray_close_inside_phrase", u"(x\"a)\"", {u"(\\bxa\\))"}}),
    [](const auto& info) { return std::string(info.param.name); });

// A null expression counts as success and adds nothing, so the list ends with two entries: the one
// it had before and the term for "a".
TEST(ParseSearchExpression, AppendsToTheListAndAcceptsNull) {
    tnstrW_vec list;
    list.Add(u"kept");
    ASSERT_TRUE(ParseSearchExpression(u"a", list));
    ASSERT_TRUE(ParseSearchExpression(nullptr, list));
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(std::u16string(list.Text(0)), u"kept");
    EXPECT_EQ(std::u16string(list.Text(1)), u"\\ba");
}

struct SplitCase {
    const char16_t* input;
    std::vector<std::u16string> terms;
    int split;  // index of the '+' in the input, -1 none
};

// Terms from the '+' onward are not parsed here: "word + meaning" yields just the term for "word".
// The '+' must begin a term to split, so "a+b" remains one word with an escaped plus.
TEST(ParseSearchExpression, StopsAtATermThatBeginsWithPlus) {
    const SplitCase cases[] = {
        {u"word + meaning", {u"\\bword"}, 5},
        {u"a b +c d", {u"\\ba", u"\\bb"}, 4},
        {u"a \xFF0B" u"b", {u"\\ba"}, 2},
        {u"a+b", {u"\\ba\\+b"}, -1},
        {u"(a +b", {u"(\\ba \\+b)"}, -1},  // inside an open group the blank does not end the term
    };
    for (const SplitCase& c : cases) {
        // Starts as a non-null pointer so that the cases without a split show the parser writing
        // null itself.
        const char16_t* split = u"stale";
        EXPECT_EQ(Show(Terms(c.input, &split)), Show(c.terms)) << Show({c.input});
        // The split is a pointer into the caller's own input, not an index or a copy. For "word +
        // meaning" it must equal input + 5, so it is usable only while the input lives.
        if (c.split < 0)
            EXPECT_EQ(split, nullptr) << Show({c.input});
        else
            EXPECT_EQ(split, c.input + c.split) << Show({c.input});
    }
}

class TermsThroughTheLibrary : public ::testing::Test {
protected:
    UseBuiltBregonig use_built_;
};

// The terms mean what the user typed once the library compiles them.
TEST_F(TermsThroughTheLibrary, MatchAsTyped) {
    struct Case {
        const char16_t* expression;
        const char16_t* text;
        bool matches;  // every term matches the text
    } cases[] = {
        {u"apple", u"big apple", true},
        {u"apple", u"pineapple", false},
        {u"x++", u"use x++ here", true},
        {u"x++", u"use x+ here", false},
        {u"\"big app*\"", u"a big apple tree", true},
        {u"\"big app*\"", u"a big tree", false},
        {u"red OR green", u"greenish", true},
        {u"red OR green", u"blue", false},
        {u"\x65E5\x672C", u"\x82F1\x65E5\x672C", true},
    };
    for (const Case& c : cases) {
        tnstrW_vec terms;
        ASSERT_TRUE(ParseSearchExpression(c.expression, terms));
        // Each expression here yields exactly one term, "red OR green" included because its
        // alternatives share a group, so matching that one term decides the whole case.
        ASSERT_EQ(terms.Count(), 1);
        EXPECT_EQ(RegexMatch(c.text, terms.Text(0)), c.matches) << Show({c.expression});
    }
}

// Whatever is typed, every term compiles: groups are balanced and stray
// characters escaped. Random expressions over the operator characters.
TEST_F(TermsThroughTheLibrary, RandomExpressionsGiveCompilableTerms) {
    // The letters O, R, o and r are there so that the OR word can turn up by chance beside the
    // operator characters.
    const char16_t alphabet[] = u"ab()|\"*-+ .\\[]?^$\x3000\xFF08\xFF09\xFF5C\x201D\x65E5ORor";
    // A constant seed makes the engine repeat the same sequence, so a failing round can be
    // reproduced with the same standard library.
    std::mt19937 random(13);
    // The bounds are inclusive and std::size counts the terminating NUL, so the last real
    // character is at size - 2. With size - 1 a NUL could land inside the input and cut it short.
    std::uniform_int_distribution<size_t> pick(0, std::size(alphabet) - 2);
    std::uniform_int_distribution<int> length(1, 40);
    TBregonig expression;
    ASSERT_TRUE(expression.Load());
    for (int round = 0; round < 3000; ++round) {
        std::u16string input;
        for (int n = length(random); n > 0; --n) input += alphabet[pick(random)];
        const char16_t* split_place = nullptr;
        // Each input is parsed both ways, because a '+' is an ordinary word character without a
        // split pointer and an end mark with one. The cast gives both list elements the same type,
        // which the braced list needs.
        for (const char16_t** split : {static_cast<const char16_t**>(nullptr), &split_place}) {
            tnstrW_vec terms;
            ASSERT_TRUE(ParseSearchExpression(input.c_str(), terms, split));
            for (int i = 0; i < terms.Count(); ++i) {
                const char16_t* term = terms.Text(i);
                // From the second term on, a leading '-' marks negation and is not part of the
                // pattern, so it is skipped before compiling. The first term is compiled whole.
                if (i > 0 && term[0] == u'-') ++term;
                // An empty phrase such as "" gives an empty term, which has no pattern to compile.
                if (!*term) continue;
                EXPECT_TRUE(expression.Compile(term)) << Show({input}) << " -> " << Show({terms.Text(i)});
            }
        }
    }
}

}  // namespace

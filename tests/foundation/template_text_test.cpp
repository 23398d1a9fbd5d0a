/*
 * Checks the expansion of templates whose numbered variables get their values by asking. Each case
 * scripts the answers and lists the questions it expects, so both the text produced and the
 * prompts shown are compared. The asker is either passed with the call or installed globally;
 * refusing an answer cancels the whole expansion and gives null.
 */
#include "foundation/template_text.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// What one question showed: its prompt, and the default already in the answer when the asker was
// called.
struct Question {
    std::string prompt;
    std::string initial;
};

struct TemplateCase {
    const char* name;
    const char16_t* text;
    std::vector<const char16_t*> answers;  // nullptr: cancel
    const char16_t* expected;              // nullptr: the expansion answers null
    std::vector<Question> asked;
};

// Answers the questions in turn and records what each one showed.
struct Asker {
    std::vector<const char16_t*> answers;
    std::vector<Question> asked;
    // The returned callable holds a pointer to this object, so the Asker must outlive every call
    // made through it.
    TemplateAsker Get() {
        return [this](void*, const char16_t* prompt, __tnstrW& answer) {
            // The question is recorded before the answer is decided, so a cancelled one counts as
            // asked too. The answer is read here because it still holds the default, which is
            // overwritten below.
            asked.push_back({__tnstrW(prompt).ToUtf8(), answer.ToUtf8()});
            size_t k = asked.size() - 1;
            // Running out of scripted answers also cancels, so an unexpected question cannot pass
            // unnoticed.
            if (k >= answers.size() || !answers[k]) return false;
            answer = answers[k];
            return true;
        };
    }
};

class Expand : public ::testing::TestWithParam<TemplateCase> {};

TEST_P(Expand, WritesValuesAndAsksOncePerVariable) {
    const TemplateCase& c = GetParam();
    Asker asker{c.answers, {}};
    // The -1 means the text runs to its terminator. The caller owns the returned array.
    std::unique_ptr<char16_t[]> out(ExpandTemplateText(nullptr, c.text, -1, asker.Get()));
    if (!c.expected) {
        EXPECT_EQ(out, nullptr);
    } else {
        ASSERT_NE(out, nullptr);
        EXPECT_EQ(std::u16string(out.get()), std::u16string(c.expected));
    }
    ASSERT_EQ(asker.asked.size(), c.asked.size());
    for (size_t i = 0; i < c.asked.size(); ++i) {
        EXPECT_EQ(asker.asked[i].prompt, c.asked[i].prompt) << i;
        EXPECT_EQ(asker.asked[i].initial, c.asked[i].initial) << i;
    }
}

// A definition writes nothing itself: "$1(Word)$1 and $1" asks once and gives "cat and cat". In
// the colon form the line break goes as well, and the last comma separates the default, so "a,b,c"
// asks "a,b" with "c" shown.
INSTANTIATE_TEST_SUITE_P(
    Templates, Expand,
    ::testing::Values(
        TemplateCase{"DefinitionLineDisappears", u"$1:Fruit,apple\r\nBuy $1!", {u"pear"}, u"Buy pear!", {{"Fruit", "apple"}}},
        TemplateCase{"DoubledMarker", u"Price: $$5", {}, u"Price: $5", {}},
        TemplateCase{"InlineDefinitionAskedOnce", u"$1(Word)$1 and $1", {u"cat"}, u"cat and cat", {{"Word", ""}}},
        TemplateCase{"MarkerBeforeLetter", u"$a", {}, u"$a", {}},
        TemplateCase{"EmptyDefinitionIsText", u"$1()", {}, u"$1()", {}},
        TemplateCase{"ParenthesisNotClosedOnItsLine", u"$1(Word\n)", {}, u"$1(Word\n)", {}},
        TemplateCase{"CancelGivesNull", u"Dear $1(Name,Bob)", {nullptr}, nullptr, {{"Name", "Bob"}}},
        // The number is 12, taken modulo 10, but only "$1" is consumed.
        TemplateCase{"NumberModuloTenOneDigitConsumed", u"$2(Two)$12", {u"II"}, u"II2", {{"Two", ""}}},
        TemplateCase{"LastCommaSplitsPromptAndDefault", u"$3:a,b,c\nx$3", {u"v"}, u"xv", {{"a,b", "c"}}},
        // An unset bare use asks with nothing shown; the answer is written
        // there and at later uses.
        TemplateCase{"UnsetBareUseWritesItsAnswer", u"<$4> <$4>", {u"w"}, u"<w> <w>", {{"", ""}}},
        TemplateCase{"SetVariableThenColonIsText", u"$5(P)$5:x", {u"v"}, u"v:x", {{"P", ""}}},
        TemplateCase{"SurrogatePairsCopiedWhole", u"\U0001F600$$\U0001F600$", {}, u"\U0001F600$\U0001F600$", {}}),
    [](const ::testing::TestParamInfo<TemplateCase>& info) { return std::string(info.param.name); });

TEST(ExpandTemplate, InstalledAskerIsUsedAndNoneCancels) {
    // The installed asker is shared by the whole program, so the previous one is kept here and put
    // back at the end.
    TemplateAsker previous = SetTemplateAsker(nullptr);
    // With no asker at all a question counts as cancelled, while a text without questions expands
    // normally.
    EXPECT_EQ(ExpandTemplateText(nullptr, u"a$1(Q)", -1), nullptr);
    std::unique_ptr<char16_t[]> plain(ExpandTemplateText(nullptr, u"no questions", -1));
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(std::u16string(plain.get()), u"no questions");
    SetTemplateAsker([](void*, const char16_t*, __tnstrW& answer) {
        answer = u"yes";
        return true;
    });
    // Eight units cover "$1(Q)!$1" and leave out " tail". The definition writes nothing, so "!"
    // and the answer remain.
    std::unique_ptr<char16_t[]> asked(ExpandTemplateText(nullptr, u"$1(Q)!$1 tail", 8));  // the length cuts it
    ASSERT_NE(asked, nullptr);
    EXPECT_EQ(std::u16string(asked.get()), u"!yes");
    SetTemplateAsker(previous);
}

}  // namespace

/*
 * Exercises the regular-expression binding: how long the shared library stays loaded, what a
 * failed load or a refused pattern leaves behind, and how builders hand their expressions over as
 * one linked chain. The library name and its use count are static, so they carry over from test to
 * test. The fixture therefore sets the name, demands a count of zero before each test and restores
 * the name afterwards; an expression that kept its use would fail the next test in SetUp. The last
 * test goes round the binding and calls the library's exported functions directly.
 */
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/bregexp_api.h"
#include "foundation/regexp_binding.h"
#include "regexp/regexp_test_support.h"

namespace {

// Copies the list into owned strings, so that a whole result can be compared with a vector in one
// expectation.
std::vector<std::u16string> Texts(const tnstrW_vec& list) {
    std::vector<std::u16string> out;
    for (int i = 0; i < list.Count(); ++i) out.emplace_back(list.Text(i));
    return out;
}

class BindingTest : public ::testing::Test {
protected:
    // use_built_ is constructed before this runs, so the name already points at the built library
    // here.
    void SetUp() override { ASSERT_EQ(TBregonig::LibraryUsers(), 0); }
    void TearDown() override { TBregonig::SetLibraryName(BuiltBregonig().c_str()); }
    UseBuiltBregonig use_built_;
};

TEST_F(BindingTest, LibraryStaysWhileAnyExpressionHoldsIt) {
    TBregonig a;
    TBregonig b;
    ASSERT_TRUE(a.Load());
    ASSERT_TRUE(a.Load());  // a second Load of one object takes no second use
    ASSERT_TRUE(b.Load());
    EXPECT_EQ(TBregonig::LibraryUsers(), 2);
    EXPECT_TRUE(a.Unload());
    // The second Unload has no use left to give back: it answers false and the count drops from 2
    // to 1, not to 0, which would take the library away from b.
    EXPECT_FALSE(a.Unload());
    EXPECT_EQ(TBregonig::LibraryUsers(), 1);
    ASSERT_NE(b.SetPattern(u"x"), nullptr);  // still usable
    EXPECT_TRUE(b.Search(u"axb"));
    EXPECT_TRUE(b.Unload());
    EXPECT_EQ(TBregonig::LibraryUsers(), 0);
    EXPECT_FALSE(b.Search(u"axb"));
}

TEST_F(BindingTest, RejectedPatternGivesErrorNine) {
    TBregonig e;
    // 1 is the answer while no library is loaded, 9 the one after a pattern the library refused.
    EXPECT_EQ(e.GetError(), 1);
    ASSERT_TRUE(e.Load());
    EXPECT_EQ(e.SetPattern(u"(unclosed"), nullptr);
    EXPECT_EQ(e.GetError(), 9);
    // The text equals the refused pattern, so a fallback to plain text comparison would show up as
    // a hit.
    EXPECT_FALSE(e.Search(u"(unclosed"));
}

TEST_F(BindingTest, OneCallHelpers) {
    EXPECT_TRUE(RegexMatch(u"http://example.org/", u"^\\w+://"));
    EXPECT_FALSE(RegexMatch(u"see http://example.org/", u"^\\w+://"));
    // A pattern that does not compile counts as no match; the helper has no separate error answer.
    EXPECT_FALSE(RegexMatch(u"abc", u"["));

    std::unique_ptr<tnstrW_vec> groups = RegexCapture(u"10-20", u"(\\d+)-(\\d+)", false);
    ASSERT_NE(groups, nullptr);
    // The list begins with group 1; the whole hit "10-20" is not in it.
    EXPECT_EQ(Texts(*groups), (std::vector<std::u16string>{u"10", u"20"}));

    groups = RegexCapture(u"<a href=\"http://x/\">the link</a>", u"<a href=\".+\">(.+)</a>", false);
    ASSERT_NE(groups, nullptr);
    EXPECT_EQ(Texts(*groups), (std::vector<std::u16string>{u"the link"}));

    groups = RegexCapture(u"KEY=Value", u"key=(\\w+)|(x)", true);
    ASSERT_NE(groups, nullptr);
    EXPECT_EQ(Texts(*groups), (std::vector<std::u16string>{u"Value", u""}));  // group 2 took no part

    // No hit gives null, whereas a hit with an unused group gives a list with an empty text in
    // that place.
    EXPECT_EQ(RegexCapture(u"no digits", u"(\\d+)", false), nullptr);
    EXPECT_EQ(RegexCapture(u"KEY=1", u"key=(\\d)", false), nullptr);  // case counts without the option
}

TEST_F(BindingTest, BuildersHandTheWholeChainOver) {
    Regs first;
    ASSERT_NE(first.NewExpression(), nullptr);
    first.Expression()->SetPattern(u"cat");
    auto second = std::make_unique<Regs>();
    ASSERT_NE(second->NewExpression(), nullptr);
    second->Expression()->SetPattern(u"dog");
    second->negate = true;
    auto third = std::make_unique<Regs>();  // no expression: left out of the chain
    // third must move into second before second moves into first, because the local pointer is
    // empty after its own move.
    second->SetNext(std::move(third));
    first.SetNext(std::move(second));

    std::unique_ptr<QarnRegExp> chain = first.BuildChain();
    ASSERT_NE(chain, nullptr);
    // BuildChain takes the expressions out of the builders, while the builders stay linked to each
    // other; that is why first.Next() can still be asked.
    EXPECT_FALSE(first.IsValid());
    EXPECT_FALSE(first.Next()->IsValid());
    ASSERT_NE(chain->NextLink(), nullptr);
    EXPECT_EQ(chain->NextLink()->NextLink(), nullptr);
    ASSERT_NE(chain->CompileChain(), nullptr);
    EXPECT_TRUE(chain->Match(u"a cat", nullptr, 0));
    EXPECT_FALSE(chain->Match(u"cat and dog", nullptr, 0));
}

// Each link owns the next, so plain nested destructors would take stack for 300000 levels; the
// links have to be released one after another. No link calls Load, which keeps the use count at
// zero.
TEST_F(BindingTest, LongChainsAreDeletedWithoutDeepRecursion) {
    auto builders = std::make_unique<Regs>();
    std::unique_ptr<GenericRexp> chain = std::make_unique<TBregonig>();
    for (int i = 0; i < 300000; ++i) {
        auto b = std::make_unique<Regs>();
        b->SetNext(std::move(builders));
        builders = std::move(b);
        auto link = std::make_unique<TBregonig>();
        link->SetNext(std::move(chain));
        chain = std::move(link);
    }
    builders.reset();
    chain.reset();
}

TEST_F(BindingTest, IgnoreCaseIsSetOnAKeptExpressionOnly) {
    Regs r;
    ASSERT_NE(r.NewExpression(), nullptr);
    r.SetIgnoreCase(true, true);
    ASSERT_NE(r.Expression()->SetPattern(u"abc"), nullptr);
    EXPECT_TRUE(r.Expression()->Search(u"xABCx"));
    // The first argument alone differs from the call above, and now the expression is dropped and
    // its library use with it.
    r.SetIgnoreCase(false, true);
    EXPECT_FALSE(r.IsValid());
    EXPECT_EQ(TBregonig::LibraryUsers(), 0);
}

TEST_F(BindingTest, MissingLibraryMakesOnlyTheFeatureUnavailable) {
    // A name with a folder and a bare name must fail in the same way.
    for (const char16_t* name : {u"/nonexistent/folder/bregonig.dll", u"no-such-bregonig.dll"}) {
        TBregonig::SetLibraryName(name);
        TBregonig e;
        EXPECT_FALSE(e.Load());
        EXPECT_FALSE(e.IsLoaded());
        EXPECT_EQ(e.GetError(), 1);
        EXPECT_EQ(e.SetPattern(u"a"), nullptr);
        EXPECT_FALSE(e.Match(u"a", nullptr, 0));
        EXPECT_EQ(e.Clone(), nullptr);
        Regs r;
        EXPECT_EQ(r.NewExpression(), nullptr);
        EXPECT_FALSE(r.IsValid());
        EXPECT_EQ(r.BuildChain(), nullptr);
        EXPECT_FALSE(RegexMatch(u"a", u"a"));
        EXPECT_EQ(RegexCapture(u"1", u"(1)", false), nullptr);
        EXPECT_EQ(TBregonig::LibraryUsers(), 0);
    }
    // A library without the interface's entry points is refused as well.
    TBregonig::SetLibraryName(__tnstrW(QARN_BIN_DIR "/nkfu.dll", true).c_str());
    TBregonig e;
    EXPECT_FALSE(e.Load());
    TBregonig::SetLibraryName(BuiltBregonig().c_str());
    EXPECT_TRUE(e.Load());  // a later Load tries afresh
}

// The library's own command form, which the binding does not use.
TEST(BregonigLibrary, CommandFormParsesDelimitersAndOptions) {
    void* lib = dlopen(QARN_BIN_DIR "/libbregonig.so", RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(lib, nullptr) << dlerror();
    auto bmatch = reinterpret_cast<BMatchWProc>(dlsym(lib, "BMatchW"));
    auto bfree = reinterpret_cast<BRegfreeWProc>(dlsym(lib, "BRegfreeW"));
    auto bsubst = reinterpret_cast<BSubstWProc>(dlsym(lib, "BSubstW"));
    ASSERT_TRUE(bmatch && bfree && bsubst);
    EXPECT_EQ(dlsym(lib, "CompilePattern"), nullptr);  // only the interface is exported
    // The answer is 1 for a hit, 0 for none and -1 for a refused command. "m/A/i" finds the small
    // a through its option, "/a\/b/" does without the m and escapes its delimiter, "m/a/q" has an
    // option that is refused, and "m/a" lacks the closing delimiter.
    struct Case {
        const char16_t* command;
        const char16_t* text;
        int expected;
    } cases[] = {
        {u"m/A/i", u"xa", 1},      {u"/a\\/b/", u"a/b", 1}, {u"m#x#", u"axb", 1},
        {u"m/x/", u"abc", 0},      {u"abc", u"abc", -1},    {u"m/a/q", u"a", -1},
        {u"m/a", u"a", -1},        {u"m/^b/m", u"a\nb", 1}, {u"m/^b/", u"a\nb", 0},
    };
    for (const Case& c : cases) {
        // Starts as null for each case, so no compiled expression is carried over and the free
        // below runs just for one the call has made.
        BREGEXP* rx = nullptr;
        char16_t message[kBregMessageSize] = {};
        std::u16string text(c.text);
        int r = bmatch(c.command, text.data(), text.data() + text.size(), &rx, message);
        EXPECT_EQ(r, c.expected) << std::string(c.command, c.command + std::u16string(c.command).size());
        if (r < 0) {
            EXPECT_NE(message[0], 0);
        }
        if (rx) bfree(rx);
    }
    BREGEXP* rx = nullptr;
    char16_t message[kBregMessageSize] = {};
    EXPECT_EQ(bsubst(u"s/a/b/", u"a", u"a" + 1, &rx, message), -1);
    dlclose(lib);
}

}  // namespace

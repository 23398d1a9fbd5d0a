// A page's search conditions and typed words: the current line against the
// word input, the pool line that best matches a typed word, the hits
// emphasised in a field, and the matcher's preparation and errors.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "foundation/regexp_binding.h"
#include "wordlist/search_common.h"
#include "wordlist/wordlist_test_env.h"
#include "wordlist_ui/page_fixture.h"

namespace {

using Spans = std::vector<std::pair<int, int>>;

class SearchConditions : public PageTest {
protected:
    // Runs the page's own emphasis over the text and returns its spans as (start, end) pairs with
    // the end exclusive. The search must be set on the page first; second selects the second
    // condition's hits.
    Spans Emphasis(const char16_t* text, uint32_t field, bool second = false) {
        EnphTextVec spans;
        page_->EmphasizeHits(&spans, text, static_cast<int>(__tnstrW::StrLen(text)), field, second);
        Spans out;
        for (int i = 0; i < spans.Count(); ++i) out.emplace_back(spans.Item(i).start, spans.Item(i).end);
        return out;
    }
    // Answers null when the library does not load. The pattern is only set here: compiling is left
    // to CompileRegExp or Prepare, which is where a faulty pattern shows.
    std::unique_ptr<QarnRegExp> Expression(const char16_t* pattern, int field) {
        auto link = std::make_unique<TBregonig>();
        if (!link->Load()) return nullptr;
        link->fieldId = field;
        link->SetPattern(pattern);
        return std::unique_ptr<QarnRegExp>(link.release());
    }
    // Clears any expression of an earlier search, so a test that wants one must call SetRegExp
    // after this, not before.
    void Search(const char16_t* text, uint32_t mode) {
        page_->srch.Set(SrchStat::kKindSearch, text, mode, DicSet::All(), 0, 15, 0);
        page_->srch.SetRegExp(nullptr);
    }
};

TEST_F(SearchConditions, MatchesInputComparesTheCurrentDisplayWord) {
    Fill(u"w010", 10);
    EXPECT_EQ(page_->MatchesInput(), 0);
    page_->SetCursor(2, false);
    word_.SetText(u"w012");
    EXPECT_EQ(page_->MatchesInput(), 3);
    word_.SetText(u"w01");
    EXPECT_EQ(page_->MatchesInput(), 2);
    // The cursor past the pool is no current line.
    page_->cursor = 20;
    EXPECT_EQ(page_->MatchesInput(), 0);
}

struct BestCase {
    const char16_t* typed;
    int from;
    bool related;
    int expected;  // -1: past the last entry
};

class BestMatch : public SearchConditions, public ::testing::WithParamInterface<BestCase> {};

// The pool holds w000 to w029, so a line's number is the number in its word.
TEST_P(BestMatch, FindsThePoolLineForATypedWord) {
    const BestCase& c = GetParam();
    Fill(u"w000", 30);
    // Only the kind changes after the fill; the entries stay in key order.
    if (c.related) page_->srch.kind = 0x12;
    // Past the last entry is the pool's count, 30 here, so a caller has to check the answer before
    // using it as a line.
    const int expected = c.expected < 0 ? page_->pool.Count() : c.expected;
    EXPECT_EQ(page_->FindBestMatch(c.typed, c.from), expected) << __tnstrW(c.typed).ToUtf8();
}

INSTANTIATE_TEST_SUITE_P(Typed, BestMatch,
                         ::testing::Values(BestCase{u"w005", 0, false, 5},      // the word itself
                                           BestCase{u"W005", 0, false, 5},      // by its key
                                           BestCase{u"w0051", 0, false, 5},     // the entry below it
                                           BestCase{u"w00", 0, false, 0},       // the first it begins
                                           BestCase{u"w015x", 0, false, 15},
                                           BestCase{u"a", 0, false, 0},         // below every entry
                                           BestCase{u"zzz", 0, false, -1},      // above every entry
                                           BestCase{u"w0299", 0, false, -1},
                                           BestCase{u"w005", 10, false, 10},    // from a later line
                                           BestCase{u"w005", 10, true, 10}));

TEST_F(SearchConditions, ARelatedListIsScannedToItsEnd) {
    // Related words come ranked, not in key order: a later, longer match
    // still wins there, while a sorted list stops at the first shorter one.
    for (const char16_t* w : {u"w010", u"w200", u"w011"}) {
        auto e = std::make_unique<Japa>();
        // The lines become w010, w200, w011, deliberately out of key order.
        page_->AppendEntry(new __tnstrW(w), e.release(), 0, DicSet::All());
    }
    Show();
    EXPECT_EQ(page_->FindBestMatch(u"w011", 0), 0);
    page_->srch.kind = 0x12;
    EXPECT_EQ(page_->FindBestMatch(u"w011", 0), 2);
}

TEST_F(SearchConditions, HitsOfAPlainPatternBecomeSpans) {
    Search(u"tw", kSearchTranslation | kSearchIgnoreCase);
    // Ends are exclusive: the hit on characters 3 and 4 is {3, 5}.
    EXPECT_EQ(Emphasis(u"TW tw Tw", kSearchTranslation), (Spans{{0, 2}, {3, 5}, {6, 8}}));
    EXPECT_EQ(Emphasis(u"xxtw", kSearchTranslation), (Spans{{2, 4}}));
    EXPECT_EQ(Emphasis(u"nothing here", kSearchTranslation), Spans{});
    Search(u"tw", kSearchTranslation);
    EXPECT_EQ(Emphasis(u"TW tw Tw", kSearchTranslation), (Spans{{3, 5}}));
    Search(u"aa", kSearchTranslation);
    // Hits do not overlap. The search goes on at the end of the last hit, 0 then 2 then 4, and the
    // single character left at 4 is too short for the pattern.
    EXPECT_EQ(Emphasis(u"aaaaa", kSearchTranslation), (Spans{{0, 2}, {2, 4}}));
    // The switch off: no spans.
    page_->srch.emphasise = false;
    // The same search gave two spans just above, so the switch alone removes them.
    EXPECT_EQ(Emphasis(u"aaaaa", kSearchTranslation), Spans{});
}

TEST_F(SearchConditions, HitsOfARegularExpressionAreSortedSpans) {
    Search(u"t[0-9]+|z", kSearchTranslation | kSearchRegExp);
    // Set after Search, which would have dropped it, and compiled before the first use. Field 2
    // goes with the translation here.
    page_->srch.SetRegExp(Expression(u"t[0-9]+|z", 2));
    ASSERT_TRUE(page_->srch.CompileRegExp());
    // Hits of both alternatives come in text order, and t22 is taken whole, from 5 to 8.
    EXPECT_EQ(Emphasis(u"t1 z t22", kSearchTranslation), (Spans{{0, 2}, {3, 4}, {5, 8}}));
    // An expression of another field gives no spans here.
    EXPECT_EQ(Emphasis(u"t1 z t22", kSearchExample), Spans{});
}

TEST_F(SearchConditions, NormalisedPatternsMatchThroughTheProcessor) {
    TLangProc* processor = page_->group->GetLangProc();
    ASSERT_NE(processor, nullptr);
    // The search table is loaded before the normalised searches below use this processor.
    ASSERT_TRUE(processor->LoadSearchTable());
    // Without normalisation and without ignoring case "CAFE" is not "Cafe".
    Search(u"CAFE", kSearchTranslation);
    EXPECT_EQ(Emphasis(u"a Cafe", kSearchTranslation), Spans{});
    Search(u"CAFE", kSearchTranslation | kSearchFuzzy);
    // The ignore-case flag is not set; normalising alone makes CAFE match the word at 2 to 6.
    EXPECT_EQ(Emphasis(u"a Cafe", kSearchTranslation), (Spans{{2, 6}}));
    // The second condition's hits, for the translation only.
    Search(u"x", kSearchTranslation);
    page_->srch.SetSecond(u"cafe", kSearchTranslation | kSearchFuzzy, nullptr);
    // The first condition's x does not occur in this text, so the span can only come from the
    // second.
    EXPECT_EQ(Emphasis(u"a Cafe", kSearchTranslation, true), (Spans{{2, 6}}));
    SearchCommonStruct matcher(page_->srch, processor, true);
    // The first condition has no fuzzy flag, so this shows that the matcher took its mode from the
    // second.
    EXPECT_TRUE(matcher.normalise);
    EXPECT_TRUE(matcher.Match(u"the CAFE", 0));
    EXPECT_EQ(matcher.matchPos, 4);
}

TEST_F(SearchConditions, PrepareAnswersReadyCompileErrorOrNoLibrary) {
    BoxRecorder boxes;
    SrchStat state;
    state.Set(SrchStat::kKindSearch, u"plain", kSearchTranslation, DicSet::All(), 0, 15, 0);
    SearchCommonStruct plain(state, nullptr, false);
    EXPECT_EQ(plain.Prepare(true), SearchCommonStruct::kReady);
    // A ready matcher brings up no message box, which the count of two boxes at the end confirms.
    EXPECT_FALSE(ShowSearchError(nullptr, SearchCommonStruct::kReady, 0));

    state.SetRegExp(Expression(u"(unclosed", 2));
    SearchCommonStruct broken(state, nullptr, false);
    EXPECT_EQ(broken.Prepare(true), SearchCommonStruct::kCompileError);
    // The code is also the offset of the message: the first box must show text 0x100002B7 + 9.
    EXPECT_EQ(broken.errorCode, 9);
    EXPECT_TRUE(ShowSearchError(nullptr, SearchCommonStruct::kCompileError, broken.errorCode));
    state.SetRegExp(Expression(u"clo(s)ed", 2));
    SearchCommonStruct good(state, nullptr, false);
    EXPECT_EQ(good.Prepare(true), SearchCommonStruct::kReady);
    EXPECT_TRUE(good.Match(u"closed", 0));
    EXPECT_EQ(good.matchPos, 0);
    // The match starts at 0, so 6 is both its length and its end here.
    EXPECT_EQ(good.matchValue2, 6);
    state.SetRegExp(nullptr);

    // Without the library: an expression that cannot load.
    TBregonig::SetLibraryName(u"/nonexistent/libbregonig-missing.so");
    // Made by hand because Expression answers null when loading fails, and a null expression
    // stands for a plain search. Load is not called, so the failure surfaces in Prepare.
    auto missing = std::make_unique<TBregonig>();
    state.SetRegExp(std::unique_ptr<QarnRegExp>(missing.release()));
    SearchCommonStruct none(state, nullptr, false);
    EXPECT_EQ(none.Prepare(true), SearchCommonStruct::kNoRegExp);
    EXPECT_TRUE(ShowSearchError(nullptr, SearchCommonStruct::kNoRegExp, none.errorCode));
    state.SetRegExp(nullptr);
    // The library name is shared by all TBregonig objects. Left at the missing path, it would make
    // later Expression calls in this process return null.
    TBregonig::SetLibraryName(BuiltBregonig().c_str());

    ASSERT_EQ(boxes.boxes.size(), 2u);
    EXPECT_EQ(boxes.boxes[0].text, std::u16string(GetResText(0x100002B7 + 9)));
    EXPECT_EQ(boxes.boxes[1].text, std::u16string(GetResText(0x100002B6)));
    EXPECT_EQ(boxes.boxes[0].caption, std::u16string(GetResText(0x100002E8)));
}

TEST_F(SearchConditions, TheFindHelpersMatchLineByLine) {
    SrchStat state;
    state.Set(SrchStat::kKindSearch, u"ab", kSearchTranslation | kSearchIgnoreCase, DicSet::All(), 0, 15, 0);
    SearchCommonStruct matcher(state, nullptr, false);
    TTextMatcher& find = matcher;
    int offset = -1, length = -1;
    EXPECT_TRUE(find.Match(u"xx AB ab", 0, &offset, &length));
    EXPECT_EQ(offset, 3);
    // A plain hit reports length 0; its extent comes from PatternLength, 2 here.
    EXPECT_EQ(length, 0);
    EXPECT_EQ(find.PatternLength(), 2);
    EXPECT_TRUE(find.Match(u"xx AB ab", 4, &offset, &length));
    // The second hit is at 6, and 6 - 4 gives 2. A caller adds its start to get the position in
    // the line.
    EXPECT_EQ(offset, 2);  // from the start given
    // From 7 only the last b remains.
    EXPECT_FALSE(find.Match(u"xx AB ab", 7, &offset, &length));
    // A start beyond the end of the text is answered with no match.
    EXPECT_FALSE(find.Match(u"xx", 5, &offset, &length));

    state.SetRegExp(Expression(u"[0-9]+", 0));
    SearchCommonStruct expression(state, nullptr, false);
    // Unlike the plain matcher above, an expression is prepared before matching.
    ASSERT_EQ(expression.Prepare(true), SearchCommonStruct::kReady);
    EXPECT_TRUE(expression.Match(std::u16string_view(u"a12 345"), 3, &offset, &length));
    // Index 3 is the space and 345 begins at 4, so the offset is 1. An expression reports its real
    // length, since that varies with the text.
    EXPECT_EQ(offset, 1);
    EXPECT_EQ(length, 3);
}

}  // namespace

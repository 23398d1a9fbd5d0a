// Links: the plain-text link finder, link targets, the box-state helpers,
// control-character stripping and the link collection of a layout.
#include "render/hyper_link.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/strings.h"
#include "render/draw4_params.h"
#include "render/line_layout.h"
#include "render_test_util.h"

namespace {

std::string Utf8(const std::u16string& s) { return U16ToUtf8(s); }

// Each call starts with a fresh string, so a target left by an earlier link cannot pass for the
// result of this one.
std::string Target(const THyperLink& link, const char16_t* text) {
    __tnstrW out;
    GetLinkTarget(link, out, text);
    return out.ToUtf8();
}

struct FindCase {
    const char* name;
    std::u16string text;
    // Per link: kind, the text covered and the target.
    std::vector<std::tuple<int, std::string, std::string>> links;
};

class FindLinksTest : public ::testing::TestWithParam<FindCase> {};

// start and length count UTF-16 units of the searched text, so the covered text is cut out before
// it is converted to UTF-8. The count is asserted first because the loop uses the same index for
// the found links and the expected ones.
TEST_P(FindLinksTest, FindsPrefixLinksAndReferences) {
    const FindCase& c = GetParam();
    THyperLinks list;
    EXPECT_EQ(list.FindLinks(kPartTranslation, c.text.c_str()), int(c.links.size()));
    EXPECT_EQ(list.collect, 0xFFFFu);
    ASSERT_EQ(list.Count(), int(c.links.size()));
    for (int i = 0; i < list.Count(); ++i) {
        const THyperLink& link = *list.Item(i);
        EXPECT_EQ(link.kind, std::get<0>(c.links[size_t(i)]));
        EXPECT_EQ(link.owner, kPartTranslation);
        EXPECT_EQ(Utf8(c.text.substr(size_t(link.start), size_t(link.length))), std::get<1>(c.links[size_t(i)]));
        EXPECT_EQ(Target(link, c.text.c_str()), std::get<2>(c.links[size_t(i)]));
    }
}

// The covered text and the target differ by kind. For "<word:big apple>" the link covers both
// brackets, while the target drops them and the prefix; URL and mail targets keep their prefix, a
// file target loses it. Without brackets a word ends at the blank, inside them it runs on to the
// closing one. A text link takes everything up to the end, even the closing parenthesis. An arrow
// counts only directly after an opening bracket.
INSTANTIATE_TEST_SUITE_P(
    Links, FindLinksTest,
    ::testing::Values(
        FindCase{"url_before_comma", u"see http://a.b/c?d=1, more", {{3, "http://a.b/c?d=1", "http://a.b/c?d=1"}}},
        FindCase{"url_ends_above_ascii", u"https://x.jp/\u65E5", {{3, "https://x.jp/", "https://x.jp/"}}},
        FindCase{"word_ends_at_blank", u"go word:apple pie", {{1, "word:apple", "apple"}}},
        FindCase{"word_in_brackets_keeps_blanks", u"<word:big apple> x", {{1, "<word:big apple>", "big apple"}}},
        FindCase{"letters_before_the_prefix", u"xword:foo", {{1, "word:foo", "foo"}}},
        FindCase{"url_in_brackets", u"<https://x/y z>", {{3, "<https://x/y z>", "https://x/y z"}}},
        FindCase{"mail", u"mailto:a@b.c,", {{5, "mailto:a@b.c", "mailto:a@b.c"}}},
        FindCase{"file", u"file:/x/y.txt", {{6, "file:/x/y.txt", "/x/y.txt"}}},
        FindCase{"text", u"(text:hello)", {{7, "text:hello)", "hello)"}}},
        FindCase{"arrow_without_bracket", u"a \u2192b", {}},
        FindCase{"arrow_at_start", u"\u2192b>", {}},
        FindCase{"arrow_reference", u"x <\u2192ref> y", {{2, "<\u2192ref>", "ref"}}},
        FindCase{"arrow_unclosed_runs_to_end", u"<\u2192b c", {{2, "<\u2192b c", "b c"}}},
        FindCase{"nothing", u"plain: text", {}},
        FindCase{"two", u"word:a http://b", {{1, "word:a", "a"}, {3, "http://b", "http://b"}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LinkTargets, ExplicitTargetsAndBookLinksWinAndNoTextChangesNothing) {
    THyperLink book;
    book.kind = kLinkBook;
    book.target = u"pos";
    EXPECT_EQ(Target(book, u"whatever"), "pos");
    THyperLink anchor;
    anchor.kind = kLinkAnchor;
    anchor.target = u"word:x";
    EXPECT_EQ(Target(anchor, nullptr), "word:x");
    THyperLink word;
    word.kind = kLinkWord;
    word.start = 0;
    word.length = 6;
    __tnstrW out(u"kept");
    // Without a text there is nothing to cut the word from, and the output must keep what the
    // caller had in it.
    GetLinkTarget(word, out, nullptr);
    EXPECT_EQ(out.ToUtf8(), "kept");
    // A link whose place lies outside the text yields what lies inside.
    word.start = 2;
    // The text has 10 units, so of the 50 claimed from unit 2 only "word:abc" exists; without its
    // prefix that leaves "abc".
    word.length = 50;
    EXPECT_EQ(Target(word, u"xxword:abc"), "abc");
    THyperLink box;
    box.kind = kLinkBox;
    box.start = 1;
    box.length = 3;
    EXPECT_EQ(Target(box, u"xabcx"), "abc");
}

TEST(LinkList, EmptyTextsStillAskForCollection) {
    THyperLinks list;
    EXPECT_EQ(list.FindLinks(kPartExample, nullptr), 0);
    // The collection mask is set even though a null text yields no links.
    EXPECT_EQ(list.collect, 0xFFFFu);
    EXPECT_EQ(list.iter, -1);
}

TEST(BoxState, OpenBoxesAreCopiedAndMarkedAgainByOwnerAndPlace) {
    THyperLinks list;
    auto box = [&](uint8_t owner, uint8_t state, int start, int ref1) {
        THyperLink* l = list.AddNew();
        l->kind = kLinkBox;
        l->owner = owner;
        l->state = state;
        l->start = start;
        l->ref1 = ref1;
    };
    box(1, kBoxMade | kBoxOpen, 10, 0);
    box(1, kBoxMade, 0, 30);
    box(2, kBoxMade | kBoxOpen, 40, 0);
    // A link of another kind sits among the boxes and must not be among the two saved ones.
    list.AddNew()->kind = kLinkWord;
    EXPECT_TRUE(HasOpenBox(list));
    std::vector<THyperLink> saved;
    CopyOpenBoxes(list, saved);
    ASSERT_EQ(saved.size(), 2u);
    // The copies keep the order of the list: the closed box between the two open ones is skipped,
    // so the box of owner 2 comes second.
    EXPECT_EQ(saved[1].owner, 2);

    // The next entry's layout made closed boxes; those at the saved places
    // (owner and body start) open again.
    THyperLinks next;
    auto closed = [&](uint8_t owner, int ref1) {
        THyperLink* l = next.AddNew();
        l->kind = kLinkBox;
        l->owner = owner;
        l->state = kBoxMade;
        l->ref1 = ref1;
    };
    closed(1, 10);
    closed(2, 10);
    closed(2, 40);
    EXPECT_FALSE(HasOpenBox(next));
    // An open box is saved with its place in start, while a closed one carries it in ref1. The
    // saved places are (1, 10) and (2, 40). The closed box (2, 10) has a saved position but the
    // wrong owner, so it stays closed and the count is 2.
    EXPECT_EQ(MarkOpenBoxes(next, saved), 2);
    EXPECT_EQ(next.Item(0)->state, kBoxMade | kBoxOpen);
    EXPECT_EQ(next.Item(1)->state, kBoxMade);
    EXPECT_EQ(next.Item(2)->state, kBoxMade | kBoxOpen);
}

TEST(StripControls, RemovesEveryControlCharacterInPlace) {
    // The literal is split after \x01 because the c that follows is a hex digit and would
    // otherwise become part of the escape. The text is an array, not a pointer to a literal, since
    // it is changed in place.
    char16_t text[] = u"a\tb\r\n\x01" u"c";
    EXPECT_TRUE(StripControlChars(text));
    EXPECT_EQ(Utf8(text), "abc");
    char16_t clean[] = u"abc";
    // The result tells whether anything was removed, so a text without control characters and a
    // null pointer both give false.
    EXPECT_FALSE(StripControlChars(clean));
    EXPECT_FALSE(StripControlChars(nullptr));
}

TEST(CollectLinks, PutsTheNewLinksBeforeTheOldOnes) {
    FakeSurface surface;
    THyperLinks list;
    std::u16string pron = u"word:a http://b";
    list.FindLinks(kPartPronunciation, pron.c_str());
    // The links collected from the layout take their owner from current, which is why it is set
    // before the call and checked on the box below.
    list.current = kPartTranslation;
    std::u16string text = u"<a href=x>y</a> <bx title=t>b</bx>";
    Draw4CollectLinks(&surface.base, text.c_str(), DrawRect{0, 0, 300, 100}, &list);
    ASSERT_EQ(list.Count(), 4);
    EXPECT_EQ(list.Item(0)->kind, kLinkAnchor);
    EXPECT_EQ(list.Item(1)->kind, kLinkBox);
    EXPECT_EQ(list.Item(1)->owner, kPartTranslation);
    EXPECT_EQ(list.Item(2)->kind, kLinkWord);
    EXPECT_EQ(list.Item(3)->kind, kLinkUrl);
    // Positions of the first two links refer to text, those of the last two to pron, so a target
    // has to be asked for with the string its link was found in.
    EXPECT_EQ(Target(*list.Item(0), text.c_str()), "x");
    EXPECT_EQ(Target(*list.Item(1), text.c_str()), "t");
}

}  // namespace

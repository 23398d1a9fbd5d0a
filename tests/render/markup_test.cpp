// The mark-up scanner: token kinds and resume places, tags and their effect
// on the working attribute and the attribute stack, colours, character
// references and the links tags make.
#include "render/markup.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/strings.h"
#include "render/hyper_link.h"

namespace {

std::string Utf8(const std::u16string& s) { return U16ToUtf8(s); }

// One step of a scan. The attribute is the one left after the token, so the effect of a tag is
// seen in the entry that the tag ends, not in the next one.
struct ScannedRun {
    std::u16string text;   // the run of text before the token
    int kind;
    TFontAttrEx attr;      // the working attribute after the token
};

struct Scan {
    std::vector<ScannedRun> runs;
    AttrStack stack;
};

// Scans the whole text the way the layout calls the scanner.
Scan ScanAll(const std::u16string& text, THyperLinks* links = nullptr, const Draw4Params& params = Draw4Params{}) {
    Scan out;
    TFontAttrEx attr;
    const char16_t* p = text.c_str();
    const char16_t* end = p + text.size();
    // Links store their ranges as offsets from this base. It must be the start of the whole text,
    // since the scanner is called again and again from places further on.
    if (links) links->textBase = p;
    // The limit ends the loop after 1000 tokens, so a scan that makes no progress gives a failed
    // check and not a hanging test.
    for (int guard = 0; guard < 1000; ++guard) {
        int kind = 0;
        const char16_t* token = nullptr;
        BreakPositions breaks;
        // The attribute and the stack live across the calls, which is how a closing tag can undo
        // what an earlier call did. The break positions are new for each run.
        const char16_t* next = NextToken(p, end, &kind, &breaks, params, &attr, &token, &out.stack, links);
        out.runs.push_back({std::u16string(p, token), kind, attr});
        // The run is stored before this test, so the text in front of the end is kept and the
        // result has at least one run.
        if (kind == kTokEnd) break;
        // The layout consumes control characters itself.
        p = next == p ? next + 1 : next;
    }
    return out;
}

// The run's length and the resume offset differ where the scanner consumes the token: for "ab<b>c"
// the run is 2 units and scanning resumes at 5. For a tab both are 2, which leaves the tab itself
// to the caller.
struct TokenCase {
    const char* name;
    std::u16string text;
    int kind;
    int run_length;      // units before the token
    int resume;          // offset where scanning resumes
};

class Tokens : public ::testing::TestWithParam<TokenCase> {};

// Scans without a working attribute (plain text): the kind, and the run's
// length in `run`.
int ScanPlain(const std::u16string& text, BreakPositions* breaks, int* run) {
    int kind = 0;
    const char16_t* token = nullptr;
    const char16_t* p = text.c_str();
    NextToken(p, p + text.size(), &kind, breaks, Draw4Params{}, nullptr, &token, nullptr, nullptr);
    *run = int(token - p);
    return kind;
}

TEST_P(Tokens, EndTheRunAndResumeWhereTheKindSays) {
    const TokenCase& c = GetParam();
    TFontAttrEx attr;
    AttrStack stack;
    BreakPositions breaks;
    int kind = 0;
    const char16_t* token = nullptr;
    const char16_t* p = c.text.c_str();
    const char16_t* next = NextToken(p, p + c.text.size(), &kind, &breaks, Draw4Params{}, &attr, &token, &stack, nullptr);
    EXPECT_EQ(kind, c.kind);
    EXPECT_EQ(token - p, c.run_length);
    EXPECT_EQ(next - p, c.resume);
}

// A CR LF ends the run before the CR and resumes there, so the pair can be taken as one line end.
// A reference keeps its "<" in the run before it, hence 5 for "see <". The last case needs the
// explicit length to hold a NUL: scanning ends at that NUL, offset 2, although the given end is at
// 6.
INSTANTIATE_TEST_SUITE_P(
    Markup, Tokens,
    ::testing::Values(TokenCase{"end", u"abc", kTokEnd, 3, 3},
                      TokenCase{"tab", u"ab\tc", kTokTab, 2, 2},
                      TokenCase{"lf", u"ab\nc", kTokLineEnd, 2, 2},
                      TokenCase{"crlf_ends_before_cr", u"ab\r\nc", kTokLineEnd, 2, 2},
                      TokenCase{"control", u"ab\x01" u"c", kTokControl, 2, 2},
                      TokenCase{"tag", u"ab<b>c", kTokTag, 2, 5},
                      TokenCase{"reference_keeps_bracket", u"see <word:x y>.", kTokReference, 5, 5},
                      TokenCase{"bare_link_mid_word", u"xyhttp://a.b c", kTokBareLink, 2, 2},
                      TokenCase{"char_ref", u"a&#65;b", kTokCharRef, 1, 6},
                      TokenCase{"no_tag_is_text", u"a<q>b", kTokEnd, 5, 5},
                      TokenCase{"stops_at_given_end", std::u16string(u"ab\0<b>", 6), kTokEnd, 2, 2}),
    [](const auto& info) { return std::string(info.param.name); });

// With a null attribute the tag, the reference and the address are plain characters, 3 + 5 + 8 =
// 16 units, and the tab is the first thing to end the run.
TEST(Tokens, WithoutAWorkingAttributeOnlyControlsAndTheEndCount) {
    BreakPositions breaks;
    int run = 0;
    EXPECT_EQ(ScanPlain(u"<b>&#65;http://x\tz", &breaks, &run), kTokTab);
    EXPECT_EQ(run, 16);
}

// The positions come in pairs of word start and word end: "ab" is 0 to 2, "cd" 4 to 6 and "ef" 9
// to 11. The three Japanese characters at 6 to 8 add no entries, so a reader of the list must know
// by itself that lines may break between them.
TEST(Tokens, BreakPositionsAlternateWordStartsAndEndsAndSkipJapanese) {
    BreakPositions breaks;
    int run = 0;
    ScanPlain(u"ab, cd\u65E5\u672C\u8A9E" u"ef", &breaks, &run);
    EXPECT_EQ(breaks, (BreakPositions{0, 2, 4, 6, 9, 11}));
}

// The pair takes the units 1 and 2 and gives the positions 1 and 3. A 2 in the list would allow a
// line to be cut inside the character.
TEST(Tokens, ASurrogatePairIsOneBreakCharacter) {
    BreakPositions breaks;
    int run = 0;
    ScanPlain(u"a\U0001F600b", &breaks, &run);
    EXPECT_EQ(breaks, (BreakPositions{0, 1, 3, 4}));
}

// The expected style, step and colour are those left after the last token, and stack is the number
// of entries still open then. Tags do not show in the visible text unless the scanner refuses
// them.
struct TagCase {
    const char* name;
    std::u16string text;
    std::u16string visible;   // the runs joined
    uint8_t style;
    int step;
    COLORREF color;
    size_t stack;
};

class Tags : public ::testing::TestWithParam<TagCase> {};

TEST_P(Tags, ChangeTheWorkingAttribute) {
    const TagCase& c = GetParam();
    Scan scan = ScanAll(c.text);
    std::u16string visible;
    for (const ScannedRun& r : scan.runs) visible += r.text;
    const TFontAttrEx& last = scan.runs.back().attr;
    EXPECT_EQ(Utf8(visible), Utf8(c.visible));
    EXPECT_EQ(last.style, c.style);
    EXPECT_EQ(last.step, c.step);
    EXPECT_EQ(last.color, c.color);
    EXPECT_EQ(scan.stack.size(), c.stack);
}

// An absolute size counts from 3, so 5 gives a step of 2, while 9 and -5 stop at 4 and -2. A font
// or span always pushes an entry, even with nothing usable in it, but big and small leave the
// stack alone. Closing a font restores the colour and keeps a bold set inside it. A line end
// inside quotes makes the tag plain text; the line end is a token, so it is missing from the
// visible text.
INSTANTIATE_TEST_SUITE_P(
    Markup, Tags,
    ::testing::Values(TagCase{"bold_in_capitals", u"x<B>y", u"xy", kStyleBold, 0, 0, 0},
                      TagCase{"bold_with_attribute_stays_text", u"<b x>y", u"<b x>y", 0, 0, 0, 0},
                      TagCase{"closing_style", u"<i><u>a</i>", u"a", kStyleUnderline, 0, 0, 0},
                      TagCase{"size_plus_2", u"<font size=\"+2\">", u"", 0, 2, 0, 1},
                      TagCase{"size_5", u"<font size=5>", u"", 0, 2, 0, 1},
                      TagCase{"size_9", u"<font size='9'>", u"", 0, 4, 0, 1},
                      TagCase{"size_minus_5", u"<font size=-5>", u"", 0, -2, 0, 1},
                      TagCase{"size_letter", u"<font size=x3>", u"", 0, 0, 0, 1},
                      TagCase{"color_red", u"<font color=red>", u"", 0, 0, 0x0000FF, 1},
                      TagCase{"color_hex", u"<font color=\"#FF0000\">", u"", 0, 0, 0x0000FF, 1},
                      TagCase{"color_capital_unknown", u"<font color=Red>", u"", 0, 0, 0, 1},
                      TagCase{"color_maroon", u"<font color=maroon>", u"", 0, 0, 0x000080, 1},
                      TagCase{"small_does_not_nest", u"<small><small>", u"", 0, -1, 0, 0},
                      TagCase{"big_undone_by_closing", u"<big>a</big>", u"a", 0, 0, 0, 0},
                      TagCase{"font_closed_after_bold_keeps_bold", u"<font color=red><b>a</font>", u"a", kStyleBold, 0, 0,
                              0},
                      TagCase{"empty_span_pushes_and_pops", u"<span></span>", u"", 0, 0, 0, 0},
                      TagCase{"span_open", u"<span>", u"", 0, 0, 0, 1},
                      TagCase{"a_without_href_still_pops", u"<font color=red><a>x</a>", u"x", 0, 0, 0, 0},
                      TagCase{"unclosed_font_stays_on_stack", u"<font color=red>abc", u"abc", 0, 0, 0x0000FF, 1},
                      TagCase{"closing_on_empty_stack", u"</font></span>a", u"a", 0, 0, 0, 0},
                      TagCase{"quotes_open_at_line_end", u"<font color=\"red\n\">", u"<font color=\"red\">", 0, 0, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// The first run is empty and ends at the tag, so its attribute already has both colours. Navy is
// 0x800000 because a COLORREF keeps blue in the highest of its three bytes.
TEST(Tags, SpanStyleSetsBothColoursWithOrWithoutBlanks) {
    for (const char16_t* text : {u"<span style=\"color:red;background-color:navy\">",
                                 u"<span style=\"color: red; background-color: navy\">"}) {
        Scan scan = ScanAll(text);
        EXPECT_EQ(scan.runs[0].attr.color, 0x0000FFu) << Utf8(text);
        EXPECT_EQ(scan.runs[0].attr.bgColor, 0x800000u) << Utf8(text);
    }
}

// The flag appears only when showEx is off, which the default parameters do not do. The closing
// tag is the second token, so its effect is read from the second run.
TEST(Tags, ExHidesOnlyWithoutShowEx) {
    Draw4Params hide;
    hide.showEx = 0;
    EXPECT_EQ(ScanAll(u"<ex>a", nullptr, hide).runs[0].attr.exFlags, kExHidden);
    EXPECT_EQ(ScanAll(u"<ex>a").runs[0].attr.exFlags, 0);
    EXPECT_EQ(ScanAll(u"<ex>a</ex>", nullptr, hide).runs[1].attr.exFlags, 0);
}

TEST(ScanTagTest, ReadsAttributesBareQuotedAndAsFlags) {
    std::u16string text = u"<font SIZE=3 color='red' bgcolor=\"#00FF00\" bold>";
    AttrMap attrs;
    const char16_t* name_end = nullptr;
    const char16_t* p = text.c_str();
    const char16_t* after = ScanTag(p, p + text.size(), &name_end, &attrs);
    ASSERT_NE(after, nullptr);
    EXPECT_EQ(after - p, int(text.size()));
    EXPECT_EQ(name_end - p, 5);
    ASSERT_EQ(attrs.size(), 3u);  // a pending flag before '>' is not added
    EXPECT_EQ(Utf8(attrs[u"size"].value), "3");
    EXPECT_EQ(Utf8(attrs[u"color"].value), "red");
    // Offsets count from the "<" and point behind the opening quote: the quote is at 19 and "red"
    // starts at 20. This lets a caller refer to the value in the source text.
    EXPECT_EQ(attrs[u"color"].offset, 20);
    EXPECT_EQ(attrs[u"color"].length, 3);
    EXPECT_EQ(Utf8(attrs[u"bgcolor"].value), "#00FF00");

    // An attribute without a value is read as "1" with length 0, since no source text stands
    // behind it. The value alone cannot tell it from the written y=1; the length can.
    std::u16string flags = u"<a x y=1 >";
    attrs.clear();
    ASSERT_NE(ScanTag(flags.c_str(), flags.c_str() + flags.size(), &name_end, &attrs), nullptr);
    EXPECT_EQ(Utf8(attrs[u"x"].value), "1");
    EXPECT_EQ(attrs[u"x"].length, 0);
    EXPECT_EQ(Utf8(attrs[u"y"].value), "1");
}

// Null means that the "<" is to be treated as text. In the third case the ">" lies inside a quote
// that is never closed, so it does not end the tag. The name and attribute outputs may be null
// when only the end is wanted.
TEST(ScanTagTest, NoTagWithoutAnEndOrWithAnOddName) {
    for (const char16_t* text : {u"<font color=red", u"<b-x>", u"<a href=\"x>", u"<a\nb>"}) {
        std::u16string t = text;
        EXPECT_EQ(ScanTag(t.c_str(), t.c_str() + t.size(), nullptr, nullptr), nullptr) << Utf8(t);
    }
}

// The digits are written red first, but a COLORREF has red lowest, so "#00ff80" turns into
// 0x80FF00. Hex digits may be in either case, names may not. An unknown name gives -1, which no
// colour can be, whereas 0 would be black.
TEST(ColorFromNameTest, KnowsHexAndTheSixteenNamesExactly) {
    EXPECT_EQ(ColorFromName(u"#FF0000"), 0x0000FF);
    EXPECT_EQ(ColorFromName(u"#00ff80"), 0x80FF00);
    EXPECT_EQ(ColorFromName(u"#F00"), 0x000F00);  // no short form: a smaller number
    EXPECT_EQ(ColorFromName(u"aqua"), 0xFFFF00);
    EXPECT_EQ(ColorFromName(u"olive"), 0x008080);
    EXPECT_EQ(ColorFromName(u"Red"), -1);
    EXPECT_EQ(ColorFromName(u"red "), -1);
    EXPECT_EQ(ColorFromName(u"re"), -1);
}

// The quotes around the style are dropped, as is the blank after a colon, but a blank before the
// semicolon stays in the value. It matters to users of the map: "red " is not a name that
// ColorFromName knows.
TEST(ParseStyleTest, KeepsValuesAsWrittenAndStopsAtAMissingColon) {
    StyleMap styles;
    ParseStyle(u"\"color: red ;x-y:1;Color:blue\"", &styles);
    EXPECT_EQ(Utf8(styles[u"color"]), "red ");
    EXPECT_EQ(Utf8(styles[u"x-y"]), "1");
    EXPECT_EQ(Utf8(styles[u"Color"]), "blue");
    StyleMap broken;
    // The first entry has no colon, and reading stops there, so the well-formed background-color
    // after it is not stored either.
    ParseStyle(u"color red; background-color: blue", &broken);
    EXPECT_TRUE(broken.empty());
}

// The text starts after the "&#". A value of 0 stands for "no reference", which is why a written
// zero cannot be told from a malformed one.
struct RefCase {
    const char* name;
    std::u16string text;   // after "&#"
    char32_t value;
};

class CharRefs : public ::testing::TestWithParam<RefCase> {};

TEST_P(CharRefs, DecodeUpToTheLastCodePoint) {
    const RefCase& c = GetParam();
    const char16_t* end = nullptr;
    const char16_t* p = c.text.c_str();
    EXPECT_EQ(uint32_t(ParseCharRef(p, p + c.text.size(), &end)), uint32_t(c.value));
    // The end is checked only for a decoded reference, where it lies just behind the semicolon;
    // for 0 the test expects nothing of it.
    if (c.value) {
        EXPECT_EQ(end - p, int(c.text.find(u';')) + 1);
    }
}

// 65601 is 0x10041 and would turn into 0x41, an "A", if it were held in 16 bits. The huge number
// does not fit in 64 bits either, so the limit has to hold while digits are being read, not only
// at the end. Halves of surrogate pairs are refused because they are not characters by themselves.
INSTANTIATE_TEST_SUITE_P(
    Markup, CharRefs,
    ::testing::Values(RefCase{"decimal", u"65;", 0x41}, RefCase{"hex", u"x41;", 0x41},
                      RefCase{"hex_either_case", u"x4a;", 0x4A}, RefCase{"hex_upper_digits", u"x4A;", 0x4A},
                      RefCase{"capital_x", u"X41;", 0}, RefCase{"zero", u"0;", 0},
                      RefCase{"letter_in_decimal", u"6a5;", 0}, RefCase{"no_semicolon", u"65", 0},
                      RefCase{"no_digits", u";", 0}, RefCase{"above_bmp", u"128512;", 0x1F600},
                      RefCase{"no_16_bit_wrap", u"65601;", 0x10041}, RefCase{"last_code_point", u"x10FFFF;", 0x10FFFF},
                      RefCase{"past_last_code_point", u"x110000;", 0}, RefCase{"surrogate", u"xD800;", 0},
                      RefCase{"huge", u"99999999999999999999;", 0}),
    [](const auto& info) { return std::string(info.param.name); });

// The link's range covers "go on" without either tag. The opening tag sets underline and blue
// (0xFF0000 in a COLORREF), and the closing one takes both the style and the stack entry away
// again.
TEST(Links, AnAnchorWithHrefIsCollectedOverItsContent) {
    THyperLinks links;
    links.collect = 1;
    links.current = 1;
    std::u16string text = u"x<a href=\"word:go\">go on</a>!";
    Scan scan = ScanAll(text, &links);
    ASSERT_EQ(links.Count(), 1);
    const THyperLink* a = links.Item(0);
    EXPECT_EQ(a->kind, kLinkAnchor);
    EXPECT_EQ(a->owner, 1);
    EXPECT_EQ(Utf8(a->target.c_str()), "word:go");
    EXPECT_EQ(Utf8(text.substr(size_t(a->start), size_t(a->length))), "go on");
    EXPECT_EQ(scan.runs[0].attr.style, kStyleUnderline);  // while "go on" is read
    EXPECT_EQ(scan.runs[0].attr.color, 0xFF0000u);
    EXPECT_EQ(scan.runs.back().attr.style, 0);
    EXPECT_TRUE(scan.stack.empty());
}

// A list is passed here, but with collect at 0 the anchor adds nothing to it. A caller can
// therefore hand over its list without having links added.
TEST(Links, NotCollectingMakesNoAnchorLinks) {
    THyperLinks links;  // collect 0
    ScanAll(u"<a href=x>y</a>", &links);
    EXPECT_EQ(links.Count(), 0);
}

// A reference needs its ">" before the text or the line ends; otherwise the result is null. On
// success the pointer is to the first unit behind the "<", where the prefix starts.
TEST(Links, MatchLinkReferenceAndBareLinkFollowThePrefixTable) {
    int kind = 0;
    std::u16string arrow = u"<\u2192word>";
    const char16_t* p = arrow.c_str();
    EXPECT_EQ(MatchLinkReference(p, p + arrow.size(), &kind), p + 1);
    EXPECT_EQ(kind, kLinkArrow);
    std::u16string open = u"<word:never closed";
    EXPECT_EQ(MatchLinkReference(open.c_str(), open.c_str() + open.size(), &kind), nullptr);
    std::u16string broken = u"<http://x\ny>";
    EXPECT_EQ(MatchLinkReference(broken.c_str(), broken.c_str() + broken.size(), &kind), nullptr);

    std::u16string bare = u"ahttps://x";
    const char16_t* b = bare.c_str();
    // The search starts at the colon, offset 6, and looks back for a known prefix, so "https" is
    // found at 1 behind the unrelated "a". The second argument is the lower bound: the prefix must
    // lie wholly within the run.
    EXPECT_EQ(MatchBareLink(b + 6, b), b + 1);
    EXPECT_EQ(MatchBareLink(b + 6, b + 2), nullptr);  // the prefix would begin before the run
    // The arrow counts as a prefix only inside brackets, so an arrow in front of a colon makes no
    // bare link.
    std::u16string arrow_colon = u"\u2192:";
    EXPECT_EQ(MatchBareLink(arrow_colon.c_str() + 1, arrow_colon.c_str()), nullptr);
}

}  // namespace

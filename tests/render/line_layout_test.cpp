// Line layout over the fixed-width metrics (8 pixels a unit, wide characters
// 16, lines 16 high plus 2 of spacing), so every position is exact.
#include "render/line_layout.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "foundation/strings.h"
#include "render_test_util.h"

namespace {

std::string Utf8(const std::u16string& s) { return U16ToUtf8(s); }

struct Piece {
    std::u16string text;
    int left;
    int top;
    int dmt;
};

// Each piece is cut out of the text by the offsets stored in it, so the string passed here must be
// the one that was laid out. Another string would pair the right positions with the wrong words.
std::vector<Piece> Pieces(const std::u16string& text, const TDispLinesInfo& out) {
    std::vector<Piece> pieces;
    for (const TDispLineInfo& p : out.lines) pieces.push_back({PieceText(text, p), p.left, p.top, p.dmt});
    return pieces;
}

// Writes each piece as [text@left,top dmt] in layout order, so one string comparison covers text,
// position and flags. No pieces give an empty string. The dmt is a sum of flags: 33 in the cases
// below is 32 for a tag that ended the piece plus 1 for the end of the text.
std::string Describe(const std::vector<Piece>& pieces) {
    std::string s;
    for (const Piece& p : pieces) {
        s += "[" + Utf8(p.text) + "@" + std::to_string(p.left) + "," + std::to_string(p.top) + " " +
             std::to_string(p.dmt) + "]";
    }
    return s;
}

struct LayoutCase {
    const char* name;
    std::u16string text;
    int width;
    uint8_t word_break;
    std::string pieces;   // Describe() of the result
    int line_count;
};

class Layouts : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(Layouts, PlacePiecesOnLines) {
    const LayoutCase& c = GetParam();
    FakeSurface surface;
    Draw4Params params;
    params.wordBreak = c.word_break;
    TDispLinesInfo out = surface.Lay(c.text, c.width, params);
    EXPECT_EQ(Describe(Pieces(c.text, out)), c.pieces);
    EXPECT_EQ(out.lineCount, c.line_count);
    // The heights are kept per counted line, not per piece, so their number has to agree with
    // lineCount even where a line holds several pieces or none.
    EXPECT_EQ(int(out.lineHeights.size()), c.line_count);
}

// In 64 pixels "hello " takes 48 and "world" would reach 88, so it wraps whole; without word
// breaks the first eight characters fill the 64 exactly. In the URL case "see " uses 32 of 80,
// which leaves room for the six characters "http:/". A width of 5 cannot hold one 8-pixel
// character, so the result is no pieces and no lines. A character reference is described as "&"
// because its piece starts at that sign in the source.
INSTANTIATE_TEST_SUITE_P(
    Layout, Layouts,
    ::testing::Values(
        LayoutCase{"empty", u"", 100, 1, "", 0},
        LayoutCase{"crlf_is_one_line_end", u"a\r\nb", 100, 1, "[a@0,0 4][b@0,18 1]", 2},
        LayoutCase{"word_break_keeps_the_blank", u"hello world", 64, 1, "[hello @0,0 16][world@0,18 1]", 2},
        LayoutCase{"no_word_break_cuts_anywhere", u"hello world", 64, 0, "[hello wo@0,0 16][rld@0,18 1]", 2},
        LayoutCase{"long_word_cut", u"abcdefghijkl", 40, 1, "[abcde@0,0 16][fghij@0,18 16][kl@0,36 1]", 3},
        LayoutCase{"japanese_between_any_two", u"\u65E5\u672C\u8A9E\u306E\u30C6\u30AD\u30B9\u30C8", 50, 1,
                   "[\u65E5\u672C\u8A9E@0,0 16][\u306E\u30C6\u30AD@0,18 16][\u30B9\u30C8@0,36 1]", 3},
        LayoutCase{"pair_kept_at_a_wrap", u"ab\U0001F600cd", 24, 1, "[ab@0,0 16][\U0001F600@0,18 16][cd@0,36 1]", 3},
        LayoutCase{"pairs_without_breaks", u"\U0001F600\U0001F600\U0001F600", 40, 1,
                   "[\U0001F600\U0001F600@0,0 16][\U0001F600@0,18 1]", 2},
        LayoutCase{"url_wraps_between_any_two", u"see http://ex.com/ab", 80, 1,
                   "[see @0,0 128][http:/@32,0 16][/ex.com/ab@0,18 1]", 2},
        LayoutCase{"reference_in_brackets", u"a <word:x y> b", 200, 1, "[a <@0,0 64][word:x y@24,0 0][> b@88,0 1]", 1},
        LayoutCase{"char_ref_is_a_run_of_its_own", u"ab&#65;cd", 200, 1, "[ab@0,0 0][&@16,0 256][cd@24,0 1]", 1},
        LayoutCase{"control_character_one_dot", u"a\x01" u"b", 100, 1, "[a@0,0 8][b@16,0 1]", 1},
        LayoutCase{"tab_wider_than_the_line", u"\tx", 20, 1, "[@32,0 16][x@0,18 1]", 2},
        LayoutCase{"tab_wraps_before_it", u"abcdefgh\tx", 70, 1, "[abcdefgh@0,0 16][x@32,18 1]", 2},
        LayoutCase{"nothing_fits", u"abc", 5, 1, "", 0},
        LayoutCase{"tags_consumed", u"<b>bold</b> <i>it</i>", 200, 1, "[bold@0,0 32][ @32,0 32][it@40,0 33]", 1},
        LayoutCase{"word_after_a_tag_wraps_whole", u"aa <u>bbbb</u> c", 48, 1, "[aa @0,0 48][bbbb@0,18 32][ c@32,18 1]",
                   2},
        LayoutCase{"word_after_a_tag_mid_word_is_cut", u"aa<u>bbbb</u>", 40, 1, "[aa@0,0 32][bbb@16,0 16][b@0,18 33]", 2}),
    [](const auto& info) { return std::string(info.param.name); });

// The line end closes the first line and opens a second one that holds no piece. That empty line
// is still counted and still has a height, so the total is 2 * 18 = 36.
TEST(Layout, ALineEndAtTheEndLeavesAnEmptyLastLine) {
    FakeSurface surface;
    TDispLinesInfo out = surface.Lay(u"a\r\n", 100);
    ASSERT_EQ(out.lines.size(), 1u);
    EXPECT_EQ(out.lines[0].dmt, kTokLineEnd);
    // The length takes in the consumed CR and LF, 1 + 2 units, while tlength covers the shown "a"
    // alone. Code that steps through the source needs the first, code that draws needs the second.
    EXPECT_EQ(out.lines[0].length, 3);
    EXPECT_EQ(out.lines[0].tlength, 1);
    EXPECT_EQ(out.lineCount, 2);
    EXPECT_EQ(out.lineHeights, (std::vector<int>{18, 18}));
    EXPECT_EQ(out.height, 36);
}

TEST(Layout, TabsAdvanceToTheNextStop) {
    FakeSurface surface(7);   // space width 7, tabCol 4: a stop every 28
    // With stops at 28 and 56, an indent of 3 puts the end of "x" at 10 and the tab runs on to 28.
    // An indent of 21 puts it at 28, exactly on a stop, and the tab must then move a whole stop
    // further, to 56, instead of having no width.
    for (auto [indent, right] : {std::pair{3, 28}, std::pair{21, 56}}) {
        Draw4Params params;
        params.firstIndent = indent;
        TDispLinesInfo out = surface.Lay(u"x\ty", 200, params);
        ASSERT_EQ(out.lines.size(), 2u);
        EXPECT_EQ(out.lines[0].dmt, kTokTab);
        // The tab has no piece of its own here: its width is part of the cx of the piece it ends,
        // and its character is part of that piece's length.
        EXPECT_EQ(out.lines[0].left + out.lines[0].cx, right) << "tab from " << indent + 7;
        EXPECT_EQ(out.lines[0].length, 2);
        EXPECT_EQ(out.lines[1].left, right);
    }
}

// The hidden part holds a line end, a tab and a link, each of which would normally end a piece or
// move the position. None of them may act: "e" follows "a" directly at 8, and the widest line is
// two characters, 16 pixels.
TEST(Layout, HiddenExamplesLeaveNoTrace) {
    FakeSurface surface;
    Draw4Params params;
    params.showEx = 0;
    std::u16string text = u"a<ex>b\nc\td http://x</ex>e";
    TDispLinesInfo out = surface.Lay(text, 200, params);
    EXPECT_EQ(Describe(Pieces(text, out)), "[a@0,0 32][e@8,0 1]");
    EXPECT_EQ(out.lineCount, 1);
    EXPECT_EQ(out.maxWidth, 16);
    params.showEx = 1;
    // The same text with examples shown has two lines, which proves that the line end inside the
    // example counts once it is visible.
    EXPECT_EQ(surface.Lay(text, 200, params).lineCount, 2);
}

// A closed box is laid out from its title, "x" to 8, "More" from 8 to 40, then "y" at 40. The line
// end in the body must not count, so there is one line. The second half opens the box through its
// link and lays the same text out again.
TEST(Layout, AClosedBoxShowsItsTitleInPlaceOfItsBody) {
    FakeSurface surface;
    std::u16string text = u"x<bx title=\"More\">body\ntext</bx>y";
    THyperLinks links;
    links.collect = 1;
    links.current = 1;
    TDispLinesInfo out = surface.Lay(text, 200, Draw4Params{}, &links);
    ASSERT_EQ(out.lines.size(), 3u);
    EXPECT_EQ(Utf8(PieceText(text, out.lines[1])), "More");
    // The title piece points into the opening tag itself, at the attribute's value. Offsets of
    // pieces therefore do not always lie in text outside the tags.
    EXPECT_EQ(out.lines[1].loc, int(text.find(u"More")));
    EXPECT_EQ(out.lines[1].left, 8);
    EXPECT_EQ(out.lines[1].attr.bgColor, 0xFFFF00u);
    EXPECT_EQ(Utf8(PieceText(text, out.lines[2])), "y");
    EXPECT_EQ(out.lines[2].left, 40);
    EXPECT_EQ(out.lineCount, 1);
    ASSERT_EQ(links.Count(), 1);
    const THyperLink* box = links.Item(0);
    EXPECT_EQ(box->kind, kLinkBox);
    // Made without the open flag is what marks the box as closed; ref1 holds the offset where its
    // body begins.
    EXPECT_EQ(box->state, kBoxMade);
    EXPECT_EQ(box->ref1, int(text.find(u"body")));

    // Laid out again without collecting, the same link is found and, once
    // open, the body shows and the title does not.
    links.collect = 0;
    // Going back to the first link has to come before the second layout, which is to meet the box
    // link already in the list. Count staying at 1 shows that no second link was added for it.
    links.Rewind();
    // The flag is added to the state, so kBoxMade is kept.
    links.Item(0)->state |= kBoxOpen;
    out = surface.Lay(text, 200, Draw4Params{}, &links);
    EXPECT_EQ(Describe(Pieces(text, out)), "[x@0,0 32][body@8,0 4][text@0,18 32][y@32,18 1]");
    EXPECT_EQ(links.Count(), 1);
    // The range of a box link runs through its closing tag, unlike that of an anchor, which covers
    // the content alone.
    EXPECT_EQ(Utf8(text.substr(size_t(box->start), size_t(box->length))), "body\ntext</bx>");
}

// With boxOpenAlways the box is made and opened in one layout, so the title "T" never appears and
// the state carries both flags from the start. The owner comes out as 2, the value set in collect
// and current.
TEST(Layout, BoxOpenAlwaysLaysTheBodyOutAsText) {
    FakeSurface surface;
    std::u16string text = u"<bx title=T>in</bx>";
    THyperLinks links;
    links.collect = 2;
    links.current = 2;
    Draw4Params params;
    params.boxOpenAlways = 1;
    TDispLinesInfo out = surface.Lay(text, 200, params, &links);
    EXPECT_EQ(Describe(Pieces(text, out)), "[in@0,0 33]");
    EXPECT_EQ(links.Item(0)->state, kBoxMade | kBoxOpen);
    EXPECT_EQ(links.Item(0)->owner, 2);
}

// Four 8-pixel characters fit in 32, so the title is cut after "ab c" and "def" moves to the next
// line. The blank inside the title is not used as a break; that would have left "ab " on the first
// line.
TEST(Layout, AClosedBoxTitleTooWideIsCutBetweenCharacters) {
    FakeSurface surface;
    std::u16string text = u"<bx title=\"ab cdef\">x</bx>";
    THyperLinks links;
    links.collect = links.current = 1;
    TDispLinesInfo out = surface.Lay(text, 32, Draw4Params{}, &links);
    EXPECT_EQ(Describe(Pieces(text, out)), "[ab c@0,0 16][def@0,18 33]");
}

// An indent of 80 in a width of 80 leaves no room, so the text starts at top 18. The skipped line
// shows only in that offset: lineCount and lineHeights cover just the line with text. Code that
// derives a top from the number of lines would be 18 too high here.
TEST(Layout, FirstIndentAtTheWidthStartsOneUncountedLineLower) {
    FakeSurface surface;
    Draw4Params params;
    params.firstIndent = 80;
    TDispLinesInfo out = surface.Lay(u"ab", 80, params);
    EXPECT_EQ(Describe(Pieces(u"ab", out)), "[ab@0,18 1]");
    EXPECT_EQ(out.lineCount, 1);
    EXPECT_EQ(out.lineHeights, std::vector<int>{18});
}

TEST(Layout, LastLineGeometry) {
    FakeSurface surface;
    TDispLinesInfo out = surface.Lay(u"abc\ndefg", 200);
    // "defg" is four characters, so the last line ends at 32, which is also the widest line; it
    // starts at 18, below the 18 of the first.
    EXPECT_EQ(out.lastRight, 32);
    EXPECT_EQ(out.lastTop, 18);
    EXPECT_EQ(out.lastHeight, 18);
    EXPECT_EQ(out.height, 36);
    EXPECT_EQ(out.maxWidth, 32);
    Draw4Params params;
    params.firstIndent = 24;
    out = surface.Lay(u"ab", 200, params);
    // The right edge is measured from the left of the area and not from the indent: 24 + 2 * 8 =
    // 40.
    EXPECT_EQ(out.lastRight, 40);
    EXPECT_EQ(out.lines[0].left, 24);
}

// A bare link may start in the middle of a word, so "xy" becomes a piece of its own, ended by the
// link that follows. The comma after the address is not part of the link, and the text after it
// must not keep the link's colour.
TEST(Layout, LinksAndCharacterReferencesTakeTheirOwnColoursAndCharacters) {
    FakeSurface surface;
    std::u16string text = u"xyhttp://a.b, c&#128512;";
    TDispLinesInfo out = surface.Lay(text, 400);
    ASSERT_EQ(out.lines.size(), 4u);
    EXPECT_EQ(Utf8(PieceText(text, out.lines[0])), "xy");
    EXPECT_EQ(out.lines[0].dmt, kTokBareLink);
    EXPECT_EQ(Utf8(PieceText(text, out.lines[1])), "http://a.b");
    EXPECT_EQ(out.lines[1].attr.color, kTestLinkColor);
    EXPECT_NE(out.lines[2].attr.color, kTestLinkColor);
    const TDispLineInfo& ref = out.lines[3];
    EXPECT_EQ(ref.dmt, kTokCharRef | kTokEnd);
    // The piece starts at the "&", but its lengths count the decoded character. The reference is
    // nine units long in the source while length and tlength are 2, so loc + length is not the end
    // of the reference.
    EXPECT_EQ(ref.loc, int(text.find(u'&')));
    EXPECT_EQ(ref.tlength, 2);   // U+1F600, one character in two units
    EXPECT_EQ(ref.length, 2);
    EXPECT_EQ(ref.cx, 16);
}

// With mark-up off the tags are ordinary characters: all eight units form one piece, ended only by
// the end of the text.
TEST(Layout, PlainModeShowsTheMarkUp) {
    FakeSurface surface;
    Draw4Params params;
    params.markup = 0;
    std::u16string text = u"<b>x</b>";
    TDispLinesInfo out = surface.Lay(text, 400, params);
    EXPECT_EQ(Describe(Pieces(text, out)), "[<b>x</b>@0,0 1]");
}

// The end of the text does not close open tags, so the entries for font and span both remain on
// the stack. The span sets no colour, and "b" keeps the red of the font around it; in a COLORREF
// red is the lowest byte.
TEST(Layout, UnclosedTagsStayOnTheStack) {
    FakeSurface surface;
    TDispLinesInfo out = surface.Lay(u"<font color=red>a<span>b", 400);
    EXPECT_EQ(out.attrStack.size(), 2u);
    EXPECT_EQ(out.lines.back().attr.color, 0x0000FFu);
}

// Each text ends exactly where its buffer does, with no NUL after it, so
// the sanitizer sees any read past the end.
TEST(Layout, TruncatedMarkUpNeverReadsPastTheGivenEnd) {
    for (const char16_t* cut : {u"a<font color=\"red", u"&#65", u"&#", u"<word:x", u"a http:", u"<bx title=", u"a<b",
                                u"&#x1F60", u"<", u"\U0001F600"}) {
        std::u16string s = cut;
        // Taking off the last unit leaves each text in the middle of something: "&#65" becomes
        // "&#6", the emoji becomes a lone first half of its pair, and "<" becomes an empty text.
        s.pop_back();
        // The array has exactly as many units as the text, so the length passed below is the only
        // sign of where it ends. For the empty text this is an array of zero elements, which new
        // allows.
        std::unique_ptr<char16_t[]> exact(new char16_t[s.size()]);
        std::copy(s.begin(), s.end(), exact.get());
        FakeSurface surface;
        THyperLinks links;
        links.collect = links.current = 1;
        TDispLinesInfo out;
        // The layout is called directly with an explicit length, since this buffer has no
        // terminator that could mark its end.
        LayoutText(&surface.base, &out, exact.get(), DrawRect{0, 0, 30, 100}, Draw4Params{}, &surface.cache, &links,
                   int(s.size()));
        // Finds the furthest source offset that a piece shows. No piece may claim text beyond the
        // end, even where the layout has read nothing there.
        int covered = 0;
        for (const TDispLineInfo& p : out.lines) covered = std::max(covered, p.loc + p.tlength);
        EXPECT_LE(covered, int(s.size())) << Utf8(s);
    }
}

}  // namespace

namespace {

// Lists the links in order with kind, owner, state, range, ref1 and target. Start and ref1 are
// offsets into the text, not pointers, so lists from two separate runs over the same text can be
// compared as strings.
std::string DescribeLinks(const THyperLinks& links) {
    std::string s;
    for (int i = 0; i < links.Count(); ++i) {
        const THyperLink* l = links.Item(i);
        s += "[" + std::to_string(l->kind) + " " + std::to_string(l->owner) + " " + std::to_string(l->state) + " " +
             std::to_string(l->start) + "+" + std::to_string(l->length) + " " + std::to_string(l->ref1) + " " +
             Utf8(l->target.c_str()) + "]";
    }
    return s;
}

}  // namespace

// Collecting links reads the mark-up without laying it out: it finds what a
// layout that collects finds, in any width, with hidden text, boxes,
// references, character references and control characters among the tags.
TEST(Layout, LinksCollectedWithoutMeasuringAreTheLayoutsLinks) {
    // Each text needs at least one link that is found with examples hidden too, because the loop
    // also checks that the list is not empty. That is why the text with a hidden anchor has a
    // second one outside the example.
    const std::u16string texts[] = {
        u"see <word:Haus> and <a href=\"word:Baum\">tree</a>, then <→Dach> and http://example.org/x",
        u"<bx title=\"More\">body <a href=\"word:in\">in</a> box</bx> after <bx>untitled</bx>",
        u"<ex>hidden <a href=\"word:weg\">weg</a> text</ex> shown <a href=\"word:da\">da</a>\tafter a tab\x01\r\n"
        u"next <bx title=\"line\">line</bx>",
        u"&#x263A;<word:ref> <bx title=\"T\"><bx title=\"inner\">nested</bx></bx> mailto:a@b.c",
        u"averyveryverylongwordwithoutanybreak<a href=\"word:cut\">alsolongerthanthewidth</a> text:notes file:a.txt",
    };
    for (const std::u16string& text : texts) {
        for (const int width : {24, 60, 400}) {
            for (const uint8_t showEx : {0, 1}) {
                SCOPED_TRACE(Utf8(text) + " width " + std::to_string(width) + " showEx " + std::to_string(showEx));
                FakeSurface surface;
                // Draw4CollectLinks is given no parameters, so showEx has to be set in the shared
                // ones. This must stay a reference; a copy would leave the collecting run with the
                // old setting. The saved values are put back at the end of each round so that
                // later tests are not affected.
                Draw4Params& params = GetDraw4Params();
                const Draw4Params saved = params;
                params.showEx = showEx;
                THyperLinks laid;
                laid.collect = laid.current = 1;
                surface.Lay(text, width, params, &laid);
                THyperLinks read;
                read.collect = read.current = 1;
                Draw4CollectLinks(&surface.base, text.c_str(), DrawRect{0, 0, width, 1000}, &read);
                params = saved;
                EXPECT_EQ(DescribeLinks(read), DescribeLinks(laid));
                // Without this check two empty lists would count as equal and the comparison could
                // pass with nothing collected.
                EXPECT_GT(read.Count(), 0);
            }
        }
    }
}

// A layout asked to go no lower than a bottom stops after its first piece
// below it, with the pieces of the whole layout up to there (the last one,
// which nothing draws, without the flags of what would follow it), and says
// so.
TEST(Layout, ALayoutCutAtABottomBeginsAsTheWholeLayout) {
    FakeSurface surface;
    std::u16string text;
    // "word " takes 40 pixels and "bold" 32 more, which is over 64, so each source line fills two
    // laid lines. That makes the whole layout far taller than the largest bottom tried below.
    for (int i = 0; i < 30; ++i) text += u"word <b>bold</b> " + Utf8ToU16(std::to_string(i)) + u"\n";
    const TDispLinesInfo whole = surface.Lay(text, 64);
    ASSERT_FALSE(whole.cut);
    // The values 17 and 18 lie on either side of a line's top. With 17 the line at 18 is already
    // below the bottom and the layout stops there; with 18 it is not, and the layout goes on to
    // the line at 36.
    for (const int bottom : {0, 17, 18, 100, 250}) {
        SCOPED_TRACE(bottom);
        Draw4Params params;
        params.layoutBottom = bottom;
        const TDispLinesInfo cut = surface.Lay(text, 64, params);
        EXPECT_TRUE(cut.cut);
        ASSERT_FALSE(cut.lines.empty());
        EXPECT_GT(cut.lines.back().top, bottom);
        for (size_t i = 0; i + 1 < cut.lines.size(); ++i) EXPECT_LE(cut.lines[i].top, bottom);
        // This has to hold before the resize below, which may only drop pieces; with a longer cut
        // layout it would add empty ones.
        ASSERT_LE(cut.lines.size(), whole.lines.size());
        std::vector<Piece> all = Pieces(text, whole);
        std::vector<Piece> laid = Pieces(text, cut);
        all.resize(laid.size());
        EXPECT_EQ(Utf8(laid.back().text), Utf8(all.back().text));
        EXPECT_EQ(laid.back().left, all.back().left);
        EXPECT_EQ(laid.back().top, all.back().top);
        laid.pop_back();
        all.pop_back();
        EXPECT_EQ(Describe(laid), Describe(all));
        EXPECT_GT(cut.height, bottom);
        EXPECT_LT(cut.height, whole.height);
    }
    Draw4Params below;
    // No line can start lower than the total height, so this bottom is never passed and cut stays
    // false.
    below.layoutBottom = whole.height;
    EXPECT_FALSE(surface.Lay(text, 64, below).cut) << "a text that ends above the bottom is laid out whole";
}

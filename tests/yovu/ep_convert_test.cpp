// The book-to-dictionary walk: every headword of a subbook's index with
// the text position of its entry, over the writer's layouts; what the
// selection record and the call-backs decide; headings as the host gets
// them (white space collapsed, codes without replacement gone, links
// lower-cased on request).
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "engine/driver.h"
#include "engine/ep_convert.h"
#include "reader_fixture.h"

using namespace yovu;
using namespace yovu_test;

namespace {

// MakeEPWingIndex walks books written into a temporary folder and reports to Collect, which gets
// the address of a Seen through the user value and fills it. The tests then compare the collected
// words, positions and texts, or just their number, with what was written. While the walk runs,
// the selection record also carries the converter, and Collect can use it to read the entry behind
// the headword it was just given.
struct Seen {
    std::vector<std::pair<std::string, int32_t>> words;
    std::vector<std::string> texts;   // the entry text read through the published converter
    // When set, Collect also reads entry texts; it must be the same record that is passed to
    // MakeEPWingIndex, as the converter appears there.
    DocumentSelection* selection = nullptr;
    // A negative value lets the walk run to its end.
    int stopAfter = -1;
};

// The user value must be the address of a living Seen. Headwords arrive in Shift-JIS, while the
// texts are stored in UTF-8.
int32_t Collect(EBSearchInfo*, const char* headword, int32_t position, uint8_t* abort, int32_t, intptr_t user) {
    auto* seen = reinterpret_cast<Seen*>(user);
    seen->words.emplace_back(headword, position);
    if (seen->selection != nullptr && seen->selection->converter != nullptr) {
        std::u16string text;
        EntryText(*static_cast<EPWing*>(seen->selection->converter), position, text);
        seen->texts.push_back(U8(text));
    }
    // Checked after the word is stored, so the call that asks for the end still counts: stopAfter
    // 2 leaves two words.
    if (seen->stopAfter >= 0 && int(seen->words.size()) >= seen->stopAfter) *abort = 1;
    return 1;
}

uint8_t RefuseAll(const char16_t*, int32_t, intptr_t) { return 0; }

// chosen lists the subbooks in their own order and count cuts the list, so AllSubbooks(1) converts
// subbook 0 alone.
DocumentSelection AllSubbooks(int count) {
    DocumentSelection s{};
    for (int i = 0; i < EP_MAX_DOCUMENTS; ++i) s.chosen[i] = int16_t(i);
    s.count = int16_t(count);
    s.options = 0x47;
    return s;
}

class WholeIndex : public ::testing::TestWithParam<std::pair<bool, int>> {};

TEST_P(WholeIndex, HandsEveryHeadwordWithItsTextPositionInKeyOrder) {
    WBook b = Kana(GetParam().first, GetParam().second, Jis("変換"));
    TempDir dir;
    WrittenBook written = WriteBook(b, dir.Path());
    std::u16string catalog = U16(dir.Path() + "CATALOGS");
    DocumentSelection selection = AllSubbooks(1);
    Seen seen;
    seen.selection = &selection;
    EXPECT_EQ(MakeEPWingIndex(false, catalog, &selection, nullptr, &Collect, reinterpret_cast<intptr_t>(&seen)), 1);
    std::vector<std::pair<std::string, int32_t>> expected;
    // Relies on Kana giving exactly five entries, in the order of the names below. Comparing
    // vectors also checks the order of the calls.
    for (size_t i = 0; i < b.entries.size(); ++i)
        expected.emplace_back(Sjis(std::vector<const char*>{"あい", "あいう", "あえ", "かき", "さ"}[i]),
                              int32_t(written.textPositions[i]));
    EXPECT_EQ(seen.words, expected);
    // Asserted, since the next line indexes the vector.
    ASSERT_EQ(seen.texts.size(), expected.size());
    EXPECT_EQ(seen.texts[3], "かきの本文");
    EXPECT_EQ(selection.converter, nullptr);   // published only while its subbook is converted
}

INSTANTIATE_TEST_SUITE_P(Layouts, WholeIndex,
                         ::testing::Values(std::make_pair(false, 0), std::make_pair(false, 12),
                                           std::make_pair(true, 0)));

// A latin book, where a narrow code without a font or table would be
// written as "[XXXX]" in text, and references are plain letters.
WBook Latin() {
    WBook b;
    b.title = "Latin Dictionary";
    // Gives " two words": each run of blanks shrinks to one, the leading one stays and the
    // trailing one goes.
    b.entries.push_back({{"APPLE"}, "  two  words ", "apple text"});
    // The "e" is a separate literal because it is a hex digit: "\x21e" would be read as one
    // escape. The same holds for the B of BAND after \x42 in the next entry.
    b.entries.push_back({{"BAND"}, std::string("caf\x10\x21") + "e", "band text"});
    b.entries.push_back({{"CODE"}, std::string("See \x1F\x42") + "BAND\x1F\x62" + BcdPosition(2048) + " too", "c"});
    b.entries.push_back({{"DASH"}, "   ", "nothing but blanks"});
    return b;
}

TEST(HeadingsAsTheHostGetsThem, BlanksCollapseUnknownCodesVanishLinksFollowTheCaseOption) {
    WBook b = Latin();
    TempDir dir;
    WriteBook(b, dir.Path());
    std::u16string catalog = U16(dir.Path() + "CATALOGS");
    // The same book is converted twice, the second time with link lower-casing added; just the
    // text inside the reference changes.
    for (int32_t options : {0x47, 0x47 | EP_OPTION_LINK_SMALL}) {
        DocumentSelection selection = AllSubbooks(1);
        selection.options = options;
        Seen seen;
        ASSERT_EQ(MakeEPWingIndex(false, catalog, &selection, nullptr, &Collect, reinterpret_cast<intptr_t>(&seen)), 1);
        std::vector<std::string> words;
        for (auto& w : seen.words) words.push_back(w.first);
        // The heading of blanks alone is no headword at all.
        EXPECT_EQ(words, (std::vector<std::string>{" two words", "cafe",
                                                  options & EP_OPTION_LINK_SMALL ? "See <band> too" : "See <BAND> too"}))
            << std::hex << options;
    }
}

struct SelectionCase {
    const char* name;
    // Ended by -1. The rest of the record is zero, which means subbook 0, so {1} without the -1
    // and with count 2 would convert subbook 0 as well. Another negative number is skipped and
    // does not end the list.
    std::vector<int16_t> chosen;
    int16_t count;
    bool filter;
    bool entry;
    int stopAfter;
    // 0 when the count is zero or there is no call-back; 1 otherwise, even if nothing was
    // converted.
    int answer;
    // Five for each converted subbook, so 10 means both were walked.
    size_t calls;
};

class Selections : public ::testing::TestWithParam<SelectionCase> {};

TEST_P(Selections, DecideWhatIsConverted) {
    const SelectionCase& c = GetParam();
    WBook b = Kana(false, 0, Jis("変換"));
    b.subbooks = 2;
    TempDir dir;
    WriteBook(b, dir.Path());
    DocumentSelection selection{};
    for (size_t i = 0; i < c.chosen.size(); ++i) selection.chosen[i] = c.chosen[i];
    selection.count = c.count;
    Seen seen;
    seen.stopAfter = c.stopAfter;
    int answer = MakeEPWingIndex(false, U16(dir.Path() + "CATALOGS"), &selection, c.filter ? &RefuseAll : nullptr,
                                 c.entry ? &Collect : nullptr, reinterpret_cast<intptr_t>(&seen));
    EXPECT_EQ(answer, c.answer);
    EXPECT_EQ(seen.words.size(), c.calls);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Selections,
    ::testing::Values(SelectionCase{"both", {0, 1, -1}, 2, false, true, -1, 1, 10},
                      SelectionCase{"second", {1, -1}, 2, false, true, -1, 1, 5},
                      SelectionCase{"endsAtOnce", {-1}, 2, false, true, -1, 1, 0},
                      SelectionCase{"countCutsTheList", {0, 1, -1}, 1, false, true, -1, 1, 5},
                      SelectionCase{"noneListed", {0, -1}, 0, false, true, -1, 0, 0},
                      SelectionCase{"noCallBack", {0, -1}, 2, false, false, -1, 0, 0},
                      SelectionCase{"filterRefuses", {0, 1, -1}, 2, true, true, -1, 1, 0},
                      SelectionCase{"abortEndsEverything", {0, 1, -1}, 2, false, true, 2, 1, 2},
                      SelectionCase{"missingSubbookSkipped", {5, 1, -1}, 2, false, true, -1, 1, 5},
                      SelectionCase{"negativeSubbookSkipped", {-5, 1, -1}, 2, false, true, -1, 1, 5}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace

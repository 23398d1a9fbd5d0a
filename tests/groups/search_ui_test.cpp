// The main window's search front end: the search settings and pattern
// lists in the profile, the patterns turned into a mode and a chain, and
// the commands run against fake dialogs and a fake page.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "groups/main_search.h"
#include "groups/search_parameters.h"
#include "groups/search_ui.h"
#include "groups/srch_stat.h"
#include "regexp/regexp_test_support.h"
#include "search_profile.h"

namespace {

std::string Utf8(std::u16string_view s) { return __tnstrW(s).ToUtf8(); }

// Only the building of patterns is tested with this class, so it has no view to search in. The "~"
// put before a pattern shows in the results that PrepareFuzzy was called and that its change was
// used.
class FuzzyUI : public TSearchUI {
public:
    TSquareSearchIF* GetView() override { return nullptr; }
    void SearchWithOutput(SrchOut*, QWidget*, bool) override {}
    void PrepareFuzzy(__tnstrW& pattern) override { pattern = (u"~" + pattern.ToWideString()).c_str(); }
};

// --- patterns into mode, text and chain -----------------------------------

struct SlotIn {
    const char16_t* pattern;
    int verb = 0;
    bool boundary = false;
    bool orFlag = false;
    int part = kItemHeadword;
};
struct LinkOut {
    const char16_t* pattern;
    bool negated = false;
    bool orFlag = false;
    int field = 0;
};
// One row of the table: the slots and switches given, then the mode, text and links expected. An
// empty links list means that the chain stays empty. Rows are filled by position, so a new field
// in the middle would shift the values after it.
struct BuildCase {
    const char* name;
    std::vector<SlotIn> slots;
    bool dist = false;
    bool fuzzy = false;
    bool regular = false;
    bool perSlot = false;
    uint32_t mode;
    const char16_t* text;
    std::vector<LinkOut> links;
};

class BuildParameters : public ::testing::TestWithParam<BuildCase> {
protected:
    UseBuiltBregonig use_built_;
};

TEST_P(BuildParameters, GiveModeTextAndLinks) {
    const BuildCase& c = GetParam();
    SearchWordSettings settings;
    settings.dist = c.dist;
    settings.fuzzy = c.fuzzy;
    // The slots only borrow their lists. Each list sits behind its own pointer, so its address
    // stays good while the vector grows.
    std::vector<std::unique_ptr<HistoryArrayProf>> lists;
    std::vector<SearchPatternSlot> slots(c.slots.size());
    std::vector<int> parts;
    for (size_t i = 0; i < c.slots.size(); ++i) {
        lists.push_back(std::make_unique<HistoryArrayProf>(1));
        // The earlier entry makes sure that the newest one is taken, also when the newest is
        // empty: such a slot is left out and doesn't fall back to "older".
        lists.back()->Add(u"older");
        lists.back()->Add(c.slots[i].pattern);
        slots[i].list = lists.back().get();
        slots[i].verb = c.slots[i].verb;
        slots[i].wordBoundary = c.slots[i].boundary;
        slots[i].orFlag = c.slots[i].orFlag;
        parts.push_back(c.slots[i].part);
    }
    FuzzyUI ui;
    Regs chain;
    uint32_t mode = 0;
    __tnstrW text;
    ui.BuildSearchParameters(settings, 0, slots.data(), static_cast<int>(slots.size()), chain, c.regular,
                             c.perSlot ? parts.data() : nullptr, &mode, &text);
    EXPECT_EQ(mode, c.mode) << std::hex << mode;
    EXPECT_EQ(Utf8(text.view()), Utf8(c.text));
    std::unique_ptr<QarnRegExp> linked = chain.BuildChain();
    std::vector<std::string> got, want;
    // Each link becomes one string, so the whole chain is compared at once and in order: a negated
    // "^y" joined by or, with no field, reads "^y not or f0".
    for (GenericRexp* l = linked.get(); l; l = l->NextLink()) {
        got.push_back(l->Pattern().ToUtf8() + (l->IsNegated() ? " not" : "") + (l->IsOr() ? " or" : "") + " f" +
                      std::to_string(static_cast<QarnRegExp*>(l)->fieldId));
        // Ignoring case is left to the mode bit 0x800; the link itself must not carry it at this
        // stage.
        EXPECT_FALSE(l->Options() & GenericRexp::kIgnoreCase);
    }
    for (const LinkOut& l : c.links)
        want.push_back(Utf8(l.pattern) + (l.negated ? " not" : "") + (l.orFlag ? " or" : "") + " f" +
                       std::to_string(l.field));
    EXPECT_EQ(got, want);
}

// The modes add up from bits: 0x800 unless case counts, 0x2000 when a chain is used, 0x10000 for
// fuzzy, and 1, 2, 0x20, 0x80 or 0x2000000 for the parts. 0x4000000 marks a field per link; it is
// set for parts joined by and, and for the single regular pattern, but not for parts joined by or.
// So 0x4002803 is 0x4000000 + 0x2000 + 0x800 + 2 + 1. Patterns are escaped only inside a chain and
// only if not regular; the text is the first non-empty pattern, unescaped.
INSTANTIATE_TEST_SUITE_P(
    Slots, BuildParameters,
    ::testing::Values(
        BuildCase{"one_plain_pattern", {{u"a.b"}}, false, false, false, false, 0x800, u"a.b", {}},
        BuildCase{"distinguish_case", {{u"a.b"}}, true, false, false, false, 0x0, u"a.b", {}},
        BuildCase{"second_pattern_forces_literal_regexp",
                  {{u"a.b"}, {u"c"}},
                  false, false, false, false, 0x2800, u"a.b",
                  {{u"a\\.b"}, {u"c"}}},
        BuildCase{"empty_patterns_skipped", {{u""}, {u"b"}, {u""}}, false, false, false, false, 0x800, u"b", {}},
        BuildCase{"verb_begins_with", {{u"a.b", 1}}, false, false, false, false, 0x2800, u"a.b", {{u"^a\\.b"}}},
        BuildCase{"verb_lacks_at_end_with_boundary",
                  {{u"x", 5, true}},
                  false, false, false, false, 0x2800, u"x",
                  {{u"\\bx\\b$", true}}},
        BuildCase{"verbs_lack_and_lack_at_start",
                  {{u"x", 3}, {u"y", 4, false, true}},
                  false, false, false, false, 0x2800, u"x",
                  {{u"x", true}, {u"^y", true, true}}},
        BuildCase{"regular_keeps_metacharacters", {{u"a.b"}}, false, false, true, false, 0x2800, u"a.b", {{u"a.b"}}},
        BuildCase{"fuzzy_prepares_patterns", {{u"ab"}}, false, true, false, false, 0x10800, u"~ab", {}},
        BuildCase{"parts_joined_by_and",
                  {{u"a", 0, false, false, kItemHeadword}, {u"b", 0, false, false, kItemTranslation}},
                  false, false, false, true, 0x4002803, u"a",
                  {{u"a", false, false, 1}, {u"b", false, false, 2}}},
        BuildCase{"parts_last_joined_by_or",
                  {{u"a", 0, false, false, kItemExample}, {u"b", 0, false, true, kItemPronunciation}},
                  false, false, false, true, 0x28A0, u"a",
                  {{u"a", false, false, 0x20}, {u"b", false, true, 0x80}}},
        BuildCase{"parts_of_one_regular_pattern",
                  {{u"a", 0, false, false, kItemLinkedFiles}},
                  false, false, true, true, 0x6002800, u"a",
                  {{u"a", false, false, 0x2000000}}},
        BuildCase{"parts_of_one_plain_pattern",
                  {{u"a", 0, false, false, kItemTranslation | kItemExample}},
                  false, false, false, true, 0x822, u"a", {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(BuildParametersMatch, AVerbMakesTypedMetacharactersLiteral) {
    UseBuiltBregonig use_built;
    SearchWordSettings settings;
    settings.list1.Add(u"a.b");
    SearchPatternSlot slot;
    slot.list = &settings.list1;
    slot.verb = SearchPatternSlot::kEndsWith;
    FuzzyUI ui;
    Regs chain;
    uint32_t mode = 0;
    ui.BuildSearchParameters(settings, 0, &slot, 1, chain, false, nullptr, &mode, nullptr);
    // The mode has to be in place before CompileRegExp, since the links have no case option of
    // their own and "xA.B" must still match. "axb" is turned down because the dot was escaped,
    // "a.bc" because the pattern is tied to the end.
    SrchStat stat;
    stat.mode = mode;
    stat.SetRegExp(chain.BuildChain());
    ASSERT_TRUE(stat.CompileRegExp());
    EXPECT_TRUE(stat.regExp->Match(u"xA.B", nullptr, 1));
    EXPECT_FALSE(stat.regExp->Match(u"axb", nullptr, 1));
    EXPECT_FALSE(stat.regExp->Match(u"a.bc", nullptr, 1));
}

// A search of only what entries lack finds nothing to emphasise in them;
// one that also asks for a term emphasises it.
TEST(BuildParametersMatch, AChainOfExclusionsOnlyTurnsEmphasisOff) {
    UseBuiltBregonig use_built;
    // Two patterns give a chain even when neither has a verb, so there is a regexp to ask in each
    // case. One link that isn't negated is enough to keep emphasis on.
    struct Case {
        int firstVerb, secondVerb;
        bool emphasise;
    } cases[] = {{SearchPatternSlot::kLacks, SearchPatternSlot::kLacks, false},
                 {0, SearchPatternSlot::kLacks, true},
                 {0, 0, true}};
    for (const Case& c : cases) {
        SearchWordSettings settings;
        settings.list1.Add(u"apple");
        settings.list2.Add(u"pear");
        SearchPatternSlot slots[2];
        slots[0].list = &settings.list1;
        slots[0].verb = c.firstVerb;
        slots[1].list = &settings.list2;
        slots[1].verb = c.secondVerb;
        FuzzyUI ui;
        Regs chain;
        uint32_t mode = 0;
        ui.BuildSearchParameters(settings, 0, slots, 2, chain, false, nullptr, &mode, nullptr);
        SrchStat stat;
        stat.mode = mode;
        stat.SetRegExp(chain.BuildChain());
        ASSERT_NE(stat.regExp, nullptr);
        EXPECT_EQ(stat.emphasise, c.emphasise) << c.firstVerb << " " << c.secondVerb;
        // The declaration travels with the clones of the threaded searches.
        EXPECT_EQ(stat.regExp->Clone()->UnfitForEmphasis(), !c.emphasise);
    }
}

// Item bits and part codes number the same parts differently: the headword is item bit 16 but code
// 1, the translation item bit 1 but code 2. The four parts of the first check give 1 + 2 + 0x20 +
// 0x80 = 0xA3.
TEST(ItemBits, ConvertBitByBitAndFromPartCodes) {
    EXPECT_EQ(ItemBitsToMode(kItemHeadword | kItemTranslation | kItemExample | kItemPronunciation), 0xA3u);
    EXPECT_EQ(ItemBitsToMode(kItemObjectTitles | kItemFileLinks | kItemLinkedFiles), 0x2000600u);
    // Item bits without a counterpart in the mode are dropped, not passed through.
    EXPECT_EQ(ItemBitsToMode(0x4 | 0x80), 0u);
    struct {
        // The way back is narrower: linked files turn into 0x2000000, but that code gives -1, as
        // do 0 and 4.
        int code, items;
    } codes[] = {{1, 16}, {2, 1}, {32, 2}, {128, 8}, {512, 32}, {1024, 64}, {0, -1}, {4, -1}, {0x2000000, -1}};
    for (const auto& c : codes) EXPECT_EQ(PartCodeToItemBits(c.code), c.items) << c.code;
}

// --- settings in the profile -------------------------------------------------

void ChangeEverything(SearchWordSettings& s) {
    s.dist = true;
    s.regular = true;
    s.fuzzy = true;
    s.word = true;
    s.allDics = false;
    // The top and bottom bits of the first word and one bit of the fourth, so that losing the sign
    // bit or a later word on the way through the profile would show.
    s.dics.bits[0] = 0x80000001u;
    s.dics.bits[3] = 0x10u;
    s.levelFlag = true;
    s.level1 = 3;
    s.level2 = 12;
    s.memoryFlag = true;
    s.memoryOn = false;
    s.memoryOff = true;
    s.outFlag = 2;
    s.outFile = u"/data/out.txt";
    s.formatFlag = 8;
    s.templateNumber = 4;
}

// Flattens the settings so that one comparison covers them. A setting not listed here, such as the
// third part, could get lost without the round trip check noticing.
std::string Dump(const SearchWordSettings& s) {
    std::string out;
    for (int v : {int(s.dist), int(s.regular), int(s.fuzzy), int(s.word), int(s.allDics), int(s.dics.bits[0]),
                  int(s.dics.bits[1]), int(s.dics.bits[2]), int(s.dics.bits[3]), int(s.levelFlag), s.level1, s.level2,
                  int(s.memoryFlag), int(s.memoryOn), int(s.memoryOff), s.outFlag, s.formatFlag, s.templateNumber,
                  s.parts[0], s.parts[1]})
        out += std::to_string(v) + ",";
    return out + s.outFile.ToUtf8();
}

TEST(SearchSettingsStore, RoundTripByGroupAndPreset) {
    FreshProfile profile;
    SearchWordSettings saved;
    ChangeEverything(saved);
    ASSERT_TRUE(SaveSearchSettings(saved, kSettingsAll));

    SearchWordSettings loaded;
    const std::string defaults = Dump(loaded);
    ASSERT_TRUE(LoadSearchSettings(loaded, kSettingsAll));
    EXPECT_EQ(Dump(loaded), Dump(saved));

    // Only the asked groups are read.
    SearchWordSettings flagsOnly;
    ASSERT_TRUE(LoadSearchSettings(flagsOnly, kSettingsFlags));
    EXPECT_TRUE(flagsOnly.dist);
    EXPECT_TRUE(flagsOnly.allDics);
    EXPECT_FALSE(flagsOnly.levelFlag);

    // Presets live in sub keys; a missing one changes nothing.
    SearchWordSettings preset;
    // Only level1 is changed from the defaults, and only the advanced group is stored. Loading it
    // over fully changed settings must bring level1 to 7 and switch the level flag off, while
    // dist, which belongs to the flags group, stays on.
    preset.level1 = 7;
    ASSERT_TRUE(SaveSearchSettings(preset, kSettingsAdvanced, u"M01"));
    SearchWordSettings fromPreset;
    ChangeEverything(fromPreset);
    ASSERT_TRUE(LoadSearchSettings(fromPreset, kSettingsAdvanced, u"M01"));
    EXPECT_EQ(fromPreset.level1, 7);
    EXPECT_FALSE(fromPreset.levelFlag);
    EXPECT_TRUE(fromPreset.dist);
    SearchWordSettings untouched;
    EXPECT_FALSE(LoadSearchSettings(untouched, kSettingsAll, u"M02"));
    EXPECT_EQ(Dump(untouched), defaults);

    // A negative template number reads as 0.
    std::unique_ptr<TRegKey> key(AppProfile().CreateKey(u"Search"));
    // Written straight to the key, past SaveSearchSettings, so that the loader is the one that has
    // to deal with the negative value.
    ASSERT_TRUE(key->WriteInteger(u"Template", -3));
    ASSERT_TRUE(LoadSearchSettings(loaded, kSettingsAdvanced));
    EXPECT_EQ(loaded.templateNumber, 0);

    // The two extended slots' parts.
    saved.parts[0] = kItemExample;
    saved.parts[1] = kItemFileLinks;
    ASSERT_TRUE(SaveItemSelections(saved));
    SearchWordSettings parts;
    LoadItemSelections(parts);
    EXPECT_EQ(parts.parts[0], kItemExample);
    EXPECT_EQ(parts.parts[1], kItemFileLinks);
    EXPECT_EQ(parts.parts[2], kItemExample);  // the third keeps its default
}

TEST(SearchSettingsStore, PatternListsLiveInTheirOwnFiles) {
    FreshProfile profile;
    SearchWordSettings s;
    // A repeated pattern moves to the end and isn't kept twice: adding one, two, one, three leaves
    // two, one, three.
    for (const char16_t* p : {u"one", u"two", u"one", u"three"}) s.list2.Add(p);
    ASSERT_TRUE(s.list2.Save());
    EXPECT_NE(s.list2.FilePath(true).ToUtf8().find("SearchWord2.txt"), std::string::npos);

    SearchWordSettings again;
    EXPECT_TRUE(again.list2.Load());
    ASSERT_EQ(again.list2.Count(), 3);
    EXPECT_EQ(Utf8(again.list2.Newest()), "three");
    EXPECT_EQ(Utf8(again.list2.Text(0)), "two");
    // Filled first, to show that a failed load empties the list and doesn't leave the old patterns
    // in it.
    again.list3.Add(u"stale");
    EXPECT_FALSE(again.list3.Load());  // no file: empty
    EXPECT_EQ(again.list3.Count(), 0);
    EXPECT_EQ(Utf8(again.list3.Newest()), "");
}

TEST(SearchSettingsStore, AdvancedPartOffWhenNoLimitOrOutput) {
    SearchWordSettings s;
    EXPECT_TRUE(TMainSearch::IsAdvancedOff(s));
    for (int which = 0; which < 3; ++which) {
        // Each round turns on exactly one of the three switches, so a check or a reset that forgot
        // one of them would show up in that round.
        s.levelFlag = which == 0;
        s.memoryFlag = which == 1;
        s.outFlag = which == 2 ? 1 : 0;
        EXPECT_FALSE(TMainSearch::IsAdvancedOff(s)) << which;
        TMainSearch::ResetAdvanced(s);
        EXPECT_TRUE(TMainSearch::IsAdvancedOff(s)) << which;
    }
}

// --- the commands ----------------------------------------------------------

struct SearchCall {
    // Holds copies of what the view was given, because the chain is destroyed when Search returns.
    // The output is kept as a pointer to compare, not to use, since the command gives it back for
    // deletion.
    std::string text;
    uint32_t mode = 0;
    DicSet set;
    std::vector<std::string> links;
    SrchOut* output = nullptr;
    int low = 0, high = 0, memory = 0;
};

class FakeView : public TSquareSearchIF {
public:
    int Search(const char16_t* text, uint32_t mode, const DicSet& set, std::unique_ptr<QarnRegExp> chain,
               SrchOut* output, int low, int high, int memory) override {
        SearchCall c{Utf8(text), mode, set, {}, output, low, high, memory};
        for (GenericRexp* l = chain.get(); l; l = l->NextLink()) c.links.push_back(l->Pattern().ToUtf8());
        calls.push_back(c);
        // A fixed value that the tests recognise when a command hands on the result of its search.
        return 5;
    }
    void StartSpecialSearch(const char16_t* text) override { related.push_back(Utf8(text)); }

    std::vector<SearchCall> calls;
    std::vector<std::string> related;
};

// Plays the user from a script: a dialog notes its name in shown, makes its edits if it has some,
// and takes the next code from answers. The edits come before the answer, so they happen even when
// the answer is to cancel.
class FakeDialogs : public TSearchDialogs {
public:
    int ShowExtended(QWidget*, SearchPatternSlot* slots, SearchWordSettings&, int initialPart) override {
        shown.push_back("extended" + std::to_string(initialPart));
        if (editExtended) editExtended(slots);
        return Next();
    }
    int ShowSimple(QWidget*, SearchWordSettings&, Regs&) override {
        shown.push_back("simple");
        return Next();
    }
    int GroupDicCount() override { return dicCount; }
    int ShowDicSelection(QWidget*, SearchWordSettings& s) override {
        shown.push_back("selection");
        s.allDics = false;
        s.dics = DicSet();
        s.dics.Set(1, true);
        return Next();
    }
    int ShowLevel(QWidget*, TLevelChoice& choice) override {
        shown.push_back("level");
        choice = level;
        return Next();
    }
    int ShowHistorySearch(QWidget*, bool bookmarks, SrchOut** output) override {
        shown.push_back(bookmarks ? "bookmarks" : "history");
        *output = Token();
        return Next();
    }
    SrchOut* NewOutput(const SearchWordSettings& s) override { return s.outFlag ? Token() : nullptr; }
    // Null doesn't pass this check either, so a command may ask for deletion only when it really
    // has an output.
    void DeleteOutput(SrchOut* output) override {
        EXPECT_EQ(output, Token());
        ++deleted;
    }

    // A script that has run out cancels, so a test can leave answers empty to get a cancelled
    // dialog, and a dialog it didn't plan for ends the command.
    int Next() { return answers.empty() ? kDialogCancel : Pop(); }
    int Pop() {
        int a = answers.front();
        answers.erase(answers.begin());
        return a;
    }
    // The address of a member serves as an output that is not null and belongs to this object
    // alone. It may only be compared, never dereferenced, as there is no SrchOut behind it.
    SrchOut* Token() { return reinterpret_cast<SrchOut*>(&token_); }

    std::vector<int> answers;
    std::vector<std::string> shown;
    std::function<void(SearchPatternSlot*)> editExtended;
    TLevelChoice level;
    int dicCount = 1;
    int deleted = 0;

private:
    int token_ = 0;
};

class Window : public TMainSearch {
public:
    Window(TSearchDialogs* dialogs, SearchWordSettings* settings) : TMainSearch(dialogs, settings) {}
    TSquareSearchIF* GetView() override { return view; }
    void SetInputFlags(uint8_t flags) override { inputFlags.push_back(flags); }
    void SearchWithOutput(SrchOut* output, QWidget*, bool bookmarks) override {
        withOutput.push_back({output, bookmarks});
    }
    // Leaves the patterns as they are, so the links of a fuzzy search read the same as those of a
    // plain one.
    void PrepareFuzzy(__tnstrW&) override {}

    TSquareSearchIF* view = nullptr;
    std::vector<int> inputFlags;
    std::vector<std::pair<SrchOut*, bool>> withOutput;
};

class CommandTest : public ::testing::Test {
protected:
    // The order of the members matters. window_ takes the addresses of dialogs_ and settings_ and
    // so comes after both; profile_ comes first, so that the test's folders and settings store are
    // set up before the others are built and last until they are destroyed.
    FreshProfile profile_;
    UseBuiltBregonig use_built_;
    SearchWordSettings settings_;
    FakeDialogs dialogs_;
    FakeView view_;
    Window window_{&dialogs_, &settings_};
    void SetUp() override { window_.view = &view_; }
};

TEST_F(CommandTest, TheSwitchButtonShowsTheOtherDialogAndKeepsTheChoice) {
    // Both answers are used up within one call: the first closes the extended dialog by its switch
    // button, the second confirms the simple dialog that opens in its place.
    dialogs_.answers = {TSearchDialogs::kDialogSwitch, TSearchDialogs::kDialogOk};
    EXPECT_EQ(window_.FullTextSearch(nullptr, 2, u"pear"), 5);
    EXPECT_EQ(dialogs_.shown, (std::vector<std::string>{"extended1", "simple"}));
    // The default passed here is 1, so reading 0 shows that the choice was really stored.
    EXPECT_EQ(AppProfile().ReadInteger(u"Common", u"SearchDlgType", 1), 0);
    // Simple dialog: the typed word as the only pattern, its part from the
    // command, plain text search without case.
    ASSERT_EQ(view_.calls.size(), 1u);
    EXPECT_EQ(view_.calls[0].text, "pear");
    // This is 0x800 for ignoring case plus 2 for the translation, the part that command 2 selects.
    // 0x2000 is absent, since a single plain pattern needs no chain.
    EXPECT_EQ(view_.calls[0].mode, 0x802u);
    EXPECT_TRUE(view_.calls[0].links.empty());
    EXPECT_EQ(window_.inputFlags, (std::vector<int>{0}));

    // The next search starts with the simple dialog; cancelling runs nothing.
    dialogs_.shown.clear();
    EXPECT_EQ(window_.FullTextSearch(nullptr, 0, nullptr), 0);
    EXPECT_EQ(dialogs_.shown, (std::vector<std::string>{"simple"}));
    EXPECT_EQ(view_.calls.size(), 1u);

    // What the dialogs kept is stored.
    SearchWordSettings stored;
    ASSERT_TRUE(stored.list1.Load());
    EXPECT_EQ(Utf8(stored.list1.Newest()), "pear");
    LoadItemSelections(stored);
    EXPECT_EQ(stored.parts[0], kItemTranslation);
}

TEST_F(CommandTest, ExtendedSearchTakesItsSlotsLimitsAndOutput) {
    settings_.list1.Add(u"a.b");
    settings_.list2.Add(u"c");
    ChangeEverything(settings_);
    settings_.dist = false;
    settings_.regular = true;  // the simple dialog's switch; not the extended one's
    ASSERT_TRUE(SaveSearchSettings(settings_, kSettingsAll));
    settings_.parts[0] = kItemHeadword;
    settings_.parts[1] = kItemTranslation;
    ASSERT_TRUE(SaveItemSelections(settings_));
    dialogs_.editExtended = [](SearchPatternSlot* slots) { slots[1].verb = SearchPatternSlot::kLacks; };
    dialogs_.answers = {TSearchDialogs::kDialogOk};
    EXPECT_EQ(window_.FullTextSearch(nullptr, 0, nullptr), 5);
    EXPECT_EQ(dialogs_.shown, (std::vector<std::string>{"extended0"}));
    ASSERT_EQ(view_.calls.size(), 1u);
    const SearchCall& c = view_.calls[0];
    EXPECT_EQ(c.text, "a.b");
    // The sum is 0x4000000 + 0x10000 + 0x2000 + 0x800 + 2 + 1; 0x800 is there because dist was set
    // back to false above.
    EXPECT_EQ(c.mode, 0x4012803u);  // fuzzy, regular expression, both parts, a field per link
    EXPECT_EQ(c.links, (std::vector<std::string>{"a\\.b", "c"}));
    EXPECT_EQ(c.set, settings_.dics);
    EXPECT_EQ(c.low, 3);
    EXPECT_EQ(c.high, 12);
    EXPECT_EQ(c.memory, TSquareSearchIF::kUnmarkedOnly);
    EXPECT_EQ(c.output, dialogs_.Token());
    // The output exists because outFlag is 2, and the command has to give it back exactly once.
    EXPECT_EQ(dialogs_.deleted, 1);
}

TEST_F(CommandTest, EveryEntryLevelHistoryAndRelatedSearches) {
    // One dictionary: no selection dialog.
    EXPECT_EQ(window_.SearchAll(nullptr, true), 5);
    EXPECT_TRUE(dialogs_.shown.empty());
    ASSERT_EQ(view_.calls.size(), 1u);
    EXPECT_EQ(view_.calls[0].text, "");
    EXPECT_EQ(view_.calls[0].mode, 4u);
    EXPECT_EQ(view_.calls[0].set, DicSet::All());
    EXPECT_EQ(view_.calls[0].high, 15);

    dialogs_.dicCount = 3;
    // The cancelled call returns 0 and must not reach the view; the confirmed one searches just
    // the dictionary at index 1 that the fake dialog picked.
    dialogs_.answers = {TSearchDialogs::kDialogCancel, TSearchDialogs::kDialogOk};
    EXPECT_EQ(window_.SearchAll(nullptr, true), 0);
    EXPECT_EQ(window_.SearchAll(nullptr, true), 5);
    ASSERT_EQ(view_.calls.size(), 2u);
    DicSet second;
    second.Set(1, true);
    EXPECT_EQ(view_.calls[1].set, second);

    // The limits travel as two characters, each '0' plus the level: 12 gives 0x30 + 12 = 0x3C,
    // which is '<', 10 gives ':' and 15 gives '?'. Levels above 9 thus go past the digits but
    // still take one character.
    struct {
        int low, high;
        const char16_t* text;
    } levels[] = {{3, 12, u"3<"}, {10, 15, u":?"}, {0, 0, u"00"}};
    for (const auto& l : levels) {
        dialogs_.level.low = l.low;
        dialogs_.level.high = l.high;
        dialogs_.answers = {TSearchDialogs::kDialogOk};
        EXPECT_EQ(window_.LevelSearch(nullptr), 5);
        EXPECT_EQ(view_.calls.back().text, Utf8(l.text));
        EXPECT_EQ(view_.calls.back().mode, 0x40u);
    }
    dialogs_.answers = {TSearchDialogs::kDialogCancel};
    // A cancelled level search returns 1, unlike SearchAll, which returns 0.
    EXPECT_EQ(window_.LevelSearch(nullptr), 1);

    dialogs_.answers = {TSearchDialogs::kDialogOk};
    window_.HistorySearch(nullptr, true);
    ASSERT_EQ(window_.withOutput.size(), 1u);
    EXPECT_EQ(window_.withOutput[0].first, dialogs_.Token());
    EXPECT_TRUE(window_.withOutput[0].second);
    // The count covers the whole test: the searches before this one had outFlag off, so they got
    // no output and had nothing to delete.
    EXPECT_EQ(dialogs_.deleted, 1);

    // An empty word is refused before it gets to the view, which is why only "apple" is recorded
    // below.
    EXPECT_FALSE(window_.RelatedSearch(nullptr, u""));
    EXPECT_TRUE(window_.RelatedSearch(nullptr, u"apple"));
    EXPECT_EQ(view_.related, (std::vector<std::string>{"apple"}));

    // With no view to search in, the commands report it by their return value: -1 from Search,
    // which differs from the 0 of a cancelled dialog, and false from RelatedSearch.
    window_.view = nullptr;
    EXPECT_EQ(window_.Search(u"x", 1, DicSet::All(), nullptr, nullptr, 0, 15, 0), -1);
    EXPECT_FALSE(window_.RelatedSearch(nullptr, u"apple"));
}

}  // namespace

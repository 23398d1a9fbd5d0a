/*
 * Loads, applies and saves the display settings of a word list page and checks where each value is
 * read, kept and written. Pages are built over a shared view, column model and recording frame,
 * while settings lie in a common key and, for groups that keep their own, in a group key. Fonts,
 * switches, tab width and heading format are process-wide, so the fixture resets them around each
 * test. The active flag decides whether a page may change those shared options when it loads.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "dictionary/multi_word.h"
#include "groups/dic_group.h"
#include "render/draw4_params.h"
#include "render/text_metrics.h"
#include "wordlist/squre.h"
#include "wordlist/view_switches.h"
#include "wordlist/wordlist_test_env.h"

namespace {

// Stands in for the window around the page and keeps what it was told.
class RecordingFrame : public SquFrameSettingsIF {
public:
    void ReadFrameSettings(TRegKey* key) override { ++reads; }
    bool IsItemBarVisible() override { return item_bar; }
    void SetItemBarVisible(bool visible) override { item_bar = visible; }
    // A hidden header is logged as -id - 1, since -id couldn't tell a hidden 0 from a shown one: 0
    // becomes -1 and 3 becomes -4.
    void SetHeaderVisible(int id, bool visible, bool) override { headers.push_back(visible ? id : -id - 1); }
    int reads = 0;
    bool item_bar = true;
    std::vector<int> headers;
};

class PageSettings : public ::testing::Test {
protected:
    void SetUp() override {
        ResetViewFonts();
        common_ = FreshCommon();
        items_.SetNames();
        items_.SetDefaults(10, 7);
    }
    // Undoes what an active page may have published; 4 is the tab width that other tests expect to
    // find.
    void TearDown() override {
        FreshCommon();
        ResetViewFonts();
        SquSwitches() = SquViewSwitches();
        SetShowDicNames(false);
        SetDraw4TabCol(4);
        SetDicHeadingFormat(nullptr);
    }
    // Pages made by one test share these three objects, so a change to the columns through one is
    // seen by the others.
    std::unique_ptr<TSquare> Page() { return std::make_unique<TSquare>(nullptr, &view_, &items_, &frame_); }
    // The group's own settings key with its Uniq.
    std::unique_ptr<TRegKey> GroupKey(const char16_t* name, int uniq) {
        std::unique_ptr<TRegKey> key(OpenGroupKey(name, nullptr));
        key->DeleteValue(nullptr);
        key->WriteInteger(u"Uniq", uniq);
        return key;
    }

    TRegKey* common_ = nullptr;
    SizedView view_;
    TSquItemView items_;
    RecordingFrame frame_;
};

TEST_F(PageSettings, OneLineIsReadOnlyInDebugModeAndAlwaysWritten) {
    common_->WriteInteger(u"OneLine", 1);
    auto page = Page();
    EXPECT_STREQ(page->ClassText(), "QARNSQU");
    page->LoadSettings();
    // Without Debug the stored 1 is ignored, and saving then writes the page's own 0 over it. That
    // is why the value is set again before the second load.
    EXPECT_FALSE(page->oneLine);
    EXPECT_EQ(frame_.reads, 1) << "the frame reads its own values with the options";
    page->SaveDisplayOptions();
    EXPECT_EQ(common_->ReadInteger(u"OneLine", -1), 0);
    common_->WriteInteger(u"Debug", 1);
    common_->WriteInteger(u"OneLine", 1);
    page->LoadSettings();
    EXPECT_TRUE(page->oneLine);
}

TEST_F(PageSettings, LayoutHeightKeepsBetweenFiveAnd256Lines) {
    struct Case {
        int client, min_line, inter, layout;
    };
    // A line is its minimum height plus the spacing, and the client height is kept between 5 and
    // 256 of them. With 20 a line, 40 is raised to 100 and 100000 cut to 5120; with 20 + 3000, the
    // lower limit is 5 * 3020 = 15100.
    for (const Case& c : {Case{40, 20, 0, 100}, Case{40, 16, 4, 100}, Case{2000, 20, 0, 2000},
                          Case{100000, 20, 0, 5120}, Case{300, 0, 5, 300}, Case{40, 20, 3000, 15100}}) {
        auto page = Page();
        view_.height = c.client;
        page->minLineHeight = c.min_line;
        items_.SetLineInter(c.inter);
        page->UpdateLayoutHeight();
        EXPECT_EQ(page->viewHeight, c.layout) << c.client << " " << c.min_line << " " << c.inter;
    }
}

TEST_F(PageSettings, MetricsFollowTheScreenResolution) {
    FixedMetricsBackend fixed;  // every font 16 pixels high, 8 wide
    struct Case {
        int dpi, height, icon;
    };
    for (const Case& c : {Case{96, -14, 16}, Case{144, -22, 24}}) {
        auto page = Page();
        // The default font heights are worked out from this value, so it has to be set first.
        page->screenDpi = c.dpi;
        page->SetDefaultFonts();
        EXPECT_EQ(SquFonts().common.height, c.height) << c.dpi;
        for (int item : kSquFontItems) EXPECT_EQ(SquFonts().items[item].height, c.height) << item;
        EXPECT_EQ(SquFonts().items[3].faceName.view(), AppProfile().GetDefaultPronFontName().view());
        EXPECT_EQ(SquFonts().common.faceName.view(), AppProfile().GetDefaultFontName().view());
        DrawContext dc(fixed);
        page->UpdateMetrics(&dc);
        EXPECT_EQ(page->boxWidth, c.icon);
        EXPECT_EQ(page->boxHeight, c.icon);
        EXPECT_EQ(page->charWidth, 8);
        // The larger of font and icon wins: both are 16 at 96 dpi, while at 144 dpi the 24 pixel
        // icon makes the line taller than its text.
        EXPECT_EQ(page->minLineHeight, std::max(16, c.icon));
    }
}

TEST_F(PageSettings, MinimumLineHeightIsTheSmallestFontInUse) {
    common_->WriteString(u"FontName", u"Noto Sans");
    common_->WriteInteger(u"FontHeight", -30);
    common_->WriteInteger(u"Color", 0);
    common_->WriteInteger(u"BackColor", 0xFFFFFF);
    common_->WriteString(u"FontName6", u"Noto Sans");
    common_->WriteInteger(u"FontHeight6", -20);
    // Item 6 uses its own font and colour only with this switch; the other items follow the common
    // ones.
    common_->WriteInteger(u"FontUseUniq6", 1);
    common_->WriteInteger(u"Color6", 0x0000FF);
    auto page = Page();
    page->screenDpi = 96;
    page->LoadSettings();
    DrawContext dc;
    TNFONT example(&dc, SquFonts().items[6], 0), common(&dc, SquFonts().common, 0);
    // The minimum below proves something only if the two fonts really differ in height on this
    // machine.
    ASSERT_LT(example.lineHeight, common.lineHeight);
    page->UpdateMetrics(&dc);
    EXPECT_EQ(page->fontLineHeight, common.lineHeight);
    EXPECT_EQ(page->minLineHeight, std::max(16, example.lineHeight));
    EXPECT_EQ(items_.items[6].color, 0x0000FFu) << "an own font keeps its colour";
    EXPECT_EQ(items_.items[5].color, 0u) << "the others take the view's text colour";
    // Half of the way between 0 and 255, fraction dropped, is 127 or 0x7F in each channel.
    EXPECT_EQ(page->hiliteColor, 0x7F7F7Fu) << "black headwords on white";
    EXPECT_EQ(view_.background, 0xFFFFFFu);
}

TEST(CursorColor, MixesTheLuminanceAndKeepsTheTextColoursHue) {
    struct Case {
        COLORREF text, back, mixed;
    };
    // COLORREF holds red in the lowest byte. Red on dark blue stays pure red, only darker, and
    // green on white gets equal shares of red and blue, so its hue is kept while it grows lighter.
    for (const Case& c : {Case{0x000000, 0xFFFFFF, 0x7F7F7F}, Case{0xFFFFFF, 0x000000, 0x7F7F7F},
                          Case{0x0000FF, 0x800000, 0x0000E0}, Case{0x008000, 0xFFFFFF, 0x5AD95A}})
        EXPECT_EQ(MixCursorColor(c.text, c.back), c.mixed) << std::hex << c.text << " on " << c.back;
}

TEST_F(PageSettings, TheGroupKeyHoldsFontsWithBit1AndOptionsWithBit4) {
    common_->WriteString(u"FontName", u"CommonFace");
    common_->WriteInteger(u"LongBar", 0);
    struct Case {
        int uniq;
        const char16_t* face;
        bool long_bar;
    };
    // Uniq 1 takes the face from the group, 4 takes the long bar, 5 takes both, and 0 leaves both
    // to the common key.
    for (const Case& c : {Case{0, u"CommonFace", false}, Case{1, u"GroupFace", false}, Case{4, u"CommonFace", true},
                          Case{5, u"GroupFace", true}}) {
        auto group = GroupKey(u"Words", c.uniq);
        group->WriteString(u"FontName", u"GroupFace");
        group->WriteInteger(u"LongBar", 1);
        ResetViewFonts();
        auto page = Page();
        page->ReloadSettings(group.get(), common_, nullptr);
        EXPECT_EQ(SquFonts().common.faceName.view(), c.face) << c.uniq;
        EXPECT_EQ(page->longBar, c.long_bar) << c.uniq;

        // The fonts are shared by the pages, so without this reset the second page could pass on
        // what the first one loaded. It finds the group's key through the group's name.
        ResetViewFonts();
        auto named = Page();
        named->dicGroup->name = u"Words";
        named->ReloadSettingsFromProfile();
        EXPECT_EQ(SquFonts().common.faceName.view(), c.face) << c.uniq;
        named->levelValue = 2;
        named->SaveDisplayOptions();
        // Saving follows the same bit as loading: the options go to one key only, and the other
        // still answers with the default of -1.
        EXPECT_EQ(group->ReadInteger(u"LevelValue", -1), c.uniq & 4 ? 2 : -1) << c.uniq;
        EXPECT_EQ(common_->ReadInteger(u"LevelValue", -1), c.uniq & 4 ? -1 : 2) << c.uniq;
        // Removed so that the next round sees only its own write.
        common_->DeleteValue(u"LevelValue");
    }
}

TEST_F(PageSettings, OnlyTheActivePagePublishesItsOptions) {
    common_->WriteInteger(u"HTMLEnabled", 0xFFFF);
    common_->WriteInteger(u"TabCol", 8);
    common_->WriteInteger(u"LevelValue", 2);
    common_->WriteInteger(u"DispDicName", 1);
    auto background = Page(), active = Page();
    background->LoadSettings();
    // The expected values are the initial ones: a page that isn't active keeps what it loaded to
    // itself.
    EXPECT_EQ(SquSwitches().htmlEnabled, 0xFFF7);
    EXPECT_EQ(SquSwitches().levelValue, 0);
    EXPECT_EQ(GetDraw4TabCol(), 4);
    EXPECT_FALSE(ShowDicNames());
    // Set before loading, because publishing is part of the load.
    active->active = true;
    active->LoadSettings();
    EXPECT_EQ(SquSwitches().htmlEnabled, 0xFFFF);
    EXPECT_EQ(SquSwitches().levelValue, 2);
    EXPECT_EQ(GetDraw4TabCol(), 8);
    EXPECT_TRUE(ShowDicNames());
    background->SetDispDicName(false);
    EXPECT_TRUE(ShowDicNames());
    // DispDicName is still 1 in the key, so merging overrides it and does not merely find it off.
    common_->WriteInteger(u"JMerge", 1);
    active->LoadSettings();
    EXPECT_FALSE(ShowDicNames()) << "merged translations show no dictionary names";
}

TEST_F(PageSettings, MergeModeReachesEveryStateOfThePage) {
    common_->WriteString(u"DicNameTemplate", u"<%s> ");
    auto page = Page();
    page->searchStates = std::make_unique<TMultiAllSearchParams>(page->group.get());
    page->subSearchStates = std::make_unique<TMultiAllSearchParams>(page->group.get());
    for (bool merge : {true, false}) {
        page->jMerge = merge;
        page->ApplyMergeMode();
        // Bits 2 and 4 exclude each other, so switching has to clear one as well as set the other.
        // Going from merged to unmerged on the same states shows that.
        const int32_t on = merge ? 2 : 4, off = merge ? 4 : 2;
        // The group's own search and two states in each of the page's two sets make five to check.
        // One left out would go on searching in the old mode.
        std::vector<TMultiAllSearchParam*> states = {&page->group->OwnSearch()};
        for (int i = 0; i < 2; ++i) states.push_back(page->searchStates->State(i)), states.push_back(page->subSearchStates->State(i));
        for (TMultiAllSearchParam* s : states) {
            EXPECT_TRUE(s->mergeMode & on) << merge;
            EXPECT_FALSE(s->mergeMode & off) << merge;
        }
    }
    // The %s in the template takes the file name without its directory.
    EXPECT_EQ(MakeDicHeading(u"/dics/a.dic").view(), u"<a.dic> ");
}

TEST_F(PageSettings, ViewConfigGoesBackAndIsSavedToTheGroup) {
    // Uniq 1 covers fonts only, so the page's config must begin with uniq false.
    auto group = GroupKey(u"Config", 1);
    auto page = Page();
    page->dicGroup->name = u"Config";
    TViewConfig config;
    page->GetViewConfig(&config);
    EXPECT_FALSE(config.uniq);
    EXPECT_TRUE(config.itemVisible[3]);
    EXPECT_EQ(config.itemNames[2].view(), u"見出語");
    config.itemVisible[3] = false;
    config.lineInter = 2;
    config.levelValue = 1;
    config.itemBar = false;
    config.longBar = config.jMerge = config.pronCR = config.concatExp = config.dispDicName = true;
    config.iconic = 0;
    config.tabCol = 6;
    config.uniq = true;
    page->SetViewConfig(config);
    // 1 | 4 = 5: turning on the group's own options leaves the font bit as it was.
    EXPECT_EQ(group->ReadInteger(u"Uniq", 0), 5);
    EXPECT_EQ(group->ReadInteger(u"TabCol", 0), 6) << "saved to the group once it keeps its own options";
    EXPECT_EQ(group->ReadInteger(u"LongBar", 0), 1);
    EXPECT_EQ(group->ReadString(u"TitleView", u"").ToUtf8(), "0,1,1,0,1,1");
    EXPECT_FALSE(items_.IsVisible(3));
    EXPECT_FALSE(frame_.item_bar);
    EXPECT_EQ(frame_.headers, (std::vector<int>{-1, 1, 2, -4, 4, 5}));
    // New spacing, names and merging change how tall entries are, so heights measured earlier
    // can't be kept.
    EXPECT_TRUE(page->heightsCleared);
    EXPECT_GT(view_.invalidations, 0);

    // Read into a fresh struct, so the values come from the page and not from the one passed in.
    TViewConfig back;
    page->GetViewConfig(&back);
    EXPECT_TRUE(back.uniq);
    EXPECT_FALSE(back.itemVisible[3]);
    EXPECT_EQ(back.lineInter, 2);
    EXPECT_EQ(back.levelValue, 1);
    EXPECT_FALSE(back.itemBar);
    EXPECT_TRUE(back.longBar && back.jMerge && back.pronCR && back.concatExp && back.dispDicName);
    EXPECT_EQ(back.iconic, 0);
    EXPECT_EQ(back.tabCol, 6);
}

// Hand-edited or imported settings: the page still lays out and its
// colours stay within 24 bits; what was stored is written back unchanged.
TEST_F(PageSettings, BadSettingsGiveALayoutThatDraws) {
    common_->WriteString(u"FontName", u"Noto Sans");
    common_->WriteInteger(u"FontHeight", 1000);
    common_->WriteInteger(u"BackColor", 0x7F123456);
    // The cast is needed because this value doesn't fit a positive int; the key stores the same 32
    // bits.
    common_->WriteInteger(u"Color", static_cast<int>(0xFF00FF00));
    common_->WriteInteger(u"TabCol", 2147483647);
    common_->WriteInteger(u"LineInter", 100000);
    common_->WriteString(u"TitleWidth", u"-8,2147483647,-2147483648,8,8,8");
    auto page = Page();
    page->active = true;
    page->LoadSettings();
    DrawContext dc;
    page->UpdateMetrics(&dc);
    // The stored height of 1000 is not usable and gives way to -24.
    EXPECT_EQ(SquFonts().common.height, -24);
    // The page keeps the full stored number, and the top byte is dropped only when the colour is
    // resolved for drawing.
    EXPECT_EQ(ResolveBackColor(page->bkColor), 0x123456u);
    EXPECT_EQ(ResolveTextColor(page->textColor), 0x00FF00u);
    EXPECT_LE(GetDraw4TabCol(), 1000);
    EXPECT_GT(page->minLineHeight, 0);
    EXPECT_GT(page->viewHeight, 0);
    // The spacing is cut to kMaxItemPixels, which makes five lines taller than the client area, so
    // the lower limit decides.
    EXPECT_EQ(page->viewHeight, 5 * (page->minLineHeight + kMaxItemPixels));
    EXPECT_GE(items_.Left(5), 0);
    page->SaveColors(common_);
    page->SaveDisplayOptions(common_);
    EXPECT_EQ(common_->ReadInteger(u"BackColor", 0), 0x7F123456);
    // The limit applies where the tab width is used, not to the stored field, so loading and
    // saving doesn't alter the user's number.
    EXPECT_EQ(common_->ReadInteger(u"TabCol", 0), 2147483647);
}

}  // namespace

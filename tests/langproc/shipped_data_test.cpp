// The files under data/LangProc as the build copies them beside the programs.
#include <gtest/gtest.h>

#include <filesystem>

#include "langproc/cc_table.h"
#include "langproc/irreg_dic.h"
#include "langproc/langproc_std.h"
#include "langproc/lp_app.h"
#include "lp_test_util.h"

namespace {

using lptest::Str;
using lptest::U16;
using lptest::U8;

const std::string kLangProc = std::string(QARN_BIN_DIR) + "/LangProc";

// Installs a fake application profile before each test body and puts the former one back
// afterwards, so that no pointer to profile_ outlives the fixture that owns it.
class ShippedData : public ::testing::Test {
protected:
    void SetUp() override {
        profile_.program = QARN_BIN_DIR;
        // As the profile answers for a file missing from the working folder.
        profile_.irreg1 = std::string(QARN_BIN_DIR) + "/irreg1.txt";
        previous_ = SetLangProcAppProfile(&profile_);
    }
    void TearDown() override { SetLangProcAppProfile(previous_); }

    lptest::FakeProfile profile_;
    TLangProcProfile* previous_ = nullptr;
};

TEST_F(ShippedData, EveryTableLoads) {
    int tables = 0;
    for (const auto& entry : std::filesystem::directory_iterator(kLangProc)) {
        if (entry.path().extension() != ".ctt") continue;
        ++tables;
        __tnstrW path(entry.path().string().c_str(), true);
        // Load(true) is checked for the name alone. A second object does the full load, so the
        // mapping checks below cannot pass on anything the probe has read.
        TLPTable probe(path.c_str());
        ASSERT_TRUE(probe.Load(true)) << entry.path();
        EXPECT_FALSE(probe.GetName().IsEmpty()) << entry.path();
        TLPTable table(path.c_str());
        ASSERT_TRUE(table.Load()) << entry.path();
        EXPECT_GT(table.GetMappingCount(), 1000) << entry.path();
        EXPECT_EQ(table.Map(u'A'), u'a') << entry.path();
        // The tab separates the key from the display word in the stored entries, so a table that
        // changed it would break every lookup by key.
        EXPECT_EQ(table.Map(u'\t'), u'\t') << entry.path();
    }
    // Without this the loop would also pass on a folder with no .ctt file at all.
    EXPECT_EQ(tables, 4);
}

TEST_F(ShippedData, StandardTablesFoldAsGenerated) {
    TLangProcStd proc;
    ASSERT_TRUE(proc.Open());
    ASSERT_TRUE(proc.LoadSearchTable());
    struct Case {
        const char16_t* word;
        const char16_t* key;     // DefLangProc.ctt
        const char16_t* search;  // SrchPat.ctt
    };
    // Each word goes through both foldings, which differ on purpose: fullwidth letters stay
    // fullwidth in the key but become plain "abc" for a search, while a soft hyphen is dropped
    // from the key and kept for a search.
    const Case cases[] = {
        {u"Stra\u00DFe", u"stra\u00DFe", u"stra\u00DFe"},  // one unit per unit: no "ss"
        {u"STRA\u1E9EE", u"stra\u00DFe", u"stra\u00DFe"},
        {u"\uFF21\uFF22\uFF23", u"\uFF41\uFF42\uFF43", u"abc"},  // width folds only for searches
        {u"\u0130", u"i", u"i"},
        {u"\u0401\u043B\u043A\u0430", u"\u0451\u043B\u043A\u0430", u"\u0451\u043B\u043A\u0430"},
        {u"co\u00ADop", u"coop", u"co\u00ADop"},                  // soft hyphen leaves keys only
        {u"\uFF76\u3000x", u"\uFF76\u3000x", u"\u30AB x"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Str(proc.Normalize(c.word)), c.key) << U8(c.word);
        // NormalizeForSearch() writes into the buffer it is given, so it gets a copy of the
        // constant.
        std::u16string text(c.word);
        proc.NormalizeForSearch(text.data());
        // The string keeps its old size() whatever was written into it; going through c_str()
        // compares only up to the terminating null.
        EXPECT_EQ(std::u16string(text.c_str()), c.search) << U8(c.word);
    }
}

TEST_F(ShippedData, RussianAndUkrainianTables) {
    lptest::TestProc russian(kLangProc + "/Russian.ctt"), ukrainian(kLangProc + "/Ukrainian.ctt");
    ASSERT_TRUE(russian.Open());
    ASSERT_TRUE(ukrainian.Open());
    EXPECT_EQ(Str(russian.Normalize(u"\u0401\u043B\u043A\u0430")), u"\u0435\u043B\u043A\u0430");  // Ёлка -> елка
    EXPECT_EQ(Str(russian.Normalize(u"\u0451\u0436")), u"\u0435\u0436");
    EXPECT_EQ(Str(ukrainian.Normalize(u"\u041C\u2019\u044F\u0441\u043E")), u"\u043C'\u044F\u0441\u043E");
    // The counterpart of the Russian case above: here the letter is only lower-cased and keeps its
    // dots.
    EXPECT_EQ(Str(ukrainian.Normalize(u"\u0401")), u"\u0451");
}

TEST_F(ShippedData, IrregularFormsFromWordNet) {
    TLangProcStd proc;
    proc.Open();
    ASSERT_TRUE(proc.OpenIrregularForms());
    EXPECT_GT(proc.IrregularForms().PairCount(), 5000);
    struct Case {
        const char16_t* word;
        const char16_t* form;
    };
    // "Went" checks that the case of the first letter does not matter to the lookup.
    for (const Case& c : {Case{u"went", u"go"}, Case{u"Went", u"go"}, Case{u"mice", u"mouse"},
                          Case{u"better", u"good"}, Case{u"children", u"child"}}) {
        __tnstrW form;
        ASSERT_TRUE(proc.LookupIrregular(c.word, form)) << U8(c.word);
        EXPECT_EQ(Str(form), c.form) << U8(c.word);
    }
    __tnstrW form;
    // A regular past form is not in the list, so the lookup must answer false for it.
    EXPECT_FALSE(proc.LookupIrregular(u"walked", form));
}

}  // namespace

// The code-table manager over a folder of tables: which files are listed
// and under which names, what loads anyway, the index helpers, and folders
// with nothing to list.
#include "langproc/cconv_table_man.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "lp_test_util.h"

using lptest::ScratchDir;

namespace {

std::string Lines(int comments) {
    std::string text;
    for (int i = 0; i < comments; ++i) text += "# comment\n";
    return text;
}

std::vector<std::u16string> Texts(const tnstrW_vec& list) {
    std::vector<std::u16string> out;
    for (int i = 0; i < list.Count(); ++i) out.emplace_back(list.Text(i));
    return out;
}

TEST(CConvTableMan, ListsNamedTablesOnlyAndLoadsTheOthersByName) {
    ScratchDir dir;
    dir.Write("A.TXT", "# Name: Alpha\n0x41 0x3042\n");
    dir.Write("b.tbl", "; a table\n;Name: Beta\n");
    dir.Write("late.tbl", "0x41 0x61\n# Name: Late\n");                 // after the first mapping
    dir.Write("deep.txt", Lines(99) + "# Name: Deep\n");              // line 100
    dir.Write("edge.txt", Lines(98) + "# Name: Edge\n");              // line 99
    dir.Write("other.dat", "# Name: Other\n");
    dir.Write("noext", "# Name: None\n");
    dir.Write("nameless.txt", "# just a comment\n0x41 0x61\n");
    TCConvTableMan man(dir.FileW("").c_str());
    man.Refresh();
    EXPECT_EQ(Texts(man.fileNames), (std::vector<std::u16string>{u"A.TXT", u"b.tbl", u"edge.txt"}));
    EXPECT_EQ(Texts(man.displayNames), (std::vector<std::u16string>{u"Alpha", u"Beta", u"Edge"}));
    EXPECT_EQ(man.GetFileName(2).ToWideString(), u"edge.txt");
    EXPECT_TRUE(man.GetFileName(man.Count()).IsEmpty());
    EXPECT_EQ(man.IndexOfFile(u"EDGE.TXT"), 2);
    EXPECT_EQ(man.IndexOfFile(u"gone.txt"), 0) << "an unknown stored name falls back to the first";

    std::unique_ptr<TCCTable> late = man.LoadTable(u"late.tbl");
    ASSERT_NE(late, nullptr);
    EXPECT_EQ(late->Map(0x41), 0x61);
    EXPECT_EQ(late->Map(0x42), 0x42) << "unmapped codes map to themselves";
    std::unique_ptr<TCCTable> alpha = man.LoadTable(u"A.TXT");
    ASSERT_NE(alpha, nullptr);
    EXPECT_EQ(alpha->Map(0x41), 0x3042);
    EXPECT_EQ(man.LoadTable(u"gone.txt"), nullptr);
    // A manager without a folder loads a full path.
    std::unique_ptr<TCCTable> full = TCConvTableMan(u"").LoadTable(dir.FileW("A.TXT").c_str());
    ASSERT_NE(full, nullptr);
    EXPECT_EQ(full->GetName().ToWideString(), u"Alpha");

    // Listing appends to what the caller's lists hold.
    tnstrW_vec names, files;
    names.Add(u"kept");
    files.Add(u"kept.txt");
    man.ListTables(names, files);
    EXPECT_EQ(names.Count(), 4);
    EXPECT_EQ(files.Count(), 4);
}

TEST(CConvTableMan, EmptyAndMissingFoldersListNothingAndTheDefaultIsCopiedAtConstruction) {
    ScratchDir dir;
    for (const std::string& folder : {dir.path(), dir.File("missing")}) {
        TCConvTableMan man(__tnstrW(folder.c_str(), true).c_str());
        man.Refresh();
        EXPECT_EQ(man.Count(), 0) << folder;
        EXPECT_EQ(man.displayNames.Count(), 0);
    }
    const __tnstrW saved = DefaultCCTableFolder;
    dir.Write("t.txt", "# Name: T\n");
    DefaultCCTableFolder = dir.FileW("");
    TCConvTableMan man;
    DefaultCCTableFolder = u"/elsewhere/";
    man.Refresh();
    EXPECT_EQ(Texts(man.displayNames), std::vector<std::u16string>{u"T"}) << "later defaults do not reach it";
    EXPECT_EQ(man.Folder().view().back(), u'/');
    DefaultCCTableFolder = saved;
}

}  // namespace

namespace {

// Samples decoded with the generated CP932 table and with a small table of
// the test's own (a lead byte 0x81, a dropped code).
TEST(DecodeSample, DecodesLeadBytePairsDropsUnmappedCodesAndStopsAtALoneLead) {
    const __tnstrW saved = DefaultCCTableFolder;
    DefaultCCTableFolder = u"" QARN_BIN_DIR "/";
    // 日本語①～ in CP932.
    EXPECT_EQ(DecodeSample("\x93\xfa\x96\x7b\x8c\xea\x87\x40\x81\x60", u"CP932.TXT").ToWideString(), u"日本語①～");
    ScratchDir dir;
    dir.Write("t.tbl", "# Name: T\n0x8140 0x3000\n0x41 0x61\n0x42 0\n");
    DefaultCCTableFolder = dir.FileW("");
    struct Case {
        const char* text;
        std::u16string decoded;
    } cases[] = {
        {"A\x81\x40" "C", u"a\u3000C"},  // a pair, mapped and identity codes
        {"ABA", u"aa"},                   // 0x42 maps to 0: dropped
        {"A\x81", u"a"},                  // a lead byte before the end
        {"", u""},
    };
    for (const Case& c : cases) {
        const __tnstrW out = DecodeSample(c.text, u"t.tbl");
        EXPECT_EQ(out.ToWideString(), c.decoded) << c.text;
        EXPECT_LE(out.Length(), std::strlen(c.text)) << "at most one unit per byte";
    }
    EXPECT_TRUE(DecodeSample("A", u"missing.tbl").IsEmpty());
    DefaultCCTableFolder = saved;
}

}  // namespace

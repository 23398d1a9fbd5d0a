// A compressed distribution dictionary through the real qnconv32: it checks
// sound and converts to the same text as the dictionary it was made from; a
// damaged stored block fails the check and the conversion; the optimisation
// answers 9 and never touches it; and a journal left beside a distribution
// that nobody may write is left alone while the check reads the file.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "dictionary/compressed_distribution.h"
#include "tool_run.h"

namespace {

std::u16string Wide(const std::string& s) { return std::u16string(s.begin(), s.end()); }

TEST(DistributionTool, ChecksAndConvertsButNeverRewrites) {
    ToolFolder tool;
    std::string text;
    for (int i = 0; i < 800; ++i) text += "w" + std::to_string(10000 + i) + " /// entry " + std::to_string(i) + "\n";
    tool.Write("t.txt", text);
    ASSERT_EQ(tool.Run({"-c", "t.txt", "plain.dic"}).code, 0);
    ASSERT_EQ(MakeCompressedDistribution(Wide(tool.Path("plain.dic")).c_str(), Wide(tool.Path("dist.dic")).c_str()),
              0);
    const std::string sound = tool.Read("dist.dic");

    ToolResult k = tool.Run({"-k", "dist.dic"});
    EXPECT_EQ(k.code, 0) << k.out;
    ASSERT_EQ(tool.Run({"-c", "plain.dic", "plain.txt"}).code, 0);
    ToolResult c = tool.Run({"-c", "dist.dic", "dist.txt"});
    EXPECT_EQ(c.code, 0) << c.out << c.err;
    EXPECT_TRUE(tool.Read("dist.txt") == tool.Read("plain.txt"));
    ToolResult o = tool.Run({"-o", "dist.dic"});
    EXPECT_EQ(o.code, 1) << o.out;
    EXPECT_NE(o.out.find("Cannot open : dist.dic : 9"), std::string::npos) << o.out;
    EXPECT_TRUE(tool.Read("dist.dic") == sound);

    // The first stored block's compressed length, one short.
    std::string damaged = sound;
    DicHeader h;
    std::copy(sound.begin(), sound.begin() + DicHeader::kSize, h.bytes());
    const size_t data = h.DataAreaOffset();
    damaged[data + 6] = static_cast<char>(damaged[data + 6] - 1);
    tool.Write("dist.dic", damaged);
    k = tool.Run({"-k", "dist.dic"});
    EXPECT_EQ(k.code, 31) << k.out;
    EXPECT_NE(k.out.find("圧縮データブロックが壊れています"), std::string::npos) << k.out;
    unlink(tool.Path("bad.txt").c_str());
    c = tool.Run({"-c", "dist.dic", "bad.txt"});
    EXPECT_EQ(c.code, 1) << c.out << c.err;
    EXPECT_NE(access(tool.Path("bad.txt").c_str(), F_OK), 0) << "a failed conversion left its output";
    o = tool.Run({"-o", "dist.dic"});
    EXPECT_NE(o.out.find("Cannot open : dist.dic : 9"), std::string::npos) << o.out;
    EXPECT_TRUE(tool.Read("dist.dic") == damaged);

    // A journal that would cut the file back to its header, beside a
    // distribution only its owner may write.
    tool.Write("dist.dic", sound);
    std::string journal = "QARNJRN1";
    journal += std::string("\x00\x04\x00\x00\x00\x00\x00\x00", 8);
    tool.Write("dist.dic-journal", journal);
    ASSERT_EQ(chmod(tool.dir().c_str(), 0755), 0);
    ASSERT_EQ(chmod(tool.Path("dist.dic").c_str(), 0444), 0);
    k = tool.Run({"-k", "dist.dic"}, ToolRun{std::chrono::microseconds(-1), true});
    EXPECT_EQ(k.code, 0) << k.out << k.err;
    EXPECT_TRUE(tool.Read("dist.dic") == sound);
    EXPECT_TRUE(tool.Read("dist.dic-journal") == journal);
}

}  // namespace

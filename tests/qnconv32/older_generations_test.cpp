// The console tool binds no access library: dictionaries of the older
// generations (a generation-2, -3 and -4 file of the legacy image writer)
// are a type it does not support, named as such, and nothing is written.
#include <gtest/gtest.h>

#include <filesystem>

#include "qnapiw/legacy_image.h"
#include "tool_run.h"

namespace {

namespace li = legacy_image;

TEST(OlderGenerations, AreATypeTheConsoleToolDoesNotSupport) {
    ToolFolder tool;
    for (uint16_t version : {0x0200, 0x0300, 0x0400}) {
        SCOPED_TRACE(version);
        li::Layout l;
        l.version = version;
        l.unit_field = version == 0x0300 ? 16 : 1024;
        l.index_room = 100;
        l.blocks.push_back({{{"apple", li::Plain(0, "t-apple")}}, 1});
        const std::vector<uint8_t> image = li::Build(l);
        tool.Write("old.dic", std::string(image.begin(), image.end()));
        const ToolResult r = tool.Run({"-c", "old.dic:auto", "new.dic:qarn"});
        EXPECT_NE(r.code, 0);
        EXPECT_NE((r.out + r.err).find("対応していない辞書の種類です"), std::string::npos) << r.out << r.err;
        EXPECT_FALSE(std::filesystem::exists(tool.Path("new.dic")));
    }
}

}  // namespace

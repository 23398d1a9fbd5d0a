/*
 * Checks three lookups: a file's kind from its extension, the help page for a topic, and the next
 * word of a text that a dictionary group lacks. The help and word tests first build the files they
 * read in a fresh folder. The word test fills its dictionary and closes it before a group opens
 * the same file.
 */
#include "foundation/file_kinds.h"

#include <gtest/gtest.h>

#include "desktop/help.h"
#include "dictionary/dic_header.h"
#include "dictionary/japa.h"
#include "dictionary/qarn.h"
#include "foundation/folders.h"
#include "groups/multi_qarn.h"
#include "groups/unknown_words.h"
#include "platform/temp_home.h"

#include <filesystem>
#include <fstream>

namespace {

// An extension passed as second argument wins over the path's: a.bin with PNG gives 12. No
// extension and an unknown one both give 0.
TEST(FileKinds, ByExtensionIgnoringCase) {
    struct Case { const char16_t* path; const char16_t* ext; int kind; };
    for (const Case& c : {Case{u"a.JPEG", nullptr, 5}, Case{u"a.txt", nullptr, 1}, Case{u"a.cpp", nullptr, 1},
                          Case{u"a.Mp3", nullptr, 7}, Case{u"a.mpeg", nullptr, 11}, Case{u"a", nullptr, 0},
                          Case{u"a.lzh", nullptr, 128}, Case{u"a.bin", u"PNG", 12}, Case{u"a.xyz", nullptr, 0}})
        EXPECT_EQ(GetFileTypeByExtension(c.path, c.ext), c.kind) << __tnstrW(c.path).ToUtf8();
}

TEST(Help, TopicPagesFallBackToTheContents) {
    std::string bin = FreshFolder("helpbin");
    std::filesystem::create_directories(bin + "/help");
    SetProgramPath(Utf8ToU16(bin + "/qarnu").c_str());
    EXPECT_EQ(HelpPageFor(GetHelpFilePath(), kHelpContext, 5).ToUtf8(), "");  // no library at all
    std::ofstream(bin + "/help/index.html") << "i";
    std::ofstream(bin + "/help/5.html") << "5";
    EXPECT_EQ(HelpPageFor(GetHelpFilePath(), kHelpContext, 5).ToUtf8(), bin + "/help/5.html");
    // There is no 6.html, so the contents page stands in.
    EXPECT_EQ(HelpPageFor(GetHelpFilePath(), kHelpContext, 6).ToUtf8(), bin + "/help/index.html");
    EXPECT_EQ(HelpPageFor(GetHelpFilePath(), kHelpKey, 0).ToUtf8(), bin + "/help/index.html");
    // An unknown command gets no page, though index.html exists by now.
    EXPECT_EQ(HelpPageFor(GetHelpFilePath(), 99, 0).ToUtf8(), "");
}

TEST(UnknownWords, SkipsKnownWordsNumbersAndSeparators) {
    std::string dir = FreshFolder("unknown");
    std::u16string path = Utf8ToU16(dir + "/w.dic");
    {
        Qarn q;
        ASSERT_EQ(q.Create(path.c_str(), u"T", 0, DicHeader::kTypeKeyCoding, 0), 0);
        q.Close();
        ASSERT_EQ(q.Open(path.c_str(), QarnBase::kReadWrite), 0);
        for (const char16_t* w : {u"apple", u"pear"}) {
            Japa e;
            e.translation = u"x";
            ASSERT_EQ(q.Record(w, &e, true), 0);
        }
        q.Close();
    }
    MultiQarn group;
    ASSERT_EQ(group.Open(-1, path.c_str(), nullptr, nullptr, nullptr, 0, nullptr), 0);
    const char16_t* text = u"apple 42nd, banana pear kiwi";
    // pos carries the place reached into the next call, so it is set only once. The search passes
    // over 42nd, then finds banana at 12 and kiwi at 24.
    int pos = 0, length = 0;
    EXPECT_EQ(FindNextUnknownWord(&group, 0, text, &pos, &length), 12);
    EXPECT_EQ(length, 6);
    EXPECT_EQ(FindNextUnknownWord(&group, 0, text, &pos, &length), 24);
    EXPECT_EQ(length, 4);
    EXPECT_EQ(FindNextUnknownWord(&group, 0, text, &pos, &length), -1);
    EXPECT_EQ(MatchDictionaryWord(&group, u"pear", 0, nullptr), 4);
    group.CloseAll();
}

}  // namespace

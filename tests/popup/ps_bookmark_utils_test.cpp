/*
 * Tests how a path inside the Dropbox folder is turned into a portable "dbx:" form and back, and
 * how that folder is found. The conversion works on a folder passed to the constructor; the lookup
 * reads info.json under the home folder and falls back to the DropboxPath variable. The shared
 * instance has to be reset whenever those sources change.
 */
#include "popup/ps_bookmark_utils.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include "foundation/strings.h"
#include "platform/temp_home.h"

namespace {

// One row is checked in both directions, so `portable` must lead back to exactly `full`.
struct PathCase {
    const char16_t* folder;
    const char16_t* full;
    const char16_t* portable;
};

// A trailing slash of the folder isn't part of the replaced prefix: with and without it the
// portable path starts with "dbx:/".
TEST(PortablePaths, TurnIntoDbxFormAndBack) {
    const PathCase cases[] = {
        {u"/home/u1/Dropbox", u"/home/u1/Dropbox/notes/a.txt", u"dbx:/notes/a.txt"},
        {u"/home/u1/Dropbox/", u"/home/u1/Dropbox/x.txt", u"dbx:/x.txt"},
        // No separator is required after the folder.
        {u"/home/u1/Dropbox", u"/home/u1/DropboxOld/b.txt", u"dbx:Old/b.txt"},
        // Letter case counts.
        {u"/home/u1/Dropbox", u"/home/u1/dropbox/A.txt", u"/home/u1/dropbox/A.txt"},
        {u"", u"/home/u1/Dropbox/a.txt", u"/home/u1/Dropbox/a.txt"},
    };
    for (const PathCase& c : cases) {
        const TPSBookmarkUtils utils(c.folder);
        EXPECT_EQ(utils.ToDbxPath(c.full), c.portable) << U16ToUtf8(c.full);
        EXPECT_EQ(utils.ToFullPath(c.portable), c.full) << U16ToUtf8(c.portable);
    }
    const TPSBookmarkUtils utils(u"/home/u1/Dropbox");
    EXPECT_EQ(utils.ToFullPath(u"DBX:/a.txt"), u"DBX:/a.txt");
    // Without a folder the prefix is still taken off, although ToDbxPath then leaves a path as it
    // is.
    EXPECT_EQ(TPSBookmarkUtils(u"").ToFullPath(u"dbx:/a.txt"), u"/a.txt");
}

// An entry without a path passes the choice on to business. A path that isn't a string, or a
// document that isn't an object, gives an empty folder.
TEST(DropboxInfo, PersonalFirstThenBusiness) {
    const std::pair<const char*, const char16_t*> cases[] = {
        {R"({"personal":{"path":"/p"},"business":{"path":"/b"}})", u"/p"},
        {R"({"personal":{"host":1},"business":{"path":"/b"}})", u"/b"},
        {R"({"personal":{"path":""}})", u""},
        {R"({"personal":{"path":7}})", u""},
        {R"(["personal"])", u""},
        {R"({"personal":{"path":"/caf\u00e9"}})", u"/café"},
    };
    for (auto [json, folder] : cases) EXPECT_EQ(ParseDropboxInfo(json), folder) << json;
    std::string error;
    EXPECT_EQ(ParseDropboxInfo("{not json", &error), u"");
    EXPECT_FALSE(error.empty());
}

TEST(DropboxInfo, TheHomeFileComesBeforeTheEnvironment) {
    const std::string home = FreshFolder("dbx_home");
    const char* old_home = std::getenv("HOME");
    // Copied at once, because the pointer from getenv may not survive the setenv below.
    const std::string saved = old_home ? old_home : "";
    ::setenv("HOME", home.c_str(), 1);
    ::setenv("DropboxPath", "/data/DB", 1);
    EXPECT_EQ(FindDropboxFolder(), u"/data/DB");
    std::filesystem::create_directories(home + "/.dropbox");
    // An empty path in the file lets the environment answer.
    std::ofstream(home + "/.dropbox/info.json") << R"({"personal":{"path":""}})";
    EXPECT_EQ(FindDropboxFolder(), u"/data/DB");
    // Opening truncates the file, and the temporary stream closes it before the lookup reads it.
    std::ofstream(home + "/.dropbox/info.json") << R"({"business":{"path":"/work/Box"}})";
    TPSBookmarkUtils::ResetInstance();
    EXPECT_EQ(TPSBookmarkUtils::Instance().ToDbxPath(u"/work/Box/n.txt"), u"dbx:/n.txt");
    ::unsetenv("DropboxPath");
    ::setenv("HOME", saved.c_str(), 1);
    // Keeps /work/Box from reaching later tests through the shared instance.
    TPSBookmarkUtils::ResetInstance();
}

}  // namespace

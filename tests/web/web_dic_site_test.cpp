/*
 * Exercises the loading of web-dictionary plug-ins from a user's folder, the choice of a site for
 * a dictionary file, and the requests a site passes to its plug-in. Each test fills a folder of
 * its own with plug-in copies under chosen names and modes, then loads a list from it. Load
 * answers the number of sites, not of libraries: one basic plug-in gives two. The folder setting
 * and the shared list outlive a test, so the fixture renews both before each body runs.
 */
#include "web/web_dic_site.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "foundation/dic_access_lock.h"
#include "web_test_env.h"

namespace fs = std::filesystem;

namespace {

const std::string kBasic = std::string(QARN_WEB_PLUGIN_DIR) + "/libqarnwd_table_basic.so";
const std::string kEx = std::string(QARN_WEB_PLUGIN_DIR) + "/libqarnwd_table_ex.so";

// A web-dictionary folder of the user's own (mode 0700) with copies of the
// table plug-in.
class WebDicFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = TempHome::Root() + "/swd-" + ::testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::remove_all(folder_);
        fs::create_directory(folder_);
        ::chmod(folder_.c_str(), 0700);
        SetWebDicFolder(Utf8ToU16(folder_));
        DiscardWebDicSites();
    }
    void TearDown() override {
        ::unsetenv("QARN_TEST_WD_SITES");
        DiscardWebDicSites();
    }
    // The mode is set after the copy because copying brings the source's permissions along; chmod
    // also ignores the umask, so 0720 arrives as exactly that.
    std::string Put(const std::string& library, const std::string& name, mode_t mode = 0700) {
        const std::string path = folder_ + "/" + name;
        fs::copy_file(library, path, fs::copy_options::overwrite_existing);
        ::chmod(path.c_str(), mode);
        return path;
    }
    std::vector<std::u16string> Names(const TWebDicSite& sites) {
        std::vector<std::u16string> out;
        for (int i = 0; i < sites.Count(); ++i) out.push_back(sites.Site(i)->Name());
        return out;
    }
    std::string folder_;
};

TEST_F(WebDicFolderTest, LoadsOnlyTheUsersOwnUnwritableLibFiles) {
    Put(kBasic, "libgood.so");
    Put(kBasic, "libgroupw.so", 0720);
    Put(kBasic, "libotherw.so", 0702);
    Put(kBasic, "notalib.so");
    Put(kBasic, "libwrongext.so.1");
    // The link points to a library that does load, so its refusal comes from being a link and not
    // from its target.
    fs::create_symlink(folder_ + "/libgood.so", folder_ + "/liblink.so");
    TWebDicSite sites;
    EXPECT_EQ(sites.Load(), 2);
    EXPECT_EQ(Names(sites), (std::vector<std::u16string>{u"tabledic", u"tablemore"}));
    // A map sorts the refusals by file name, so the order in which the folder was read does not
    // matter. notalib.so and libwrongext.so.1 are absent: a name that does not fit is passed over
    // without a refusal.
    std::map<std::string, WebDicRefusal> refused(sites.Refused().begin(), sites.Refused().end());
    EXPECT_EQ(refused, (std::map<std::string, WebDicRefusal>{{"libgroupw.so", WebDicRefusal::kWritableByOthers},
                                                             {"liblink.so", WebDicRefusal::kNotRegular},
                                                             {"libotherw.so", WebDicRefusal::kWritableByOthers}}));
}

TEST_F(WebDicFolderTest, AFolderOthersMayWriteLoadsNothing) {
    Put(kBasic, "libgood.so");
    ::chmod(folder_.c_str(), 0777);
    TWebDicSite sites;
    EXPECT_EQ(sites.Load(), 0);
    EXPECT_EQ(CheckWebDicFolder(folder_), WebDicRefusal::kFolderUnsafe);
    ::chmod(folder_.c_str(), 0700);
    EXPECT_EQ(CheckWebDicFolder(folder_), WebDicRefusal::kNone);
}

TEST_F(WebDicFolderTest, AtMostAHundredSitesFromOneFolder) {
    ::setenv("QARN_TEST_WD_SITES", "70", 1);
    Put(kBasic, "liba.so");
    Put(kEx, "libb.so");
    TWebDicSite sites;
    EXPECT_EQ(sites.Load(), kMaxWebDicSites);
    // Two libraries offer 70 sites each. The first fills indexes 0 to 69, so index 99 is number 99
    // - 70 = 29 of the second, whose last 40 are dropped.
    EXPECT_EQ(sites.Site(99)->Name(), u"site29");
}

TEST_F(WebDicFolderTest, FindSiteMatchesTheFileNamePartOnly) {
    Put(kBasic, "libgood.so");
    TWebDicSite sites;
    sites.Load();
    EXPECT_EQ(sites.FindSite(u"/dics/my-tablemore.dic"), sites.Site(1));
    EXPECT_EQ(sites.FindSite(u"/tabledic/other.dic"), nullptr);
    int configure = -1;
    EXPECT_TRUE(sites.HasSettings(u"/x/tabledic.dic", &configure));
    EXPECT_EQ(configure, 1);
    EXPECT_TRUE(sites.Site(0)->Configure(nullptr, 0));
    EXPECT_FALSE(sites.HasSettings(u"/x/none.dic", &configure));
    // A miss also writes the flag: the 1 left by the hit above becomes 0.
    EXPECT_EQ(configure, 0);
}

// The answers through the plug-in: found, none, longer than the first
// buffer, past the cap, an error with the plug-in's own message, and the
// extended request when the library has it.
TEST_F(WebDicFolderTest, RequestsAnswerErrorAndCapTheAnswer) {
    Put(kEx, "libex.so");
    TWebDicSite sites;
    ASSERT_EQ(sites.Load(), 2);
    TWebDicInfo* site = sites.Site(0);
    std::u16string answer, error;
    EXPECT_EQ(site->Request(u"apple", u"", 0, &answer, &error), 1);
    // Only the first three characters are compared, because the plug-in adds a running number to
    // this answer.
    EXPECT_EQ(answer.substr(0, 3), u"りんご");
    EXPECT_EQ(site->Request(u"pear", u"", 0, &answer, &error), 0);
    EXPECT_EQ(site->Request(u"long", u"", 0, &answer, &error), 1);
    EXPECT_EQ(answer, std::u16string(10000, u'x'));
    EXPECT_EQ(site->Request(u"huge", u"", 0, &answer, &error), -1);
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(site->Request(u"fail", u"", 0, &answer, &error), -1);
    EXPECT_EQ(error, u"table failure 5");
    EXPECT_EQ(site->Request(u"echo", u"second", 7, &answer, &error), 1);
    EXPECT_EQ(answer, u"echo|second|7");
}

TEST_F(WebDicFolderTest, TheSharedListIsLoadedOnceUntilDiscarded) {
    Put(kBasic, "libgood.so");
    std::shared_ptr<TWebDicSite> first = SharedWebDicSites();
    EXPECT_EQ(first->Count(), 2);
    // With the file gone a fresh scan would find 0 sites, so getting the same pointer again proves
    // that the folder was not read a second time.
    fs::remove(folder_ + "/libgood.so");
    EXPECT_EQ(SharedWebDicSites(), first);
    DiscardWebDicSites();
    EXPECT_EQ(SharedWebDicSites()->Count(), 0);
    EXPECT_EQ(first->Site(0)->Name(), u"tabledic");  // a holder keeps its list
}

}  // namespace

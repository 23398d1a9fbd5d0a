/*
 * Points HOME at a prepared folder and checks that GetSpecialFolder turns folder ids into paths
 * ending in a slash, or into an empty string for a missing folder or unknown id.
 */
#include "settings/special_folders.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>

namespace {

TEST(SpecialFolders, ClassicIdsMapToTheXdgFolders) {
    std::string home = ::testing::TempDir() + "special-home";
    std::filesystem::create_directories(home + "/.config");
    std::filesystem::create_directories(home + "/Musik");
    std::filesystem::create_directories(home + "/.cache");
    std::ofstream(home + "/.config/user-dirs.dirs") << "XDG_MUSIC_DIR=\"$HOME/Musik\"\n";
    // Copied into a string because setenv may invalidate the pointer that getenv returned.
    std::string old_home = ::getenv("HOME") ? ::getenv("HOME") : "";
    ::setenv("HOME", home.c_str(), 1);
    ::unsetenv("XDG_CONFIG_HOME");
    ::unsetenv("XDG_CACHE_HOME");
    ::unsetenv("XDG_MUSIC_DIR");
    // The name Musik comes from the user-dirs.dirs file written above.
    EXPECT_EQ(GetSpecialFolder(kCsidlMyMusic).ToUtf8(), home + "/Musik/");
    EXPECT_EQ(GetSpecialFolder(kCsidlAppData).ToUtf8(), home + "/.config/");
    EXPECT_EQ(GetSpecialFolder(kCsidlInternetCache).ToUtf8(), home + "/.cache/");
    EXPECT_EQ(GetSpecialFolder(kCsidlMyVideo).ToUtf8(), "");  // not there: not created
    EXPECT_EQ(GetSpecialFolder(0x7777).ToUtf8(), "");
    ::setenv("HOME", old_home.c_str(), 1);
}

}  // namespace

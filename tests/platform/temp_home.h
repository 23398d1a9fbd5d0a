// TempHome: a private folder for one test program that stands in for the
// user's home. XDG_CONFIG_HOME, XDG_RUNTIME_DIR, XDG_DOCUMENTS_DIR, TMPDIR and
// HOME all point into it, so no test ever touches the real user's settings.
// Registered once per test program as a gtest Environment.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

class TempHome : public ::testing::Environment {
public:
    void SetUp() override {
        char pattern[] = "/tmp/qarn-test-XXXXXX";
        char* made = ::mkdtemp(pattern);
        ASSERT_NE(made, nullptr);
        root_ = made;
        for (const char* sub : {"/config", "/runtime", "/Documents", "/tmp"}) {
            ::mkdir((root_ + sub).c_str(), 0700);
        }
        ::setenv("HOME", root_.c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (root_ + "/config").c_str(), 1);
        ::setenv("XDG_RUNTIME_DIR", (root_ + "/runtime").c_str(), 1);
        ::setenv("XDG_DOCUMENTS_DIR", (root_ + "/Documents").c_str(), 1);
        ::setenv("TMPDIR", (root_ + "/tmp").c_str(), 1);
        Root() = root_;
    }
    void TearDown() override {
        std::error_code ec;
        std::filesystem::remove_all(root_, ec);
    }
    // The folder of the running test program's home.
    static std::string& Root() {
        static std::string root;
        return root;
    }

private:
    std::string root_;
};

// A fresh sub-folder of the test home for one test.
inline std::string FreshFolder(const std::string& name) {
    std::string dir = TempHome::Root() + "/" + name;
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    std::filesystem::create_directories(dir);
    return dir;
}

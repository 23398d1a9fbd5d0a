// TempHome: a private folder for one test program that stands in for the
// user's home. XDG_CONFIG_HOME, XDG_DATA_HOME, XDG_RUNTIME_DIR,
// XDG_DOCUMENTS_DIR, TMPDIR and HOME all point into it, so no test ever touches the real user's settings.
// Registered once per test program as a gtest Environment. Also small
// helpers for files and forked children shared by these tests.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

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
        ::setenv("XDG_DATA_HOME", (root_ + "/data").c_str(), 1);  // made when first needed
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
// Opens the way to `path` for other users (search on each folder above it,
// the socket itself writable) and puts the modes back when it goes: for the
// tests that run a peer as another user.
class PathOpenedForOthers {
public:
    explicit PathOpenedForOthers(const std::string& path) {
        for (std::filesystem::path p = path; p != p.root_path(); p = p.parent_path()) {
            struct stat st;
            if (stat(p.c_str(), &st) != 0) continue;
            saved_.push_back({p.string(), st.st_mode & 07777});
            chmod(p.c_str(), S_ISSOCK(st.st_mode) ? 0777 : (st.st_mode | 0755));
        }
    }
    ~PathOpenedForOthers() {
        for (auto& [p, mode] : saved_) chmod(p.c_str(), mode);
    }
    PathOpenedForOthers(const PathOpenedForOthers&) = delete;
    PathOpenedForOthers& operator=(const PathOpenedForOthers&) = delete;

private:
    std::vector<std::pair<std::string, mode_t>> saved_;
};

inline std::string FreshFolder(const std::string& name) {
    std::string dir = TempHome::Root() + "/" + name;
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    std::filesystem::create_directories(dir);
    return dir;
}

// Runs `body(i)` in `count` forked processes at once; each child exits with
// body's answer (0 for success). True when every child ended with 0.
inline bool RunInChildren(int count, const std::function<int(int)>& body) {
    std::vector<pid_t> kids;
    for (int i = 0; i < count; ++i) {
        pid_t pid = ::fork();
        if (pid < 0) return false;
        if (pid == 0) ::_exit(body(i));
        kids.push_back(pid);
    }
    bool ok = true;
    for (pid_t pid : kids) {
        int status = 0;
        ok = ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0 && ok;
    }
    return ok;
}

inline std::vector<uint8_t> ReadFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

inline void WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline void WriteFileBytes(const std::string& path, const std::string& bytes) {
    WriteFileBytes(path, std::vector<uint8_t>(bytes.begin(), bytes.end()));
}

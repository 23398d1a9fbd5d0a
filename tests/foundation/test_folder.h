// TestFolder: a fresh folder under /tmp for one test, removed afterwards.
// It can also stand in for the user's runtime folder, so that the private
// temporary folder (logs, temporary files) of the code under test lies
// inside it.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "foundation/strings.h"

class TestFolder {
public:
    TestFolder() {
        char pattern[] = "/tmp/qarn-f-XXXXXX";
        const char* made = ::mkdtemp(pattern);
        if (made) path_ = made;
    }
    ~TestFolder() {
        if (!old_runtime_.empty()) ::setenv("XDG_RUNTIME_DIR", old_runtime_.c_str(), 1);
        else if (runtime_set_) ::unsetenv("XDG_RUNTIME_DIR");
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    TestFolder(const TestFolder&) = delete;
    TestFolder& operator=(const TestFolder&) = delete;

    const std::string& Path() const { return path_; }
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }
    __tnstrW Wide(const std::string& name = "") const {
        return __tnstrW(Utf8ToU16(name.empty() ? path_ : path_ + "/" + name));
    }

    // Makes XDG_RUNTIME_DIR point here for the lifetime of the object.
    void UseAsRuntimeFolder() {
        if (const char* old = ::getenv("XDG_RUNTIME_DIR")) old_runtime_ = old;
        runtime_set_ = true;
        ::setenv("XDG_RUNTIME_DIR", path_.c_str(), 1);
    }

    void WriteFile(const std::string& name, const std::string& bytes) const {
        std::filesystem::create_directories(std::filesystem::path(*this / name).parent_path());
        std::ofstream(*this / name, std::ios::binary) << bytes;
    }
    std::string ReadFile(const std::string& name) const {
        std::ifstream in(*this / name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

private:
    std::string path_;
    std::string old_runtime_;
    bool runtime_set_ = false;
};

inline std::string U8(const char16_t* s) { return U16ToUtf8(s ? s : u""); }
inline std::string U8(const __tnstrW& s) { return U16ToUtf8(s.view()); }

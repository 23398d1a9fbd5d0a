// A private folder for the file tests of one test program, removed at exit,
// and small helpers to put bytes into files and read them back.
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "foundation/strings.h"

class ScratchFolder {
public:
    static const std::string& Path() {
        static ScratchFolder folder;
        return folder.path_;
    }
    // A path inside the folder, as UTF-16 for the file classes.
    static __tnstrW File(const std::string& leaf) { return __tnstrW((Path() + "/" + leaf).c_str(), true); }
    static std::string FileUtf8(const std::string& leaf) { return Path() + "/" + leaf; }

private:
    ScratchFolder() {
        char pattern[] = "/tmp/qarn-files-XXXXXX";
        const char* made = mkdtemp(pattern);
        path_ = made ? made : "/tmp";
    }
    ~ScratchFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    std::string path_;
};

inline void PutBytes(const std::string& leaf, const std::string& bytes) {
    std::ofstream out(ScratchFolder::FileUtf8(leaf), std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::string GetBytes(const std::string& leaf) {
    std::ifstream in(ScratchFolder::FileUtf8(leaf), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

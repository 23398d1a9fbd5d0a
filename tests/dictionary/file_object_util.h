// Helpers of the file-object and OLE-object tests: a generator of stored
// forms as the older builds wrote them (byte by byte, nothing of the
// classes under test), the object makers switched on for one test, and a
// private temporary folder per test.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "dictionary/dic_bytes.h"
#include "dictionary/jlink.h"
#include "dictionary/jlink_file.h"
#include "dictionary/linked_file_path.h"
#include "foundation/encodings.h"
#include "foundation/strings.h"

inline std::vector<uint8_t> Bocu(const std::u16string& text) {
    std::vector<uint8_t> out(3 * text.size() + 1);
    int n = text.empty() ? 0 : Bocu1Encode(text.c_str(), text.c_str() + text.size(), out.data());
    out.resize(static_cast<size_t>(n));
    return out;
}

// The stored form of a file link (kind 2) or an embedded file (kind 5):
// identifier, title, a header of `header_length` bytes (zoom in its bytes
// 2 to 5 when it has them, `extra` after), the name and `bytes`.
inline std::vector<uint8_t> FileForm(uint32_t id, const std::u16string& title, uint16_t header_length, int zoom_x,
                                     int zoom_y, const std::u16string& name, const std::string& bytes = {}) {
    std::vector<uint8_t> f(4);
    WriteLE32(f.data(), id);
    for (uint8_t b : Bocu(title)) f.push_back(b);
    f.push_back(0);
    std::vector<uint8_t> header(header_length, 0xA5);
    WriteLE16(header.data(), header_length);
    if (header_length >= 6) {
        WriteLE16(header.data() + 2, static_cast<uint16_t>(zoom_x));
        WriteLE16(header.data() + 4, static_cast<uint16_t>(zoom_y));
    }
    f.insert(f.end(), header.begin(), header.end());
    for (uint8_t b : Bocu(name)) f.push_back(b);
    f.push_back(0);
    f.insert(f.end(), bytes.begin(), bytes.end());
    return f;
}

// The stored form of an OLE object with a header of `header_length` bytes.
inline std::vector<uint8_t> OleForm(uint32_t id, const std::u16string& title, uint16_t header_length,
                                    const std::u16string& class_name, uint32_t data_word, const std::string& data) {
    std::vector<uint8_t> f(4);
    WriteLE32(f.data(), id);
    for (uint8_t b : Bocu(title)) f.push_back(b);
    f.push_back(0);
    // Every form made here has at least the 80 bytes the fields need.
    std::vector<uint8_t> header(std::max<size_t>(header_length, 80), 0);
    WriteLE16(header.data(), header_length);
    for (size_t i = 0; i < class_name.size() && i < 17; ++i) WriteLE16(header.data() + 2 + 2 * i, class_name[i]);
    WriteLE32(header.data() + 44, data_word);
    for (int i = 0; i < 4; ++i) WriteLE32(header.data() + 56 + 4 * i, static_cast<uint32_t>(10 * (i + 1)));
    WriteLE32(header.data() + 72, 3);
    WriteLE16(header.data() + 76, 150);
    WriteLE16(header.data() + 78, 80);
    for (size_t i = 80; i < header_length; ++i) header[i] = 0x5A;
    f.insert(f.end(), header.begin(), header.end());
    f.insert(f.end(), data.begin(), data.end());
    return f;
}

inline std::vector<uint8_t> Written(JLink& link) {
    std::vector<uint8_t> out(link.GetStoredSize());
    uint8_t* end = link.WriteStored(out.data(), static_cast<uint32_t>(out.size()));
    if (!end) return {};
    out.resize(static_cast<size_t>(end - out.data()));
    return out;
}

// The makers of kinds 1, 2 and 5 for one test; the older build's state (no
// maker: every such object a JLUFO) comes back afterwards.
class ObjectMakers {
public:
    ObjectMakers() { RegisterFileObjectMakers(); }
    ~ObjectMakers() { Unregister(); }
    static void Unregister() {
        for (uint8_t kind : {1, 2, 5}) RegisterLinkMaker(kind, nullptr);
    }
};

// A dictionary stand-in that counts identifiers and finds linked files in
// one folder of its own (as if its file lay there).
class FolderOwner : public DicOwner {
public:
    explicit FolderOwner(std::string folder = {}, std::string link_folder = {})
        : folder_(std::move(folder)), link_folder_(std::move(link_folder)) {}
    uint32_t IncModifyCount() override { return counter++; }
    bool FindLinkedFile(const char16_t* name, uint32_t flags, __tnstrW& out) override;
    bool IsReadOnly() const override { return read_only; }
    uint64_t RecordRoom() const override { return room; }
    uint32_t counter = 100;
    bool read_only = false;
    uint64_t room = kDefaultRecordRoom;

private:
    std::string folder_;
    std::string link_folder_;
};

// Points the private temporary folder at a fresh folder for one test.
class PrivateTemp {
public:
    PrivateTemp() {
        char pattern[] = "/tmp/qarn-files-XXXXXX";
        root_ = mkdtemp(pattern);
        const char* old = getenv("XDG_RUNTIME_DIR");
        had_ = old != nullptr;
        if (old) old_ = old;
        setenv("XDG_RUNTIME_DIR", root_.c_str(), 1);
    }
    ~PrivateTemp() {
        if (had_)
            setenv("XDG_RUNTIME_DIR", old_.c_str(), 1);
        else
            unsetenv("XDG_RUNTIME_DIR");
        std::error_code ec;
        std::filesystem::remove_all(root_, ec);
    }
    // The private folder itself ("<root>/qarn").
    std::string Folder() const { return root_ + "/qarn"; }
    // The names left in the private folder.
    std::vector<std::string> Left() const {
        std::vector<std::string> names;
        std::error_code ec;
        for (const auto& e : std::filesystem::directory_iterator(Folder(), ec)) names.push_back(e.path().filename());
        return names;
    }
    const std::string& root() const { return root_; }

private:
    std::string root_;
    std::string old_;
    bool had_ = false;
};

inline void WriteFile(const std::string& path, const std::string& bytes) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

inline std::u16string U16(const std::string& s) { return Utf8ToU16(s); }

inline bool FolderOwner::FindLinkedFile(const char16_t* name, uint32_t flags, __tnstrW& out) {
    const std::u16string file = folder_.empty() ? std::u16string() : U16(folder_ + "/words.dic");
    return FindLinkedFileIn(name, folder_.empty() ? nullptr : file.c_str(),
                            link_folder_.empty() ? nullptr : U16(link_folder_).c_str(), flags, out);
}

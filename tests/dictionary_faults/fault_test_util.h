// Shared pieces of the fault tables: a sample dictionary on disk with the
// byte offsets of its areas, file images in and out, and a time bound that
// ends the test process when one case hangs.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "dictionary/dic_bytes.h"
#include "dictionary/dic_header.h"
#include "dictionary_walk.h"
#include "sample_dictionary.h"

inline std::vector<uint8_t> ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
inline void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A hung case ends the whole test binary with SIGALRM: the run fails and
// names the test that was running.
class TimeBound {
public:
    explicit TimeBound(unsigned seconds) { alarm(seconds); }
    ~TimeBound() { alarm(0); }
};

// In memory where the system has a memory file system: the tables flush
// the disk thousands of times, and what they test does not need a disk.
class ScratchFolder {
public:
    ScratchFolder() {
        std::error_code ec;
        std::filesystem::path base =
            std::filesystem::is_directory("/dev/shm", ec) && access("/dev/shm", W_OK) == 0
                ? std::filesystem::path("/dev/shm")
                : std::filesystem::temp_directory_path();
        std::string tmpl = (base / "qarn-faults-XXXXXX").string();
        std::vector<char> buf(tmpl.begin(), tmpl.end());
        buf.push_back(0);
        path_ = mkdtemp(buf.data());
    }
    ~ScratchFolder() { std::filesystem::remove_all(path_); }
    std::string File(const char* name) const { return path_ + "/" + name; }
    static std::u16string Wide(const std::string& s) { return std::u16string(s.begin(), s.end()); }

private:
    std::string path_;
};

// The sample file, its entries as the walk reads them, and where its areas
// and blocks start.
struct SampleImage {
    std::vector<uint8_t> bytes;
    std::vector<WalkedRecord> records;
    uint64_t ext_start = 0, index_start = 0, data_start = 0;
    uint32_t block_size = 0;
    std::vector<uint32_t> index_blocks;  // block number of each index entry
    std::vector<uint32_t> index_entry_offsets;  // file offset of each index entry
    uint32_t first_free = 0;

    uint64_t BlockOffset(uint32_t block) const { return data_start + uint64_t{block} * block_size; }
    uint16_t CountWord(uint32_t block) const { return ReadLE16(bytes.data() + BlockOffset(block)); }
    uint32_t BlockBytes(uint32_t block) const {
        uint32_t n = CountWord(block) & 0x7FFF;
        return (n ? n : 1) * block_size;
    }
};

inline SampleImage MakeSampleImage(const ScratchFolder& dir, const SampleOptions& options = SampleOptions()) {
    SampleImage s;
    std::string path = dir.File("sample.dic");
    std::vector<SampleEntry> entries;
    EXPECT_EQ(WriteSampleDictionary(ScratchFolder::Wide(path).c_str(), options, &entries), 0);
    s.bytes = ReadBytes(path);
    for (const SampleEntry& e : entries) s.records.push_back({e.key, e.translation, e.example, e.object ? 1 : 0});
    DicHeader h;
    std::copy(s.bytes.begin(), s.bytes.begin() + DicHeader::kSize, h.bytes());
    s.ext_start = h.HeaderSize();
    s.index_start = h.IndexAreaOffset();
    s.data_start = h.DataAreaOffset();
    s.block_size = h.BlockSize();
    s.first_free = static_cast<uint32_t>(h.FirstFree());
    const uint8_t* p = s.bytes.data() + s.index_start;
    for (uint32_t i = 0; i < h.IndexEntries(); ++i) {
        s.index_entry_offsets.push_back(static_cast<uint32_t>(p - s.bytes.data()));
        s.index_blocks.push_back(ReadLE16(p));
        p += 2 + KeyLen(p + 2) + 1;
    }
    return s;
}

// Erasing (directly, or as the first step of a rename) the first record of a
// data block whose following record is damaged: the erase must see the
// damage before it moves a byte, answer 31 and leave the file as it was.
// A shared-prefix count that passes the erased record's key once made the
// takeover of its key bytes run backwards and clear memory far past the
// block.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "fault_test_util.h"
#include "dictionary/qarn.h"
#include "foundation/debug_trace.h"

namespace {

// The first record of index entry 1's block and the record after it.
struct Pair {
    std::string first_key;
    uint64_t second;  // file offset of the second record's head
};

Pair FirstPair(const SampleImage& s) {
    const uint64_t first = s.BlockOffset(s.index_blocks[1]) + 2;
    const auto* key = reinterpret_cast<const char*>(s.bytes.data() + first + 4);
    return {key, first + 4 + ReadLE16(s.bytes.data() + first)};
}

struct EditDamage {
    const char* what;
    std::function<void(std::vector<uint8_t>&, uint64_t second)> apply;
};

TEST(DamagedEdits, AnEraseOfADamagedBlockAnswers31AndChangesNothing) {
    SetDebugTraceSink(nullptr);
    ScratchFolder dir;
    SampleImage s = MakeSampleImage(dir);
    const Pair pair = FirstPair(s);
    ASSERT_FALSE(pair.first_key.empty());
    const EditDamage damages[] = {
        // Past the erased record's key, short of the 1024-byte bound.
        {"prefix count past the key before it", [](auto& b, uint64_t at) { b[at + 2] = 200; }},
        // The head reads, the key has no end: the block's later records
        // must not be cut off as if the block ended there.
        {"key suffix without its NUL",
         [](auto& b, uint64_t at) {
             const uint32_t n = ReadLE16(b.data() + at);
             std::fill(b.begin() + static_cast<long>(at + 4), b.begin() + static_cast<long>(at + 4 + n), 'k');
         }},
    };
    struct Edit {
        const char* what;
        std::function<int(Qarn&, const uint8_t*)> run;
    };
    const Edit edits[] = {
        {"erase", [](Qarn& q, const uint8_t* key) { return q.EraseKey(key); }},
        {"rename",
         [](Qarn& q, const uint8_t* key) { return q.RenameKey(key, reinterpret_cast<const uint8_t*>("zzz"), 3); }},
    };
    const std::string path = dir.File("edit.dic");
    for (const EditDamage& d : damages) {
        for (const Edit& e : edits) {
            SCOPED_TRACE(std::string(d.what) + ", " + e.what);
            std::vector<uint8_t> bytes = s.bytes;
            d.apply(bytes, pair.second);
            WriteBytes(path, bytes);
            {
                TimeBound bound(20);
                Qarn q;
                ASSERT_EQ(q.Open(ScratchFolder::Wide(path).c_str(), QarnBase::kReadWrite), 0) << q.error();
                EXPECT_EQ(e.run(q, reinterpret_cast<const uint8_t*>(pair.first_key.c_str())), -1);
                EXPECT_EQ(q.error(), 31);
                q.Close();
            }
            EXPECT_TRUE(ReadBytes(path) == bytes) << "the failed edit changed the file";
        }
    }
}

}  // namespace

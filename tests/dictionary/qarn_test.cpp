/*
 * Exercises Qarn, a dictionary held in one file, by creating, editing, closing and reopening it
 * and comparing results, error numbers and sometimes the raw bytes. The tests share a fixture with
 * a temporary folder and a helper that leaves an empty, closed dictionary there. Some work on a
 * Qarn of their own, others on counted objects from CreateQarn, where every Close and Release has
 * to be matched. Damage is made by writing over the file, by leaving a journal uncommitted or by
 * making file operations fail. A few settings, such as the current folder, the temporary close
 * delay and the mirror converter, belong to the whole process, so the tests that change them set
 * them again afterwards.
 */
#include "dictionary/qarn.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <iterator>
#include <thread>
#include <vector>

#include "dic_test_util.h"
#include "dictionary/dic_header.h"
#include "dictionary/empty_list.h"
#include "dictionary/qarn_index.h"
#include "foundation/file_io.h"
#include "foundation/md5.h"

namespace {

// A file that cannot be opened gives an empty vector, so callers see it as a wrong size or
// content.
std::vector<uint8_t> ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// The top byte is made unsigned before its shift, since as an int it could reach the sign bit.
// Bytes 00 04 00 00 give 1024. The caller must make sure that four bytes are there.
uint32_t Le32(const std::vector<uint8_t>& b, size_t at) {
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (uint32_t(b[at + 3]) << 24);
}


// The test framework builds a new fixture for each test, so the folder is fresh and names such as
// d.dic can be used again.
class QarnTest : public ::testing::Test {
protected:
    // A new dictionary, closed again.
    std::u16string NewDic(const char* name = "d.dic") {
        std::u16string path = tmp.File16(name);
        Qarn q;
        // An EXPECT, because the ASSERT macros return without a value and cannot be used in a
        // function that returns one.
        EXPECT_EQ(q.Create(path.c_str(), u"Title", 0, DicHeader::kTypeKeyCoding, 0), 0) << q.error();
        q.Close();
        return path;
    }
    TempFolder tmp;
};

TEST_F(QarnTest, CreateAndCloseLeavesTheHeaderOnly) {
    std::u16string path = NewDic();
    std::vector<uint8_t> bytes = ReadFile(tmp.File("d.dic"));
    // The 1024 bytes are the fixed header alone: no extended header and no data block is written
    // until something needs it.
    ASSERT_EQ(bytes.size(), 1024u);
    EXPECT_EQ(bytes[DicHeader::kVersion] | (bytes[DicHeader::kVersion + 1] << 8), 0x060A);
    EXPECT_EQ(Le32(bytes, DicHeader::kUpdateCount), 1u);
    EXPECT_EQ(Le32(bytes, DicHeader::kRecordCount), 0u);
    EXPECT_EQ(bytes[DicHeader::kTypeFlags], DicHeader::kTypeKeyCoding);
    MD5_CTX ctx;
    MD5Init(&ctx);
    // The check is the first four bytes of the MD5 of bytes 0 to 251, stored right behind them at
    // 252 to 255.
    MD5Update(&ctx, bytes.data(), 252);
    MD5Final(&ctx);
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 252, bytes.begin() + 256),
              std::vector<uint8_t>(ctx.digest, ctx.digest + 4));
    EXPECT_FALSE(std::filesystem::exists(tmp.File("d.dic-journal")));

    Qarn q;
    ASSERT_EQ(q.Open(path.c_str(), QarnBase::kReadOnly), 0) << q.error();
    // The caller owns the returned array, hence the unique_ptr.
    std::unique_ptr<char16_t[]> title(q.header()->TitleText());
    EXPECT_EQ(std::u16string(title.get()), u"Title");
    // Two new dictionaries never share an identifier.
    std::u16string other = NewDic("e.dic");
    Qarn q2;
    ASSERT_EQ(q2.Open(other.c_str(), QarnBase::kReadOnly), 0);
    EXPECT_NE(Hex(q.header()->Identifier(), 8), Hex(q2.header()->Identifier(), 8));
}

TEST_F(QarnTest, RecordNewRecordsOnlyWhatIsNotThere) {
    std::u16string path = NewDic();
    Qarn q;
    ASSERT_EQ(q.Open(path.c_str(), QarnBase::kReadWrite), 0) << q.error();
    Japa first, second, stored;
    first.translation = u"one";
    second.translation = u"two";
    EXPECT_EQ(q.RecordNew(u"word", &first, &stored), 0);
    // Returns 1 for a word already there, hands its present entry back in stored and leaves the
    // record alone.
    EXPECT_EQ(q.RecordNew(u"word", &second, &stored), 1);
    EXPECT_EQ(stored.translation.view(), u"one");
    Japa read;
    ASSERT_EQ(q.FindWord(u"word", &read), 1);
    EXPECT_EQ(read.translation.view(), u"one");
    EXPECT_EQ(q.data()->record_count(), 1u);
    q.Close();
    ASSERT_EQ(q.Open(path.c_str(), QarnBase::kReadOnly), 0);
    EXPECT_EQ(q.RecordNew(u"other", &second, &stored), -1);
    EXPECT_NE(q.error(), 0);
}

// The index's working set is chosen per dictionary at open: one opened for
// a bulk pass keeps a few pages in memory and spills the rest, while one
// opened beside it at the process's default keeps every page; both read
// every record back.
TEST_F(QarnTest, IndexBudgetIsTheDictionarysOwn) {
    const std::u16string path = tmp.File16("budget.dic");
    // Long keys and long bodies: about one data block a record, so that the
    // index takes more pages than the few always kept.
    auto word = [](int i) {
        std::u16string w(200, u'k');
        // Writes the number as four digits from the last position back: word(42) ends in 0042
        // after 196 letters k. The fixed width makes key order the same as number order.
        for (int d = 0, n = i; d < 4; ++d, n /= 10) w[196 + static_cast<size_t>(3 - d)] = static_cast<char16_t>(u'0' + n % 10);
        return w;
    };
    constexpr int kRecords = 320;
    {
        Qarn q;
        // The budget has to be set before Create or Open, since it is taken up there.
        q.set_index_budget(1);
        ASSERT_EQ(q.Create(path.c_str(), u"Title", 0, DicHeader::kTypeKeyCoding, 0), 0) << q.error();
        q.SetFastMode(false, true);
        Japa entry, stored;
        entry.translation = std::u16string(900, u't').c_str();
        for (int i = 0; i < kRecords; ++i) ASSERT_EQ(q.RecordNew(word(i).c_str(), &entry, &stored), 0) << i;
        EXPECT_TRUE(q.index()->spilling());
        q.Close();
    }
    for (const bool bounded : {true, false}) {
        SCOPED_TRACE(bounded ? "a few pages" : "the process's default");
        Qarn q;
        if (bounded) q.set_index_budget(1);
        ASSERT_EQ(q.Open(path.c_str(), QarnBase::kReadWrite), 0) << q.error();
        // A change to the index makes the loaded pages its own: the bounded
        // one spills them.
        Japa entry, stored, read;
        entry.translation = u"x";
        ASSERT_EQ(q.RecordNew(u"a", &entry, &stored), 0);
        EXPECT_EQ(q.index()->spilling(), bounded);
        // Runs down from 319 in steps of seven to 4, so the reads reach across the whole index,
        // including pages that were spilled.
        for (int i = kRecords - 1; i >= 0; i -= 7) ASSERT_EQ(q.FindWord(word(i).c_str(), &read), 1) << i;
        EXPECT_EQ(q.data()->record_count(), static_cast<uint32_t>(kRecords + 1));
        // Takes the file back to 320 records, so that in the second round "a" is absent again and
        // the count is 321 once more.
        ASSERT_EQ(q.Erase(u"a"), 0) << q.error();
        q.Close();
    }
}

// Records that arrive in key order fill their blocks as they come: each
// split keeps the blocks the first half gives up for the second, so that
// the file never holds a free block, and every block is a data block's.
TEST_F(QarnTest, AppendsInKeyOrderLeaveNoFreeBlock) {
    const std::u16string path = NewDic();
    Qarn q;
    ASSERT_EQ(q.Open(path.c_str(), QarnBase::kReadWrite), 0) << q.error();
    q.SetFastMode(false, true);
    Japa entry, stored, read;
    constexpr int kRecords = 3000;
    auto word = [](int i) {
        char w[16];
        // Five digits with leading zeros keep the words in key order as i grows, which is the
        // order this test depends on.
        std::snprintf(w, sizeof w, "w%05d", i);
        return Utf8ToU16(w);
    };
    for (int i = 0; i < kRecords; ++i) {
        // Bodies of several lengths, so that the splits fall at many places.
        entry.translation = std::u16string(120 + (i * 37) % 400, u'a' + i % 26).c_str();
        ASSERT_EQ(q.RecordNew(word(i).c_str(), &entry, &stored), 0) << i;
    }
    EmptyList* free = q.data()->FreeList();
    ASSERT_NE(free, nullptr);
    EXPECT_TRUE(free->Runs().empty());
    ASSERT_TRUE(q.Flush());
    uint32_t used = 0;
    for (int e = 0; e < q.index()->Count(); ++e) {
        uint8_t count[2];
        ASSERT_EQ(q.data()->ReadAt(static_cast<int32_t>(q.index()->Block(e)), count, 2, 0), 2);
        // The low 15 bits of a block's first word give the number of blocks it spans, with the top
        // bit masked off: 0x8003 counts as 3. A zero stands for a single block.
        const uint32_t blocks = (count[0] | (count[1] << 8)) & 0x7FFF;
        used += blocks ? blocks : 1;
    }
    // The sum covers only blocks reached through the index, so a block that no entry leads to
    // would make data_blocks larger.
    EXPECT_EQ(used, q.data()->data_blocks());
    for (int i = 0; i < kRecords; i += 11) {
        ASSERT_EQ(q.FindWord(word(i).c_str(), &read), 1) << i;
        // The same formula as at recording: word 11 has 120 + 407 % 400 = 127 units.
        EXPECT_EQ(read.translation.Length(), static_cast<size_t>(120 + (i * 37) % 400)) << i;
    }
    q.Close();
}

// A close whose last write fails says so (a new file closed so must not
// take another's place); the change flushed before it stays.
TEST_F(QarnTest, ACloseThatCannotWriteTheHeaderSaysSo) {
    std::u16string path = NewDic();
    Qarn q;
    ASSERT_EQ(q.Open(path.c_str(), QarnBase::kReadWrite), 0) << q.error();
    Japa entry, stored;
    entry.translation = u"one";
    ASSERT_EQ(q.RecordNew(u"word", &entry, &stored), 0);
    // Puts the record on disk before the fault is armed, so that only the work of closing is left
    // to fail.
    ASSERT_TRUE(q.Flush());
    {
        FaultInjectingFileIo faults;
        ScopedFileIo scope(&faults);
        faults.Arm(FileOp::Write, 1, ENOSPC, true);
        q.Close();
        // Shows that the close really tried to write; without this the test could not tell a
        // reported failure from one that never happened.
        EXPECT_TRUE(faults.Fired());
    }
    EXPECT_TRUE(q.CloseFailed());
    ASSERT_EQ(q.Open(path.c_str(), QarnBase::kReadOnly), 0) << q.error();
    Japa read;
    EXPECT_EQ(q.FindWord(u"word", &read), 1);
    q.Close();
    // The flag speaks of the latest close only, so a good one clears it.
    EXPECT_FALSE(q.CloseFailed());
}

TEST_F(QarnTest, ExtendedHeaderRoundTripsAndGrowsInSteps) {
    std::u16string path = NewDic();
    {
        Qarn q;
        ASSERT_EQ(q.Open(path.c_str(), QarnBase::kReadWrite), 0);
        EXPECT_EQ(q.GetExtHeaderInt("absent"), 0);
        EXPECT_TRUE(q.SetExtHeaderInt("qarn-txd-type", 20));
        // The first item makes the area appear, at its smallest size of 1024 bytes.
        EXPECT_EQ(q.header()->ExtHeaderSize(), 1024u);
        EXPECT_TRUE(q.SetExtHeaderStr("title2", u"日本語 text"));
        EXPECT_TRUE(q.SetExtHeaderRaw("raw", "12ab"));
        Japa e;
        e.translation = u"kept";
        ASSERT_EQ(q.Record(u"word", &e, false), 0);
        q.Close();
    }
    Qarn q;
    ASSERT_EQ(q.Open(path.c_str(), QarnBase::kReadWrite), 0);
    EXPECT_EQ(q.GetExtHeaderInt("qarn-txd-type"), 20);
    // A raw text is read as a number up to its first other character, so "12ab" gives 12.
    EXPECT_EQ(q.GetExtHeaderInt("raw"), 12);
    __tnstrW s;
    EXPECT_TRUE(q.GetExtHeaderStr("title2", s));
    EXPECT_EQ(s.ToWideString(), u"日本語 text");
    // Items of 1022 bytes with the end mark fill 1024; one byte more takes 2048.
    uint32_t used = q.GetExtHeaderSize();
    // The used size already counts the end mark, so the new item adds its text and four bytes
    // more. If 100 bytes were used, the filler would be 920 long and 100 + 4 + 920 fills 1024
    // exactly.
    std::string filler(1024 - used - 2 - 1 - 1, 'x');  // length word, name "f", NUL
    EXPECT_TRUE(q.SetExtHeaderRaw("f", filler.c_str()));
    EXPECT_EQ(q.GetExtHeaderSize(), 1024u);
    EXPECT_EQ(q.header()->ExtHeaderSize(), 1024u);
    filler.push_back('y');
    // Setting a name again replaces its item. The area now needs 1025 bytes and grows a whole
    // step, to 2048.
    EXPECT_TRUE(q.SetExtHeaderRaw("f", filler.c_str()));
    EXPECT_EQ(q.header()->ExtHeaderSize(), 2048u);
    Japa read;
    // The records lie behind the extended header, so when it grows they must still be found.
    EXPECT_EQ(q.FindWord(u"word", &read), 1);
    EXPECT_EQ(read.translation.ToWideString(), u"kept");
    q.Close();
    Qarn again;
    ASSERT_EQ(again.Open(path.c_str(), QarnBase::kReadOnly), 0);
    __tnstrA raw;
    EXPECT_TRUE(again.GetExtHeaderRaw("f", raw));
    EXPECT_EQ(std::string(raw.c_str()), filler);
    EXPECT_EQ(again.FindWord(u"word", &read), 1);
}

TEST_F(QarnTest, DamagedExtendedHeaderStopsAtItsArea) {
    std::u16string path = NewDic();
    {
        Qarn q;
        ASSERT_EQ(q.Open(path.c_str(), QarnBase::kReadWrite), 0);
        ASSERT_TRUE(q.SetExtHeaderInt("n", 7));
        Japa e;
        e.translation = u"after the area";
        ASSERT_EQ(q.Record(u"w", &e, false), 0);
    }
    {
        // The first item claims more bytes than the area holds.
        std::fstream f(tmp.File("d.dic"), std::ios::in | std::ios::out | std::ios::binary);
        // The extended header starts right after the 1024 bytes of the fixed one.
        f.seekp(1024);
        // With the low byte first this is 0x0FF0, or 4080 bytes, in an area of 1024.
        const char big[2] = {char(0xF0), char(0x0F)};
        f.write(big, 2);
    }
    Qarn q;
    ASSERT_EQ(q.Open(path.c_str(), QarnBase::kReadWrite), 0);
    // An item that cannot be reached reads as 0, just like an absent one, while the dictionary
    // still opens and finds its records.
    EXPECT_EQ(q.GetExtHeaderInt("n"), 0);
    Japa read;
    EXPECT_EQ(q.FindWord(u"w", &read), 1);
    EXPECT_EQ(read.translation.ToWideString(), u"after the area");
}

TEST_F(QarnTest, DistributionDictionaryFallsBackToReadOnly) {
    std::u16string path = NewDic("dist.dic");
    {
        // Marked as a distribution dictionary with uncompressed blocks.
        std::vector<uint8_t> bytes = ReadFile(tmp.File("dist.dic"));
        bytes[DicHeader::kTypeFlags] |= DicHeader::kTypeDistribution;
        bytes[DicHeader::kCompression] = 0x01;
        MD5_CTX ctx;
        MD5Init(&ctx);
        // The header was changed above, so its check is worked out again to match; otherwise the
        // file would look damaged instead of being a distribution dictionary.
        MD5Update(&ctx, bytes.data(), DicHeader::kCheck);
        MD5Final(&ctx);
        std::memcpy(bytes.data() + DicHeader::kCheck, ctx.digest, 4);
        std::ofstream out(tmp.File("dist.dic"), std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    Qarn plain;
    EXPECT_EQ(plain.Open(path.c_str(), QarnBase::kReadWrite), -1);
    EXPECT_EQ(plain.error(), 9);
    Qarn q;
    ASSERT_EQ(q.OpenWithReadOnlyFallback(path.c_str(), QarnBase::kReadWrite, false), 0);
    // The fallback returns 0 like an ordinary open, so only open_mode tells the caller that
    // editing is not possible.
    EXPECT_EQ(q.open_mode(), QarnBase::kReadOnly);
    EXPECT_EQ(q.GetUsagePercent(-1), 0);
}

TEST_F(QarnTest, SharedDictionaryWithoutServerFails) {
    std::u16string path = NewDic();
    int err = 0;
    // CreateQarn answers a failure with a null pointer and puts the reason in err.
    EXPECT_EQ(CreateQarn(path.c_str(), nullptr, nullptr, nullptr, kQarnShared, nullptr, &err, 0, -1), nullptr);
    EXPECT_EQ(err, 42);
    EXPECT_EQ(CreateQarn(path.c_str(), u"book", nullptr, nullptr, 0, nullptr, &err, 0, -1), nullptr);
    EXPECT_EQ(err, 33);
    // The file is not left open by the failed attempts.
    Qarn q;
    EXPECT_EQ(q.Open(path.c_str(), QarnBase::kReadWrite), 0);
}

TEST_F(QarnTest, EditsAndTheirErrors) {
    std::u16string path = NewDic();
    Qarn q;
    ASSERT_EQ(q.Open(path.c_str(), QarnBase::kReadWrite), 0);
    Japa a, b;
    a.translation = u"first";
    b.translation = u"second";
    EXPECT_EQ(q.Record(u"apple", &a, false), 0);
    EXPECT_EQ(q.Update(u"pear", &b), 0);  // absent: recorded
    Japa read;
    EXPECT_EQ(q.FindWord(u"pear", &read), 1);
    EXPECT_EQ(read.translation.ToWideString(), u"second");
    EXPECT_EQ(q.Update(u"apple", &b), 0);
    EXPECT_EQ(q.FindWord(u"apple", &read), 1);
    EXPECT_EQ(read.translation.ToWideString(), u"second");
    EXPECT_EQ(q.Rename(u"apple", u"banana"), 0);
    EXPECT_EQ(q.ExistWord(u"apple"), 0);
    EXPECT_EQ(q.ExistWord(u"banana"), 1);
    // Erasing an absent word is no error: the result is 0, the same as for one that was there.
    EXPECT_EQ(q.Erase(u"absent"), 0);
    EXPECT_EQ(q.Erase(u"pear"), 0);
    EXPECT_EQ(q.ExistWord(u"pear"), 0);

    struct KeyCase {
        size_t length;
        int mode;
        int result;
        int error;
    };
    // A key may have 1 to 1024 bytes. The first case sits on the limit, the second one byte above
    // it, and the empty key is refused with the same error 37.
    for (const KeyCase& c : {KeyCase{1024, 0, 0, 0}, KeyCase{1025, 0, -1, 37}, KeyCase{0, 0, -1, 37}}) {
        std::string key(c.length, 'k');
        Japa e;
        e.translation = u"k";
        EXPECT_EQ(q.RecordKey(reinterpret_cast<const uint8_t*>(key.c_str()), &e, true), c.result) << c.length;
        if (c.result < 0) {
            EXPECT_EQ(q.error(), c.error) << c.length;
        }
    }
    // The new name is held to the same limit as a recorded key. The temporary string lives until
    // the call is over, so its pointer stays good.
    EXPECT_EQ(q.RenameKey(reinterpret_cast<const uint8_t*>("banana"),
                          reinterpret_cast<const uint8_t*>(std::string(1025, 'n').c_str()), 0),
              -1);
    EXPECT_EQ(q.error(), 37);
    // Attribute bits change in place.
    EXPECT_EQ(q.SetAttr(u"banana", 0x20), 1);
    EXPECT_EQ(q.GetAttr(u"banana") & 0x20, 0x20);
    // The result says whether the word was found, not whether bits changed: setting the same bit
    // again still gives 1, and the absent word below gives 0.
    EXPECT_EQ(q.SetAttr(u"banana", 0x20), 1);
    EXPECT_EQ(q.ToggleAttr(u"banana", 0x00), 1);
    // Sets the bits of the first mask and clears those of the second, so 0x20 becomes 0x03.
    EXPECT_EQ(q.ChangeAttrBits(u"banana", 0x03, 0x20), 1);
    EXPECT_EQ(q.GetAttr(u"banana") & 0x2F, 0x03);
    EXPECT_EQ(q.ResetAttr(u"banana", 0x01), 1);
    EXPECT_EQ(q.SetAttr(u"absent", 0x20), 0);
    q.Close();

    Qarn ro;
    ASSERT_EQ(ro.Open(path.c_str(), QarnBase::kReadOnly), 0);
    // The earlier edits left 0x03 and then took away 0x01, so 0x02 must have reached the file.
    EXPECT_EQ(ro.GetAttr(u"banana") & 0x2F, 0x02);
    EXPECT_EQ(ro.FindWord(u"banana", &read), 1);
    EXPECT_EQ(read.translation.ToWideString(), u"second");
    Japa e;
    e.translation = u"x";
    // Every kind of edit on a read-only dictionary gives -1, and the error is 23 wherever it is
    // checked here.
    EXPECT_EQ(ro.Record(u"new", &e, false), -1);
    EXPECT_EQ(ro.error(), 23);
    EXPECT_EQ(ro.Erase(u"banana"), -1);
    EXPECT_EQ(ro.error(), 23);
    EXPECT_EQ(ro.Rename(u"banana", u"b2"), -1);
    EXPECT_EQ(ro.SetAttr(u"banana", 1), -1);
    EXPECT_EQ(ro.error(), 23);
    EXPECT_TRUE(ro.IsTarget(4));
    EXPECT_FALSE(ro.IsTarget(8));
    EXPECT_TRUE(ro.IsTarget(-1));
}

TEST_F(QarnTest, ClearKeepsIdentity) {
    std::u16string path = NewDic();
    Qarn q;
    ASSERT_EQ(q.Open(path.c_str(), QarnBase::kReadWrite), 0);
    Japa e;
    e.translation = u"x";
    ASSERT_EQ(q.Record(u"w", &e, false), 0);
    ASSERT_TRUE(q.SetExtHeaderInt("n", 5));
    // Kept as text from before the clearing, so the later comparison does not depend on the
    // header's own memory.
    std::string id = Hex(q.header()->Identifier(), 8);
    // Drops the records but carries the identifier, the title and the extended header items over.
    ASSERT_EQ(q.Clear(false), 0) << q.error();
    EXPECT_EQ(q.ExistWord(u"w"), 0);
    EXPECT_EQ(q.GetExtHeaderInt("n"), 5);
    EXPECT_EQ(Hex(q.header()->Identifier(), 8), id);
    std::unique_ptr<char16_t[]> title(q.header()->TitleText());
    EXPECT_EQ(std::u16string(title.get()), u"Title");
}

TEST_F(QarnTest, OneObjectPerFileWhateverTheSpelling) {
    std::u16string path = NewDic();
    int err = 0;
    Qarn* a = CreateQarn(path.c_str(), nullptr, nullptr, nullptr, 0, nullptr, &err, 0, -1);
    ASSERT_NE(a, nullptr) << err;
    std::string folder = tmp.File("");
    std::string cwd = std::filesystem::current_path().string();
    std::filesystem::current_path(folder);
    Qarn* b = CreateQarn(u"./sub/../d.dic", nullptr, nullptr, nullptr, 0, nullptr, &err, 0, -1);
    // Restored before the next ASSERT can leave the test, so that a failure here does not move
    // later tests to another folder.
    std::filesystem::current_path(cwd);
    // "sub" does not exist; the lexical spelling still names the same file.
    ASSERT_NE(b, nullptr) << err;
    // The second call finds the object of the first by its normalised path and adds one reference
    // and one open to it.
    EXPECT_EQ(a, b);
    EXPECT_EQ(a->ref_count(), 2);
    EXPECT_EQ(a->open_count(), 2);
    // Another file whose name differs only in case is another object.
    std::u16string upper = NewDic("D.dic");
    Qarn* c = CreateQarn(upper.c_str(), nullptr, nullptr, nullptr, 0, nullptr, &err, 0, -1);
    ASSERT_NE(c, nullptr);
    // Needs a file system that tells upper and lower case apart; elsewhere the two names would be
    // one file.
    EXPECT_NE(c, a);
    c->Close();
    c->Release();

    b->Close();
    b->Release();
    // One Close and one Release undo only one CreateQarn, so the first holder's dictionary stays
    // open.
    EXPECT_TRUE(a->IsOpen());
    Japa e;
    e.translation = u"still open";
    EXPECT_EQ(a->Record(u"w", &e, false), 0);
    // Read-write asked of a read-only object answers that object.
    a->Close();
    // The last holder is gone, so the next call makes a new object and its read-only mode can take
    // effect.
    a->Release();
    Qarn* ro = CreateQarn(path.c_str(), nullptr, nullptr, nullptr, kQarnReadOnly, nullptr, &err, 0, -1);
    ASSERT_NE(ro, nullptr);
    Qarn* rw = CreateQarn(path.c_str(), nullptr, nullptr, nullptr, 0, nullptr, &err, 0, -1);
    EXPECT_EQ(rw, ro);
    // The mode of the first open stands, and no error reports it: a caller that needs to write has
    // to look at open_mode.
    EXPECT_EQ(rw->open_mode(), QarnBase::kReadOnly);
    rw->Close();
    rw->Release();
    ro->Close();
    ro->Release();
    // After the last Release the file is no longer registered, so a lookup finds nothing.
    EXPECT_EQ(FindQarn(path.c_str()), nullptr);

    Qarn* missing = CreateQarn(tmp.File16("none.dic").c_str(), nullptr, nullptr, nullptr, 0, nullptr, &err, 0, -1);
    EXPECT_EQ(missing, nullptr);
    EXPECT_EQ(err, 1);
    // The converted name comes from the normalised path, so "./d.dic" gives the same one, while
    // D.dic and d.dic get names of their own.
    EXPECT_EQ(MakeConvertedDicName(path.c_str()).ToWideString(),
              MakeConvertedDicName((tmp.File16("") + u"./d.dic").c_str()).ToWideString());
    EXPECT_NE(MakeConvertedDicName(path.c_str()).ToWideString(), MakeConvertedDicName(upper.c_str()).ToWideString());
}

TEST_F(QarnTest, LastCloseWaitsForWorkers) {
    std::u16string path = NewDic();
    Qarn* q = new Qarn;
    // A closed dictionary takes no workers, and the refused call leaves the count at zero.
    EXPECT_FALSE(q->ThreadUp());
    EXPECT_EQ(q->thread_count(), 0);
    ASSERT_EQ(q->Open(path.c_str(), QarnBase::kReadWrite), 0);
    for (int i = 0; i < 50; ++i) {
        Japa e;
        e.translation = u"t";
        // The letters run through i % 26 and then i / 26: 0 gives "waa", 1 gives "wba" and 26
        // gives "wab". The worker's "wba" is therefore a real record, and "wa" is not.
        std::u16string w = u"w" + std::u16string(1, char16_t(u'a' + i % 26)) + char16_t(u'a' + i / 26);
        ASSERT_EQ(q->Record(w.c_str(), &e, false), 0);
    }
    // Registered here and not inside the thread, so that Close cannot run before the worker has
    // been counted.
    ASSERT_TRUE(q->ThreadUp());
    std::atomic<int> reads{0};
    std::thread worker([&] {
        AllSearchParam cursor;
        // Goes on reading a little after the stop request: the layers must
        // still be there.
        while (!q->StopRequested()) q->ReadKey(reinterpret_cast<const uint8_t*>("wa"), nullptr, &cursor), ++reads;
        for (int i = 0; i < 50; ++i) q->ReadKey(reinterpret_cast<const uint8_t*>("wba"), nullptr, &cursor);
        // Has to come before ThreadDown, since Close is free to take the layers apart once the
        // last worker has signed off.
        cursor.Release();
        q->ThreadDown();
    });
    while (reads.load() == 0) std::this_thread::yield();
    // Raises the stop request the worker is polling for and returns only when the count is back at
    // zero.
    q->Close();
    worker.join();
    EXPECT_FALSE(q->IsOpen());
    q->ThreadDown();  // logged, no change
    EXPECT_EQ(q->thread_count(), 0);
    // Release takes the place of a delete for an object made with new.
    q->Release();
}

TEST_F(QarnTest, TemporaryCloseNoticesAnotherWriter) {
    std::u16string path = NewDic();
    Qarn q;
    ASSERT_EQ(q.Open(path.c_str(), QarnBase::kReadWrite), 0);
    Japa e;
    e.translation = u"mine";
    ASSERT_EQ(q.Record(u"a", &e, false), 0);
    // Lets go of the file but keeps the object in use. A second request while it is in that state
    // is refused with error 98.
    ASSERT_TRUE(q.TempClose(false));
    EXPECT_FALSE(q.TempClose(false));
    EXPECT_EQ(q.error(), 98);
    {
        // Another program opens the file for writing meanwhile.
        Qarn other;
        ASSERT_EQ(other.Open(path.c_str(), QarnBase::kReadWrite), 0) << other.error();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        Japa t;
        t.translation = u"theirs";
        ASSERT_EQ(other.Record(u"b", &t, false), 0);
        other.Close();
    }
    Japa read;
    // The lookup opens the file again by itself, and must show the other writer's record and not
    // what was in memory before.
    EXPECT_EQ(q.FindWord(u"b", &read), 1);
    EXPECT_EQ(read.translation.ToWideString(), u"theirs");
    EXPECT_EQ(q.FindWord(u"a", &read), 1);
    Japa more;
    more.translation = u"again";
    EXPECT_EQ(q.Record(u"c", &more, false), 0);

    // A deferred close waits for the idle step after the delay.
    QarnBase::SetTempCloseDelay(0);
    // Only asks for the close and succeeds at once, so the file stays open until an idle step
    // finds the delay over; with a delay of 0 that is the next one.
    ASSERT_TRUE(q.TempClose(true));
    EXPECT_FALSE(q.temp_closed());
    QarnBase::TempCloseIdle();
    EXPECT_TRUE(q.temp_closed());
    EXPECT_EQ(q.FindWord(u"c", &read), 1);
    // The delay is a static setting shared by all dictionaries, so it must not stay at 0 for the
    // tests that follow.
    QarnBase::SetTempCloseDelay(500);
}

// Writes over the file through a journal and never commits, as a writer
// that died would; with `truncate` the file is also cut short.
bool LeaveUnfinishedChange(const std::u16string& path, bool truncate) {
    // Declared before the file buffer and so destroyed after it, which keeps the buffer's pointer
    // to the journal good on every way out.
    RollbackJournal journal;
    FileBuf f;
    if (f.OpenReadWrite(path.c_str()) != 0) return false;
    journal.Attach(f.path());
    // The journal has to be in place before the first write, or the old bytes would not be kept
    // for the rollback.
    f.set_journal(&journal);
    std::vector<uint8_t> junk(3000, 0xEE);
    // Covers bytes 100 to 3099. On a new file of 1024 bytes that spoils the header and also makes
    // the file longer, so a rollback has to restore both content and size.
    bool ok = f.WriteAt(100, junk.data(), static_cast<uint32_t>(junk.size())) == 3000;
    if (truncate && f.Truncate(1500) != 0) ok = false;
    f.Close();
    return ok;
}

TEST_F(QarnTest, LeftoverJournalIsRolledBack) {
    std::u16string path = NewDic();
    std::string file = tmp.File("d.dic");
    {
        Qarn q;
        ASSERT_EQ(q.Open(path.c_str(), QarnBase::kReadWrite), 0);
        Japa e;
        e.translation = u"committed";
        ASSERT_EQ(q.Record(u"a", &e, false), 0);
    }
    // Read after the inner block has ended its Qarn, so the copy holds the file as that object
    // left it.
    std::vector<uint8_t> good = ReadFile(file);
    // A change that never reaches its commit: the journal stays behind.
    ASSERT_TRUE(LeaveUnfinishedChange(path, true));
    ASSERT_TRUE(std::filesystem::exists(file + "-journal"));
    Qarn q;
    // Even a read-only open rolls the journal back first, so it can change the file on disk.
    ASSERT_EQ(q.Open(path.c_str(), QarnBase::kReadOnly), 0) << q.error();
    EXPECT_EQ(ReadFile(file), good);
    EXPECT_FALSE(std::filesystem::exists(file + "-journal"));
    Japa read;
    EXPECT_EQ(q.FindWord(u"a", &read), 1);
}

TEST_F(QarnTest, AJournalTheDiskCannotReadStaysForTheNextTry) {
    std::u16string path = NewDic();
    std::string file = tmp.File("d.dic");
    std::vector<uint8_t> good = ReadFile(file);
    ASSERT_TRUE(LeaveUnfinishedChange(path, false));
    {
        FaultInjectingFileIo faults;
        ScopedFileIo scope(&faults);
        faults.Arm(FileOp::Read, 1, EIO, true);
        // When the read fails the journal must stay, as it holds the old bytes the file still
        // needs; the second Recover succeeds with the same journal.
        EXPECT_EQ(RollbackJournal::Recover(file), -1);
    }
    ASSERT_TRUE(std::filesystem::exists(file + "-journal"));
    EXPECT_EQ(RollbackJournal::Recover(file), 0);
    EXPECT_EQ(ReadFile(file), good);
    EXPECT_FALSE(std::filesystem::exists(file + "-journal"));
}

}  // namespace

namespace {

// A converter of "key=value" lines, standing in for the text formats.
class LineConverter : public MirrorConverter {
public:
    // Not needed by the test, so it reports failure if it is ever called.
    bool TextToFile(const char16_t*, const char16_t*, uint32_t, int) override { return false; }
    bool TextToDic(const char16_t* text_file, QarnBase* dictionary, int) override {
        // Counted so that the test can tell a second reading of the text from a lookup in the
        // dictionary already made.
        ++loads;
        std::ifstream in(U16ToUtf8(text_file));
        std::string line;
        while (std::getline(in, line)) {
            // Splits at the first equals sign, so "a=b=c" gives the word "a" with the text "b=c".
            // A line without one is passed over.
            size_t eq = line.find('=');
            if (eq == std::string::npos) continue;
            Japa e;
            e.translation = Utf8ToU16(line.substr(eq + 1)).c_str();
            if (dictionary->Record(Utf8ToU16(line.substr(0, eq)).c_str(), &e, true) < 0) return false;
        }
        return true;
    }
    // Writes nothing and only counts the call, so the text file keeps its first content.
    bool DicToText(QarnBase*, const char16_t*, int) override { return ++writes, true; }
    int GetDicFileType(const char16_t* file) override {
        return std::u16string(file).ends_with(u".txt") ? 4 : 0;
    }
    int loads = 0, writes = 0;
};

TEST_F(QarnTest, TextDictionaryOpensThroughItsMirror) {
    LineConverter converter;
    // Registers a pointer to a local object, so it has to be taken out again before the test
    // returns.
    SetMirrorConverter(&converter);
    std::string text = tmp.File("words.txt");
    // The temporary stream is destroyed at the end of this statement, so the text is complete on
    // disk before it is opened.
    std::ofstream(text) << "apple=fruit\npear=another\n";
    int err = 0;
    std::u16string name = tmp.File16("words.txt");
    // A text file is refused with error 19 unless the caller asks for a mirror.
    EXPECT_EQ(CreateQarn(name.c_str(), nullptr, nullptr, nullptr, 0, nullptr, &err, 0, -1), nullptr);
    EXPECT_EQ(err, 19);
    Qarn* q = CreateQarn(name.c_str(), nullptr, nullptr, nullptr, kQarnMirrorText, nullptr, &err, 0, -1);
    ASSERT_NE(q, nullptr) << err;
    // The object remembers the text as its source, while its own file is the converted dictionary.
    EXPECT_EQ(q->mirror_source().ToWideString(), name);
    EXPECT_EQ(q->GetMirrorType(), 4);
    EXPECT_EQ(std::u16string(q->GetFileName()), MakeConvertedDicName(name.c_str()).ToWideString());
    Japa read;
    EXPECT_EQ(q->FindWord(u"pear", &read), 1);
    EXPECT_EQ(read.translation.ToWideString(), u"another");
    // Taken after the first lookup, so only loads caused by the second one could make the numbers
    // differ.
    int loads = converter.loads;
    EXPECT_EQ(q->FindWord(u"apple", &read), 1);
    EXPECT_EQ(converter.loads, loads);  // the text did not change
    Japa e;
    e.translation = u"new";
    // The new word goes into the converted dictionary and marks the mirror dirty; the text side is
    // served only by the write-back below, which clears the mark.
    ASSERT_EQ(q->Record(u"plum", &e, false), 0);
    EXPECT_TRUE(q->mirror_dirty());
    EXPECT_TRUE(WriteBackAllMirrors());
    EXPECT_EQ(converter.writes, 1);
    EXPECT_FALSE(q->mirror_dirty());
    q->Close();
    q->Release();
    SetMirrorConverter(nullptr);
    // The test removes the converted dictionary itself once the object is closed; remove merely
    // returns false if the file is already gone.
    std::filesystem::remove(U16ToUtf8(MakeConvertedDicName(name.c_str()).c_str()));
}

}  // namespace

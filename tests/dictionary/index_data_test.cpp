// Lookups, walks and edits of the joined layers on small dictionaries whose
// block layout shows the behaviour: long shared prefixes, growth before
// splitting, long-form records, cursors on changed dictionaries.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dic_session.h"
#include "dic_test_util.h"
#include "dictionary/kstr.h"
#include "foundation/file_io.h"

namespace {

class IndexDataTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(s.Create(path()), 0); }
    std::u16string path() const { return tmp.File16("t.dic"); }
    std::string path8() const { return tmp.File("t.dic"); }

    // Positions the cursor in front of the first record and steps until -2, the end. A result of 1
    // delivers a key and 0 is a step without one, which is passed over; -1 is recorded as a
    // failure and ends the loop. With c null the walk moves the dictionary's own cursor.
    std::vector<std::string> Walk(AllSearchParam* c = nullptr) {
        std::vector<std::string> keys;
        __tnstrbufA key;
        EXPECT_EQ(s.dic.Jump(nullptr, false, true, c), 0);
        for (int r; (r = s.dic.NextRecord(&key, nullptr, c)) != -2;) {
            if (r == -1) {
                ADD_FAILURE() << "walk error " << s.dic.error();
                break;
            }
            if (r == 1) keys.emplace_back(key.c_str());
        }
        return keys;
    }
    // Walks from the end and puts each key at the front of the list, so the result is in ascending
    // order and compares directly with Walk's. An error ends the loop and shows as missing keys in
    // the caller's comparison.
    std::vector<std::string> WalkBack() {
        std::vector<std::string> keys;
        __tnstrbufA key;
        EXPECT_EQ(s.dic.Jump(nullptr, true, true), 0);
        for (int r; (r = s.dic.PrevRecord(&key, nullptr)) != -2;) {
            if (r == -1) break;
            if (r == 1) keys.insert(keys.begin(), key.c_str());
        }
        return keys;
    }
    // Checks the file between Close and Open, so what a test asserts afterwards comes from the
    // file and not from memory. A failed assertion returns from this helper alone; the test itself
    // carries on.
    void Reopen() {
        ASSERT_EQ(s.Close(), 0);
        ASSERT_EQ(CheckDictionaryFile(path8()), "");
        ASSERT_EQ(s.Open(path()), 0);
    }
    // Goes from an index entry to its data block and reads that block's count word: 1 or 2 is the
    // size in physical blocks, and bit 0x8000 marks a long-form record.
    uint32_t CountWord(int entry) {
        return static_cast<uint32_t>(s.dic.data()->buffer()->GetCountWord(static_cast<int32_t>(s.dic.index()->Block(entry))));
    }

    // Declared before s, so the folder outlives the session: members are destroyed in reverse
    // order.
    TempFolder tmp;
    DicSession s;
};

TEST_F(IndexDataTest, KeysSharingMoreThan255BytesStayApart) {
    // 300 does not fit in one byte: a shared length cut to 8 bits would become 44 and mix up these
    // keys.
    const std::string p(300, 'P');
    // Inserted so that records go in front of, between and behind each
    // other, then one in the middle erased.
    std::vector<std::string> order = {p + "m", p + "b", p + "z", p + "bb", p, std::string(299, 'P') + "z", p + "a"};
    for (auto& k : order) ASSERT_EQ(s.Put(k, u"x" + std::u16string(1, char16_t(k.size()))), 0);
    ASSERT_EQ(s.Erase(p + "b"), 1);
    // The key with 299 P's comes last although it is not the longest, because its 300th byte is
    // 'z' where the others still have 'P'.
    std::vector<std::string> want = {p, p + "a", p + "bb", p + "m", p + "z", std::string(299, 'P') + "z"};
    std::sort(want.begin(), want.end());
    EXPECT_EQ(Walk(), want);
    EXPECT_EQ(WalkBack(), want);
    Reopen();
    EXPECT_EQ(Walk(), want);
    for (auto& k : want) {
        ASSERT_EQ(s.dic.Search(K(k.c_str())), 1);
        EXPECT_EQ(std::string(reinterpret_cast<char*>(s.dic.position()->key)), k);
    }
}

TEST_F(IndexDataTest, CurrentRecordReadsTheFirstRecordOfABlock) {
    ASSERT_EQ(s.Put("alpha", u"first"), 0);
    ASSERT_EQ(s.Put("beta", u"second"), 0);
    __tnstrbufA key;
    Japa entry;
    ASSERT_EQ(s.dic.Jump(nullptr, false, true), 0);
    ASSERT_EQ(s.dic.NextRecord(&key, nullptr), 1);
    // The step that returned alpha leaves the offset at 2, and CurrentRecord has to read the
    // record again from there without moving on.
    ASSERT_EQ(s.dic.builtin_cursor()->recordOffset, 2);
    ASSERT_EQ(s.dic.CurrentRecord(&key, &entry), 0);
    EXPECT_STREQ(key.c_str(), "alpha");
    EXPECT_EQ(std::u16string(entry.translation.c_str()), u"first");
    ASSERT_EQ(s.dic.NextRecord(&key, nullptr), 1);
    ASSERT_EQ(s.dic.CurrentRecord(&key, &entry), 0);
    EXPECT_EQ(std::u16string(entry.translation.c_str()), u"second");
}

TEST_F(IndexDataTest, CursorOfAChangedDictionaryAnswers44UntilPositionedAgain) {
    ASSERT_EQ(s.Put("a", u"1"), 0);
    ASSERT_EQ(s.Put("c", u"3"), 0);
    AllSearchParam cursor;
    ASSERT_TRUE(s.dic.StartSearch(nullptr, 4, nullptr, &cursor));
    __tnstrbufA key;
    ASSERT_EQ(s.dic.NextRecord(&key, nullptr, &cursor), 1);
    // This Put changes the dictionary while the cursor is in use, so the cursor's next step is
    // refused with -1 and error 44 instead of giving a key.
    ASSERT_EQ(s.Put("b", u"2"), 0);
    EXPECT_EQ(s.dic.NextRecord(&key, nullptr, &cursor), -1);
    EXPECT_EQ(s.dic.error(), 44);
    // Walk begins with a Jump on the same cursor, which makes it valid again; the list then has
    // the new key b.
    EXPECT_EQ(Walk(&cursor), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_TRUE(cursor.ownsDataBuf);
}

TEST_F(IndexDataTest, EmptyDictionaryAndFirstInsert) {
    EXPECT_EQ(s.dic.Search(K("x")), 0);
    EXPECT_EQ(Walk(), std::vector<std::string>{});
    ASSERT_EQ(s.Put("x", u"y"), 0);
    EXPECT_EQ(s.dic.index()->Count(), 1);
    EXPECT_EQ(s.dic.data()->data_blocks(), 1u);
    Reopen();
    EXPECT_EQ(Walk(), std::vector<std::string>{"x"});
}

TEST_F(IndexDataTest, JumpsLeaveTheWalkWhereTheNextStepYieldsTheRightKey) {
    for (const char* k : {"b", "d", "f"}) ASSERT_EQ(s.Put(k, u"t"), 0);
    // include matters when the key exists: going forward from d yields d with it and f without it.
    // For a missing key such as c the next one in the direction of travel follows, here d. Past
    // either end the answer is -2, and next is not looked at.
    struct Case {
        const char* key;
        bool backward, include;
        int want;  // first step's answer
        const char* next;
    } cases[] = {
        {"d", false, true, 1, "d"}, {"d", false, false, 1, "f"}, {"c", false, false, 1, "d"},
        {"a", false, true, 1, "b"}, {"g", false, true, -2, ""},  {"d", true, false, 1, "b"},
        {"a", true, false, -2, ""}, {"g", true, false, 1, "f"},
    };
    for (auto& c : cases) {
        ASSERT_EQ(s.dic.Jump(K(c.key), c.backward, c.include), 0);
        __tnstrbufA key;
        int r;
        do {
            r = c.backward ? s.dic.PrevRecord(&key, nullptr) : s.dic.NextRecord(&key, nullptr);
        } while (r == 0);
        EXPECT_EQ(r, c.want) << c.key << " backward " << c.backward << " include " << c.include;
        if (r == 1) {
            EXPECT_STREQ(key.c_str(), c.next) << c.key;
        }
    }
}

TEST_F(IndexDataTest, AFullOneBlockBlockGrowsBeforeItSplits) {
    int i = 0;
    // Fill the first block past one physical block.
    do {
        char k[16];
        std::snprintf(k, sizeof k, "k%05d", i++);
        ASSERT_EQ(s.Put(k, u"some translation text"), 0);
    } while (CountWord(0) == 1);
    EXPECT_EQ(CountWord(0), 2u);
    EXPECT_EQ(s.dic.index()->Count(), 1);
    // With few records in all, a block of more than 256 records splits.
    while (s.dic.index()->Count() == 1) {
        char k[16];
        std::snprintf(k, sizeof k, "k%05d", i++);
        ASSERT_EQ(s.Put(k, u"t"), 0);
    }
    // i goes up once for each Put, so it is also the number of records the walk below has to find.
    EXPECT_GT(i, 256);  // the threshold below 2048 records
    EXPECT_LT(i, 400);  // the first insert that did not fit after it
    EXPECT_EQ(s.dic.index()->Count(), 2);
    Reopen();
    EXPECT_EQ(Walk().size(), static_cast<size_t>(i));
}

TEST_F(IndexDataTest, LongRecordInTheMiddleSplitsTheBlockAndGetsItsOwnEntry) {
    for (const char* k : {"a", "b", "c", "d"}) ASSERT_EQ(s.Put(k, u"t"), 0);
    // bb sorts between b and c, so the block is cut into a,b and c,d with the long record between
    // them: three entries, and entry 1 is bb's.
    ASSERT_EQ(s.Put("bb", std::u16string(70000, u'x')), 0);
    ASSERT_EQ(s.dic.index()->Count(), 3);
    EXPECT_STREQ(reinterpret_cast<const char*>(s.dic.index()->Key(1)), "bb");
    EXPECT_EQ(CountWord(1) & 0x8000u, 0x8000u);
    EXPECT_EQ(Walk(), (std::vector<std::string>{"a", "b", "bb", "c", "d"}));
    EXPECT_EQ(WalkBack(), (std::vector<std::string>{"a", "b", "bb", "c", "d"}));
    // Back to the normal form and out again.
    ASSERT_EQ(s.Put("bb", u"short"), 0);
    ASSERT_EQ(s.Put("bb", std::u16string(80000, u'y')), 0);
    Reopen();
    Japa entry;
    ASSERT_EQ(s.dic.Search(K("bb")), 1);
    ASSERT_EQ(s.dic.ReadRecord(&entry), 0);
    EXPECT_EQ(entry.translation.Length(), 80000u);
    ASSERT_EQ(s.Erase("bb"), 1);
    EXPECT_EQ(Walk(), (std::vector<std::string>{"a", "b", "c", "d"}));
    Reopen();
}

TEST_F(IndexDataTest, ErasingTheLastRecordOfABlockRemovesItsEntry) {
    for (const char* k : {"a", "b"}) ASSERT_EQ(s.Put(k, u"t"), 0);
    // c sorts behind both records, so nothing is split: two entries here, against three when the
    // long key falls in the middle.
    ASSERT_EQ(s.Put("c", std::u16string(70000, u'x')), 0);
    ASSERT_EQ(s.dic.index()->Count(), 2);
    ASSERT_EQ(s.Erase("c"), 1);
    ASSERT_EQ(s.Erase("a"), 1);
    ASSERT_EQ(s.Erase("b"), 1);
    EXPECT_EQ(s.dic.index()->Count(), 0);
    EXPECT_EQ(s.dic.Search(K("a")), 0);
    Reopen();
    EXPECT_EQ(s.dic.data()->record_count(), 0u);
}

TEST_F(IndexDataTest, HeadwordPrefixWalkStaysInsideThePrefix) {
    for (const char16_t* w : {u"apple", u"apply", u"apricot", u"banana", u"ap"}) {
        // Put takes key bytes while StartSearch takes the headword, so the words are first turned
        // into keys with the dictionary's own code context.
        kstr k(w, s.dic.code_context());
        ASSERT_EQ(s.Put(reinterpret_cast<const char*>(k.GetKey()), u"t"), 0);
    }
    AllSearchParam cursor;
    ASSERT_TRUE(s.dic.StartSearch(u"app", 0x1001, nullptr, &cursor));
    std::vector<std::u16string> words;
    __tnstrW word;
    for (int r; (r = s.dic.NextWord(&word, nullptr, &cursor)) != -2;) {
        ASSERT_NE(r, -1);
        if (r == 1) words.emplace_back(word.c_str());
    }
    // ap sorts in front of the range. apricot differs from the prefix in its third letter and
    // sorts right behind apply, where the walk must end.
    EXPECT_EQ(words, (std::vector<std::u16string>{u"apple", u"apply"}));
}

TEST_F(IndexDataTest, AFailedWriteIsReportedNotSwallowed) {
    for (int i = 0; i < 50; ++i) ASSERT_EQ(s.Put("k" + std::to_string(i), u"t"), 0);
    FaultInjectingFileIo faults;
    ScopedFileIo scope(&faults);
    faults.Arm(FileOp::Write, 1, ENOSPC, true);
    int failed = 0;
    for (int i = 0; i < 400 && !failed; ++i) failed += s.Put("n" + std::to_string(i), std::u16string(300, u'z')) < 0;
    int close = s.Close();
    // The failed write may surface in a Put or not before Close, so one of the two must report it,
    // and error() must still hold a code after Close.
    EXPECT_TRUE(failed || close < 0);
    EXPECT_NE(s.dic.error(), 0);
}

}  // namespace

namespace {

TEST_F(IndexDataTest, EraseAtLeavesTheCursorSoTheNextStepYieldsTheFollowingKey) {
    for (const char* k : {"a", "b", "c", "d"}) ASSERT_EQ(s.Put(k, u"t"), 0);
    AllSearchParam cursor;
    ASSERT_TRUE(s.dic.StartSearch(nullptr, 4, nullptr, &cursor));
    __tnstrbufA key;
    ASSERT_EQ(s.dic.NextRecord(&key, nullptr, &cursor), 1);  // a
    ASSERT_EQ(s.dic.NextRecord(&key, nullptr, &cursor), 1);  // b
    // Unlike the Put in the test of error 44, an erase through the cursor keeps it valid: it stood
    // on b, and the next step goes on to c without a new Jump.
    ASSERT_EQ(s.dic.EraseAt(&cursor), 0);
    ASSERT_EQ(s.dic.NextRecord(&key, nullptr, &cursor), 1);
    EXPECT_STREQ(key.c_str(), "c");
    ASSERT_EQ(s.dic.RenameKey(K("c"), K("e"), 0), 0);
    EXPECT_EQ(Walk(), (std::vector<std::string>{"a", "d", "e"}));
    Reopen();
}

TEST_F(IndexDataTest, ProgressFollowsTheWalkFromZeroToAHundred) {
    // Starting at 100000 keeps the numbers at six digits, so byte order equals numeric order and
    // k101500 is the middle key.
    for (int i = 0; i < 3000; ++i) ASSERT_EQ(s.Put("k" + std::to_string(100000 + i), u"some text"), 0);
    ASSERT_GT(s.dic.index()->Count(), 2);
    ASSERT_EQ(s.dic.Jump(nullptr, false, true), 0);
    EXPECT_EQ(s.dic.ProgressPercent(), 0);
    ASSERT_EQ(s.dic.Jump(K("k101500"), false, true), 0);
    int middle = s.dic.ProgressPercent();
    EXPECT_GT(middle, 20);
    EXPECT_LT(middle, 80);
    ASSERT_EQ(s.dic.Jump(nullptr, true, true), 0);
    EXPECT_EQ(s.dic.ProgressPercent(), 100);
}

TEST_F(IndexDataTest, TrimmingFreeSpaceShortensTheFileAndKeepsItSound) {
    for (int i = 0; i < 3000; ++i) ASSERT_EQ(s.Put("k" + std::to_string(100000 + i), std::u16string(60, u'q')), 0);
    uint32_t full = s.dic.data()->data_blocks();
    for (int i = 1500; i < 3000; ++i) ASSERT_EQ(s.Erase("k" + std::to_string(100000 + i)), 1);
    // Makes sure that the erased half left free blocks behind; without them there would be nothing
    // to trim.
    ASSERT_NE(s.dic.data()->FreeList(), nullptr);
    s.dic.TrimFreeSpace();
    EXPECT_LT(s.dic.data()->data_blocks(), full);
    Reopen();
    EXPECT_EQ(Walk().size(), 1500u);
}

TEST_F(IndexDataTest, TheDebugTraceAndTheBackupCopyFollowTheSetting) {
    ASSERT_EQ(s.Close(), 0);
    // The setting takes effect when a dictionary is opened, which is why the one from SetUp is
    // closed first. Putting it back to 0 right after Open does not stop the trace of this session.
    IndexData::SetDicLog(2 | 4);
    ASSERT_EQ(s.Open(path()), 0);
    IndexData::SetDicLog(0);
    ASSERT_TRUE(s.dic.tracing());
    ASSERT_EQ(s.Put("a", u"t"), 0);
    EXPECT_TRUE(s.dic.changed_while_tracing());
    EXPECT_TRUE(s.dic.BackupCopy());
    // The copy: "<name>.yymmdd_hhmmss_bak" in the temporary folder.
    std::string folder = __tnstrA(s.dic.backup_folder().c_str(), true).c_str();
    int copies = 0;
    std::error_code ec;
    for (auto& f : std::filesystem::directory_iterator(folder, ec)) {
        std::string name = f.path().filename().string();
        // "t.dic." has 6 characters, the time stamp 13 and "_bak" 4, so a name of 23 characters is
        // wanted, on a file as large as the live one.
        if (name.rfind("t.dic.", 0) == 0 && name.size() == 6 + 13 + 4 && name.substr(name.size() - 4) == "_bak" &&
            std::filesystem::file_size(f.path()) == std::filesystem::file_size(path8())) {
            ++copies;
            std::filesystem::remove(f.path(), ec);
        }
    }
    EXPECT_GE(copies, 1);
    // The log is read after Close, because the line about closing has to be in it.
    ASSERT_EQ(s.Close(), 0);
    std::ifstream in(path8() + ".dbg.log", std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string text;
    for (size_t i = 0; i + 1 < bytes.size(); i += 2) text += bytes[i];  // UTF-16LE, ASCII here
    EXPECT_NE(text.find(" : opened : " + path8() + "\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find(" : closed\r\n"), std::string::npos);
}

}  // namespace

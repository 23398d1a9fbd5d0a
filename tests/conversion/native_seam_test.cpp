// The converter's native side over a fake engine that keeps dictionaries in
// memory: Qarn2 reading and merging, the counters, and the mirror copies.
#include <gtest/gtest.h>

#include <map>

#include "conversion/dic_converter.h"
#include "conversion/qarn2.h"
#include "conversion_test_util.h"

namespace {

struct Stored {
    std::u16string trans, example, pron;
    uint8_t attr = 0;
};
using Store = std::map<std::u16string, Stored>;

// A handle on one Store of the engine. It holds a reference, so what is written stays in the
// engine after the handle is gone and the next Open sees it. Reading follows the map and therefore
// gives key order.
class FakeFile : public NativeDicFile {
public:
    explicit FakeFile(Store& store) : store_(store), at_(store.begin()) {}
    int ReadNext(__tnstrW& word, Japa& japa) override {
        // Once the end is reached, further calls keep answering -1 and leave both arguments
        // untouched.
        if (at_ == store_.end()) return -1;
        word.AssignWideString(at_->first);
        japa.translation.AssignWideString(at_->second.trans);
        japa.example.AssignWideString(at_->second.example);
        japa.pronunciation.AssignWideString(at_->second.pron);
        japa.attribute = at_->second.attr;
        ++at_;
        return 0;
    }
    // Adds an unknown headword, or replaces the stored record when the translation differs.
    // Nothing is joined here: "t" followed by "u" leaves "u". The same translation again changes
    // neither the record nor a counter.
    int Write(const char16_t* word, const Japa& japa) override {
        Stored in{japa.translation.ToWideString(), japa.example.ToWideString(), japa.pronunciation.ToWideString(),
                  japa.attribute};
        auto it = store_.find(word);
        if (it == store_.end()) {
            store_[word] = in;
            ++new_;
        } else if (it->second.trans != in.trans) {
            it->second = in;
            ++modified_;
        }
        return 0;
    }
    // From here on the answers are mostly fixed: no errors, no progress, and checks and repairs
    // that succeed without doing anything.
    int ErrorCode() const override { return 0; }
    int Progress() override { return 0; }
    int64_t FileSize() override { return 0; }
    int NewCount() const override { return new_; }
    int ModifiedCount() const override { return modified_; }
    int RejectedCount() const override { return 0; }
    void SetDictionaryId(const uint8_t*) override {}
    int Close() override { return 0; }
    uint16_t HeaderVersion() const override { return 0x60A; }
    uint8_t HeaderTypeFlags() const override { return 8; }
    int CheckLinks(DicCheckHooks*, bool) override { return 0; }
    int CheckBlocks(DicCheckHooks*) override { return 0; }
    int RepairBlocks(DicRepairRecord*) override { return 0; }

private:
    Store& store_;
    Store::iterator at_;
    int new_ = 0, modified_ = 0;
};

class FakeEngine : public NativeDicEngine {
public:
    // Only mode 3 may add a missing path; any other mode gets null and error 1. `error` is written
    // only on failure, and the caller owns the returned object.
    NativeDicFile* Open(const char16_t* path, int mode, uint32_t, int* error) override {
        auto it = files.find(path);
        if (it == files.end()) {
            if (mode != 3) {
                *error = 1;
                return nullptr;
            }
            it = files.emplace(path, Store()).first;
        }
        return new FakeFile(it->second);
    }
    // A path that already exists is emptied.
    int Create(const char16_t* path, uint32_t) override {
        files[path] = Store();
        return 0;
    }
    // Map nodes do not move when others are added, so the Store reference in an open FakeFile
    // stays valid while more paths are opened.
    std::map<std::u16string, Store> files;
};

// TearDown takes the engine out of the global setting before the member itself is destroyed, so no
// pointer to it is left behind.
class NativeSeam : public ::testing::Test {
protected:
    void SetUp() override { SetNativeDicEngine(&engine); }
    void TearDown() override { SetNativeDicEngine(nullptr); }
    FakeEngine engine;
    TempFolder folder;
};

TEST_F(NativeSeam, MirroredTextGoesToTheDictionaryAndBackUnchanged) {
    // The CSV sample has "b" before "a", so its text really is reordered on the way through the
    // dictionary.
    struct {
        int type;
        const char* file;
        const char* bytes;
    } cases[] = {
        {kFormatCsv, "m.csv", "\"b\",\"two\",\"ex\",3,1,0,\"p\"\n\"a\",\"one\",\"\",0,0,0,\"\"\n"},
        {kFormatExtText, "m.txt", "a /// one\nb /// two \\ lines\n"},
        {kFormatTsv, "m.tsv", "a\tone\t\t0\t0\t0\t\nb\ttwo\tex\t3\t1\t0\tp\n"},
    };
    for (const auto& c : cases) {
        WriteBytes(folder.File(c.file), c.bytes);
        // Read now, because DicToText later writes over this same file.
        std::vector<TestEntry> before = ReadFile(c.type, folder.File16(c.file));
        TDicConverter converter;
        std::u16string dic = folder.File16(std::string(c.file) + ".dic");
        ASSERT_TRUE(converter.TextToFile(folder.File16(c.file).c_str(), dic.c_str(), 0x10000, c.type)) << c.file;
        // A path that was never filled would be added here as an empty Store, and the size check
        // would then fail.
        EXPECT_EQ(engine.files[dic].size(), 2u);
        int error = 0;
        std::unique_ptr<NativeDicFile> open(OpenNativeDic(dic.c_str(), 1, 0, &error));
        ASSERT_TRUE(open);
        ASSERT_TRUE(converter.DicToText(open.get(), folder.File16(c.file).c_str(), c.type));
        std::vector<TestEntry> after = ReadFile(c.type, folder.File16(c.file));
        // Only the earlier list is sorted. `after` is compared as read, so the text must have been
        // written back in key order.
        std::sort(before.begin(), before.end(), [](const auto& x, const auto& y) { return x.word < y.word; });
        EXPECT_EQ(after, before) << c.file;
    }
}

TEST_F(NativeSeam, Qarn2CountsNewAndChangedEntries) {
    Qarn2 dic;
    // Nothing was created beforehand: opening for appending must work on a path the engine does
    // not hold yet.
    ASSERT_EQ(dic.Open(folder.File16("x.dic").c_str(), kDicModeAppend), 0);
    Japa japa;
    japa.translation = u"t";
    ASSERT_EQ(dic.Write(u"a", japa), 0);
    ASSERT_EQ(dic.Write(u"b", japa), 0);
    japa.translation = u"u";
    ASSERT_EQ(dic.Write(u"a", japa), 0);
    EXPECT_TRUE(dic.KeepsCounters());
    // "a" and "b" are new, and the second write of "a" is the one change.
    EXPECT_EQ(dic.NewCount(), 2);
    EXPECT_EQ(dic.ModifiedCount(), 1);
    ASSERT_EQ(dic.Close(), 0);
    // Qarn2 refuses the create mode. The read below shows that the refusal left the stored entries
    // in place.
    EXPECT_EQ(dic.Open(folder.File16("x.dic").c_str(), kDicModeCreate), -1);
    ASSERT_EQ(dic.Open(folder.File16("x.dic").c_str(), kDicModeRead), 0);
    EXPECT_EQ(ReadAll(dic), (std::vector<TestEntry>{{u"a", u"u", u"", u"", 0}, {u"b", u"t", u"", u"", 0}}));
}

}  // namespace

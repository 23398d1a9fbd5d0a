// The repairing block-link check over the real engine: each kind of broken
// link is mended, every entry stays, and the dictionary works afterwards.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "conversion/native_engine_qarn.h"
#include "dictionary/kstr.h"
#include "foundation/file_io.h"
#include "foundation/path_utils.h"
#include "dictionary/qarn.h"
#include "dictionary/qarn_index.h"
#include "native_damage.h"
#include "native_test_util.h"

namespace {

using Entries = std::vector<std::pair<std::u16string, std::u16string>>;
using Collect = CollectHooks;

struct LinkDamageCase {
    const char* name;
    bool (*damage)(const std::string& path);
    const char* finding;
    bool loses_entry2_key;  // the damaged first record of entry 2's block
};

const LinkDamageCase kLinkDamages[] = {
    {"IndexKeysOutOfOrder", native_damage::SwapIndexKeys, "インデックスの順序が不正です", false},
    {"BlockUsedTwice", native_damage::UseBlockTwice, "使用ﾌﾞﾛｯｸが重複しています", false},
    // The unnamed block cannot be linked back with a damaged record in it:
    // its other records are inserted again one by one.
    {"BlockUsedTwiceAndTheOtherDamaged", native_damage::UseBlockTwiceAndBreakTheOther, "使用ﾌﾞﾛｯｸが重複しています",
     true},
    {"FreeChainIntoUsedBlock", native_damage::FreeChainIntoUsedBlock, "空きブロックが不正なブロックを示しています",
     false},
    {"FreeChainLoops", native_damage::FreeChainLoops, "空きブロックが不正なブロックを示しています", false},
    {"FreeChainLost", native_damage::FreeChainLost, "リンクされていない空きブロックです", false},
};

class NativeLinkRepairBase : public ::testing::Test {
protected:
    void SetUp() override {
        previous_ = GetNativeDicEngine();
        InstallQarnNativeEngine();
        char pattern[] = "/tmp/qarn-links-XXXXXX";
        folder_ = mkdtemp(pattern);
        file_ = folder_ + "/r.dic";
        path_ = Utf8ToU16(file_);
    }
    void TearDown() override {
        std::system(("rm -rf '" + folder_ + "'").c_str());
        SetNativeDicEngine(previous_);
    }

    // 3000 entries, then w01000-w01599 erased so that free blocks lie in
    // the middle; the entries left, in key order.
    Entries MakeWithHoles() {
        Entries left;
        auto_Qarn q(new Qarn());
        EXPECT_EQ(q->Create(path_.c_str(), u"", 0, 0x09, -1), 0);
        q->SetFastMode(false, true);
        for (int i = 0; i < 3000; ++i) {
            char w[16];
            std::snprintf(w, sizeof w, "w%05d", i);
            Japa japa;
            japa.translation.AssignWideString(u"translation of entry " + Utf8ToU16(std::to_string(i)));
            EXPECT_EQ(q->Record(Utf8ToU16(w).c_str(), &japa, false), 0);
            if (i < 1000 || i >= 1600) left.emplace_back(Utf8ToU16(w), japa.translation.ToWideString());
        }
        EXPECT_TRUE(q->Flush());
        for (int i = 1000; i < 1600; ++i) {
            char w[16];
            std::snprintf(w, sizeof w, "w%05d", i);
            EXPECT_EQ(q->Erase(Utf8ToU16(w).c_str()), 0);
        }
        EXPECT_TRUE(q->Flush());
        q->Close();
        return left;
    }

    int Check(std::string* findings) { return CheckNative(path_, findings); }
    Entries ReadAll() { return ReadAllNative(path_); }

    NativeDicEngine* previous_ = nullptr;
    std::string folder_, file_;
    std::u16string path_;
};

class NativeLinkRepair : public NativeLinkRepairBase, public ::testing::WithParamInterface<LinkDamageCase> {};

TEST_P(NativeLinkRepair, TheRepairingCheckMendsTheLinksAndKeepsEveryEntry) {
    const LinkDamageCase& c = GetParam();
    Entries left = MakeWithHoles();
    std::string findings;
    ASSERT_EQ(Check(&findings), 0) << findings;
    if (c.loses_entry2_key) {
        auto_Qarn q(new Qarn());
        ASSERT_EQ(q->Open(path_.c_str(), QarnBase::kReadOnly), 0);
        kstr key(q->index()->Key(2), q->code_context());
        std::u16string lost = key.GetWide();
        q->Close();
        auto at = std::find_if(left.begin(), left.end(), [&](const auto& e) { return e.first == lost; });
        ASSERT_NE(at, left.end());
        left.erase(at);
    }
    ASSERT_TRUE(c.damage(file_));
    ASSERT_EQ(Check(&findings), -1);
    EXPECT_NE(findings.find(c.finding), std::string::npos) << findings;

    Collect hooks;
    int error = 0;
    std::unique_ptr<NativeDicFile> dic(OpenNativeDic(path_.c_str(), 3, 0, &error));
    ASSERT_TRUE(dic) << error;
    EXPECT_EQ(DicCheckLinks(dic.get(), &hooks, true), -1);
    EXPECT_NE(hooks.text.find("Repaired:"), std::string::npos) << hooks.text;
    // The mended dictionary takes new entries (from its free blocks).
    Japa japa;
    japa.translation.AssignWideString(u"after the repair");
    ASSERT_EQ(dic->Write(u"w01234", japa), 0);
    ASSERT_EQ(dic->Close(), 0);

    EXPECT_EQ(Check(&findings), 0) << hooks.text << findings;
    left.emplace_back(u"w01234", u"after the repair");
    std::sort(left.begin(), left.end());
    EXPECT_EQ(ReadAll(), left);

    // A second repairing check finds nothing and changes nothing.
    std::string once = native_damage::DicBytes(file_).bytes();
    dic.reset(OpenNativeDic(path_.c_str(), 3, 0, &error));
    ASSERT_TRUE(dic) << error;
    EXPECT_EQ(DicCheckLinks(dic.get(), &hooks, true), 0);
    ASSERT_EQ(dic->Close(), 0);
    EXPECT_TRUE(native_damage::DicBytes(file_).bytes() == once);
}

INSTANTIATE_TEST_SUITE_P(Kinds, NativeLinkRepair, ::testing::ValuesIn(kLinkDamages),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_P(NativeLinkRepair, ADictionaryOpenedReadOnlyIsNotChanged) {
    MakeWithHoles();
    ASSERT_TRUE(GetParam().damage(file_));
    native_damage::DicBytes before(file_);
    Collect hooks;
    int error = 0;
    std::unique_ptr<NativeDicFile> dic(OpenNativeDic(path_.c_str(), 1, 0, &error));
    ASSERT_TRUE(dic) << error;
    EXPECT_EQ(DicCheckLinks(dic.get(), &hooks, true), -1);
    dic->Close();
    EXPECT_TRUE(native_damage::DicBytes(file_).bytes() == before.bytes());
}

// A disk that stops reading part-way through the check or the repair: the
// dictionary is left as it was (after the roll-back of an unfinished change
// at its next open), or wholly repaired when only reads after the repair's
// commit failed.
class NativeLinkRepairReadFailure : public NativeLinkRepairBase, public ::testing::WithParamInterface<int> {
protected:
    // The reads a repairing check makes after the open (0: none failed).
    int64_t Repair(int64_t fail_at) {
        FaultInjectingFileIo io;
        ScopedFileIo scope(&io);
        int error = 0;
        std::unique_ptr<NativeDicFile> dic(OpenNativeDic(path_.c_str(), 3, 0, &error));
        EXPECT_TRUE(dic) << error;
        if (!dic) return 0;
        io.ResetCounts();
        if (fail_at > 0) io.Arm(FileOp::Read, fail_at, EIO, true);
        Collect hooks;
        DicCheckLinks(dic.get(), &hooks, true);
        int64_t reads = io.Count(FileOp::Read);
        EXPECT_TRUE(fail_at == 0 || io.Fired());
        io.Disarm();
        dic->Close();
        return reads;
    }
};

TEST_P(NativeLinkRepairReadFailure, LeavesTheDictionaryAsItWasOrWhollyRepaired) {
    MakeWithHoles();
    ASSERT_TRUE(native_damage::UseBlockTwiceAndBreakTheOther(file_));
    std::string damaged = native_damage::DicBytes(file_).bytes();
    int64_t reads = Repair(0);
    ASSERT_GT(reads, 10);
    std::string repaired = native_damage::DicBytes(file_).bytes();
    ASSERT_FALSE(repaired == damaged);
    std::ofstream(file_, std::ios::binary | std::ios::trunc) << damaged;
    Repair(1 + reads * GetParam() / 1000);
    {
        auto_Qarn q(new Qarn());
        ASSERT_EQ(q->Open(path_.c_str(), QarnBase::kReadWrite), 0);  // rolls an unfinished repair back
        q->Close();
    }
    std::string now = native_damage::DicBytes(file_).bytes();
    EXPECT_TRUE(now == damaged || now == repaired);
}

INSTANTIATE_TEST_SUITE_P(PerMille, NativeLinkRepairReadFailure, ::testing::Values(100, 500, 800, 950, 999));

}  // namespace

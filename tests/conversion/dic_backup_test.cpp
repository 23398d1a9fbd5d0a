// The backup service over real dictionaries: one backup per hand-over under
// the engine's backup names, no copy of an unchanged dictionary, a bounded
// number of backups, damaged dictionaries reported instead of kept, and the
// state of the last finished change in the copy of a dictionary in use.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "../platform/temp_home.h"
#include "conversion/dic_backup.h"
#include "conversion/native_engine_qarn.h"
#include "dictionary/index_data.h"
#include "dictionary/qarn.h"
#include "dictionary/rollback_journal.h"
#include "foundation/folders.h"
#include "foundation/path_utils.h"
#include "native_damage.h"
#include "native_test_util.h"
#include "settings/qn_profile.h"

namespace {

::testing::Environment* const kHome = ::testing::AddGlobalTestEnvironment(new TempHome);

struct Owner : TDicBackupOwner {
    int notices = 0;
    void ShowBrokenDicNotice() override { ++notices; }
};

// Each test works in a folder named after itself and on a clock that only the test moves, so the
// name of the next backup can be computed beforehand.
class DicBackupTest : public ::testing::Test {
protected:
    void SetUp() override {
        InstallQarnNativeEngine();
        std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        // Names of parameterised tests contain a slash, which would ask for a nested folder; mkdir
        // creates just one level.
        std::replace(name.begin(), name.end(), '/', '_');
        dir_ = TempHome::Root() + "/work-" + name;
        ::mkdir(dir_.c_str(), 0700);
        // The slash at the end is needed: file names are appended to this string directly.
        backups_ = dir_ + "/backups/";
        service_ = std::make_unique<TDicBackupImpl>(&owner_, Utf8ToU16(backups_).c_str());
        // The lambda reads now_ at each call, so moving now_ is enough to move the service's
        // clock.
        service_->set_clock([this] { return now_; });
        // The profile outlives a single test and the damage test switches the check off, so it is
        // switched on again here.
        AppProfile().SetDicCheck(true);
    }

    std::string File(const char* name) const { return dir_ + "/" + name; }

    // A dictionary of `count` entries w00000..., committed and closed.
    void Make(const std::string& file, int count, int from = 0) {
        auto_Qarn q(new Qarn());
        std::u16string path = Utf8ToU16(file);
        // A file that exists is opened and added to, which is how tests change a dictionary:
        // Make(a, 200) and then Make(a, 10, 1000) leave 210 entries.
        int rc = FileExists(path.c_str()) ? q->Open(path.c_str(), QarnBase::kReadWrite)
                                          : q->Create(path.c_str(), u"", 0, 0x09, -1);
        ASSERT_EQ(rc, 0);
        q->SetFastMode(false, true);
        for (int i = from; i < from + count; ++i) Record(q.get(), i);
        ASSERT_TRUE(q->Flush());
        q->Close();
    }
    // A failed ASSERT in here leaves only this function; the caller's loop goes on with the next
    // entry.
    static void Record(Qarn* q, int i) {
        char w[16];
        // Padding to five digits makes the order of the words that of the numbers, up to 99999.
        std::snprintf(w, sizeof w, "w%05d", i);
        Japa japa;
        japa.translation.AssignWideString(u"translation of entry " + Utf8ToU16(std::to_string(i)));
        ASSERT_EQ(q->Record(Utf8ToU16(w).c_str(), &japa, false), 0);
    }

    std::vector<std::string> Backups() const {
        tnstrW_vec names;
        ListFolderFiles(names, Utf8ToU16(backups_).c_str(), nullptr);
        std::vector<std::string> out;
        for (int i = 0; i < names.Count(); ++i) out.push_back(names[i]->ToUtf8());
        return out;
    }
    // Uses the present now_, so ask for the name before moving the clock on.
    std::string BackupOf(const std::string& file) const { return DicBackupName(file, backups_, now_); }

    static int CountEntries(const std::string& file) {
        return static_cast<int>(ReadAllNative(Utf8ToU16(file)).size());
    }

    // Declared before service_, which holds a pointer to it, and therefore destroyed after it.
    Owner owner_;
    std::unique_ptr<TDicBackupImpl> service_;
    std::string dir_, backups_;
    std::time_t now_ = 1700000000;
};

TEST_F(DicBackupTest, EachHandedOverDictionaryIsBackedUpOnceUnderTheEngineName) {
    Make(File("a.dic"), 500);
    Make(File("b.dic"), 300);
    service_->AddFile(Utf8ToU16(File("a.dic")).c_str());
    service_->AddFile(Utf8ToU16(File("b.dic")).c_str());
    // Handing over a.dic again while it still waits adds nothing: two files are pending, not
    // three.
    service_->AddFile(Utf8ToU16(File("a.dic")).c_str());
    EXPECT_EQ(service_->pending(), 2);
    EXPECT_EQ(service_->Interval(), 0u);  // not started
    service_->Start();
    EXPECT_EQ(service_->Interval(), TDicBackupImpl::kFirstDelayMs);

    // One run copies one dictionary, in the order of hand-over. While another waits, Interval
    // gives the delay to the next run; with none left it is 0 and a further run answers false.
    ASSERT_TRUE(service_->RunBackup());
    // Compared inside EXPECT_TRUE, as a failing EXPECT_EQ would print the contents of both files.
    EXPECT_TRUE(ReadFileBytes(BackupOf(File("a.dic"))) == ReadFileBytes(File("a.dic")));
    EXPECT_EQ(service_->Interval(), TDicBackupImpl::kNextDelayMs);
    ++now_;
    ASSERT_TRUE(service_->RunBackup());
    EXPECT_TRUE(ReadFileBytes(BackupOf(File("b.dic"))) == ReadFileBytes(File("b.dic")));
    EXPECT_EQ(service_->Interval(), 0u);
    EXPECT_FALSE(service_->RunBackup());
    EXPECT_EQ(Backups().size(), 2u);
    EXPECT_EQ(owner_.notices, 0);
}

TEST_F(DicBackupTest, AnUnchangedDictionaryIsNotCopiedAgainAndTheNewestFiveStay) {
    Make(File("a.dic"), 200);
    service_->Start();
    for (int round = 0; round < 7; ++round) {
        service_->AddFile(Utf8ToU16(File("a.dic")).c_str());
        EXPECT_TRUE(service_->RunBackup()) << round;
        service_->AddFile(Utf8ToU16(File("a.dic")).c_str());
        EXPECT_FALSE(service_->RunBackup()) << round;  // nothing changed
        now_ += 60;
        // Changes the file after its backup, so the next round has something new to copy. Each
        // round uses ten fresh words, from w01000 on, clear of the first 200.
        Make(File("a.dic"), 10, 1000 + round * 10);
    }
    std::vector<std::string> kept = Backups();
    ASSERT_EQ(kept.size(), static_cast<size_t>(TDicBackupImpl::kKeptBackups));
    // The loop moved the clock once more after its last backup; going back 60 seconds gives that
    // backup's name again.
    now_ -= 60;
    EXPECT_EQ(backups_ + kept.back(), BackupOf(File("a.dic")));
    // The seventh backup was made before the seventh change, so it holds six additions of ten: 260
    // entries.
    EXPECT_EQ(CountEntries(backups_ + kept.back()), 200 + 60);
}

// `damage` alters the closed file in place and answers whether it managed to.
struct DamageCase {
    const char* name;
    bool (*damage)(const std::string& path);
};

const DamageCase kDamages[] = {
    {"IndexKeysOutOfOrder", native_damage::SwapIndexKeys},
    {"BlockUsedTwice", native_damage::UseBlockTwice},
    {"RecordLengthPastTheBlock", native_damage::BreakRecordLength},
};

class DicBackupDamage : public DicBackupTest, public ::testing::WithParamInterface<DamageCase> {};

TEST_P(DicBackupDamage, ADamagedDictionaryIsReportedAndNotKept) {
    Make(File("d.dic"), 3000);
    // Must stop the test on failure: an undamaged file would be backed up normally and the checks
    // below would mean nothing.
    ASSERT_TRUE(GetParam().damage(File("d.dic")));
    service_->Start();
    service_->AddFile(Utf8ToU16(File("d.dic")).c_str());
    EXPECT_FALSE(service_->RunBackup());
    EXPECT_EQ(service_->BrokenDicPath().ToUtf8(), File("d.dic"));
    EXPECT_EQ(owner_.notices, 1);
    EXPECT_TRUE(Backups().empty());

    // Without the check the copy is kept as it is.
    AppProfile().SetDicCheck(false);
    // The refused run must not count as a backup: the same file, unchanged since, is still copied
    // now, and no second notice is shown.
    service_->AddFile(Utf8ToU16(File("d.dic")).c_str());
    EXPECT_TRUE(service_->RunBackup());
    EXPECT_TRUE(ReadFileBytes(BackupOf(File("d.dic"))) == ReadFileBytes(File("d.dic")));
    EXPECT_EQ(owner_.notices, 1);
}

INSTANTIATE_TEST_SUITE_P(Kinds, DicBackupDamage, ::testing::ValuesIn(kDamages),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DicBackupTest, ReadOnlyDictionariesAndTextMirrorsAreNotTaken) {
    Make(File("r.dic"), 10);
    auto_Qarn q(new Qarn());
    ASSERT_EQ(q->Open(Utf8ToU16(File("r.dic")).c_str(), QarnBase::kReadOnly), 0);
    service_->AddDictionary(q.get());
    q->Close();
    // A name in the temporary folder with eight hex digits and an underscore in front is refused
    // by its path alone; no such file is created here.
    service_->AddFile((GetTempFolder() + u"0123abcd_words.dic").c_str());
    EXPECT_EQ(service_->pending(), 0);

    // The same file opened for writing is accepted, so it was the open mode that kept it out
    // above.
    auto_Qarn w(new Qarn());
    ASSERT_EQ(w->Open(Utf8ToU16(File("r.dic")).c_str(), QarnBase::kReadWrite), 0);
    service_->AddDictionary(w.get());
    w->Close();
    EXPECT_EQ(service_->pending(), 1);
}

TEST_F(DicBackupTest, TheCopyOfADictionaryInUseHoldsItsLastFinishedChange) {
    Make(File("u.dic"), 3000);
    auto_Qarn q(new Qarn());
    std::u16string path = Utf8ToU16(File("u.dic"));
    ASSERT_EQ(q->Open(path.c_str(), QarnBase::kReadWrite), 0);
    q->SetFastMode(false, true);
    // A change in progress: blocks already written, nothing committed.
    for (int i = 0; i < 3000; ++i) Record(q.get(), 10000 + i);
    // Makes sure the test has its subject: the journal shows that the uncommitted change has
    // already reached the disk, so a plain copy of the file would not do.
    ASSERT_TRUE(FileExists(Utf8ToU16(RollbackJournal::JournalPath(File("u.dic"))).c_str()));
    service_->Start();
    service_->AddDictionary(q.get());
    ASSERT_TRUE(service_->RunBackup());
    EXPECT_EQ(owner_.notices, 0);
    // The 3000 new entries, w10000 to w12999, are not finished and must be missing from the copy,
    // which also has to stand alone without a journal beside it.
    EXPECT_EQ(CountEntries(BackupOf(File("u.dic"))), 3000);
    EXPECT_FALSE(FileExists(Utf8ToU16(RollbackJournal::JournalPath(BackupOf(File("u.dic")))).c_str()));
    q->Close();
    // The backup must not disturb the change in progress: closing finishes it, and the dictionary
    // then holds 3000 + 3000 entries.
    EXPECT_EQ(CountEntries(File("u.dic")), 6000);
}

}  // namespace

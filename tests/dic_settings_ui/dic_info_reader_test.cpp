// The background readers of dictionary headers: retries while a dictionary
// is in use, converted copies, missing files, files that are no regular
// file, and stopping them when their dialog closes.
#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "dictionary/qarn.h"
#include "dic_settings_ui/settings_fixture.h"
#include "groups/ui/dic_info_reader.h"
#include "platform/event_wait.h"

namespace {

// Counts InfoReady and keeps what the reader saw at that moment.
struct Reports {
    // Guards the fields below, which InfoReady writes on a reader's thread while the test waits on
    // its own.
    std::mutex lock;
    std::condition_variable arrived;
    int count = 0;
    // -1 means that no report has come yet, which keeps it apart from a reported 0 or 1.
    int valid = -1, converted = -1, reads = 0;
    int64_t records = 0, originalSize = 0;

    // Returns true once at least n reports have come and false on a timeout. The count is checked
    // under the lock before sleeping, so a report made before the call is not missed.
    bool WaitFor(int n, int ms = kEventWaitMs) {
        std::unique_lock<std::mutex> hold(lock);
        return arrived.wait_for(hold, std::chrono::milliseconds(ms), [&] { return count >= n; });
    }
};

class Reader : public TDicInfoReadThread {
public:
    explicit Reader(Reports* r) : r_(r) {}

protected:
    void InfoReady() override {
        std::lock_guard<std::mutex> hold(r_->lock);
        ++r_->count;
        r_->valid = valid;
        r_->converted = converted;
        r_->reads = reads;
        r_->records = records;
        r_->originalSize = originalSize;
        r_->arrived.notify_all();
    }

private:
    // Not owned. The Reports object lives on the test's stack and has to outlive the reader's last
    // report.
    Reports* r_;
};

class DicInfoReaderTest : public SettingsTest {
protected:
    std::shared_ptr<TDicReaderHandle> Start(const std::u16string& file, Reports* r) {
        auto reader = std::make_unique<Reader>(r);
        reader->SetFile(file.c_str(), 7);
        // Ownership moves into Resume, so the call goes through a plain pointer taken beforehand;
        // raw is not to be used after it.
        TDicInfoReadThread* raw = reader.get();
        return raw->Resume(std::move(reader));
    }
};

TEST_F(DicInfoReaderTest, ReadsAClosedDictionaryOnceAndCountsItsWords) {
    auto dic = MakeDic(folder_, "a.dic", {u"one", u"two", u"three"});
    Reports r;
    Start(dic, &r);
    ASSERT_TRUE(r.WaitFor(1));
    EXPECT_EQ(r.valid, 1);
    EXPECT_EQ(r.records, 3);
    EXPECT_EQ(r.reads, 1);
    EXPECT_EQ(r.converted, 0);
}

TEST_F(DicInfoReaderTest, ADictionaryOpenInTheProgramIsTriedFourTimesThenReportedWithoutInformation) {
    auto dic = MakeDic(folder_, "open.dic", {u"x"});
    int error = 0;
    // Keeps the dictionary open in this process until the report is in. Closing it earlier could
    // let one of the later tries succeed.
    Qarn* open = CreateQarn(dic.c_str(), nullptr, nullptr, nullptr, 0, nullptr, &error, 0, -1);
    ASSERT_NE(open, nullptr) << error;
    Reports r;
    Start(dic, &r);
    ASSERT_TRUE(r.WaitFor(1));
    EXPECT_EQ(r.valid, 0);
    // All four tries met the open dictionary, so the report comes with valid at 0 instead of never
    // coming.
    EXPECT_EQ(r.reads, 4);
    open->Close();
    open->Release();
}

TEST_F(DicInfoReaderTest, AConvertedCopyGivesItsCountsAndTheOriginalSize) {
    __tnstrW copy;
    const std::u16string text16 = MakeTextWithCopy(copy);
    const std::string text = U16ToUtf8(text16);
    Reports r;
    Start(text16, &r);
    ASSERT_TRUE(r.WaitFor(1));
    EXPECT_EQ(r.valid, 1);
    EXPECT_EQ(r.converted, 1);
    EXPECT_EQ(r.records, 1);
    // The record count comes from the converted copy, but the size is that of the text file it was
    // made from.
    EXPECT_EQ(r.originalSize, static_cast<int64_t>(std::filesystem::file_size(text)));
    std::filesystem::remove(U16ToUtf8(copy.view()));
}

TEST_F(DicInfoReaderTest, AMissingFileIsReadOnceAndAFifoNeverBlocks) {
    Reports missing;
    Start(Utf8ToU16(folder_ + "/nowhere/gone.dic"), &missing);
    ASSERT_TRUE(missing.WaitFor(1));
    EXPECT_EQ(missing.valid, 0);
    // A missing file is not tried again, unlike one in use, which is read four times.
    EXPECT_EQ(missing.reads, 1);

    const std::string fifo = folder_ + "/pipe.dic";
    // Opening a FIFO for reading normally blocks until a writer opens it, and nothing ever writes
    // to this one. A reader that simply opened the path would run into the timeout below.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    Reports pipe;
    Start(Utf8ToU16(fifo), &pipe);
    ASSERT_TRUE(pipe.WaitFor(1)) << "the reader hangs on a FIFO";
    EXPECT_EQ(pipe.valid, 0);
    DicHeader h;
    // A directory is no regular file either; the direct call has to return an error code for it.
    EXPECT_NE(ReadDicHeaderOnly(Utf8ToU16(folder_).c_str(), &h, nullptr), 0);
}

TEST_F(DicInfoReaderTest, TerminatedReadersWaitAtMost100MsEachAndNeverReport) {
    auto a = MakeDic(folder_, "a.dic", {u"x"});
    auto b = MakeDic(folder_, "b.dic", {u"y"});
    Reports r;
    TThreadHolder holder;
    std::shared_ptr<TDicReaderHandle> ha, hb;
    {
        // Readers wait for the module lock while the test holds it.
        std::lock_guard<std::mutex> busy(DicInfoReadLock());
        ha = Start(a, &r);
        hb = Start(b, &r);
        holder.Add(ha);
        holder.Add(hb);
        // Time to reach the lock, so that they are stopped inside a read.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        auto t0 = std::chrono::steady_clock::now();
        holder.TerminateAll();
        auto waited = std::chrono::steady_clock::now() - t0;
        // Two readers at 100 ms each make 200 ms; the rest of the 600 is slack for a busy machine.
        // Neither reader can end by itself meanwhile, as the test still holds the lock.
        EXPECT_LT(waited, std::chrono::milliseconds(600));
        EXPECT_EQ(holder.Count(), 0);
    }
    // Joining comes after the block has released the module lock, because readers still waiting
    // for it could not end before. With both threads gone, r.count can be read without its own
    // lock.
    JoinDicInfoReaders();
    EXPECT_TRUE(ha->IsFinished());
    EXPECT_TRUE(hb->IsFinished());
    EXPECT_EQ(r.count, 0);
}

}  // namespace

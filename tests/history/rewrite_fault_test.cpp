// Every rewrite of a history or bookmark file through the file seam: a
// write, flush, rename or open failing with ENOSPC or EIO at any step
// leaves the old file byte for byte and is reported as a failure; a
// rewrite that reports success has put the whole new content in place.
#include <gtest/gtest.h>

#include <errno.h>

#include <filesystem>
#include <functional>

#include "foundation/file_io.h"
#include "history/bookmark_man.h"
#include "history/history_file.h"
#include "history/que_history.h"
#include "history_env.h"

namespace {

// One way of rewriting a file. The test calls run many times, each time from the original bytes,
// so it must produce the same result every time or the comparison with the fault-free run fails.
struct RewriteCase {
    const char* name;
    const char* file;
    std::function<bool()> run;  // true when the rewrite reported success
    std::function<void()> before = [] {};
    std::function<void()> after = [] {};
};

// Judges a line by the last character before its tab: word7 goes, word10 stays. The check that tab
// is past the start keeps tab[-1] inside the line when the word is empty.
int DropOdd(const char16_t* line, DELETEWORDPARAM*) {
    const char16_t* tab = line;
    while (*tab && *tab != u'\t') ++tab;
    return tab > line && (tab[-1] - u'0') % 2 == 1 ? 1 : 0;
}

class RewriteFaults : public HistoryTest {
protected:
    void SetUp() override {
        HistoryTest::SetUp();
        // These lines come to 67890 bytes, far over the limit of 1000 set on the queue below, so
        // the shrink case has something to drop.
        for (int i = 0; i < 3000; ++i) original_ += "word" + std::to_string(i) + "\t202401020304\r\n";
        Put(Work("import.txt"), "imported\r\n");
    }
    std::string original_;
};

// Each case runs once without faults to learn the right new content. Then the first, second, third
// call and so on of each file operation is made to fail, with the old file put back before every
// attempt.
TEST_F(RewriteFaults, LeaveTheOldFileWholeAndReportTheFailure) {
    THistoryFile file(u"History.txt");
    TQueHistory queue(&file, true);
    queue.SetLimit(1000);
    const RewriteCase cases[] = {
        {"delete", "History.txt", [&] { return file.DeleteWords(DropOdd, nullptr) >= 0; }},
        {"import", "History.txt", [&] { return file.Import(W(Work("import.txt")).c_str(), false); }},
        {"shrink", "History.txt", [&] { return queue.Shrink(); }},
        {"save list", "History.txt",
         [&] {
             tnstrW_vec list;
             list.Add(u"one");
             list.Add(u"two");
             return queue.SaveList(list, true);
         }},
        {"convert", "History.txt", [&] { return file.Import(file.GetFileName().c_str(), true); },
         [] { SetCode(0, true); }, [] { SetCode(65001, false); }},
        {"bookmarks", "Bookmark.txt",
         [&] {
             TBookmarkMan marks;
             marks.SetFileName(W(Work("Bookmark.txt")).c_str());
             marks.Load();
             // A fixed time makes the saved bytes the same in every run; a stamp from the clock
             // could differ from the one in the fault-free run.
             if (TBookmarkItem* item = marks.Add(u"new", true)) item->time = 0;
             return marks.SaveIfModified() == 1;
         }},
    };
    for (const RewriteCase& c : cases) {
        std::string path = Work(c.file);
        Put(path, original_);
        // The setting must change before the fault-free run and hold for all the faulty ones,
        // since it decides the bytes written. It is put back after the last fault, so that later
        // cases write UTF-8 again.
        c.before();
        ASSERT_TRUE(c.run()) << c.name;
        const std::string rewritten = Bytes(path);
        // If the rewrite left the bytes as they were, the check below could not tell the old file
        // from the new one.
        ASSERT_TRUE(rewritten != original_) << c.name;
        for (int error : {ENOSPC, EIO}) {
            for (FileOp op : {FileOp::Write, FileOp::Flush, FileOp::Rename, FileOp::Open}) {
                for (int nth = 1; nth < 60; ++nth) {
                    Put(path, original_);
                    FaultInjectingFileIo faults;
                    bool ok;
                    {
                        ScopedFileIo scope(&faults);
                        faults.Arm(op, nth, error);
                        ok = c.run();
                    }
                    // The fault did not fire, so the rewrite makes fewer than nth calls of this
                    // operation and higher numbers need no trying. The bound of 60 only stops a
                    // runaway loop.
                    if (!faults.Fired()) break;
                    std::string where = std::string(c.name) + " op " + std::to_string(static_cast<int>(op)) +
                                        " call " + std::to_string(nth);
                    // Whichever way it ends, the file is wholly old or wholly new, never a
                    // mixture. Comparing inside EXPECT_TRUE keeps a failure from printing both
                    // large texts.
                    EXPECT_TRUE(Bytes(path) == (ok ? rewritten : original_)) << where << (ok ? " ok " : " failed ") << Bytes(path).size() << " new " << rewritten.size() << " old " << original_.size();
                    // A failed write or rename must be reported. A failed open or flush may still
                    // end in success, provided the new content is complete.
                    if (op == FileOp::Write || op == FileOp::Rename) {
                        EXPECT_FALSE(ok) << where;
                    }
                    for (const auto& f : std::filesystem::directory_iterator(profile_->folder + "/work"))
                        EXPECT_NE(f.path().extension(), ".tmp") << where << " left " << f.path();
                }
            }
        }
        c.after();
    }
    // A failed bookmark save keeps the flag and the change for the next one.
    Put(Work("Bookmark.txt"), "a\t0\t0\t\r\n");
    TBookmarkMan marks;
    marks.SetFileName(W(Work("Bookmark.txt")).c_str());
    marks.Load();
    marks.Add(u"kept", true);
    {
        FaultInjectingFileIo faults;
        ScopedFileIo scope(&faults);
        // The first write fails, so Save answers 0 and the added mark must stay pending; the
        // second Save then writes it after the line already there.
        faults.Arm(FileOp::Write, 1, ENOSPC);
        EXPECT_EQ(marks.Save(), 0);
    }
    EXPECT_TRUE(marks.modified());
    EXPECT_EQ(marks.pending_count(), 1u);
    EXPECT_EQ(marks.Save(), 1);
    EXPECT_EQ(Lines(Work("Bookmark.txt")).size(), 2u);
}

}  // namespace

// A scripted editing session over the dictionary object with the file
// interface failing: for each operation (create, record, a long record,
// update, erase, rename, extended-header writes, open, optimise, close) the Nth
// read, write, seek, flush, truncation or rename fails with EIO and with
// ENOSPC, for every N the operation reaches; the session runs with the
// default commits and with durable ones (which flush). A call that fails
// answers -1 with an engine error and one that answers success has made its
// change; the object still answers (or says it is closed), and the file
// reopens holding either the state before the operation or the state after
// it, never anything in between. The converter's check then finds nothing,
// its repair keeps every entry, and a second repair gives the same bytes.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <map>
#include <set>

#include "check_repair.h"
#include "dictionary/qarn.h"
#include "fault_test_util.h"
#include "foundation/debug_trace.h"
#include "foundation/file_io.h"
#include "qarn_walk.h"

namespace {

using Words = std::map<std::u16string, std::u16string>;

struct Step {
    const char* name;
    // Runs the operation on the open object, or on the closed file when
    // it needs the file to itself; answers its success.
    std::function<bool(Qarn&)> run;
    // What the dictionary holds once it succeeded.
    std::function<void(Words&)> effect;
    // 0, or the error number.
    std::function<int(const std::u16string&)> run_on_file = nullptr;
};

std::u16string Large(const std::u16string& text) {
    std::u16string t = text;
    for (int i = 0; i < 300; ++i) t += u" a long translation that spans several blocks";
    return t;
}

// Records or updates a word with a translation.
bool Put(Qarn& q, const char16_t* word, const std::u16string& text, bool update = false) {
    Japa e;
    e.translation = text.c_str();
    return (update ? q.Update(word, &e) : q.Record(word, &e, false)) == 0;
}

const std::vector<Step>& Session() {
    static const std::vector<Step> steps = {
        {"record",
         [](Qarn& q) { return Put(q, u"inserted", u"new word"); },
         [](Words& w) { w[u"inserted"] = u"new word"; }},
        {"record long",
         [](Qarn& q) { return Put(q, u"large", Large(u"big")); },
         [](Words& w) { w[u"large"] = Large(u"big"); }},
        // Frees the blocks of the large record: the free space is compacted.
        {"erase long", [](Qarn& q) { return q.Erase(u"large") == 0; }, [](Words& w) { w.erase(u"large"); }},
        {"update",
         [](Qarn& q) { return Put(q, u"word010", u"changed", true); },
         [](Words& w) { w[u"word010"] = u"changed"; }},
        {"erase", [](Qarn& q) { return q.Erase(u"word020") == 0; }, [](Words& w) { w.erase(u"word020"); }},
        {"rename",
         [](Qarn& q) { return q.Rename(u"word030", u"renamed") == 0; },
         [](Words& w) {
             w[u"renamed"] = w[u"word030"];
             w.erase(u"word030");
         }},
        {"extended header",
         [](Qarn& q) {
             std::string filler(1500, 'x');  // grows the area into the data area
             return q.SetExtHeaderRaw("note", filler.c_str());
         },
         [](Words&) {}},
        // The area shrinks again: the index takes its block back and the
        // free space at the end of the file is cut off.
        {"extended header shrink", [](Qarn& q) { return q.SetExtHeaderRaw("note", "short"); }, [](Words&) {}},
        {"open", nullptr, [](Words&) {},
         [](const std::u16string& path) {
             Qarn q;
             int rc = q.Open(path.c_str(), QarnBase::kReadWrite);
             int error = q.error();
             q.Close();
             return rc == 0 ? 0 : error;
         }},
        {"optimise", nullptr, [](Words&) {}, [](const std::u16string& path) { return RepairFile(path); }},
    };
    return steps;
}

// The kinds of failure and the errors they are injected with.
struct Failure {
    FileOp op;
    int error;
};
const Failure kFailures[] = {
    {FileOp::Read, EIO},      {FileOp::Read, ENOSPC},  {FileOp::Write, EIO},    {FileOp::Write, ENOSPC},
    {FileOp::Seek, EIO},      {FileOp::Seek, ENOSPC},  {FileOp::Flush, EIO},    {FileOp::Flush, ENOSPC},
    {FileOp::Truncate, EIO},  {FileOp::Truncate, ENOSPC}, {FileOp::Rename, EIO}, {FileOp::Rename, ENOSPC},
};
const char* OpName(FileOp op) {
    switch (op) {
    case FileOp::Read: return "read";
    case FileOp::Write: return "write";
    case FileOp::Seek: return "seek";
    case FileOp::Flush: return "flush";
    case FileOp::Truncate: return "truncate";
    case FileOp::Rename: return "rename";
    default: return "other";
    }
}

const std::set<int> kIoErrors = {4, 5, 6};

class IoFaultSession : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        SetDebugTraceSink(nullptr);
        path_ = dir_.File("s.dic");
        wide_ = ScratchFolder::Wide(path_);
    }

    // The dictionary after the first `done` steps, closed, and its words.
    std::vector<uint8_t> Baseline(size_t done, Words* words) {
        std::filesystem::remove(path_);
        std::filesystem::remove(path_ + "-journal");
        Qarn q;
        EXPECT_EQ(q.Create(wide_.c_str(), u"Session", 0, DicHeader::kTypeKeyCoding, 0), 0) << q.error();
        q.SetDurableCommits(durable());
        words->clear();
        for (int i = 0; i < 60; ++i) {
            std::u16string word = u"word0";
            word += static_cast<char16_t>(u'0' + i / 10);
            word += static_cast<char16_t>(u'0' + i % 10);
            EXPECT_TRUE(Put(q, word.c_str(), u"meaning of " + word));
            (*words)[word] = u"meaning of " + word;
        }
        for (size_t i = 0; i < done; ++i) {
            if (!Session()[i].run) continue;  // nothing an open object does
            EXPECT_TRUE(Session()[i].run(q)) << Session()[i].name;
            Session()[i].effect(*words);
        }
        q.Close();
        return ReadBytes(path_);
    }
    bool durable() const { return GetParam(); }

    void Restore(const std::vector<uint8_t>& bytes) {
        std::filesystem::remove(path_ + "-journal");
        WriteBytes(path_, bytes);
    }

    // The file reopens and holds one of the two states, without a
    // temporary file of the optimisation left beside it; the check finds
    // it sound, and the repair keeps its words and repeats byte for byte.
    void ExpectWhole(const Words& before, const Words& after, const std::string& what) {
        QarnWalkOutcome w = WalkQarn(wide_.c_str());
        ASSERT_EQ(w.error, 0) << what;
        EXPECT_TRUE(w.words == before || w.words == after) << what << ": " << w.words.size() << " words, " << w.records.size() << " records";
        EXPECT_FALSE(std::filesystem::exists(path_ + ".$$$")) << what;
        EXPECT_FALSE(std::filesystem::exists(path_ + ".$$$-journal")) << what;
        ++reopened_;
        // Check and repair answer by the bytes alone: each distinct file a
        // failure leaves is checked and repaired once.
        if (!verified_.insert(ImageHash(ReadBytes(path_))).second) return;
        EXPECT_EQ(CheckFile(wide_), CheckAnswer::kSound) << what;
        std::string copy = dir_.File("repaired.dic");
        std::u16string wide_copy = ScratchFolder::Wide(copy);
        WriteBytes(copy, ReadBytes(path_));
        ASSERT_EQ(RepairFile(wide_copy), 0) << what;
        std::vector<uint8_t> once = ReadBytes(copy);
        QarnWalkOutcome r = WalkQarn(wide_copy.c_str());
        EXPECT_EQ(r.error, 0) << what;
        EXPECT_TRUE(r.words == w.words) << what << ": repair kept " << r.words.size() << " of " << w.words.size();
        ASSERT_EQ(RepairFile(wide_copy), 0) << what;
        EXPECT_TRUE(SameButUpdateCount(once, ReadBytes(copy))) << what << ": a second repair changed the file";
        ++repaired_;
    }

    ScratchFolder dir_;
    std::string path_;
    std::u16string wide_;
    int points_ = 0;
    int reopened_ = 0;
    int repaired_ = 0;  // distinct files checked and repaired twice
    std::set<uint64_t> verified_;
    static uint64_t ImageHash(const std::vector<uint8_t>& bytes) {
        uint64_t h = 1469598103934665603ULL;
        for (uint8_t b : bytes) h = (h ^ b) * 1099511628211ULL;
        return h ^ bytes.size();
    }
    std::map<std::pair<FileOp, int>, int> by_kind_;

    void Report(const char* title) const {
        std::printf("%s (%s commits): %d points, %d reopened, %d distinct files checked and repaired twice\n", title,
                    GetParam() ? "durable" : "default", points_, reopened_, repaired_);
        for (const auto& [kind, n] : by_kind_)
            std::printf("  %-8s %-6s %d\n", OpName(kind.first), kind.second == EIO ? "EIO" : "ENOSPC", n);
    }
    void Count(const Failure& f) {
        ++points_;
        ++by_kind_[{f.op, f.error}];
    }
};

// Calls of each kind an action makes when nothing fails.
template <typename F>
std::map<FileOp, int64_t> Reach(FaultInjectingFileIo& io, F&& action) {
    io.Disarm();
    io.ResetCounts();
    action();
    std::map<FileOp, int64_t> n;
    for (const Failure& f : kFailures) n[f.op] = io.Count(f.op);
    return n;
}

TEST_P(IoFaultSession, EveryFailingCallOfEveryStepLeavesAWholeFile) {
    FaultInjectingFileIo io;
    ScopedFileIo scope(&io);
    TimeBound bound(240);
    for (size_t k = 0; k < Session().size(); ++k) {
        const Step& step = Session()[k];
        Words before;
        std::vector<uint8_t> image = Baseline(k, &before);
        Words after = before;
        step.effect(after);

        std::map<FileOp, int64_t> reach;
        if (step.run_on_file) {
            Restore(image);
            reach = Reach(io, [&] { ASSERT_EQ(step.run_on_file(wide_), 0) << step.name; });
            for (const Failure& f : kFailures) {
                for (int64_t n = 1; n <= reach[f.op]; ++n) {
                    std::string what = std::string(step.name) + " " + OpName(f.op) + " errno " +
                                       std::to_string(f.error) + " call " + std::to_string(n);
                    Restore(image);
                    io.ResetCounts();
                    io.Arm(f.op, n, f.error);
                    int error = step.run_on_file(wide_);
                    bool fired = io.Fired();
                    io.Disarm();
                    Count(f);
                    bool ok = error == 0;
                    // The open inside the step answers 2 for an index it
                    // could not load, as for one it has no memory for.
                    if (fired && !ok) {
                        EXPECT_TRUE(kIoErrors.count(error) || error == 2) << what << ": error " << error;
                    }
                    ExpectWhole(ok ? after : before, after, what);
                }
            }
            continue;
        }
        {
            Restore(image);
            Qarn q;
            ASSERT_EQ(q.Open(wide_.c_str(), QarnBase::kReadWrite), 0);
            q.SetDurableCommits(durable());
            reach = Reach(io, [&] { ASSERT_TRUE(step.run(q)) << step.name; });
            q.Close();
        }
        for (const Failure& f : kFailures) {
            for (int64_t n = 1; n <= reach[f.op]; ++n) {
                std::string what = std::string(step.name) + " " + OpName(f.op) + " errno " +
                                   std::to_string(f.error) + " call " + std::to_string(n);
                Restore(image);
                bool ok = false;
                {
                    Qarn q;
                    ASSERT_EQ(q.Open(wide_.c_str(), QarnBase::kReadWrite), 0) << what;
                    q.SetDurableCommits(durable());
                    io.ResetCounts();
                    io.Arm(f.op, n, f.error);
                    ok = step.run(q);
                    bool fired = io.Fired();
                    io.Disarm();
                    Count(f);
                    if (fired && !ok) {
                        EXPECT_TRUE(kIoErrors.count(q.error())) << what << ": error " << q.error();
                    }
                    // Still answers: a lookup gives an answer or an error, never a crash.
                    int exists = q.ExistWord(u"word001");
                    EXPECT_TRUE(exists == 1 || exists == -1) << what;
                    q.Close();
                }
                // A call that answered success must have made its change.
                ExpectWhole(ok ? after : before, after, what);
            }
        }
    }
    Report("I/O failure points of the session");
    EXPECT_EQ(reopened_, points_);
    EXPECT_EQ(repaired_, static_cast<int>(verified_.size()));
    // Every kind of failure was really tried.
    for (const Failure& f : kFailures) {
        if (f.op == FileOp::Flush && !durable()) continue;  // only the optimisation flushes then
        EXPECT_GT((by_kind_[{f.op, f.error}]), 0) << OpName(f.op);
    }
}

// Create and close have no open object before or after them.
TEST_P(IoFaultSession, FailingCreateAndCloseLeaveNoHalfDictionary) {
    FaultInjectingFileIo io;
    ScopedFileIo scope(&io);
    TimeBound bound(120);
    auto create = [&] {
        Qarn q;
        q.SetDurableCommits(durable());
        bool ok = q.Create(wide_.c_str(), u"T", 0, DicHeader::kTypeKeyCoding, 0) == 0;
        int error = q.error();
        q.Close();
        return std::make_pair(ok, error);
    };
    std::filesystem::remove(path_);
    std::map<FileOp, int64_t> reach = Reach(io, [&] { ASSERT_TRUE(create().first); });
    for (const Failure& f : kFailures)
        for (int64_t n = 1; n <= reach[f.op]; ++n) {
            std::string what = std::string("create ") + OpName(f.op) + " errno " + std::to_string(f.error) +
                               " call " + std::to_string(n);
            std::filesystem::remove(path_);
            std::filesystem::remove(path_ + "-journal");
            io.ResetCounts();
            io.Arm(f.op, n, f.error);
            auto [ok, error] = create();
            bool fired = io.Fired();
            io.Disarm();
            Count(f);
            if (fired && !ok) {
                EXPECT_TRUE(kIoErrors.count(error)) << what << ": error " << error;
            }
            // Either no dictionary, a refused file, or an empty dictionary.
            if (std::filesystem::exists(path_)) {
                QarnWalkOutcome w = WalkQarn(wide_.c_str());
                EXPECT_TRUE(w.error == 19 || w.error == 5 || (w.error == 0 && w.words.empty()))
                    << what << ": " << w.error;
            }
        }

    // Close after a change kept in memory (no write-through): the change is
    // in the file or the file is as before.
    Words before;
    std::vector<uint8_t> image = Baseline(0, &before);
    Words after = before;
    after[u"closing"] = u"c";
    {
        Restore(image);
        Qarn q;
        ASSERT_EQ(q.Open(wide_.c_str(), QarnBase::kReadWrite), 0);
        q.SetDurableCommits(durable());
        q.SetFastMode(false, true);
        ASSERT_TRUE(Put(q, u"closing", u"c"));
        reach = Reach(io, [&] { q.Close(); });
    }
    for (const Failure& f : kFailures)
        for (int64_t n = 1; n <= reach[f.op]; ++n) {
            std::string what = std::string("close ") + OpName(f.op) + " errno " + std::to_string(f.error) +
                               " call " + std::to_string(n);
            Restore(image);
            {
                Qarn q;
                ASSERT_EQ(q.Open(wide_.c_str(), QarnBase::kReadWrite), 0);
                q.SetDurableCommits(durable());
                q.SetFastMode(false, true);
                ASSERT_TRUE(Put(q, u"closing", u"c"));
                io.ResetCounts();
                io.Arm(f.op, n, f.error);
                q.Close();
                io.Disarm();
                Count(f);
                EXPECT_FALSE(q.IsOpen()) << what;
            }
            ExpectWhole(before, after, what);
        }
    Report("I/O failure points of create and close");
}

INSTANTIATE_TEST_SUITE_P(Commits, IoFaultSession, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Durable" : "Default"; });

}  // namespace

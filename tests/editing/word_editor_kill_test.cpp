// Kills a child process at random moments while it edits two dictionaries
// through EditWordDialog, and checks that the reopened files hold every
// acknowledged edit and the one in flight whole or not at all.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "dictionary/dic_header.h"
#include "editing/word_editor.h"
#include "groups/multi_qarn.h"

namespace {

namespace fs = std::filesystem;

std::u16string W(const std::string& s) { return Utf8ToU16(s); }
// Lookups use the word on both sides of a TAB: "n1" becomes "n1", TAB, "n1".
std::u16string Head(const std::string& w) { return W(w + "\t" + w); }
std::string Key(int i) {
    char b[16];
    std::snprintf(b, sizeof b, "w%05d", i);
    return b;
}
// The original translation follows from the number, so it can be checked without a table: entry 10
// is "w00010" with the text "t00010".
std::string Old(int i) { return "t" + Key(i).substr(1); }

using Step = std::function<int(TJEditor&, int* chosen)>;

// The steps of the next edit, taken by the editor EditWordDialog makes.
std::vector<Step> g_steps;

// Stands in for the user: each time the dialog would be shown, the next step changes the record
// and returns the button's result. The position belongs to the editor object, so a new editor
// starts at the first step.
class ScriptedEditor : public TJEditor {
public:
    using TJEditor::TJEditor;
    int ShowDialog(MultiQarn*, int* index, bool*) override {
        // A dialog shown more often than scripted gets 2 instead of a read past the end of the
        // steps.
        if (shown_ >= g_steps.size()) return 2;
        return g_steps[shown_++](*this, index);
    }

private:
    size_t shown_ = 0;
};

// Answers every question at once and shows nothing, so the child never waits for a user; a
// deletion is always confirmed.
struct QuietHost : TJEditorHost {
    MultiQarn* group = nullptr;
    MultiQarn* ActiveGroup() override { return group; }
    int AskMoveOrCopy(void*) override { return 0; }
    void ShowChanged(int) override {}
    void ShowActiveError(void*) override {}
    void ShowError(void*, int, const char16_t*) override {}
    bool ConfirmDelete(void*, const char16_t*, int) override { return true; }
    bool ChooseDic(void*, const char16_t*, int*, int, bool*) override { return true; }
    int Merge(void*, const char16_t*, int, Japa*) override { return 1; }
    void Notify(void*, const char16_t*) override {}
    void RecordHistory(const char16_t*, int) override {}
};
// Global, because the editor factory below is a lambda without captures and has to reach the host
// by itself.
QuietHost g_host;

// Builds a step that fills in the record and accepts. An empty word keeps the headword, and a
// negative target keeps the dictionary. The captures are copies, since the step runs long after
// this call has returned.
Step Set(std::string word, std::string translation, int target = -1) {
    return [=](TJEditor& e, int* chosen) {
        if (!word.empty()) {
            *e.record().word = W(word).c_str();
            *e.record().keyword = u"";
        }
        *e.record().translation = W(translation).c_str();
        if (target >= 0) *chosen = target;
        return kEditResultOk;
    };
}

struct Edit {
    std::string word;
    int dic;
    std::vector<Step> steps;
};

// In order: add, change, rename, rename onto an existing word, move to the other dictionary,
// delete. The positions are the case numbers in IsOld and IsNew, so the three must change
// together. No two edits share a word, which lets each be judged separately after a kill.
const std::vector<Edit>& Edits() {
    static const std::vector<Edit> edits = {
        {"n1", 0, {Set("", "n1")}},
        {Key(10), 0, {Set("", "changed")}},
        {Key(20), 0, {Set("r20", "rb20")}},
        {Key(30), 0, {Set(Key(31), "rb30")}},
        {Key(40), 0, {Set("", "mv40", 1)}},
        {Key(50), 0, {[](TJEditor&, int*) { return kEditResultDelete; }}},
    };
    return edits;
}

// The translation of a headword, "-" when absent.
std::string At(MultiQarn& g, const std::string& word, int dic) {
    Japa e;
    int r = g.ReadWordAt(Head(word).c_str(), &e, dic);
    // "error" equals none of the expected texts, nor "-", so a failed read never passes for an old
    // or a new state.
    if (r < 0) return "error";
    return r == 1 ? e.translation.ToUtf8() : "-";
}

// The states edit i may leave: old, new (and for the move, both).
bool IsOld(MultiQarn& g, int i) {
    switch (i) {
    case 0: return At(g, "n1", 0) == "-";
    case 1: return At(g, Key(10), 0) == Old(10);
    case 2: return At(g, Key(20), 0) == Old(20) && At(g, "r20", 0) == "-";
    // The rename onto an existing word touches two entries: before it both are intact, after it
    // one is gone and the other holds the new text. Any mixture counts as neither.
    case 3: return At(g, Key(30), 0) == Old(30) && At(g, Key(31), 0) == Old(31);
    case 4: return At(g, Key(40), 0) == Old(40) && At(g, Key(40), 1) == "-";
    default: return At(g, Key(50), 0) == Old(50);
    }
}
bool IsNew(MultiQarn& g, int i) {
    switch (i) {
    case 0: return At(g, "n1", 0) == "n1";
    case 1: return At(g, Key(10), 0) == "changed";
    case 2: return At(g, Key(20), 0) == "-" && At(g, "r20", 0) == "rb20";
    case 3: return At(g, Key(30), 0) == "-" && At(g, Key(31), 0) == "rb30";
    case 4: return At(g, Key(40), 0) == "-" && At(g, Key(40), 1) == "mv40";
    default: return At(g, Key(50), 0) == "-";
    }
}
bool IsInFlight(MultiQarn& g, int i) {
    if (IsOld(g, i) || IsNew(g, i)) return true;
    // The move changes two files, so a kill may fall between them and leave the entry in both. The
    // entry missing from both matches none of the accepted states, as that would be a lost word.
    return i == 4 && At(g, Key(40), 0) == Old(40) && At(g, Key(40), 1) == "mv40";
}

// The two source dictionaries are built once for the suite, and each round works on its own
// copies, so the 50000 entries are recorded only once.
class WordEditKillTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        char pattern[] = "/tmp/qarn-kill-XXXXXX";
        base_ = ::mkdtemp(pattern);
        for (int d = 0; d < 2; ++d) {
            std::u16string path = W(base_ + "/d" + std::to_string(d) + ".dic");
            Qarn q;
            ASSERT_EQ(q.Create(path.c_str(), u"T", 0, DicHeader::kTypeKeyCoding, 0), 0);
            q.Close();
            ASSERT_EQ(q.Open(path.c_str(), QarnBase::kReadWrite), 0);
            q.SetFastMode(false, true);
            const int count = d == 0 ? 50000 : 100;
            for (int i = 0; i < count; ++i) {
                Japa e;
                // The second dictionary gets keys with a "y" in front, so it holds none of the
                // edited words; the move's old state needs that word to be absent there.
                e.translation = W(d == 0 ? Old(i) : "x").c_str();
                ASSERT_EQ(q.Record(Head(d == 0 ? Key(i) : "y" + Key(i)).c_str(), &e, false), 0);
            }
            q.Close();
        }
    }
    static void TearDownTestSuite() { fs::remove_all(base_); }

    static bool OpenGroup(MultiQarn& g, const std::string& dir) {
        for (int d = 0; d < 2; ++d) {
            std::u16string path = W(dir + "/d" + std::to_string(d) + ".dic");
            // The opening order gives the dictionary numbers used by the edits and checks: d0.dic
            // is 0 and d1.dic is 1.
            if (g.Open(-1, path.c_str(), nullptr, nullptr, nullptr, 0, nullptr) != 0) return false;
        }
        return true;
    }

    // The child: opens the copies, says 'r', then one byte after each edit.
    [[noreturn]] static void RunChild(const std::string& dir, int out) {
        MultiQarn g;
        // _exit leaves without running destructors or exit handlers inherited from the test
        // process. The codes tell failures apart: 3 for opening, 4 for the pipe, 5 for an edit
        // that returned 0.
        if (!OpenGroup(g, dir)) _exit(3);
        g_host.group = &g;
        SetJEditorHost(&g_host);
        SetJEditorFactory([](void* owner) -> std::unique_ptr<TJEditor> {
            return std::make_unique<ScriptedEditor>(owner, &g_host);
        });
        char ready = 'r';
        if (write(out, &ready, 1) != 1) _exit(4);
        for (const Edit& e : Edits()) {
            g_steps = e.steps;
            const std::u16string h = Head(e.word);
            if (EditWordDialog(nullptr, h.c_str(), e.dic, nullptr, false, false) == 0) _exit(5);
            char ack = 'a';
            // Written only after the edit has returned, so an acknowledged edit is complete. A
            // kill between the two leaves a finished edit without its byte, which is why the next
            // edit may also be found new.
            if (write(out, &ack, 1) != 1) _exit(4);
        }
        // The group is not closed first, so even in the unkilled run the edits must already be in
        // the files.
        _exit(0);
    }

    // Copies the files, runs a child, kills it `delay` after it is ready
    // (never when negative), and answers the number of edits it acknowledged.
    static int Round(const std::string& dir, std::chrono::microseconds delay, bool* finished,
                     std::chrono::microseconds* ran = nullptr) {
        fs::create_directories(dir);
        for (int d = 0; d < 2; ++d) {
            const std::string name = "/d" + std::to_string(d) + ".dic";
            fs::copy_file(base_ + name, dir + name, fs::copy_options::overwrite_existing);
        }
        int fds[2];
        if (pipe(fds) != 0) return -1;
        pid_t pid = fork();
        if (pid == 0) {
            close(fds[0]);
            RunChild(dir, fds[1]);
        }
        // The parent has to drop its copy of the writing end, or the counting loop below would
        // never see the end of the pipe.
        close(fds[1]);
        char c = 0;
        // Waiting for the ready byte starts the clock once the files are open, so the delay falls
        // on the edits and not on the start of the process.
        if (read(fds[0], &c, 1) != 1 || c != 'r') {
            close(fds[0]);
            waitpid(pid, nullptr, 0);
            return -1;
        }
        const auto ready = std::chrono::steady_clock::now();
        if (delay.count() >= 0) {
            std::this_thread::sleep_for(delay);
            kill(pid, SIGKILL);
        }
        int status = 0;
        // The child is gone before its bytes are counted. They stay in the pipe after its death,
        // and six of them are far too few to fill it and block the child.
        waitpid(pid, &status, 0);
        if (ran)
            *ran = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - ready);
        *finished = WIFEXITED(status) && WEXITSTATUS(status) == 0;
        int acks = 0;
        while (read(fds[0], &c, 1) == 1) ++acks;
        close(fds[0]);
        return acks;
    }

    static std::string base_;
};
std::string WordEditKillTest::base_;

TEST_F(WordEditKillTest, AKilledEditIsWholeOrAbsent) {
    // An unkilled run: every edit lands, and it times the window to kill in.
    bool finished = false;
    std::chrono::microseconds span{};
    // A negative delay means no kill. All six edits must be acknowledged, and the measured time
    // becomes the upper bound for the random moments below.
    ASSERT_EQ(Round(base_ + "/full", std::chrono::microseconds(-1), &finished, &span), 6);
    ASSERT_TRUE(finished);
    {
        MultiQarn g;
        ASSERT_TRUE(OpenGroup(g, base_ + "/full"));
        for (int i = 0; i < 6; ++i) EXPECT_TRUE(IsNew(g, i)) << i;
    }
    std::mt19937 random(44);
    // The delay is drawn evenly from the whole span: if the full run took 60 ms, a kill comes
    // anywhere from 0 to 60 ms after the ready byte.
    std::uniform_int_distribution<int64_t> moment(0, span.count());
    int killedMidway = 0;
    // At least 200 rounds; on a loaded machine the timed span fits less
    // well, so more rounds run until enough kills landed mid-way.
    for (int round = 0; round < 200 || (killedMidway <= 20 && round < 1000); ++round) {
        const std::string dir = base_ + "/round";
        const int acks = Round(dir, std::chrono::microseconds(moment(random)), &finished);
        ASSERT_GE(acks, 0) << round;
        // Only a kill before the sixth acknowledgement counts; a later one found all the edits
        // done.
        if (!finished && acks < 6) ++killedMidway;
        MultiQarn g;
        ASSERT_TRUE(OpenGroup(g, dir)) << round;
        for (int i = 0; i < 6; ++i) {
            // With three acknowledgements, edits 0 to 2 must be new, edit 3 may be old or new, and
            // edits 4 and 5 must be untouched.
            if (i < acks) EXPECT_TRUE(IsNew(g, i)) << "round " << round << " edit " << i;
            else if (i == acks) EXPECT_TRUE(IsInFlight(g, i)) << "round " << round << " edit " << i;
            else EXPECT_TRUE(IsOld(g, i)) << "round " << round << " edit " << i;
        }
        // No edit names this entry, so it must come through every kill unchanged.
        EXPECT_EQ(At(g, Key(100), 0), Old(100));
        g.CloseAll();
        // Removes the whole folder, because the next round overwrites only the two dictionaries
        // and would otherwise start beside whatever else a killed child left there.
        fs::remove_all(dir);
        if (HasFailure()) break;
    }
    // The kills must land inside the edits often enough to mean something.
    EXPECT_GT(killedMidway, 20);
}

}  // namespace

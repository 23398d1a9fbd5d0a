// A writer process is killed at random moments while it records, updates
// and erases entries; every time, the file must reopen read-write, walk
// soundly and hold every change the writer had acknowledged, with the
// change in flight either whole or absent.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <map>
#include <optional>
#include <random>
#include <string>

#include "dic_session.h"
#include "dic_test_util.h"
#include "dictionary/qarn.h"

namespace {

using Model = std::map<std::string, std::u16string>;

// One change: op 'R' record, 'U' update, 'E' erase.
struct Change {
    char op = 0;
    std::string key;
    // Filled and sent for an erase too, although Apply ignores it there.
    std::u16string text;
};

// Takes all its choices from rng, so a writer started with the same seed makes the same sequence.
// Of ten picks, 0 to 4 record, 5 to 7 update, and 8 and 9 erase.
Change MakeChange(std::mt19937& rng) {
    Change c;
    int pick = static_cast<int>(rng() % 10);
    c.op = pick < 5 ? 'R' : pick < 8 ? 'U' : 'E';
    // With only 300 keys, changes soon land on words already present, so updates and erases have
    // something to work on.
    c.key = "key" + std::to_string(rng() % 300);
    // Mostly short texts, some that fill a block and a few long-form ones.
    size_t length = rng() % 20 == 0 ? 3000 + rng() % 3000 : 1 + rng() % 400;
    c.text.resize(length);
    // Units fall in 0x41 to 0x7C, or in 0x3041 to 0x307C for about one in eight. None is zero or a
    // surrogate, so a text cannot end early or turn invalid.
    for (char16_t& u : c.text) u = static_cast<char16_t>(0x41 + rng() % 60 + (rng() % 8 == 0 ? 0x3000 : 0));
    return c;
}

// Recording and updating are the same to the model: the key ends with the new text whether or not
// it was there. Erasing an absent key changes nothing.
void Apply(Model& m, const Change& c) {
    if (c.op == 'E') m.erase(c.key);
    else m[c.key] = c.text;
}

// Frames on the pipe: 'I' + change (intent) before the change, 'A' after
// it returned success.
void SendFrame(int fd, char kind, const Change& c) {
    // The layout is kind, op, four bytes of key length, key, four bytes of text length in units,
    // then the text at two bytes a unit. "key7" with three units takes 1 + 1 + 4 + 4 + 4 + 6 = 20
    // bytes.
    std::string frame(1, kind);
    frame += c.op;
    uint32_t kn = static_cast<uint32_t>(c.key.size()), tn = static_cast<uint32_t>(c.text.size());
    frame.append(reinterpret_cast<const char*>(&kn), 4);
    frame += c.key;
    frame.append(reinterpret_cast<const char*>(&tn), 4);
    frame.append(reinterpret_cast<const char*>(c.text.data()), tn * 2);
    size_t done = 0;
    while (done < frame.size()) {
        // A write may take only part of a frame, which can be over 12000 bytes long, so the loop
        // goes on from where it stopped. A kill here leaves a partial frame in the pipe.
        ssize_t w = write(fd, frame.data() + done, frame.size() - done);
        if (w <= 0) _exit(3);
        done += static_cast<size_t>(w);
    }
}

// Ends only by the kill or by _exit, with 2 for a failed open, 3 for the pipe and 4 for a refused
// change. _exit keeps the forked child from running the test program's exit handlers.
[[noreturn]] void RunWriter(const std::u16string& path, uint32_t seed, int fd) {
    Qarn q;
    if (q.Open(path.c_str(), QarnBase::kReadWrite) < 0) _exit(2);
    std::mt19937 rng(seed);
    for (;;) {
        Change c = MakeChange(rng);
        // Must go out before the change, or the file could hold one the parent never heard of.
        SendFrame(fd, 'I', c);
        Japa entry;
        entry.translation.AssignWideString(c.text);
        const auto* key = reinterpret_cast<const uint8_t*>(c.key.c_str());
        int r = c.op == 'R' ? q.RecordKey(key, &entry, true) : c.op == 'U' ? q.UpdateKey(key, &entry, true)
                                                                           : q.EraseKey(key);
        if (r < 0) _exit(4);
        // A kill between the return above and this frame leaves a finished change unacknowledged,
        // which is why the parent accepts it as present or absent.
        SendFrame(fd, 'A', c);
    }
}

// Parses the frames read so far; leaves an incomplete tail in `buffer`.
void TakeFrames(std::string& buffer, Model& acked, std::optional<Change>& intent) {
    for (;;) {
        // Six bytes hold the kind, the op and the key length; with fewer, the length cannot be
        // read yet.
        if (buffer.size() < 6) return;
        uint32_t kn;
        std::memcpy(&kn, buffer.data() + 2, 4);
        if (buffer.size() < 6 + kn + 4) return;
        uint32_t tn;
        std::memcpy(&tn, buffer.data() + 6 + kn, 4);
        size_t total = 6 + kn + 4 + size_t{tn} * 2;
        if (buffer.size() < total) return;
        Change c;
        c.op = buffer[1];
        c.key = buffer.substr(6, kn);
        c.text.resize(tn);
        std::memcpy(c.text.data(), buffer.data() + 10 + kn, size_t{tn} * 2);
        if (buffer[0] == 'I') {
            intent = c;
        } else {
            Apply(acked, c);
            // After the last whole frame, intent is set only if that frame was an 'I', so at most
            // one change is in flight.
            intent.reset();
        }
        buffer.erase(0, total);
    }
}

// Every record in key order through the engine; false when a step fails or
// the keys do not ascend.
bool ReadAll(Qarn& q, Model* out, std::string* fault) {
    AllSearchParam cursor;
    if (!q.StartSearch(u"", 4, nullptr, &cursor)) return *fault = "start", false;
    if (q.Jump(nullptr, false, true, &cursor) < 0) return *fault = "jump", false;
    std::string previous;
    for (int guard = 0; guard < 1000000; ++guard) {
        __tnstrbufA key;
        Japa entry;
        int r = q.NextRecord(&key, &entry, &cursor);
        // The normal end is negative too, so it has to be tested before the errors.
        if (r == -2) break;
        if (r < 0) return *fault = "step error " + std::to_string(q.error()), false;
        if (r == 0) continue;
        std::string k(key.c_str(), key.Length());
        // The comparison is strict, so a key delivered twice fails as well.
        if (!previous.empty() && !(previous < k)) return *fault = "keys out of order at " + k, false;
        previous = k;
        (*out)[k] = entry.translation.ToWideString();
    }
    cursor.Release();
    return true;
}

TEST(QarnKill, AcknowledgedChangesSurviveSigkill) {
    TempFolder tmp;
    std::u16string path = tmp.File16("kill.dic");
    {
        Qarn q;
        ASSERT_EQ(q.Create(path.c_str(), u"kill", 0, DicHeader::kTypeKeyCoding, 0), 0);
        q.Close();
    }
    Model model;
    std::mt19937 timing(2024);
    const int kRuns = 120;
    int kills = 0, in_flight_whole = 0, in_flight_absent = 0;
    for (int run = 0; run < kRuns; ++run) {
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(fds[0]);
            RunWriter(path, 1000u + static_cast<uint32_t>(run), fds[1]);
        }
        // Without this the parent would hold a write end itself, and read would never report the
        // end of the pipe.
        close(fds[1]);
        fcntl(fds[0], F_SETFL, O_NONBLOCK);
        Model acked = model;
        std::optional<Change> intent;
        std::string buffer;
        auto deadline = std::chrono::steady_clock::now() + std::chrono::microseconds(500 + timing() % 25000);
        char chunk[65536];
        bool exited = false;
        while (std::chrono::steady_clock::now() < deadline) {
            pollfd p{fds[0], POLLIN, 0};
            poll(&p, 1, 1);
            ssize_t n;
            while ((n = read(fds[0], chunk, sizeof chunk)) > 0) buffer.append(chunk, static_cast<size_t>(n));
            // Zero means that the writer's end is closed, so it stopped before the kill; an empty
            // pipe with a live writer gives -1 here.
            if (n == 0) {
                exited = true;
                break;
            }
        }
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        ASSERT_FALSE(exited && !(WIFSIGNALED(status))) << "writer stopped by itself: " << WEXITSTATUS(status);
        ++kills;
        // The writer has been reaped, so blocking reads now drain what it left in the pipe and
        // then end at zero. Acknowledgements still waiting there count as much as those read
        // earlier.
        fcntl(fds[0], F_SETFL, 0);
        ssize_t n;
        while ((n = read(fds[0], chunk, sizeof chunk)) > 0) buffer.append(chunk, static_cast<size_t>(n));
        close(fds[0]);
        TakeFrames(buffer, acked, intent);

        Qarn q;
        ASSERT_EQ(q.Open(path.c_str(), QarnBase::kReadWrite), 0) << "run " << run << " error " << q.error();
        Model found;
        std::string fault;
        ASSERT_TRUE(ReadAll(q, &found, &fault)) << "run " << run << ": " << fault;
        EXPECT_EQ(q.header()->RecordCount(), found.size()) << "run " << run;
        Model with_intent = acked;
        if (intent) Apply(with_intent, *intent);
        if (found == acked) {
            // An erase of an absent key, or a text equal to the old one, leaves both models the
            // same and is not counted.
            if (intent && with_intent != acked) ++in_flight_absent;
        } else {
            ASSERT_TRUE(intent.has_value()) << "run " << run << ": changes lost or invented";
            ASSERT_TRUE(found == with_intent) << "run " << run << ": the change in flight is torn";
            ++in_flight_whole;
        }
        // The next run starts from what the file really holds, including a change in flight that
        // got through.
        model = found;
        q.Close();
        ASSERT_FALSE(std::filesystem::exists(tmp.File("kill.dic-journal")));
        ASSERT_EQ(CheckDictionaryFile(tmp.File("kill.dic")), "") << "run " << run;
    }
    EXPECT_EQ(kills, kRuns);
    std::printf("kill test: %d runs, %d kills, in flight whole %d, absent %d, %zu words at the end\n", kRuns, kills,
                in_flight_whole, in_flight_absent, model.size());
}

}  // namespace

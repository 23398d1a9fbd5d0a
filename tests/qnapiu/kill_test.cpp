// A writer killed mid-change: the file reopens whole (the journal rolls an
// unfinished change back) and holds every change whose call had returned.
#include <gtest/gtest.h>
#include <unistd.h>

#include <random>

#include "gen5_image.h"
#include "gen5_test_util.h"
#include "killed_writer.h"

using namespace gen5test;
using qnapiu::Japa;
using qnapiu::Qarn;

namespace {

std::u16string Word(int i) { return u"word" + U16(std::to_string(i * 7919 % 100003)); }

// The child: changes the dictionary for ever, telling the parent each
// change that returned.
[[noreturn]] void Writer(const std::string& path, int first, int ack) {
    Qarn q;
    if (q.Open(U16(path).c_str()) < 0) _exit(2);
    for (int i = first;; ++i) {
        Japa j;
        j.translation = u"entry " + U16(std::to_string(i)) + std::u16string(i % 300, u'x');
        j.attribute = static_cast<uint8_t>(i % 16);
        if (q.Record(Word(i).c_str(), &j, true) < 0) _exit(3);
        if (i % 5 == 4 && q.Erase(Word(i - 2).c_str()) < 0) _exit(4);
        if (write(ack, &i, sizeof i) != sizeof i) _exit(5);
    }
}

}  // namespace

TEST(Gen5Kill, KilledWritersLoseNoReturnedChange) {
    TempDir dir;
    const std::string path = dir.File("kill.dic");
    {
        Qarn q;
        ASSERT_EQ(q.Create(U16(path).c_str(), u"", 9, 0), 0);
    }
    std::mt19937 rng(100);
    std::set<std::u16string> present;
    int next = 0;
    for (int round = 0; round < 100; ++round) {
        const int wanted = 1 + static_cast<int>(rng() % 12);
        const killtest::KilledWriter w =
            killtest::KillWriterAfter([&](int ack) { Writer(path, next, ack); }, next, wanted, 0);
        ASSERT_EQ(w.fault, "");
        ASSERT_TRUE(w.killed) << "the writer failed on its own: " << w.exit_code;
        const int last = w.last;
        for (int i = next; i <= last; ++i) {
            present.insert(Word(i));
            if (i % 5 == 4) present.erase(Word(i - 2));
        }
        Qarn q;
        ASSERT_EQ(q.Open(U16(path).c_str()), 0) << "round " << round << " error " << q.error();
        std::set<std::u16string> in_file;
        for (const auto& [key, text] : Walk(q)) in_file.insert(qnapiu::DecodeText(K(key), key.size()));
        // The changes in flight (the next record, and the erasure that
        // follows it every fifth time) may be there or not; every returned
        // one is.
        const int in_flight = last + 1;
        for (const auto& w : present)
            ASSERT_TRUE(in_file.count(w) || (in_flight % 5 == 4 && w == Word(in_flight - 2)))
                << "round " << round << " lost " << std::string(w.begin(), w.end());
        for (const auto& w : in_file)
            ASSERT_TRUE(present.count(w) || w == Word(in_flight) || w == Word(in_flight - 2)) << "round " << round;
        present = in_file;
        next = in_file.count(Word(in_flight)) ? in_flight + 1 : in_flight;
        q.Close();
        gen5::Contents c = gen5::Read(ReadFile(path));
        ASSERT_TRUE(c.faults.empty()) << "round " << round << ": " << c.faults.front();
    }
}

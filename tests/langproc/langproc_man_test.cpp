/*
 * Exercises the registry that makes language processors on first use, counts their references and
 * deletes each with its last release. Processors that count themselves in global counters let a
 * test see from outside when one is created, opened or deleted. A processor still referenced when
 * the registry is emptied is abandoned: it stays usable and goes away with its last reference. The
 * tests also pin the shipped registration tables and their lookup by compatible id, the bounded
 * wait at the end of a run, and use from several threads.
 */
#include "langproc/langproc_man.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "foundation/message_box.h"
#include "langproc/langproc_simple.h"
#include "langproc/langproc_std.h"
#include "lp_test_util.h"

namespace {

using lptest::Str;

// Atomic, as the threaded tests create and delete processors on several threads.
std::atomic<int> g_live{0};
std::atomic<int> g_opened{0};
std::atomic<bool> g_busy{false};

class CountedProc : public TLangProcSimple {
public:
    CountedProc() { ++g_live; }
    ~CountedProc() override { --g_live; }
    bool Open() override {
        ++g_opened;
        return false;  // handed out all the same
    }
    // One flag answers for all instances.
    bool IsBusy() override { return g_busy.load(); }
};

// Registration takes a plain function pointer. The registry deletes the returned processor at its
// last release.
TLangProc* MakeCounted() { return new CountedProc; }

class Registry : public ::testing::Test {
protected:
    // The counters are globals and outlive a test, so they are started from 0 again. Index 0 is id
    // 0x10 and index 1 is id 0x20.
    void SetUp() override {
        g_live = 0;
        g_opened = 0;
        g_busy = false;
        ASSERT_TRUE(man_.Register({0x10, u"counted", &MakeCounted}));
        ASSERT_TRUE(man_.Register({0x20, u"other", &MakeCounted}));
    }
    TLangProcMan man_;
};

TEST(RegistryTable, IdsInOrderAndCompatibleLookups) {
    TLangProcMan plain, debug;
    ASSERT_TRUE(RegisterLangProcs(plain, false));
    ASSERT_TRUE(RegisterLangProcs(debug, true));
    std::vector<int64_t> ids;
    for (int i = 0; i < plain.Count(); ++i) ids.push_back(plain.GetId(i));
    EXPECT_EQ(ids, (std::vector<int64_t>{0x10000, 0x100011, 0x80100010, 0x200021, 0x300030, 0x80200020}));
    ASSERT_EQ(debug.Count(), 10);
    EXPECT_EQ(debug.GetId(8), 0);
    EXPECT_EQ(debug.GetId(9), 0x80200020);
    EXPECT_EQ(Str(debug.GetName(6)), u"Simple(old)");
    EXPECT_EQ(plain.GetFirstId(), 0x10000);

    struct Case {
        TLangProcMan* man;
        uint32_t id;
        int index;
    };
    // An id that is not registered is matched by its lowest byte, and the last registration with
    // that byte wins: 0x200020 ends in 0x20, as does 0x80200020 at index 5. 0x22 ends in a byte
    // that no entry has and gives -1.
    const Case cases[] = {
        {&plain, 0x100011, 1},    // exact
        {&plain, 0x77000011, 1},  // same lowest byte: the last such registration
        {&plain, 0x22, -1},
        {&plain, 0x20000, 0},     // a debug id without Common\Debug: the standard processor
        {&plain, 0x20001, -1},
        {&plain, 0, 0},
        {&debug, 0x500, 8},       // last of 0x10000, 0x20000, 0x1ff00, 0
        {&debug, 0x20001, 6},
        {&plain, 0x80200020, 5},  // the console tool's "russian"
        {&plain, 0x200020, 5},
    };
    for (const Case& c : cases) EXPECT_EQ(c.man->IndexOfCompatible(c.id), c.index) << std::hex << c.id;

    // An index outside the table is answered with an empty name or -1, so callers may probe
    // without checking Count() first.
    EXPECT_TRUE(plain.GetName(-1).IsEmpty());
    EXPECT_TRUE(plain.GetName(100).IsEmpty());
    EXPECT_EQ(plain.GetId(-1), -1);
    EXPECT_EQ(plain.GetId(100), -1);
    EXPECT_FALSE(plain.Register({0x10000, u"again", nullptr}));

    // Registering twice: the standard processor is refused first and
    // nothing further is registered.
    std::vector<std::u16string> shown;
    MessageBoxHook old = SetMessageBoxHook([&shown](void*, const char16_t* text, const char16_t*, unsigned) {
        shown.push_back(text);
        return 1;
    });
    EXPECT_FALSE(RegisterLangProcs(plain, true));
    SetMessageBoxHook(old);
    EXPECT_EQ(plain.Count(), 6);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], u"QarnApp:InitLangProc:971");
}

TEST(RegistryTable, DebugRegistrationGivesAFoldingStandardAndAPlainSimpleProcessor) {
    TLangProcMan debug;
    ASSERT_TRUE(RegisterLangProcs(debug, true));
    TLangProc* std0 = debug.GetById(0);
    ASSERT_NE(std0, nullptr);
    EXPECT_NE(std0->GetCodeToKey(), nullptr);
    EXPECT_EQ(debug.GetIdOf(std0), 0);
    TLangProc* simple = debug.GetById(0x20000);
    ASSERT_NE(simple, nullptr);
    EXPECT_EQ(Str(simple->MakeKey(u"Dog")), u"Dog");
    // GetById took one reference for each processor, so a single release brings the count to 0.
    EXPECT_EQ(debug.Release(std0), 0);
    EXPECT_EQ(debug.Release(simple), 0);
}

TEST_F(Registry, ReferencesCreateAndDelete) {
    TLangProc* a = man_.Get(0);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(g_opened.load(), 1);
    // The second Get answers the same instance and only raises its count to 2, so the first
    // release below leaves 1 and the processor alive.
    EXPECT_EQ(man_.Get(0), a);
    EXPECT_EQ(man_.Release(a), 1);
    EXPECT_EQ(g_live.load(), 1);
    EXPECT_EQ(man_.GetIdOf(a), 0x10);
    EXPECT_EQ(man_.Release(a), 0);
    EXPECT_EQ(g_live.load(), 0);
    // `a` points to a deleted object here, so the registry has to find out from the address alone
    // that it holds no such instance.
    EXPECT_EQ(man_.Release(a), -1);  // already deleted

    TLangProc* b = man_.Get(0);  // a fresh one, opened again
    EXPECT_EQ(g_opened.load(), 2);
    EXPECT_EQ(man_.GetByName(u"other") != nullptr, true);
    EXPECT_EQ(man_.GetByName(u"nobody"), nullptr);
    EXPECT_EQ(man_.Get(-1), nullptr);
    EXPECT_EQ(man_.Get(2), nullptr);

    // Lives on the stack and was not handed out by the registry: Release must answer -1 and must
    // not delete it.
    CountedProc stranger;
    EXPECT_EQ(man_.Release(&stranger), -1);
    EXPECT_EQ(man_.GetIdOf(&stranger), -1);
    man_.Release(b);
    man_.Release(man_.Get(1));
    man_.Release(man_.Get(1));
}

TEST_F(Registry, FreeAllKeepsProcessorsStillInUse) {
    TLangProc* held = man_.Get(0);
    TLangProc* idle = man_.Get(1);
    man_.Release(idle);  // deleted right away
    TLangProc* idle2 = man_.Get(1);
    // The count goes 1, 2, 1, 0, so this instance is deleted before FreeAll and only `held` is
    // left.
    man_.AddRef(idle2);
    man_.Release(idle2);
    man_.Release(idle2);
    // g_busy is false, so it is the outstanding reference that makes the registry busy.
    EXPECT_TRUE(man_.IsBusy());
    EXPECT_EQ(man_.FreeAll(), 1);  // `held` is referenced: abandoned, not deleted
    EXPECT_EQ(g_live.load(), 1);
    EXPECT_EQ(man_.Get(0), nullptr);  // the instance list is empty
    EXPECT_EQ(std::u16string(held->GetLocaleName()), u"en-US");  // still usable
    EXPECT_EQ(man_.Release(held), 0);  // the last reference deletes it now
    EXPECT_EQ(g_live.load(), 0);
}

TEST_F(Registry, EndOfRunWaitIsBounded) {
    using Clock = std::chrono::steady_clock;
    auto start = Clock::now();
    WaitLangProcManFree(man_, 5000);  // nothing counted: at once
    EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(1000));

    TLangProcMan other;
    other.Register({0x10, u"counted", &MakeCounted});
    TLangProc* held = other.Get(0);
    // Gives back the only reference after about 30 ms. The check below allows 2000 ms, well under
    // the limit of 5000, so the wait must have ended through this release and not by running out.
    std::thread releaser([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        other.Release(held);
    });
    start = Clock::now();
    WaitLangProcManFree(other, 5000);  // returns once the worker let go
    EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(2000));
    // The thread uses `other` and `held` by reference, so it must end before they go out of scope.
    releaser.join();
    EXPECT_EQ(g_live.load(), 0);

    TLangProcMan stuck;
    stuck.Register({0x10, u"counted", &MakeCounted});
    TLangProc* never = stuck.Get(0);
    start = Clock::now();
    WaitLangProcManFree(stuck, 100);
    // With the reference still held, the wait lasts its whole limit and then gives up.
    EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(100));
    EXPECT_EQ(g_live.load(), 1);  // abandoned, not deleted under its user
    // An abandoned processor still accepts its last release, which deletes it.
    stuck.Release(never);
}

TEST_F(Registry, ConcurrentGetAndReleaseKeepCountsExact) {
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([this] {
            // Every reference taken is given back, so 4 x 500 rounds must end with none held and
            // no instance alive. A lost count would leave a processor behind or delete one in use.
            for (int i = 0; i < 500; ++i) {
                TLangProc* p = man_.Get(i % 2);
                if (p) man_.Release(p);
            }
        });
    for (std::thread& t : threads) t.join();
    EXPECT_FALSE(man_.IsBusy());
    EXPECT_EQ(g_live.load(), 0);
}

}  // namespace

/*
 * Exercises TDllLoader against small test libraries lying beside the test module: how a library
 * name becomes a path, how users are counted, what a failed load leaves behind and how destruction
 * waits for users. Apart from the path test, the tests drive a TestLoader, whose BindFunctions
 * fills two function pointers and counts its own calls, so binds tells a real load from a mere
 * rise of the user count. The two destructor tests read the trace output through TraceCapture. A
 * successful Load has to be matched by an Unload, or the destructor waits.
 */
#include "foundation/dll_loader.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <thread>

#include "foundation/trace_capture.h"

namespace {

using namespace std::chrono_literals;

// Binds the two entry points of the test libraries; QarnLoaderAdd is
// required, QarnLoaderVersion optional.
class TestLoader : public TDllLoader {
public:
    // The result of the first Bind is dropped and the second one decides the return value. The
    // counter goes up before either, so a failed binding is counted as well.
    bool BindFunctions() override {
        ++binds;
        Bind(version, "QarnLoaderVersion");
        return Bind(add, "QarnLoaderAdd");
    }
    int (*version)() = nullptr;
    int (*add)(int, int) = nullptr;
    int binds = 0;
};

TEST(TDllLoader, NamesMapToLowerCaseLibrariesBesideTheModule) {
    std::string folder = TDllLoader::ModuleFolder();
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(folder.back(), '/');
    EXPECT_EQ(folder[0], '/');
    // A name without a folder gets the module folder; the .dll ending is dropped and the rest is
    // lower-cased and wrapped in lib and .so.
    EXPECT_EQ(TDllLoader::LibraryPath(u"QNAPIU.DLL"), folder + "libqnapiu.so");
    EXPECT_EQ(TDllLoader::LibraryPath(u"nkfu.dll"), folder + "libnkfu.so");
    EXPECT_EQ(TDllLoader::LibraryPath(u"/opt/q/LiteUnzip.dll"), "/opt/q/libliteunzip.so");
    EXPECT_EQ(TDllLoader::LibraryPath(u"/opt/q/libkeep.so"), "/opt/q/libkeep.so");
    // Only the last part is lower-cased, so SWD keeps its capitals, and a relative folder lies
    // below the module folder.
    EXPECT_EQ(TDllLoader::LibraryPath(u"SWD/Plug"), folder + "SWD/libplug.so");
    // No file name after the last slash gives an empty path.
    EXPECT_EQ(TDllLoader::LibraryPath(u"/opt/q/"), "");
}

TEST(TDllLoader, CountsUsersAndFreesWithTheLast) {
    TestLoader loader;
    ASSERT_TRUE(loader.Load(u"QarnLoaderGood.dll"));
    ASSERT_TRUE(loader.Load(u"QarnLoaderGood.dll"));
    // The second Load only raised the user count; BindFunctions did not run again.
    EXPECT_EQ(loader.binds, 1);
    EXPECT_EQ(loader.Users(), 2);
    ASSERT_NE(loader.add, nullptr);
    EXPECT_EQ(loader.add(2, 3), 5);
    EXPECT_EQ(loader.version(), 300);
    // Unload answers true only when it drops the last user, so the first of two answers false and
    // the library stays usable.
    EXPECT_FALSE(loader.Unload());
    EXPECT_TRUE(loader.IsLoaded());
    EXPECT_TRUE(loader.Unload());
    EXPECT_FALSE(loader.IsLoaded());
    EXPECT_FALSE(loader.Unload());  // no matching Load
    EXPECT_EQ(loader.Users(), 0);
    ASSERT_TRUE(loader.Load(u"QarnLoaderGood.dll"));  // loads afresh
    EXPECT_EQ(loader.binds, 2);
    EXPECT_TRUE(loader.Unload());
}

TEST(TDllLoader, MissingLibraryOrEntryPointLeavesNothingLoaded) {
    TestLoader loader;
    EXPECT_FALSE(loader.Load(u"QarnLoaderNowhere.dll"));
    EXPECT_EQ(loader.Users(), 0);
    // This library is found, so BindFunctions runs and binds becomes 1, but its false result makes
    // Load undo everything. The missing library above never got that far.
    EXPECT_FALSE(loader.Load(u"QarnLoaderLacking.dll"));
    EXPECT_EQ(loader.binds, 1);
    EXPECT_EQ(loader.Users(), 0);
    EXPECT_FALSE(loader.IsLoaded());
}

TEST(TDllLoader, NeverLoadsFromTheCurrentFolder) {
    // A copy of a good library in the current folder must not be found.
    std::filesystem::path dir = std::filesystem::temp_directory_path() / ("qarn_loader_cwd_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    // The copy has exactly the name that QarnCwdOnly.dll maps to, so the folder is the one reason
    // for the load to fail.
    std::filesystem::copy_file(TDllLoader::ModuleFolder() + "libqarnloadergood.so", dir / "libqarncwdonly.so",
                               std::filesystem::copy_options::overwrite_existing);
    auto old = std::filesystem::current_path();
    std::filesystem::current_path(dir);
    TestLoader loader;
    EXPECT_FALSE(loader.Load(u"QarnCwdOnly.dll"));
    // Go back before deleting, or the process would be left in a folder that no longer exists.
    std::filesystem::current_path(old);
    std::filesystem::remove_all(dir);
}

TEST(TDllLoader, ReplacedFileLoadsOnTheNextTry) {
    std::filesystem::path dir = std::filesystem::temp_directory_path() / ("qarn_loader_swap_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    std::string folder = TDllLoader::ModuleFolder();
    std::filesystem::path target = dir / "libswap.so";
    std::filesystem::copy_file(folder + "libqarnloaderlacking.so", target);
    __tnstrW name((dir.string() + "/Swap.dll").c_str(), true);
    TestLoader loader;
    EXPECT_FALSE(loader.Load(name.c_str()));
    // Replace by rename so that the new file is a new inode.
    std::filesystem::copy_file(folder + "libqarnloadergood.so", dir / "next.so");
    std::filesystem::rename(dir / "next.so", target);
    // Succeeds only if the failed try let go of the first file; the dynamic linker would hand out
    // a library still open under this path again.
    EXPECT_TRUE(loader.Load(name.c_str()));
    EXPECT_EQ(loader.add(20, 22), 42);
    EXPECT_TRUE(loader.Unload());
    std::filesystem::remove_all(dir);
}

TEST(TDllLoader, DestructorWaitsForUsersWithATraceEachStep) {
    TraceCapture traces;
    std::atomic<bool> held{false};
    auto* loader = new TestLoader;
    ASSERT_TRUE(loader->Load(u"QarnLoaderGood.dll"));
    std::thread user([&] {
        held = true;
        std::this_thread::sleep_for(350ms);
        // The qualified call bypasses virtual dispatch, since the TestLoader part is already gone
        // while the base destructor waits.
        loader->TDllLoader::Unload();  // the loader is being destroyed
    });
    while (!held.load()) std::this_thread::sleep_for(1ms);
    // Starts once the thread has set held, so the destructor meets a user who keeps the library
    // for about 350 ms more.
    delete loader;
    user.join();
    int steps = traces.CountContaining("Sleep for release: ");
    // A range, because the thread's sleep and the destructor's wait steps are not synchronised.
    EXPECT_GE(steps, 2);
    EXPECT_LE(steps, 5);
    EXPECT_EQ(traces.CountContaining("QarnLoaderGood.dll"), steps);
}

TEST(TDllLoader, DestructorWaitIsBounded) {
    TraceCapture traces;
    {
        TestLoader loader;
        // Caps the wait at two steps; without a matching Unload the destructor then gives up and
        // reports the library as left loaded.
        loader.SetReleaseWaitSteps(2);
        ASSERT_TRUE(loader.Load(u"QarnLoaderGood.dll"));
    }  // a user never gave it back
    EXPECT_EQ(traces.CountContaining("Sleep for release: "), 2);
    EXPECT_EQ(traces.CountContaining("library left loaded"), 1);
}

TEST(TDllLoader, ConcurrentLoadsBindOnce) {
    TestLoader loader;
    std::vector<std::thread> threads;
    std::atomic<int> ok{0};
    for (int i = 0; i < 8; ++i) {
        threads.emplace_back([&] {
            if (loader.Load(u"QarnLoaderGood.dll")) ++ok;
            // Called right after Load, so a Load that finds another thread still binding must not
            // return before add is set.
            EXPECT_EQ(loader.add(1, 1), 2);
        });
    }
    for (auto& t : threads) t.join();
    EXPECT_EQ(ok.load(), 8);
    EXPECT_EQ(loader.binds, 1);
    for (int i = 0; i < 7; ++i) EXPECT_FALSE(loader.Unload());
    EXPECT_TRUE(loader.Unload());
}

}  // namespace

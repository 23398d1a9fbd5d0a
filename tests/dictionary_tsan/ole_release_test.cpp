// The OLE service's table while books open and close on another thread:
// the service holds the driver from its first use and reads its own copy of
// the table, so the bridge's releases (and the clearing of its table at an
// unload) never meet a reader. Built and run under ThreadSanitizer.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "dictionary/ole_service.h"
#include "dictionary/yovwif.h"

namespace {

TEST(OleServiceRelease, ReadersOfTheTableNeverMeetAReleaseOfTheDriver) {
    YOVWIF& bridge = EPWingBridge();
    bridge.SetDriverPath(FAKE_OLE_DRIVER);
    SetOleTableSource(&BridgeOleTable);
    const OleFuncTable* first = EnsureOleService();
    ASSERT_NE(first, nullptr);
    ASSERT_TRUE(bridge.IsLoaded()) << "the first use holds the driver";
    std::atomic<bool> stop{false};
    std::atomic<long> answers{0};
    std::vector<std::thread> readers;
    for (int t = 0; t < 4; ++t) {
        readers.emplace_back([&] {
            while (!stop.load(std::memory_order_relaxed)) {
                const OleFuncTable* table = EnsureOleService();
                if (table != nullptr && table->OLEGetVersion != nullptr && table->OLEGetVersion() == 272)
                    answers.fetch_add(1, std::memory_order_relaxed);
            }
        });
    }
    // Book dictionaries opening and closing: each takes the driver and
    // gives it back.
    for (int i = 0; i < 2000; ++i) {
        ASSERT_TRUE(bridge.Acquire());
        bridge.Release();
    }
    while (answers.load() < 1000) std::this_thread::yield();
    stop = true;
    for (std::thread& reader : readers) reader.join();
    EXPECT_TRUE(bridge.IsLoaded()) << "the service's hold outlives every book";
    EXPECT_EQ(EnsureOleService(), first);
    SetOleTableSource(nullptr);
    while (bridge.IsLoaded()) bridge.Release();
}

}  // namespace

// Loading the book driver: the version words the bridge accepts, the
// window and help that Init receives, the users it counts, and a
// conversion without any driver.
#include <dlfcn.h>

#include <QWidget>

#include "bridge_fixture.h"
#include "conversion/ep_convert.h"
#include "dictionary/qarn.h"
#include "foundation/message_texts.h"

namespace {

std::string Fake(int version) { return std::string(EP_FAKE_DRIVERS) + "/libfake_yovu_" + std::to_string(version) + ".so"; }

struct VersionCase {
    int version;
    bool accepted;
};

class DriverVersions : public BridgeTest, public ::testing::WithParamInterface<VersionCase> {};

// The main window must be set before Acquire, because the fake driver's g_fake_window is later
// compared with it. The three accepted checks go together: a refused version must leave the bridge
// unloaded and helpTopic null as well.
TEST_P(DriverVersions, AreAcceptedFrom300To511) {
    QWidget main;
    YOVWIF::SetMainWindow(&main);
    UseDriver(Fake(GetParam().version));
    YOVWIF& bridge = EPWingBridge();
    EXPECT_EQ(bridge.Acquire(), GetParam().accepted);
    EXPECT_EQ(bridge.IsLoaded(), GetParam().accepted);
    EXPECT_EQ(bridge.helpTopic != nullptr, GetParam().accepted);
    // RTLD_NOLOAD loads nothing itself: it returns a handle only if the library is already in the
    // process, so null shows that the bridge let the refused driver go. A handle it does return
    // counts as one more reference, which dlclose gives back below.
    void* fake = dlopen(Fake(GetParam().version).c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (GetParam().accepted) {
        ASSERT_NE(fake, nullptr);
        EXPECT_EQ(*static_cast<void**>(dlsym(fake, "g_fake_window")), &main);
        EXPECT_EQ(bridge.driver.version, GetParam().version);
        // A second user loads nothing again; the last one unloads.
        EXPECT_TRUE(bridge.Acquire());
        EXPECT_EQ(*static_cast<int*>(dlsym(fake, "g_fake_inits")), 1);
        bridge.Release();
        EXPECT_TRUE(bridge.IsLoaded());
        bridge.Release();
        EXPECT_FALSE(bridge.IsLoaded());
        dlclose(fake);
    } else {
        EXPECT_EQ(fake, nullptr);   // refused and unloaded
    }
    // The window pointer is static state of the bridge and `main` is a local, so it is cleared
    // before the widget is destroyed.
    YOVWIF::SetMainWindow(nullptr);
}

// Both edges of the range from both sides: 299 and 512 are refused, 300 and 511 accepted.
INSTANTIATE_TEST_SUITE_P(Words, DriverVersions,
                         ::testing::Values(VersionCase{299, false}, VersionCase{300, true}, VersionCase{511, true},
                                           VersionCase{512, false}),
                         [](const auto& info) { return std::to_string(info.param.version); });

// RecordTopic is a free function and captures nothing, so the topics go into a global, which the
// test clears before its calls.
std::vector<int> g_topics;
bool RecordTopic(void*, int topic) {
    g_topics.push_back(topic);
    return true;
}

TEST_F(BridgeTest, TheDialogsHelpOpensTheirTopics) {
    YOVWIF::SetHelpHandler(&RecordTopic);
    ASSERT_TRUE(EPWingBridge().Acquire());
    ASSERT_NE(EPWingBridge().helpTopic, nullptr);
    g_topics.clear();
    // Four calls give three topics: dialogs 0, 1 and 2 open 1792, 1794 and 1808, and dialog 3
    // opens nothing.
    for (int dialog : {0, 1, 2, 3}) EPWingBridge().helpTopic(nullptr, dialog, 0);
    EXPECT_EQ(g_topics, (std::vector<int>{1792, 1794, 1808}));
    EPWingBridge().Release();
    YOVWIF::SetHelpHandler(nullptr);
}

TEST_F(BridgeTest, WithoutADriverAConversionSaysSoAndFailsWith34) {
    UseDriver("/nonexistent/libyovu.so");
    // Both results start at values the test does not expect, so the checks prove that the
    // conversion wrote them.
    int error = 0;
    bool created = true;
    EXPECT_EQ(ConvertEPWing(nullptr, u"/nonexistent/catalogs", u"/nonexistent/out.dic", &error, &created, nullptr), 0);
    EXPECT_EQ(error, 34);
    EXPECT_FALSE(created);
    ASSERT_EQ(boxes.size(), 1u);
    std::u16string expected = GetResText(0x100002C8);
    // The box names the driver as YOVU.DLL, whatever path UseDriver was given.
    expected.replace(expected.find(u"%s"), 2, u"YOVU.DLL");
    EXPECT_EQ(boxes[0].text, expected);
    EXPECT_EQ(boxes[0].caption, std::u16string(GetResText(0x100002C7)));
}

TEST_F(BridgeTest, WithoutADriverABookDictionaryHasNoBookObject) {
    UseDriver("/nonexistent/libyovu.so");
    int error = 0;
    EXPECT_EQ(CreateQarn(u"/nonexistent/book.dic", u"/nonexistent/catalogs", u"", nullptr, 0, nullptr, &error, 0, 0),
              nullptr);
    // The same missing driver gives 33 here, but 34 from a conversion.
    EXPECT_EQ(error, 33);
}

TEST_F(BridgeTest, TheOleTableNeedsTheDriversService) {
    UseDriver(Fake(300));
    ASSERT_TRUE(EPWingBridge().Acquire());
    EXPECT_EQ(EPWingBridge().GetOleFuncTable(), nullptr);   // the stand-in has no SetFuncAddress
    EPWingBridge().Release();
    EXPECT_EQ(EPWingBridge().GetOleFuncTable(), nullptr);   // nor without a driver
}

}  // namespace

// QNDicCheck and QNOptimize of the legacy library on files of the image
// writer with generated damage: the index-size test of generation 2, the
// location line of a generation-3 finding, the index values an
// optimisation writes, and a fault that reaches the caller alone.
#include <gtest/gtest.h>

#include <cstring>

#include "api/legacy_calls.h"
#include "client/qn_client.h"
#include "engine/qarn.h"
#include "legacy_image.h"
#include "legacy_test_util.h"

namespace {

namespace li = legacy_image;

// The texts are copied, so they can be compared after the library call has returned.
struct Event {
    int32_t event;
    std::string message;
    std::string location;
};
// The callbacks get no pointer of the test's own, so they report through this global list. SetUp
// empties it, and a test that makes a second run clears it in between.
std::vector<Event> g_events;
int32_t g_answer = 0;

// Null texts are stored as empty ones. Event 7 is answered with 0 whatever g_answer holds.
int32_t Record(int32_t event, void* record) {
    auto* c = static_cast<QNCheckControl*>(record);
    g_events.push_back({event, c->message ? c->message : "", c->location ? c->location : ""});
    return event == 7 ? 0 : g_answer;
}

// The message is read for events 3 and 4 only; for other events the field is left alone and an
// empty text is stored.
int32_t RecordOptimize(int32_t event, void* record) {
    auto* c = static_cast<QNOptimizeControl*>(record);
    g_events.push_back({event, event == 3 || event == 4 ? (c->message ? c->message : "") : "", ""});
    return 0;
}

// The tests share one course: build an image in memory, overwrite a 16-bit field if damage is
// wanted, write the file, run the call with a recording callback, then compare the events and the
// bytes.
class Maintenance : public ::testing::Test {
protected:
    void SetUp() override {
        std::string missing;
        ASSERT_TRUE(api.Load(std::string(QARN_BIN_DIR) + "/libqnapiw.so", &missing)) << missing;
        ASSERT_TRUE(x.Bind(api.lib, &missing)) << missing;
        h = static_cast<_QNC*>(api.CreateHandle());
        g_events.clear();
        g_answer = 0;
    }
    void TearDown() override { api.DeleteHandle(h); }
    std::string Write(const std::vector<uint8_t>& image, const char* name) {
        const std::string path = dir.File(name);
        WriteAll(path, image);
        return path;
    }
    std::vector<int32_t> Events() const {
        std::vector<int32_t> out;
        for (const Event& e : g_events) out.push_back(e.event);
        return out;
    }
    // The text of a message number as the library has it.
    std::string Text(int number) { return x.QNGetErrorMessage(number) ? x.QNGetErrorMessage(number) : ""; }

    qnclient::Calls<char> api;
    legacy_api::Extra x;
    _QNC* h = nullptr;
    TempFolder dir;
};

// Three blocks of 1, 2 and 1 units. The 300 letters of "b" do not fit one 256-byte unit, hence its
// two. With gaps, 2 and 1 unused units are added for an optimisation to remove.
li::Layout Gen3(bool with_gaps) {
    li::Layout l;
    l.version = 0x0300;
    l.unit_field = 16;  // 256-byte units
    l.index_room = 1000;
    l.blocks.push_back({{{"a", li::Plain(0, "t-a")}}, 1, false, with_gaps ? 2u : 0u});
    l.blocks.push_back({{{"b", li::Plain(0, std::string(300, 'b'))}}, 2, false, with_gaps ? 1u : 0u});
    l.blocks.push_back({{{"c", li::Plain(0, "t-c")}}, 1});
    return l;
}

TEST_F(Maintenance, AGeneration2IndexAreaTooSmallEndsTheCheck) {
    li::Layout l;
    l.version = 0x0200;
    l.unit_field = 1024;
    l.blocks.push_back({{{"apple", li::Plain(0, "t")}}, 1});
    l.blocks.push_back({{{"banana", li::Plain(0, "t")}}, 1});
    std::vector<uint8_t> image = li::Build(l);
    // The claimed size of 10 is less than the 17 bytes the two entries need.
    li::Put16(image, 152, 10);  // the entries take 2 + 6 + 2 + 7 bytes
    const std::string path = Write(image, "g2.dic");
    QNCheckControl c{};
    c.callback = &Record;
    // The call answers 1 although the file is damaged; findings arrive through the callback alone.
    ASSERT_EQ(x.QNDicCheck(h, path.c_str(), &c), 1);
    ASSERT_EQ(g_events.size(), 1u) << "neither the link check nor the block check runs";
    EXPECT_EQ(g_events[0].event, 3);
    EXPECT_EQ(g_events[0].message, Text(658));
    EXPECT_NE(g_events[0].message.find("\n"), std::string::npos) << "message 658 has two lines";
}

// Damages one record length, checks that the finding names the exact place, then checks the
// undamaged layout with the same control record.
TEST_F(Maintenance, AGeneration3FindingLocatesUnitSpanAndOffset) {
    li::Layout l = Gen3(false);
    std::vector<uint8_t> image = li::Build(l);
    // The positions are computed from the layout, so the damage lands on the second block: one
    // unit past the start of the data.
    const li::Areas areas = li::AreasOf(l);
    // The record of block 1 (units 1 and 2) claims more than its 512 bytes.
    li::Put16(image, areas.data_at + areas.unit, 600);
    const std::string path = Write(image, "g3.dic");
    QNCheckControl c{};
    c.callback = &Record;
    ASSERT_EQ(x.QNDicCheck(h, path.c_str(), &c), 1);
    const Event* finding = nullptr;
    for (const Event& e : g_events)
        if (e.event == 1 && !finding) finding = &e;
    ASSERT_NE(finding, nullptr);
    char expected[128];
    // The offset is the 256-byte header, plus the index size held at 152, plus one 256-byte unit
    // for the block ahead.
    std::snprintf(expected, sizeof expected, "pbn:[1]*2  lbn:[1] cp:[0000h] => off:[%08zXh]",
                  static_cast<size_t>(256 + li::Get16(image, 152) + 256));
    EXPECT_EQ(finding->location, expected);
    // The limit is four bytes less than the block's 512.
    EXPECT_NE(finding->message.find("600 > 508"), std::string::npos) << finding->message;
    // A sound file ends with the verdict.
    g_events.clear();
    // Builds the layout again, because the first image carries the damage.
    const std::string sound = Write(li::Build(l), "sound.dic");
    ASSERT_EQ(x.QNDicCheck(h, sound.c_str(), &c), 1);
    ASSERT_FALSE(g_events.empty());
    EXPECT_EQ(g_events.back().message, Text(656));
    for (const Event& e : g_events) EXPECT_NE(e.event, 1) << e.message;
}

TEST_F(Maintenance, OptimisingPacksTheBlocksAndRewritesTheirIndexValues) {
    const li::Layout l = Gen3(true);
    const std::string path = Write(li::Build(l), "gaps.dic");
    QNOptimizeControl c{};
    c.callback = &RecordOptimize;
    ASSERT_EQ(x.QNOptimize(h, path.c_str(), &c), 1);
    const std::vector<int32_t> events = Events();
    ASSERT_GE(events.size(), 2u);
    // Only the last two events are fixed, since others may come before them.
    EXPECT_EQ(events[events.size() - 2], 11);
    EXPECT_EQ(events.back(), 3);
    EXPECT_EQ(g_events.back().message, Text(68));
    const std::vector<uint8_t> packed = ReadAll(path);
    // Entries: value, key, NUL: "a" at unit 0, "b" at 1 spanning 2, "c" at 3.
    EXPECT_EQ(li::Get16(packed, 256), 0x0000u);
    // Each entry takes 2 + 1 + 1 = 4 bytes, so this is the second value: start unit 1, with 0x1000
    // for a span of two units.
    EXPECT_EQ(li::Get16(packed, 256 + 4), 0x1001u) << "the unchanged span in the high bits";
    EXPECT_EQ(li::Get16(packed, 256 + 8), 0x0003u);
    EXPECT_EQ(li::Get16(packed, 154), 0xFFFFu) << "no free units";
    // The units in use add up to 1 + 2 + 1 = 4, with no gap left.
    EXPECT_EQ(li::Get16(packed, 158), 4u);
    // Reading the file with the engine shows that the moved blocks still belong to their words.
    qnapiw::Qarn q;
    ASSERT_EQ(q.OpenReadOnly(path), 0);
    const auto words = AllWords(q);
    ASSERT_EQ(words.size(), 3u);
    EXPECT_EQ(words[1].second, std::string(300, 'b'));
}

// The index is made to claim one unit twice: "b" covers units 1 and 2, and "c" is pointed at unit
// 2. The optimisation has to stop before it writes.
TEST_F(Maintenance, AFreeListFaultReachesTheCallerAloneAndChangesNothing) {
    li::Layout l = Gen3(false);
    std::vector<uint8_t> image = li::Build(l);
    // The third entry names the second block's last unit too.
    li::Put16(image, 256 + 8, 0x0002);
    const std::string path = Write(image, "overlap.dic");
    QNOptimizeControl c{};
    c.callback = &RecordOptimize;
    // The result is 1 even here, so a caller learns of the fault from event 13 and the fault
    // field.
    ASSERT_EQ(x.QNOptimize(h, path.c_str(), &c), 1);
    EXPECT_EQ(Events(), std::vector<int32_t>{13}) << "message 71 has no text: no event 4";
    EXPECT_EQ(c.fault, 1);
    // The file is compared byte for byte with the damaged image.
    EXPECT_EQ(ReadAll(path), image);
    EXPECT_EQ(c.callback, &RecordOptimize) << "the caller's callback is given back";
}

}  // namespace

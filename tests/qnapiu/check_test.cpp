// The check of generation-5 dictionaries on damage made by a generator: an
// image from the independent writer, changed in one place per case, is
// checked and the findings (by message number), the status messages and
// the step results are compared.
#include <gtest/gtest.h>

#include <functional>

#include "engine/qnc_dic.h"
#include "gen5_image.h"
#include "gen5_test_util.h"

using namespace gen5test;
using qnapiu::Japa;
using qnapiu::Qarn;
using qnapiu::QncDic;

namespace {

// A control record with what the check sent through it.
struct Recorder {
    QNCheckControl control{};
    QncDic* dic = nullptr;
    std::vector<int32_t> answers;  // to the findings in turn; 0 after them
    std::vector<int32_t> findings;
    std::vector<int32_t> statuses;
    std::vector<bool> located;
    std::vector<std::u16string> texts;
};

int32_t Callback(int32_t event, void* record) {
    auto* r = static_cast<Recorder*>(record);
    if (event == 3) r->statuses.push_back(r->dic->last_message());
    if (event != 1) return 0;
    r->findings.push_back(r->dic->last_message());
    r->located.push_back(r->control.location != nullptr);
    r->texts.push_back(r->control.message ? r->control.message : u"<null>");
    const size_t n = r->findings.size() - 1;
    return n < r->answers.size() ? r->answers[n] : 0;
}

struct CheckRun {
    Recorder recorder;
    int links = 99;
    int blocks = 99;  // 99: not run
};

// The check as QNDicCheck runs it, on the file at `path`.
std::unique_ptr<CheckRun> Check(const std::string& path, std::vector<int32_t> answers = {}) {
    auto run = std::make_unique<CheckRun>();
    QncDic dic;
    run->recorder.dic = &dic;
    run->recorder.control.callback = &Callback;
    run->recorder.answers = std::move(answers);
    EXPECT_EQ(dic.Open(U16(path).c_str()), 0);
    int free_units = 0;
    EXPECT_EQ(dic.CheckIndexSize(&run->recorder.control), 0);
    run->links = dic.CheckLinks(&run->recorder.control, 0, &free_units);
    if (run->links >= -1) run->blocks = dic.CheckDataBlocks(&run->recorder.control, free_units);
    dic.Close();
    return run;
}

std::string Words(const std::string& stem, int n) { return stem + std::to_string(n); }

// Block a (unit 0), free units 1 and 2, block b of several units, block c
// (with a record whose fields end one byte early when asked), a free unit.
gen5::Layout Sample(bool early_end = false) {
    gen5::Layout layout;
    gen5::Block a, b, c;
    for (const char* w : {"alpha", "alphabet", "alphorn", "also"}) a.records.push_back({Key(U16(w)), 1, "A"});
    a.free_after = 2;
    for (int i = 0; i < 40; ++i) b.records.push_back({Key(U16(Words("beta", 100 + i))), 2, std::string(20, 'b')});
    for (const char* w : {"gamma", "gammon", "garden"}) c.records.push_back({Key(U16(w)), 3, "G"});
    // Fields that end before the body does: the end mark, then a stray byte.
    if (early_end) c.records[1] = {Key(u"gammon"), 0x13, std::string("t\0\x80X", 4)};
    c.free_after = 1;
    layout.blocks = {a, b, c};
    return layout;
}

// Where things are in an image of Sample(): blocks a, b and c (the units
// of entries 0, 1 and 2), the free units 1, 2 and `last` (behind c).
struct Places {
    explicit Places(const std::string& image)
        : index(256 + gen5::Get32(image, 184)), data(index + size_t{gen5::Get16(image, 148)} * 256) {
        a = gen5::Get16(image, Entry(image, 0));
        b = gen5::Get16(image, Entry(image, 1));
        c = gen5::Get16(image, Entry(image, 2));
        last = c + 1;
    }
    size_t Unit(uint32_t u) const { return data + size_t{u} * 256; }
    // The offset of index entry n (16-bit block numbers).
    size_t Entry(const std::string& image, int n) const {
        size_t at = index;
        for (int i = 0; i < n; ++i) at = image.find('\0', at + 2) + 1;
        return at;
    }
    size_t index, data;
    uint32_t a, b, c, last;
};

}  // namespace

TEST(Gen5Check, FindingsOnGeneratedDamage) {
    struct Case {
        const char* what;
        std::function<void(std::string&, const Places&)> damage;
        std::vector<int32_t> answers;
        std::vector<int32_t> findings;
        int links, blocks;  // 99: the data-block check did not run
        bool early_end = false;
    };
    const std::vector<Case> cases = {
        {"a clean dictionary", [](std::string&, const Places&) {}, {}, {}, 0, 0},
        {"an index key that is not its block's first",
         [](std::string& f, const Places& p) { f[p.Entry(f, 2) + 4]++; }, {}, {632}, 0, -1},
        {"body fields that end one byte early", [](std::string&, const Places&) {}, {}, {639}, 0, 0, true},
        {"a free unit out of range",
         [](std::string& f, const Places& p) { gen5::Put32(f, p.Unit(2) + 2, 500); }, {}, {642}, -3, 99},
        {"a free unit in use", [](std::string& f, const Places&) { gen5::Put32(f, 188, 3); }, {}, {644}, -3, 99},
        {"a free chain back to an earlier unit",
         [](std::string& f, const Places& p) { gen5::Put32(f, p.Unit(p.last) + 2, 1); }, {}, {663}, -3, 99},
        {"a block no entry names",
         [](std::string& f, const Places& p) {
             gen5::Put32(f, p.Unit(2) + 2, 0xFFFFFFFFu);
             gen5::Put16(f, p.Unit(p.last), 1);
         },
         {}, {646}, -1, 0},
        {"a unit neither used nor free",
         [](std::string& f, const Places& p) { gen5::Put32(f, p.Unit(2) + 2, 0xFFFFFFFFu); }, {}, {647}, -1, 0},
        {"an entry that names a unit inside another block",
         [](std::string& f, const Places& p) { gen5::Put16(f, p.Entry(f, 2), p.b + 1); }, {-1}, {661}, -3, 99},
        {"a shared prefix longer than the previous key",
         [](std::string& f, const Places& p) { f[p.Unit(p.c) + 2 + 4 + gen5::Get16(f, p.Unit(p.c) + 2) + 2] = 6; },
         {}, {636}, 0, -1},
    };
    TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string image = gen5::Write(Sample(c.early_end));
        c.damage(image, Places(image));
        const std::string path = dir.File("damaged.dic");
        WriteFile(path, image);
        auto run = Check(path, c.answers);
        EXPECT_EQ(run->recorder.findings, c.findings);
        EXPECT_EQ(run->links, c.links);
        EXPECT_EQ(run->blocks, c.blocks);
        // No message has a text: a finding's own numbers may follow the
        // empty text, nothing is formatted from a missing pattern.
        for (const auto& text : run->recorder.texts) EXPECT_TRUE(text.empty() || text.rfind(u" [", 0) == 0);
        const auto& s = run->recorder.statuses;
        EXPECT_EQ(s.front(), qnapiu::kMsgLinksStart);
        if (c.blocks != 99) {
            // The verdict: sound only without errors and warnings (639 is
            // neither).
            const bool sound = c.findings.empty() || c.findings == std::vector<int32_t>{639};
            EXPECT_EQ(s.back(), sound ? qnapiu::kMsgDictionarySound : qnapiu::kMsgVerdictFindings);
        }
        if (c.findings.empty()) {
            EXPECT_NE(std::find(s.begin(), s.end(), qnapiu::kMsgChainStart), s.end());
            EXPECT_NE(std::find(s.begin(), s.end(), qnapiu::kMsgLinksSound), s.end());
        }
    }
}

TEST(Gen5Check, EntriesPastTheDataAreaGoWhenTheCallerSays) {
    TempDir dir;
    struct Case {
        std::vector<int32_t> answers;
        size_t asked;
        int links, blocks;
    };
    // Kept, the first such entry ends the data-block check (its unit cannot
    // be read); removed, the rest is checked, unless the last answer was 1.
    for (const Case& c : {Case{{0, 0}, 2, -1, -2}, Case{{1, 1}, 2, -4, 99}, Case{{2}, 1, -1, 0}}) {
        SCOPED_TRACE(c.answers[0]);
        gen5::Layout layout = Sample();
        layout.extra_entries = {{11, Key(u"zz1")}, {12, Key(u"zz2")}};
        const std::string path = dir.File("entries.dic");
        WriteFile(path, gen5::Write(layout));
        auto run = Check(path, c.answers);
        EXPECT_EQ(run->recorder.findings, std::vector<int32_t>(c.asked, qnapiu::kMsgEntryPastData));
        EXPECT_EQ(run->links, c.links);
        EXPECT_EQ(run->blocks, c.blocks);
        Qarn q;
        if (c.answers[0] == 0) {
            EXPECT_EQ(q.OpenReadOnly(U16(path).c_str()), -1) << "still damaged";
            EXPECT_EQ(q.error(), 31);
        } else {
            ASSERT_EQ(q.OpenReadOnly(U16(path).c_str()), 0) << "mended";
            EXPECT_EQ(q.index()->Count(), 3);
            EXPECT_EQ(Walk(q).size(), 47u);
        }
    }
}

TEST(Gen5Check, WithoutFreeUnitsTheChainIsNotWalkedAndACountIsMended) {
    TempDir dir;
    gen5::Layout layout = Sample();
    for (auto& b : layout.blocks) b.free_after = 0;
    std::string image = gen5::Write(layout);
    gen5::Put32(image, 160, 99);
    const std::string path = dir.File("count.dic");
    WriteFile(path, image);
    auto run = Check(path);
    EXPECT_TRUE(run->recorder.findings.empty());
    const auto& s = run->recorder.statuses;
    EXPECT_EQ(std::find(s.begin(), s.end(), qnapiu::kMsgChainStart), s.end());
    EXPECT_EQ(s, (std::vector<int32_t>{qnapiu::kMsgLinksStart, qnapiu::kMsgUnitUsage, qnapiu::kMsgUsedLinks,
                                       qnapiu::kMsgLinksSound, qnapiu::kMsgDictionarySound}));
    EXPECT_EQ(run->recorder.control.records, 47);
    EXPECT_EQ(gen5::Get32(ReadFile(path), 160), 47u) << "the header counts the records";
}

TEST(Gen5Check, TheLongestKeysThatShare247BytesAreSound) {
    // Keys of 248 bytes that differ in their last byte share 247: the
    // engine writes that, and its own check must pass it.
    TempDir dir;
    const std::string path = dir.File("long.dic");
    {
        Qarn q;
        ASSERT_EQ(q.Create(U16(path).c_str(), u"", 9, 0), 0);
        for (char16_t last : {u'a', u'b', u'c'}) {
            std::u16string word(247, u'x');
            word += last;
            ASSERT_EQ(Key(word).size(), 248u);
            Japa j;
            j.translation = u"long";
            ASSERT_EQ(q.Record(K(Key(word)), &j, true), 0);
        }
    }
    const std::string f = ReadFile(path);
    const size_t data = 256 + gen5::Get32(f, 184) + size_t{gen5::Get16(f, 148)} * 256;
    const size_t second = data + 2 + 4 + gen5::Get16(f, data + 2);
    ASSERT_EQ(static_cast<uint8_t>(f[second + 2]), 247) << "the engine shares 247 bytes";
    auto run = Check(path);
    EXPECT_TRUE(run->recorder.findings.empty());
    EXPECT_EQ(run->blocks, 0);
    EXPECT_EQ(run->recorder.statuses.back(), qnapiu::kMsgDictionarySound);
}

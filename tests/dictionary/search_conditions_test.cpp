// The conditions a search cursor applies to records: level ranges, headword
// prefixes, the plain text tests of each mode, and the record walk's answers
// for field combinations against a brute-force model.
#include <gtest/gtest.h>

#include <fstream>

#include <algorithm>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "dic_session.h"
#include "dic_test_util.h"
#include "dictionary/dic_lang_proc.h"
#include "dictionary/jlink.h"
#include "dictionary/kstr.h"
#include "foundation/encodings.h"
#include "foundation/regexp_binding.h"
#include "foundation/strings.h"
#include "regexp/regexp_test_support.h"

namespace {

TEST(SearchConditions, LevelDigitsBoundTheRangeInEitherOrder) {
    struct {
        const char16_t* text;
        uint32_t low, high;
    } cases[] = {{u"31", 1, 3}, {u"13", 1, 3}, {u"55", 5, 5}, {u"09", 0, 9}, {u"x", 0, 15}, {u"", 0, 15}};
    for (const auto& c : cases) {
        AllSearchParam cursor;
        ASSERT_TRUE(cursor.Init(c.text, 0x40, nullptr, nullptr));
        EXPECT_EQ(cursor.levelLow, c.low);
        EXPECT_EQ(cursor.levelHigh, c.high);
    }
}

uint32_t DropEverything(uint32_t) { return 0; }

TEST(SearchConditions, PrefixWhoseMappingLeavesNoKeyUsesTheTextsOwnKey) {
    static const CodeContext dropping{DropEverything, nullptr};
    AllSearchParam cursor;
    ASSERT_TRUE(cursor.Init(u"ab", 0x1001, nullptr, &dropping));
    EXPECT_TRUE(cursor.prefixMode);
    kstr own(u"ab", DefaultCodeContext());
    EXPECT_EQ(std::string(cursor.prefixKey.c_str()), std::string(reinterpret_cast<const char*>(own.GetKey())));
    EXPECT_EQ(cursor.prefixLen, 2u);

    // The prefix walk needs the headword alone; 0x1000 with other fields is
    // a "begins with" test.
    ASSERT_TRUE(cursor.Init(u"ab", 0x1002, nullptr, DefaultCodeContext()));
    EXPECT_FALSE(cursor.prefixMode);
    EXPECT_TRUE(cursor.TestText(u"abc", 2));
    EXPECT_FALSE(cursor.TestText(u"cab", 2));
}

TEST(SearchConditions, RegularExpressionModeNeedsAnExpression) {
    AllSearchParam cursor;
    EXPECT_FALSE(cursor.Init(u"a", 0x2002, nullptr, nullptr));
    EXPECT_TRUE(cursor.Init(u"a", 0x2, nullptr, nullptr));
    EXPECT_EQ(cursor.regexp, nullptr);
}

TEST(SearchConditions, PlainTestsOfEachMode) {
    struct {
        uint32_t mode;
        const char16_t* text;
        const char16_t* field;
        size_t length;  // -1: to the NUL
        bool hit;
    } cases[] = {
        {0x2, u"ple", u"apple pie", size_t(-1), true},
        {0x2, u"PLE", u"apple pie", size_t(-1), false},
        {0x802, u"PLE", u"apple pie", size_t(-1), true},
        {0x2, u"pie", u"apple pie", 6, false},  // beyond the length
        {0x1002, u"app", u"apple", size_t(-1), true},
        {0x1002, u"ple", u"apple", size_t(-1), false},
        {0x1002, u"App", u"apple", size_t(-1), false},
        {0x1802, u"App", u"apple", size_t(-1), true},
        {0x1802, u"apples", u"apple", size_t(-1), false},
        {0x2, u"", u"anything", size_t(-1), true},
        {0x2, u"x", u"", size_t(-1), false},
    };
    for (const auto& c : cases) {
        AllSearchParam cursor;
        ASSERT_TRUE(cursor.Init(c.text, c.mode, nullptr, DefaultCodeContext()));
        bool hit = c.length == size_t(-1) ? cursor.TestText(c.field, 2) : cursor.TestTextLen(c.field, c.length, 2);
        EXPECT_EQ(hit, c.hit) << std::hex << c.mode;
    }
}

struct Record {
    std::u16string word;
    std::u16string translation;
    uint8_t level;
    std::u16string example = u"";
    std::u16string pronunciation = u"";
};

class SearchWalk : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(s.Create(tmp.File16("w.dic")), 0);
        records = {
            {u"apple", u"a red fruit", 1, u"an apple a day", u"AP-pl"},
            {u"Banana", u"a yellow fruit", 3, u"", u"ba-NA-na"},
            {u"cherry", u"small red stone fruit", 5}, {u"date", u"sweet brown fruit of a palm", 2},
            {u"elder", u"a tree; APPLE of the eye", 0}, {u"fig", u"?", 0},
            {u"s1\tred", u"the colour", 4, u"red wine"},
            {u"grape", u"vine fruit, red or green", 9, u"grapes make wine", u"grayp"},
        };
        for (const Record& r : records) {
            kstr k(r.word.c_str(), s.dic.code_context());
            Japa entry;
            entry.translation = r.translation.c_str();
            entry.attribute = r.level;
            entry.example = r.example.c_str();
            entry.pronunciation = r.pronunciation.c_str();
            const uint8_t* key = k.GetKey();
            ASSERT_GE(s.dic.Search(key), 0);
            ASSERT_EQ(s.dic.InsertRecord(key, k.KeyLength(), &entry), 0);
        }
    }

    // Adds a record with its translation only.
    void Insert(const Record& r) {
        kstr k(r.word.c_str(), s.dic.code_context());
        Japa entry;
        entry.translation = r.translation.c_str();
        const uint8_t* key = k.GetKey();
        ASSERT_GE(s.dic.Search(key), 0);
        ASSERT_EQ(s.dic.InsertRecord(key, k.KeyLength(), &entry), 0);
        records.push_back(r);
    }

    std::vector<std::u16string> Walk(const char16_t* text, uint32_t mode) {
        AllSearchParam cursor;
        EXPECT_TRUE(s.dic.StartSearch(text, mode, nullptr, &cursor));
        std::vector<std::u16string> hits;
        __tnstrW word;
        for (int r; (r = s.dic.NextWord(&word, nullptr, &cursor)) != -2;) {
            if (r == -1) {
                ADD_FAILURE() << "walk error " << s.dic.error();
                break;
            }
            if (r == 1) hits.emplace_back(word.c_str());
        }
        std::sort(hits.begin(), hits.end());
        return hits;
    }

    static bool Has(const std::u16string& field, const std::u16string& text, bool no_case) {
        if (!no_case) return field.find(text) != std::u16string::npos;
        auto lower = [](std::u16string t) {
            for (auto& c : t) c = (c >= 'A' && c <= 'Z') ? char16_t(c + 32) : c;
            return t;
        };
        return lower(field).find(lower(text)) != std::u16string::npos;
    }

    std::vector<std::u16string> Model(const std::u16string& text, uint32_t mode) {
        std::vector<std::u16string> hits;
        bool no_case = mode & 0x800, all = mode & 0x4000000;
        for (const Record& r : records) {
            std::u16string shown = r.word.substr(r.word.find(u'\t') == std::u16string::npos ? 0 : r.word.find(u'\t') + 1);
            std::vector<bool> tests;
            if (mode & 0x1) tests.push_back(Has(shown, text, no_case));
            if (mode & 0x2) tests.push_back(Has(r.translation, text, no_case));
            if (mode & 0x20) tests.push_back(Has(r.example, text, no_case));
            if (mode & 0x80) tests.push_back(Has(r.pronunciation, text, no_case));
            bool hit = all ? std::all_of(tests.begin(), tests.end(), [](bool b) { return b; })
                           : std::any_of(tests.begin(), tests.end(), [](bool b) { return b; });
            if (hit) hits.push_back(r.word);
        }
        std::sort(hits.begin(), hits.end());
        return hits;
    }

    TempFolder tmp;
    DicSession s;
    std::vector<Record> records;
};

TEST_F(SearchWalk, FieldSearchesAgreeWithTheModel) {
    struct {
        const char16_t* text;
        uint32_t mode;
    } cases[] = {
        {u"red", 0x1},  {u"red", 0x2},         {u"red", 0x3},       {u"apple", 0x802}, {u"apple", 0x2},
        {u"a", 0x3},    {u"app", 0x4000003},   {u"e", 0x4000003},   {u"APP", 0x4000803},
        {u"fruit", 0x2}, {u"zzz", 0x3},        {u"wine", 0x20},     {u"na", 0x880},    {u"red", 0x23},
        {u"red", 0x4000023}, {u"a", 0x40000A3}, {u"gr", 0x40000A2}, {u"p", 0xA0},
    };
    for (const auto& c : cases) EXPECT_EQ(Walk(c.text, c.mode), Model(c.text, c.mode)) << std::hex << c.mode;
}

TEST_F(SearchWalk, TextsAcrossTheSharedPartOfKeysAreFound) {
    // Many headwords sharing long beginnings (keys store only what differs
    // from the key before), so that search texts stand across the end of
    // the shared part, in it, or in the first bytes after it; in mixed
    // scripts, with translations that hold the texts too. Most headwords
    // have a sort part before a TAB, as the converter writes them: words
    // that differ in case only share the TAB and part of what is shown
    // after it, and a text may stand in the sort part alone.
    const std::u16string alphabet = u"aeinrst ßäöü日本ねこAEN";
    std::mt19937 rng(77);
    auto random_text = [&](size_t n) {
        std::u16string t;
        for (size_t i = 0; i < n; ++i) t += alphabet[rng() % alphabet.size()];
        return t;
    };
    std::set<std::u16string> words;
    const std::u16string stems[] = {u"ratten", u"rattenfänger", u"本日ねこ", u"sternstein", u"Ratten", u"STERNstein"};
    while (words.size() < 900) {
        std::u16string w = stems[rng() % 6] + random_text(1 + rng() % 5);
        if (w.back() == u' ') continue;
        if (rng() % 4 != 0) {
            std::u16string sort = w;
            for (char16_t& c : sort) c = (c >= 'A' && c <= 'Z') ? char16_t(c + 32) : c;
            w = sort + u"\t" + w;
        }
        words.insert(w);
    }
    records.clear();
    ASSERT_EQ(s.Close(), 0);
    ASSERT_EQ(s.Create(tmp.File16("shared.dic")), 0);
    for (const std::u16string& w : words) ASSERT_NO_FATAL_FAILURE(Insert({w, random_text(5 + rng() % 30), 0}));
    int hits = 0;
    for (int round = 0; round < 60; ++round) {
        const std::u16string& from = records[rng() % records.size()].word;
        const size_t at = rng() % from.size();
        const std::u16string text = from.substr(at, 2 + rng() % 4);
        if (text.size() < 2) continue;
        for (uint32_t mode : {0x1u, 0x2u, 0x3u}) {
            const std::vector<std::u16string> model = Model(text, mode);
            ASSERT_EQ(Walk(text.c_str(), mode), model) << U16ToUtf8(text) << " mode " << mode;
            hits += static_cast<int>(model.size());
        }
    }
    EXPECT_GT(hits, 1000);
}

TEST_F(SearchWalk, BlocksPassedOverByLaterSearchesHoldNoHit) {
    // A search passes over the blocks an earlier one found to store every
    // key's shown part whole when their bytes show no place of its text.
    // Two keys that share their sort part share the TAB and the start of
    // what is shown: such a block is read record by record, and a change
    // makes every block be looked at afresh.
    records.clear();
    ASSERT_EQ(s.Close(), 0);
    ASSERT_EQ(s.Create(tmp.File16("plain.dic")), 0);
    auto insert = [&](const Record& r) { ASSERT_NO_FATAL_FAILURE(Insert(r)); };
    std::mt19937 rng(5);
    for (int i = 0; i < 1500; ++i) {
        std::u16string w = u"w";
        for (int k = 0; k < 6; ++k) w += char16_t(u'a' + rng() % 20);
        std::u16string t;
        for (int k = 0; k < 40; ++k) t += char16_t(u'a' + rng() % 20);
        if (std::none_of(records.begin(), records.end(), [&](const Record& r) { return r.word == w + u"\t" + w; }))
            insert({w + u"\t" + w, t, 0});
    }
    insert({u"mmm\tMmmKey", u"first", 0});
    insert({u"mmm\tMmmKez", u"second", 0});
    insert({u"mmn\tmmn", u"second", 0});
    // Walks that stop at hits after the shared shown part, and walks
    // without a hit, before the text across it is searched.
    EXPECT_EQ(Walk(u"second", 0x3), Model(u"second", 0x3));
    for (int round = 0; round < 2; ++round) EXPECT_TRUE(Walk(u"Qzx", 0x3).empty());
    for (uint32_t mode : {0x1u, 0x3u}) EXPECT_EQ(Walk(u"Kez", mode), Model(u"Kez", mode)) << mode;
    EXPECT_EQ(Model(u"Kez", 0x3).size(), 1u);
    // A hit in a block that was passed over before the change.
    const std::u16string& middle = records[700].word;
    insert({u"wzzz\twzzz", u"holds Qzx", 0});
    insert({middle.substr(0, middle.find(u'\t')) + u"q\t" + middle.substr(0, middle.find(u'\t')) + u"qQzx", u"", 0});
    for (uint32_t mode : {0x1u, 0x2u, 0x3u}) {
        EXPECT_EQ(Walk(u"Qzx", mode), Model(u"Qzx", mode)) << mode;
        EXPECT_EQ(Walk(u"Qzx", mode), Model(u"Qzx", mode)) << mode;
    }
    EXPECT_EQ(Model(u"Qzx", 0x3).size(), 2u);

    // The same keys added to a block after it was found plain.
    records.clear();
    ASSERT_EQ(s.Close(), 0);
    ASSERT_EQ(s.Create(tmp.File16("small.dic")), 0);
    for (const char16_t* w : {u"wab\twab", u"wcd\twcd", u"wef\twef", u"wgh\twgh"}) insert({w, u"short", 0});
    for (int round = 0; round < 2; ++round) EXPECT_TRUE(Walk(u"Qzx", 0x3).empty());
    insert({u"mmm\tMmmKey", u"first", 0});
    insert({u"mmm\tMmmKez", u"second", 0});
    for (uint32_t mode : {0x1u, 0x3u}) EXPECT_EQ(Walk(u"Kez", mode), std::vector<std::u16string>{u"mmm\tMmmKez"}) << mode;
}

TEST_F(SearchWalk, AWalkRepositionedAfterAChangeSeesTheChangedBlock) {
    // The walk's looks through a block are not taken for those of the block
    // as a change left it, though it lies at the same place.
    AllSearchParam cursor;
    ASSERT_TRUE(s.dic.StartSearch(u"zq", 0x3, nullptr, &cursor));
    __tnstrW word;
    int r;
    while ((r = s.dic.NextWord(&word, nullptr, &cursor)) == 0) {
    }
    ASSERT_EQ(r, -2);
    kstr k(u"bzq", s.dic.code_context());
    Japa entry;
    entry.translation = u"zq zq";
    ASSERT_GE(s.dic.Search(k.GetKey()), 0);
    ASSERT_EQ(s.dic.InsertRecord(k.GetKey(), k.KeyLength(), &entry), 0);
    ASSERT_GE(s.dic.JumpWord(u"a", false, true, &cursor), 0);
    std::vector<std::u16string> hits;
    while ((r = s.dic.NextWord(&word, nullptr, &cursor)) != -2) {
        ASSERT_NE(r, -1) << s.dic.error();
        if (r == 1) hits.emplace_back(word.c_str());
    }
    EXPECT_EQ(hits, std::vector<std::u16string>{u"bzq"});
}

TEST_F(SearchWalk, AllFieldsRequiresEveryField) {
    // The headword "apple" matches, its translation does not.
    EXPECT_EQ(Walk(u"apple", 0x3), (std::vector<std::u16string>{u"apple"}));
    EXPECT_EQ(Walk(u"apple", 0x4000003), std::vector<std::u16string>{});
}

TEST_F(SearchWalk, LevelAndPlaceholderSelectors) {
    EXPECT_EQ(Walk(u"31", 0x40), (std::vector<std::u16string>{u"Banana", u"apple", u"date"}));
    EXPECT_EQ(Walk(u"13", 0x40), Walk(u"31", 0x40));
    EXPECT_EQ(Walk(u"", 0x100), (std::vector<std::u16string>{u"fig"}));
    EXPECT_EQ(Walk(u"", 4).size(), records.size());
}

// A chain of expressions, each for one field (0: every field).
std::unique_ptr<QarnRegExp> Chain(std::vector<std::pair<const char16_t*, int>> links) {
    std::unique_ptr<GenericRexp> chain;
    for (auto it = links.rbegin(); it != links.rend(); ++it) {
        auto link = std::make_unique<TBregonig>();
        if (!link->Load()) return nullptr;
        link->fieldId = it->second;
        link->SetNext(std::move(chain));
        link->SetPattern(it->first);
        chain = std::move(link);
    }
    auto* head = static_cast<QarnRegExp*>(chain.release());
    EXPECT_NE(head->CompileChain(), nullptr);
    return std::unique_ptr<QarnRegExp>(head);
}

TEST_F(SearchWalk, RegularExpressionsTestEachFieldWithItsNode) {
    UseBuiltBregonig use_built;
    auto headword = Chain({{u"^[a-c]", 1}});
    ASSERT_NE(headword, nullptr);
    AllSearchParam cursor;
    ASSERT_TRUE(s.dic.StartSearch(u"", 0x2001, headword.get(), &cursor));
    EXPECT_EQ(cursor.regexpNodes[0], headword.get());
    EXPECT_EQ(cursor.regexpNodes[1], nullptr);
    std::vector<std::u16string> hits;
    __tnstrW word;
    for (int r; (r = s.dic.NextWord(&word, nullptr, &cursor)) != -2;) {
        ASSERT_NE(r, -1);
        if (r == 1) hits.emplace_back(word.c_str());
    }
    EXPECT_EQ(hits, (std::vector<std::u16string>{u"apple", u"cherry"}));  // "Banana" has a capital

    // Headword and translation nodes, all fields required: the chain's
    // translation node decides for the translation.
    auto both = Chain({{u"e", 1}, {u"fruit", 2}});
    ASSERT_NE(both, nullptr);
    ASSERT_TRUE(s.dic.StartSearch(u"", 0x4002003, both.get(), &cursor));
    hits.clear();
    for (int r; (r = s.dic.NextWord(&word, nullptr, &cursor)) != -2;) {
        ASSERT_NE(r, -1);
        if (r == 1) hits.emplace_back(word.c_str());
    }
    EXPECT_EQ(hits, (std::vector<std::u16string>{u"apple", u"cherry", u"date", u"grape"}));

    // Without an expression of its own, a new start keeps the one set before.
    EXPECT_TRUE(cursor.Init(u"", 0x2001, nullptr, nullptr));
    EXPECT_EQ(cursor.regexp, both.get());
    EXPECT_TRUE(cursor.Init(u"x", 0x1, nullptr, nullptr));
    EXPECT_EQ(cursor.regexp, nullptr);
}

TEST_F(SearchWalk, ExpressionsAgreeWithAMatchOfTheWholeTranslation) {
    // Translations of several lines: an expression that cannot match a
    // control character is tested on the line of its literal; one with an
    // anchor or a '.' sees the whole text.
    UseBuiltBregonig use_built;
    const std::pair<const char16_t*, const char16_t*> more[] = {
        {u"m1", u"first line\r\nzweimal am Tag"}, {u"m2", u"einmal\tdann"},  {u"m3", u"x\tmal sehen"},
        {u"m4", u"normal\r\nmal wieder"},        {u"m5", u"mal\tx"},         {u"m6", u"drei mal"},
        {u"m7", u"zwei\r\nmal"},                  {u"m8", u"dreimal\r\nTag"}, {u"m9", u"normal\r\nzweimal"},
    };
    for (const auto& [word, translation] : more) {
        kstr k(word, s.dic.code_context());
        Japa entry;
        entry.translation = translation;
        ASSERT_GE(s.dic.Search(k.GetKey()), 0);
        ASSERT_EQ(s.dic.InsertRecord(k.GetKey(), k.KeyLength(), &entry), 0);
        records.push_back({word, translation, 0});
    }
    for (const char16_t* pattern : {u"(ein|zwei|drei)mal", u"^mal", u"mal.x", u"Tag|dann", u"l\tx", u"mal[\t ]x", u"[mn]al w"}) {
        auto walked = Chain({{pattern, 0}});
        auto model = Chain({{pattern, 0}});
        ASSERT_NE(walked, nullptr);
        AllSearchParam cursor;
        ASSERT_TRUE(s.dic.StartSearch(u"", 0x2002, walked.get(), &cursor));
        std::vector<std::u16string> hits, expected;
        __tnstrW word;
        for (int r; (r = s.dic.NextWord(&word, nullptr, &cursor)) != -2;) {
            ASSERT_NE(r, -1);
            if (r == 1) hits.emplace_back(word.c_str());
        }
        for (const Record& r : records)
            if (model->Match(r.translation.c_str(), nullptr, 2)) expected.push_back(r.word);
        std::sort(hits.begin(), hits.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(hits, expected) << U16ToUtf8(pattern);
    }
}

}  // namespace

namespace {

// Objects whose stored form this test writes itself: a file link (kind 2:
// identifier, title, header of 6 bytes, file name) and an object of a kind
// the program does not know, carried unchanged.
JLink* StoredObject(uint8_t kind, const std::u16string& title, const std::u16string& name) {
    std::vector<uint8_t> bytes = {1, 0, 0, 0};
    std::vector<uint8_t> text(4 * (title.size() + name.size()) + 8);
    uint8_t* end = Bocu1EncodeRange(title.data(), title.data() + title.size(), text.data(), nullptr);
    bytes.insert(bytes.end(), text.data(), end);
    bytes.push_back(0);
    if (kind == 2) {
        bytes.insert(bytes.end(), {6, 0, 100, 0, 100, 0});
        end = Bocu1EncodeRange(name.data(), name.data() + name.size(), text.data(), nullptr);
        bytes.insert(bytes.end(), text.data(), end);
        bytes.push_back(0);
    }
    auto* object = new JLUFO(kind, nullptr, 1);
    object->ReadStored(bytes.data(), static_cast<uint32_t>(bytes.size()));
    return object;
}

TEST_F(SearchWalk, ObjectTitlesAndFileNamesAreReadFromTheirStoredForm) {
    struct {
        const char16_t* word;
        uint8_t kind;
        const char16_t* title;
        const char16_t* name;
    } objects[] = {{u"rain", 2, u"Sound of rain", u"sounds/rain.wav"}, {u"snow", 9, u"Flakes of snow", u""}};
    for (const auto& o : objects) {
        kstr k(o.word, s.dic.code_context());
        Japa entry;
        entry.translation = u"weather";
        entry.example = u"outside";
        entry.objects.Add(StoredObject(o.kind, o.title, o.name));
        ASSERT_GE(s.dic.Search(k.GetKey()), 0);
        ASSERT_EQ(s.dic.InsertRecord(k.GetKey(), k.KeyLength(), &entry), 0);
    }
    struct {
        const char16_t* text;
        uint32_t mode;
        std::vector<std::u16string> hits;
    } cases[] = {
        {u"of", 0x200, {u"rain", u"snow"}},
        {u"rain.wav", 0x400, {u"rain"}},
        {u"Sound", 0x400, {}},          // a title is no file name
        {u"sounds/", 0x200, {}},        // nor the other way round
        {u"side", 0x4000220, {}},       // all fields: the titles miss
        {u"o", 0x4000220, {u"rain", u"snow"}},
        {u"WAV", 0xC00, {u"rain"}},
    };
    for (const auto& c : cases) EXPECT_EQ(Walk(c.text, c.mode), c.hits) << U16ToUtf8(c.text) << std::hex << c.mode;
}

// A processor whose search table lowers ASCII, takes the umlauts to their
// base letters and drops hyphens; it counts the references it is given.
class FoldingProc : public DicLangProc {
public:
    void AddRef() override { ++refs; }
    void Release() override { --refs; }
    char16_t* NormalizeForSearch(char16_t* text) override {
        char16_t* w = text;
        for (const char16_t* r = text; *r; ++r) {
            char16_t c = *r;
            if (c == u'-') continue;
            if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c + 32);
            if (c == u'ä' || c == u'Ä') c = u'a';
            if (c == u'ö' || c == u'Ö') c = u'o';
            *w++ = c;
        }
        *w = 0;
        return w;
    }
    static std::u16string Fold(std::u16string t) {
        FoldingProc p;
        t.push_back(0);
        t.resize(static_cast<size_t>(p.NormalizeForSearch(t.data()) - t.data()));
        return t;
    }
    int refs = 0;
};

FoldingProc* g_folding = nullptr;
bool LendFolding(uint32_t, DicLangProc** processor, const CodeContext** context) {
    g_folding->AddRef();
    *processor = g_folding;
    *context = DefaultCodeContext();
    return true;
}
void TakeBackFolding(DicLangProc* processor) { processor->Release(); }

TEST(SearchNormalisation, TextAndFieldsAreFoldedBeforeTheyAreCompared) {
    FoldingProc proc;
    g_folding = &proc;
    IndexData::SetLangProcHooks(LendFolding, TakeBackFolding);
    {
        TempFolder tmp;
        DicSession s;
        ASSERT_EQ(s.Create(tmp.File16("n.dic")), 0);
        const std::vector<std::pair<std::u16string, std::u16string>> records = {
            {u"Äpfel", u"apples"}, {u"Öl-Kanne", u"oil can"}, {u"apfel", u"APPLE"}, {u"Tee", u"tea, Kräuter-Tee"}};
        for (const auto& r : records) {
            kstr k(r.first.c_str(), s.dic.code_context());
            Japa entry;
            entry.translation = r.second.c_str();
            ASSERT_GE(s.dic.Search(k.GetKey()), 0);
            ASSERT_EQ(s.dic.InsertRecord(k.GetKey(), k.KeyLength(), &entry), 0);
        }
        const int held = proc.refs;
        for (const std::u16string text : {u"apfel", u"ÄPFEL", u"olkanne", u"krauter", u"apple", u"e-e"}) {
            for (uint32_t mode : {0x10001u, 0x10002u, 0x10003u}) {
                AllSearchParam cursor;
                ASSERT_TRUE(s.dic.StartSearch(text.c_str(), mode, nullptr, &cursor));
                EXPECT_EQ(proc.refs, held + 1);  // the search holds the processor
                std::vector<std::u16string> hits, model;
                __tnstrW word;
                for (int r; (r = s.dic.NextWord(&word, nullptr, &cursor)) != -2;) {
                    ASSERT_NE(r, -1);
                    if (r == 1) hits.emplace_back(word.c_str());
                }
                const std::u16string folded = FoldingProc::Fold(text);
                for (const auto& r : records) {
                    bool hit = ((mode & 1) && FoldingProc::Fold(r.first).find(folded) != std::u16string::npos) ||
                               ((mode & 2) && FoldingProc::Fold(r.second).find(folded) != std::u16string::npos);
                    if (hit) model.push_back(r.first);
                }
                std::sort(hits.begin(), hits.end());
                std::sort(model.begin(), model.end());
                EXPECT_EQ(hits, model) << U16ToUtf8(text) << std::hex << mode;
                // Without the bit nothing is folded, and the reference goes.
                ASSERT_TRUE(s.dic.StartSearch(text.c_str(), mode & 3, nullptr, &cursor));
                EXPECT_EQ(proc.refs, held);
            }
        }
    }
    IndexData::SetLangProcHooks(nullptr, nullptr);
    EXPECT_EQ(proc.refs, 0);
    g_folding = nullptr;
}

// An open that fails once the processor is taken (here: the index names a
// block outside the file) gives it back at once, so the processors' manager has no user
// left to wait for at the program's end.
TEST(SearchNormalisation, AFailedOpenGivesItsProcessorBack) {
    FoldingProc proc;
    g_folding = &proc;
    IndexData::SetLangProcHooks(LendFolding, TakeBackFolding);
    {
        TempFolder tmp;
        const std::u16string path = tmp.File16("cut.dic");
        uint64_t index_at = 0;
        {
            DicSession s;
            ASSERT_EQ(s.Create(path), 0);
            kstr k(u"apple", s.dic.code_context());
            Japa entry;
            entry.translation = u"a fruit";
            ASSERT_GE(s.dic.Search(k.GetKey()), 0);
            ASSERT_EQ(s.dic.InsertRecord(k.GetKey(), k.KeyLength(), &entry), 0);
            index_at = s.header.IndexAreaOffset();
            ASSERT_EQ(s.Close(), 0);
        }
        ASSERT_EQ(proc.refs, 0);
        {
            // The first index entry names a block past the data area.
            std::fstream f(U16ToUtf8(path), std::ios::in | std::ios::out | std::ios::binary);
            f.seekp(static_cast<std::streamoff>(index_at));
            f.write("\xff\xff\xff\xff", 4);
        }
        DicSession s;
        EXPECT_LT(s.Open(path, true), 0);
        EXPECT_EQ(proc.refs, 0) << "the failed open kept its processor";
        EXPECT_EQ(s.dic.lang_proc(), nullptr);
    }
    IndexData::SetLangProcHooks(nullptr, nullptr);
    g_folding = nullptr;
}

}  // namespace

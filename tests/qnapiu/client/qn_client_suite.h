// The client suite of the QN interface, written once for both access
// libraries: a test program instantiates it with a library description
//   struct Library {
//       using Ch = char16_t;                        // the text unit
//       static std::string Path();                   // the library file
//       static std::basic_string<Ch> T(std::string_view ascii);
//       static std::basic_string<Ch> FileName(const std::string& utf8);
//       static void Prepare(const std::string& path);  // optional: an empty
//                                                      // file to open instead
//                                                      // of one created
//       static constexpr bool kHoldsObjects = true;    // optional
//   };
// and INSTANTIATE_TYPED_TEST_SUITE_P(Name, QnClient, ::testing::Types<Library>)
// (QnClientUnicode too for the Unicode library).
// Searches, records, imports, levels, named header values, objects and
// strings are driven only through the exported calls.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "client/qn_client.h"

namespace qnclient {

// Shared fixture for the typed tests: SetUp gives a test its own loaded library, temporary
// directory and dictionary handle, Make opens a dictionary on that handle, and the small helpers
// turn narrow literals into the library's text unit and records back into comparable values. Tests
// reach the members through this->, because the base class depends on the type parameter and plain
// names would not be looked up in it.
template <class Lib>
class QnClient : public ::testing::Test {
protected:
    using Ch = typename Lib::Ch;
    using Text = std::basic_string<Ch>;
    using Record = EntryRecord<Ch>;

    // A failed ASSERT leaves SetUp early and GoogleTest then skips the test body but still runs
    // TearDown, so h has to stay null until CreateHandle has answered.
    void SetUp() override {
        std::string missing;
        ASSERT_TRUE(api.Load(Lib::Path(), &missing)) << missing;
        // mkdtemp overwrites the six X's in place, hence the writable buffer; dir may be taken
        // from it only after the call.
        std::string pattern = (std::filesystem::temp_directory_path() / "qnclient-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
        h = api.CreateHandle();
        ASSERT_NE(h, nullptr);
    }
    // The handle goes first, then the directory with the dictionary files it worked on.
    void TearDown() override {
        if (h) api.DeleteHandle(h);
        std::filesystem::remove_all(dir);
    }

    static Text T(std::string_view s) { return Lib::T(s); }
    // Copies the text, so the result does not depend on how long the record's pointer stays valid.
    // A null pointer and an empty text both come out empty; a test that must tell them apart looks
    // at the pointer itself.
    static Text Of(const Ch* p) { return p ? Text(p) : Text(); }
    Text File(const std::string& name) const { return Lib::FileName(dir + "/" + name); }

    // A new dictionary on the handle holding the words, each with the
    // translation "t-" and the word.
    void Make(const std::vector<const char*>& words, const char* name = "client.dic") {
        const int32_t plain = 0;
        // The requires expression checks whether Lib has a Prepare taking a string. Only the
        // matching branch is instantiated, so a library without Prepare still compiles.
        if constexpr (requires { Lib::Prepare(std::string()); }) {
            // A library that reads files of several generations: an empty
            // file of the one chosen, written by the library's test writer.
            Lib::Prepare(dir + "/" + name);
            // Prepare got the UTF-8 path and Open gets the same path in the library's own text
            // unit; the file must exist by now, as this branch does not call Create.
            ASSERT_EQ(api.Open(h, File(name).c_str(), 0), 1) << api.GetErrorCode(h);
        } else {
            ASSERT_EQ(api.Create(h, File(name).c_str(), &plain), 1);
        }
        for (const char* w : words) Put(w, (std::string("t-") + w).c_str());
    }
    // Records one entry and hands back the call's own answer. The record holds bare pointers, so
    // w, t and e are named locals that live until RecordEntry returns. A null example is passed on
    // as null, not as an empty text.
    int32_t Put(const char* word, const char* translation, const char* example = nullptr, uint8_t attribute = 0) {
        const Text w = T(word), t = T(translation), e = example ? T(example) : Text();
        Record r;
        r.word = w.c_str();
        r.translation = t.c_str();
        r.example = example ? e.c_str() : nullptr;
        r.attribute = attribute;
        return api.RecordEntry(h, &r);
    }
    // The translation of a held word, "<none>" when it is not held.
    Text Translation(const char* word) {
        Record r;
        return api.Find(h, T(word).c_str(), &r) == 1 ? Of(r.translation) : T("<none>");
    }
    // 0xFF stands for a word that is not held, so a test using this helper should not store 0xFF
    // as a real attribute.
    uint8_t Attribute(const char* word) {
        Record r;
        return api.Find(h, T(word).c_str(), &r) == 1 ? r.attribute : 0xFF;
    }
    // Steps until the end, the words of the hits in order.
    std::vector<Text> Steps(bool forward) {
        // Walks from wherever the search stands, so the caller positions it first. An answer of 1
        // adds a word, 0 adds nothing and steps on, and a negative one ends the walk; the guard
        // stops after 100000 calls if no negative answer comes.
        std::vector<Text> words;
        Record r;
        for (int n, guard = 0; guard < 100000; ++guard) {
            n = forward ? api.GetNextSearch(h, &r) : api.GetPrevSearch(h, &r);
            if (n == 1) words.push_back(Of(r.word));
            if (n < 0) break;
        }
        return words;
    }

    Calls<Ch> api;
    void* h = nullptr;
    std::string dir;
};

// Has to come before the first TYPED_TEST_P of the suite, which relies on the state declared here.
TYPED_TEST_SUITE_P(QnClient);

TYPED_TEST_P(QnClient, IncrementalSearchEndsWhereThePrefixEnds) {
    // "ac" sorts right behind the two words starting with "ab", so the third step must stop
    // because the prefix no longer matches and not because the dictionary is exhausted.
    this->Make({"aa", "ab", "abc", "ac"});
    ASSERT_EQ(this->api.InitIncSearch(this->h, this->T("ab").c_str()), 1);
    typename TestFixture::Record r;
    ASSERT_EQ(this->api.GetNextSearch(this->h, &r), 1);
    EXPECT_EQ(this->Of(r.word), this->T("ab"));
    ASSERT_EQ(this->api.GetNextSearch(this->h, &r), 1);
    EXPECT_EQ(this->Of(r.word), this->T("abc"));
    // A fresh record with a marker value: if the failing step wrote to it, either the null word or
    // the 0x5A would change.
    typename TestFixture::Record untouched;
    untouched.attribute = 0x5A;
    EXPECT_EQ(this->api.GetNextSearch(this->h, &untouched), -2);
    EXPECT_EQ(untouched.word, nullptr) << "the record stays as it was";
    EXPECT_EQ(untouched.attribute, 0x5A);
}

TYPED_TEST_P(QnClient, LookUpsFindTheNextWordOrExactlyTheWord) {
    this->Make({"apple", "cherry"});
    typename TestFixture::Record r;
    // "banana" is not held and falls between the two words, so BSearch answers the following one,
    // while Find below refuses the same word.
    EXPECT_EQ(this->api.BSearch(this->h, this->T("banana").c_str(), &r), 1);
    EXPECT_EQ(this->Of(r.word), this->T("cherry"));
    EXPECT_EQ(this->Of(r.translation), this->T("t-cherry"));
    // Nothing follows "zebra", so there is no next word to answer.
    EXPECT_EQ(this->api.BSearch(this->h, this->T("zebra").c_str(), &r), 0);
    EXPECT_EQ(this->api.Find(this->h, this->T("banana").c_str(), &r), 0);
    EXPECT_EQ(this->api.Find(this->h, nullptr, &r), 0);
    // Without a record to fill, Find still tells whether the word is held.
    EXPECT_EQ(this->api.Find(this->h, this->T("apple").c_str(), nullptr), 1);
}

TYPED_TEST_P(QnClient, JumpsGoToTheEndOrToAnIndexEntry) {
    this->Make({});
    EXPECT_EQ(this->api.GetPercent(this->h), 0) << "an empty dictionary";
    EXPECT_EQ(this->api.DirectJump(this->h, 0), 0);
    // Enough words for several blocks.
    this->api.SetFastMode(this->h, 1);
    char word[16];
    for (int i = 0; i < 3000; ++i) {
        // Zero padding makes text order equal number order: w00000 comes first and w02999 last,
        // which the jumps below rely on.
        std::snprintf(word, sizeof word, "w%05d", i);
        ASSERT_EQ(this->Put(word, "a translation long enough to fill blocks"), 1);
    }
    this->api.SetFastMode(this->h, 0);
    this->api.InitSearch(this->h, this->T("").c_str(), 4);
    ASSERT_EQ(this->api.JumpAS(this->h, this->T("").c_str(), 1, 0), 0);
    typename TestFixture::Record r;
    // A step back from the jump's position yields the last word, which shows that the jump stopped
    // behind it and not on it.
    ASSERT_EQ(this->api.GetPrevSearch(this->h, &r), 1);
    EXPECT_EQ(this->Of(r.word), this->T("w02999"));
    // The number of index entries: the first one DirectJump refuses.
    int entries = 0;
    while (this->api.DirectJump(this->h, entries) == 1) ++entries;
    // With at least three entries, the last one and entry 0 are far enough apart for the two walks
    // below to differ clearly.
    ASSERT_GT(entries, 2);
    ASSERT_EQ(this->api.DirectJump(this->h, entries - 1), 1);
    const auto last_block = this->Steps(true);
    ASSERT_FALSE(last_block.empty());
    EXPECT_EQ(last_block.back(), this->T("w02999"));
    EXPECT_LT(last_block.size(), 3000u / 2) << "the last entry's words only";
    // Jumping again resets the position that the walk above left at the end; from entry 0 the walk
    // meets all 3000 words.
    ASSERT_EQ(this->api.DirectJump(this->h, 0), 1);
    EXPECT_EQ(this->Steps(true).size(), 3000u);
}

TYPED_TEST_P(QnClient, RecordReplacesAndUpdateWantsAHeldWord) {
    this->Make({"word"});
    // Make stored "t-word"; recording the same word again swaps the translation and leaves the
    // count at 1.
    EXPECT_EQ(this->Put("word", "new"), 1);
    EXPECT_EQ(this->Translation("word"), this->T("new"));
    EXPECT_EQ(this->api.GetWordNum(this->h), 1);
    const auto missing = this->T("missing"), text = this->T("x");
    typename TestFixture::Record r;
    r.word = missing.c_str();
    r.translation = text.c_str();
    // Update on an absent word answers 0 with error code 0 and adds nothing, so "not held" is told
    // apart from a failure.
    EXPECT_EQ(this->api.Update(this->h, &r), 0);
    EXPECT_EQ(this->api.GetErrorCode(this->h), 0);
    EXPECT_EQ(this->api.GetWordNum(this->h), 1);
    EXPECT_EQ(this->api.Erase(this->h, this->T("missing").c_str()), 1) << "an absent word erases fine";
    EXPECT_EQ(this->api.Erase(this->h, this->T("word").c_str()), 1);
    EXPECT_EQ(this->api.GetWordNum(this->h), 0);
}

TYPED_TEST_P(QnClient, QueryRecordMergesByModeAndCounts) {
    // One merge of an incoming translation into the held "stored". In mode 2 the five-letter
    // "short" leaves it alone and the six-letter "sample" replaces it; mode 3 keeps it, mode 4
    // replaces it and mode 5 appends behind a comma.
    struct Case {
        int32_t mode;
        const char* incoming;
        const char* stored_after;
        // Expected block.existing: 1 where the held entry was changed, 0 where it was kept.
        int32_t existing;
    };
    for (const Case& c : {Case{2, "short", "stored", 0}, Case{2, "sample", "sample", 1}, Case{3, "other", "stored", 0},
                          Case{4, "other", "other", 1}, Case{5, "more", "stored,more", 1}}) {
        SCOPED_TRACE(c.mode);
        // The handle still has the previous round's dictionary open, so it is closed before Make
        // opens the next one.
        this->api.Close(this->h);
        // Mode 2 occurs twice, so the incoming text is part of the name too: query2short.dic and
        // query2sample.dic are separate files.
        this->Make({}, ("query" + std::to_string(c.mode) + c.incoming + ".dic").c_str());
        this->Put("word", "stored");
        const auto word = this->T("word"), text = this->T(c.incoming);
        typename TestFixture::Record r;
        r.word = word.c_str();
        r.translation = text.c_str();
        QueryBlock block;
        block.mode = c.mode;
        block.mergeFlags = 0x10000;
        // The answer is 0 whether or not the entry changed; the outcome shows only in the stored
        // translation and the block's counters.
        EXPECT_EQ(this->api.QueryRecord(this->h, &r, &block), 0);
        EXPECT_EQ(this->Translation("word"), this->T(c.stored_after));
        EXPECT_EQ(block.existing, c.existing);
        // The word was held already, so it counts neither as added nor as too long.
        EXPECT_EQ(block.added + block.tooLong, 0);
    }
    // New words: an empty translation becomes "?", an over-long example
    // adds nothing.
    const auto fresh = this->T("fresh"), empty = this->T(""), longer = this->T("long");
    const auto example = this->T(std::string(100001, 'e'));
    typename TestFixture::Record r;
    r.word = fresh.c_str();
    r.translation = empty.c_str();
    // One block serves both calls below and its counters add up: "fresh" makes added 1, "long"
    // makes tooLong 1 and leaves added alone.
    QueryBlock block;
    block.mode = 4;
    EXPECT_EQ(this->api.QueryRecord(this->h, &r, &block), 0);
    EXPECT_EQ(this->Translation("fresh"), this->T("?"));
    r.word = longer.c_str();
    r.example = example.c_str();
    // The over-long example does not make the call fail; the refused entry is seen in tooLong and
    // in the missing word.
    EXPECT_EQ(this->api.QueryRecord(this->h, &r, &block), 0);
    EXPECT_EQ(this->Translation("long"), this->T("<none>"));
    EXPECT_EQ(block.added, 1);
    EXPECT_EQ(block.tooLong, 1);
}

TYPED_TEST_P(QnClient, LevelsStayWithinTheirBoundsAndKeepTheMarks) {
    this->Make({});
    this->Put("w", "t", nullptr, 0x25);
    EXPECT_EQ(this->api.ChangeLevel(this->h, this->T("w").c_str(), 3), 1);
    // The level is the low half of the attribute byte and the marks the high half: 0x25 with level
    // 3 becomes 0x23.
    EXPECT_EQ(this->Attribute("w"), 0x23);
    struct Case {
        int32_t delta;
        uint8_t level;
    };
    // Both start from level 7 with bounds 0 and 9: 7 + 5 = 12 is held at 9, and 7 - 10 = -3 is
    // held at 0.
    for (const Case& c : {Case{5, 9}, Case{-10, 0}}) {
        // Sets the level back to 7, so a case does not build on the result of the one before.
        this->api.ChangeLevel(this->h, this->T("w").c_str(), 7);
        EXPECT_EQ(this->api.AddLevel(this->h, this->T("w").c_str(), c.delta, 0, 9), 1);
        EXPECT_EQ(this->Attribute("w") & 0x0F, c.level) << c.delta;
        EXPECT_EQ(this->Attribute("w") & 0xF0, 0x20) << "the marks stay";
    }
    EXPECT_EQ(this->api.ChangeLevel(this->h, this->T("absent").c_str(), 3), 0);
    // Unlike the level calls, SetAttr replaces the whole byte, marks included: 0x20 becomes 0x41.
    EXPECT_EQ(this->api.SetAttr(this->h, this->T("w").c_str(), 0x41), 1);
    EXPECT_EQ(this->Attribute("w"), 0x41);
}

TYPED_TEST_P(QnClient, ObjectsComeBackThroughTheirRecords) {
    this->Make({});
    auto& api = this->api;
    // The second argument is the object's type, the number GetObjectType gives back further down;
    // type 4 is refused with null.
    void* binary = api.CreateObject(this->h, 0);
    void* file = api.CreateObject(this->h, 2);
    void* sound = api.CreateObject(this->h, 3);
    ASSERT_TRUE(binary && file && sound);
    EXPECT_EQ(api.CreateObject(this->h, 4), nullptr);
    // The zero in fourth place would expose a copy that stops at a terminator. The object keeps a
    // pointer to these bytes, so the array must outlive the RecordEntry call.
    const uint8_t payload[10] = {1, 2, 3, 0, 5, 6, 7, 8, 9, 10};
    ASSERT_EQ(api.SetDataBinary(binary, payload, 10, 77), 1);
    EXPECT_EQ(api.GetDataBinary(binary), payload) << "the caller's bytes are not copied";
    ASSERT_EQ(api.SetDataFileLink(file, this->T("/music/a.wav").c_str()), 1);
    ASSERT_EQ(api.SetObjTitle(file, this->T("a file").c_str()), 1);
    ASSERT_EQ(api.SetDataPCMLINK(sound, this->T("b.wav").c_str(), 1, 2), 1);
    EXPECT_EQ(api.GetDataFileLink(binary, nullptr), 0) << "a file call on a binary object";
    EXPECT_EQ(api.SetDataBinary(file, payload, 10, 0), 0);
    // Taken while the test's own objects still exist, to compare with the ids read back from the
    // record after they are deleted.
    const int32_t ids[3] = {api.GetObjectId(binary), api.GetObjectId(file), api.GetObjectId(sound)};
    EXPECT_TRUE(ids[0] != ids[1] && ids[1] != ids[2]);

    const auto word = this->T("w"), text = this->T("t");
    typename TestFixture::Record r;
    r.word = word.c_str();
    r.translation = text.c_str();
    r.objectCount = 3;
    r.objects[0] = binary, r.objects[1] = file, r.objects[2] = sound;
    // kHoldsObjects is optional: a library that does not declare it drops this block at compile
    // time and is taken to hold objects.
    if constexpr (requires { TypeParam::kHoldsObjects; }) {
        if (!TypeParam::kHoldsObjects) {
            // A format without object fields refuses the entry, and says so.
            EXPECT_EQ(api.RecordEntry(this->h, &r), 0);
            EXPECT_NE(api.GetErrorCode(this->h), 0);
            // The refused entry took nothing over, so the test deletes its three objects itself
            // before leaving.
            for (void* o : {binary, file, sound}) api.DeleteObject(o);
            return;
        }
    }
    ASSERT_EQ(api.RecordEntry(this->h, &r), 1);
    // Deleting the originals before the look-up means that what comes back must stem from the
    // stored record, not from these objects.
    for (void* o : {binary, file, sound}) EXPECT_EQ(api.DeleteObject(o), 1);

    typename TestFixture::Record back;
    ASSERT_EQ(api.Find(this->h, word.c_str(), &back), 1);
    // Fatal on purpose: the slots read next are meaningful only when all three objects came back.
    ASSERT_EQ(back.objectCount, 3);
    void* b = back.objects[0];
    void* f = back.objects[1];
    void* v = back.objects[2];
    EXPECT_EQ(api.GetObjectType(b), 0);
    EXPECT_EQ(api.GetObjectType(f), 2);
    EXPECT_EQ(api.GetObjectType(v), 3);
    EXPECT_EQ(api.GetObjectId(f), ids[1]);
    ASSERT_EQ(api.GetLengthBinary(b), 10);
    EXPECT_EQ(std::memcmp(api.GetDataBinary(b), payload, 10), 0);
    EXPECT_EQ(api.GetExtraData(b), 77);
    // With a null buffer the call only answers the length, terminator not counted: "a file" gives
    // 6, so the buffer below takes 7 units.
    const int32_t n = api.GetObjTitle(f, nullptr);
    ASSERT_EQ(n, 6);
    // The 'x' fill makes sure a terminator found later was written by the call.
    std::vector<typename TestFixture::Ch> title(n + 1, 'x');
    EXPECT_EQ(api.GetObjTitle(f, title.data()), 6);
    EXPECT_EQ(this->Of(title.data()), this->T("a file"));
    std::vector<typename TestFixture::Ch> path(api.GetDataFileLink(f, nullptr) + 1);
    api.GetDataFileLink(f, path.data());
    EXPECT_EQ(this->Of(path.data()), this->T("/music/a.wav"));
    EXPECT_EQ(api.DeleteObject(b), 0) << "objects of a record are the handle's";
}

// A test has to be listed here to be instantiated; GoogleTest reports a TYPED_TEST_P that is
// missing from the list.
REGISTER_TYPED_TEST_SUITE_P(QnClient, IncrementalSearchEndsWhereThePrefixEnds, LookUpsFindTheNextWordOrExactlyTheWord,
                            JumpsGoToTheEndOrToAnIndexEntry, RecordReplacesAndUpdateWantsAHeldWord,
                            QueryRecordMergesByModeAndCounts, LevelsStayWithinTheirBoundsAndKeepTheMarks,
                            ObjectsComeBackThroughTheirRecords);

// What only the Unicode library offers: named header values and strings.
template <class Lib>
class QnClientUnicode : public QnClient<Lib> {};
// A suite of its own, so that a library without these calls can instantiate QnClient alone.
TYPED_TEST_SUITE_P(QnClientUnicode);

TYPED_TEST_P(QnClientUnicode, NamedHeaderValuesFallBackAndRoundTrip) {
    this->Make({"w"});
    EXPECT_EQ(this->api.GetExtHeaderInt(this->h, "count", 7), 7);
    // Zero is stored on purpose: the next read must give 0 and not the fallback 7, so a stored
    // zero counts as present.
    EXPECT_EQ(this->api.SetExtHeaderInt(this->h, "count", 0), 1);
    EXPECT_EQ(this->api.GetExtHeaderInt(this->h, "count", 7), 0);
    EXPECT_EQ(this->api.SetExtHeaderStr(this->h, "title", this->T("A title").c_str()), 1);
    void* s = this->api.CreateString(this->T("held").c_str(), 4);
    // The answer is the length of the string as it stands, still the four characters of "held".
    EXPECT_EQ(this->api.GetExtHeaderStr(this->h, "absent", s), 4) << "a missing item leaves the string";
    EXPECT_EQ(this->api.GetExtHeaderStr(this->h, "title", s), 7);
    EXPECT_EQ(this->Of(this->api.GetString(s)), this->T("A title"));
    this->api.Close(this->h);
    // Reopening client.dic, the default name in Make, proves that the values reached the file and
    // were not just kept by the handle.
    ASSERT_EQ(this->api.Open(this->h, this->File("client.dic").c_str(), 0), 1);
    EXPECT_EQ(this->api.GetExtHeaderInt(this->h, "count", 7), 0);
    EXPECT_EQ(this->api.GetExtHeaderStr(this->h, "title", s), 7);
    this->api.DeleteString(s);
    EXPECT_EQ(this->Translation("w"), this->T("t-w"));
}

TYPED_TEST_P(QnClientUnicode, StringsCopyExactlyTheirLength) {
    auto& api = this->api;
    // The given length wins over the terminator: two of the three characters are taken.
    void* s = api.CreateString(this->T("abc").c_str(), 2);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(api.GetStringLength(s), 2);
    EXPECT_EQ(this->Of(api.GetString(s)), this->T("ab"));
    const auto source = this->T("wxyz");
    // SetString answers the place behind the last character it took, here the "z" of "wxyz".
    EXPECT_EQ(api.SetString(s, source.c_str(), 3), source.c_str() + 3);
    EXPECT_EQ(this->Of(api.GetString(s)), this->T("wxy"));
    EXPECT_EQ(api.SetString(s, nullptr, 2), nullptr);
    EXPECT_EQ(this->Of(api.GetString(s)), this->T("wxy")) << "a null source changes nothing";
    // Length 0 empties the string even with a null source, whereas the null source with length 2
    // above left it alone.
    EXPECT_EQ(api.SetString(s, nullptr, 0), nullptr);
    EXPECT_EQ(api.GetStringLength(s), 0);
    EXPECT_EQ(api.DeleteString(s), nullptr);
    // A null source overrides the length 5: the result is a real, empty string whose text is just
    // a terminator.
    void* empty = api.CreateString(nullptr, 5);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(api.GetStringLength(empty), 0);
    EXPECT_EQ(api.GetString(empty)[0], 0);
    api.DeleteString(empty);
    // A null string is accepted by both getters, with length 0 and null text as answers.
    EXPECT_EQ(api.GetStringLength(nullptr), 0);
    EXPECT_EQ(api.GetString(nullptr), nullptr);
}

REGISTER_TYPED_TEST_SUITE_P(QnClientUnicode, NamedHeaderValuesFallBackAndRoundTrip, StringsCopyExactlyTheirLength);

}  // namespace qnclient

// Stepwise searches over a group of three dictionaries: the merged walk and
// the threaded walk give the hits of a brute-force model, progress follows
// the blocks walked, and cancelling stops the workers.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "dictionary/compressed_distribution.h"
#include "dictionary/dic_header.h"
#include "dictionary/qarn_index.h"
#include "foundation/regexp_chain.h"
#include "conversion/real_engine.h"
#include "groups/multi_qarn.h"
#include "platform/temp_home.h"
#include "regexp/regexp_test_support.h"

namespace {

// One headword as it is written to a test dictionary. The same records serve afterwards as the
// model, so a change in Records moves the dictionaries and the expected hits together.
struct Rec {
    std::u16string word;
    std::u16string translation;
    int level = 0;
};

std::string Utf8(const std::u16string& s) { return __tnstrW(s).ToUtf8(); }

// Widens byte by byte, which is right for 7-bit text only; the bytes of a multi-byte UTF-8
// character would each become a character of their own.
std::u16string Ascii(const std::string& s) { return std::u16string(s.begin(), s.end()); }

// Dictionary d holds word i when Holds(d, i): overlapping sets, each big
// enough for several data blocks.
constexpr int kWords = 600;
// Dictionary 0 gets the even numbers (300 words), dictionary 1 the multiples of 3 (200) and
// dictionary 2 the numbers whose remainder by 5 is not 1 (480). So w0000 is in all three, w0002 in
// 0 and 2, and w0001 in none. The counts and neighbours written out in the tests below rest on
// these rules.
bool Holds(int d, int i) { return d == 0 ? i % 2 == 0 : d == 1 ? i % 3 == 0 : i % 5 != 1; }

std::vector<Rec> Records(int d) {
    std::vector<Rec> out;
    for (int i = 0; i < kWords; ++i) {
        if (!Holds(d, i)) continue;
        char word[16];
        // Padding to four digits makes string order equal number order (w0099 before w0100), which
        // lets the tests reason about the key order by number.
        std::snprintf(word, sizeof word, "w%04d", i);
        // Words 0, 7, 14 get a small "red"; words 3, 10, 17 get a capital "Red" and the only
        // "blue". That separates a case-sensitive search from one that folds case.
        const char* colour = i % 7 == 0 ? "red" : i % 7 == 3 ? "Red blue" : "green";
        std::string text = "t" + std::to_string(d) + " " + colour + " with filler";
        // The numbers make the entries long enough to spread over several blocks. They are
        // computed, not random, so each run writes the same text, and being digits they cannot add
        // a hit for a colour.
        for (int k = 1; k <= 8; ++k) text += " " + std::to_string((i * 7919 + k * 104729 + d) % 100003);
        // The level depends on the dictionary too: w0002 has level 2 in dictionary 0 and 4 in
        // dictionary 2, so the level case hits it in only one of its two holders.
        out.push_back({Ascii(word), Ascii(text), (i + d) % 16});
    }
    return out;
}

using RecTest = std::function<bool(const Rec&)>;

// One search and its expected result. The model judges a single record of a single dictionary;
// joining the answers of several dictionaries is left to GroupSearchTest::Model.
struct Case {
    const char* name;
    const char16_t* text;
    uint32_t mode;
    const char16_t* pattern;  // a regular expression for the translation
    RecTest model;
};

bool Contains(const std::u16string& s, const char16_t* part) { return s.find(part) != std::u16string::npos; }

const std::vector<Case>& Cases() {
    // The case that hits everything must stay first: the narrowing test takes element 0 for it. In
    // the level case the text 53 stands for the levels 3 to 5, as its model shows.
    static const std::vector<Case> cases = {
        {"every", nullptr, 4, nullptr, [](const Rec&) { return true; }},
        {"translation", u"red", 0x2, nullptr, [](const Rec& r) { return Contains(r.translation, u"red"); }},
        {"nocase", u"red", 0x802, nullptr,
         [](const Rec& r) { return Contains(r.translation, u"red") || Contains(r.translation, u"Red"); }},
        {"headword_or_translation", u"w01", 0x3, nullptr, [](const Rec& r) { return Contains(r.word, u"w01"); }},
        {"level", u"53", 0x40, nullptr, [](const Rec& r) { return r.level >= 3 && r.level <= 5; }},
        {"prefix", u"w02", 0x1001, nullptr, [](const Rec& r) { return r.word.rfind(u"w02", 0) == 0; }},
        {"regex", nullptr, 0x2002, u"blue|t2 red",
         [](const Rec& r) { return Contains(r.translation, u"blue") || Contains(r.translation, u"t2 red"); }},
    };
    return cases;
}

// The cases again, and one that only a processor's search table answers:
// full-width capitals folded to plain small letters.
const std::vector<Case>& CasesWithNormalisation() {
    static const std::vector<Case> cases = [] {
        std::vector<Case> all = Cases();
        // The text is RED in full-width letters. Its model equals that of the nocase case, so the
        // folding has to reach both "red" and "Red".
        all.push_back({"normalised", u"\uFF32\uFF25\uFF24", 0x10002, nullptr,
                       [](const Rec& r) { return Contains(r.translation, u"red") || Contains(r.translation, u"Red"); }});
        return all;
    }();
    return cases;
}

// Writes the three dictionaries afresh for each test and opens them as one group. The derived
// fixtures change how the files are opened or stored and then run the same Check methods against
// the same records_.
class GroupSearchTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        // The name of a parameterised test holds a slash, which would otherwise act as a path
        // separator in the folder name.
        for (char& c : name) if (c == '/') c = '_';
        folder_ = FreshFolder("gs_" + name);
        for (int d = 0; d < 3; ++d) {
            records_.push_back(Records(d));
            std::u16string path = Utf8ToU16(folder_ + "/d" + std::to_string(d) + ".dic");
            Qarn q;
            ASSERT_EQ(q.Create(path.c_str(), u"T", 0, DicHeader::kTypeKeyCoding, 0), 0) << q.error();
            q.Close();
            ASSERT_EQ(q.Open(path.c_str(), QarnBase::kReadWrite), 0) << q.error();
            for (const Rec& r : records_.back()) {
                Japa e;
                e.translation = r.translation.c_str();
                e.attribute = static_cast<uint8_t>(r.level);
                ASSERT_EQ(q.Record(r.word.c_str(), &e, true), 0) << q.error();
            }
            q.Close();
            // The files are opened in the order of d, so place d in the group matches records_[d].
            // Model, the sets and the calls of Dic(d) count on that match.
            ASSERT_EQ(group_.Open(-1, path.c_str(), nullptr, nullptr, nullptr, 0, nullptr), 0);
        }
        // Dictionary 2 has the most words. With a single block the progress could not show any
        // step between start and end.
        ASSERT_GE(group_.Dic(2)->index()->Count(), 2) << "too few blocks";
    }

    // The merged list of the model: each word hit in a chosen dictionary,
    // once, with the dictionaries that hit it.
    std::map<std::u16string, std::vector<int>> Model(const RecTest& test, const DicSet& set) const {
        // The map sorts the words by their UTF-16 units, the order expected of the merged walk.
        // Dictionaries are visited upward, so each list is ascending and its front is the lowest
        // one that hit; a word without a hit gets no item.
        std::map<std::u16string, std::vector<int>> hits;
        for (int d = 0; d < 3; ++d) {
            if (!set.Has(d)) continue;
            for (const Rec& r : records_[d])
                if (test(r)) hits[r.word].push_back(d);
        }
        return hits;
    }

    // Gives back null when the library does not load or the pattern does not compile; otherwise
    // the caller owns the expression.
    std::unique_ptr<QarnRegExp> Expression(const char16_t* pattern) {
        auto link = std::make_unique<TBregonig>();
        if (!link->Load()) return nullptr;
        // Field 2 directs the expression at the translation, which is the text the model of the
        // regex case looks at.
        link->fieldId = 2;
        link->SetPattern(pattern);
        if (!link->CompileChain()) return nullptr;
        return std::unique_ptr<QarnRegExp>(link.release());
    }

    // The caller's variable keeps the expression, because InitSearch gets only a plain pointer to
    // it. The -3 for an expression that could not be built is this helper's own value; callers
    // treat anything but 0 as a failed start.
    int Start(const Case& c, TMultiAllSearchParam* state, std::unique_ptr<QarnRegExp>& expression) {
        if (c.pattern) {
            expression = Expression(c.pattern);
            if (!expression) return -3;
        }
        return group_.InitSearch(c.text, c.mode, expression.get(), state);
    }

    // Each case over each set: the merged walk gives the model's hits in key
    // order with their merged entries; the threaded walk gives every hit of
    // every dictionary.
    void CheckMergedSteps(const std::vector<Case>& cases);
    void CheckThreadedSteps(const std::vector<Case>& cases);
    // The same walks without entries, as the word list takes them: a step a
    // hit, batches of a few hits, and the front end's loop over batches
    // (TSearchHits) that leaves some hits for its next round (merged and
    // threaded).
    void CheckBatchedSteps(const std::vector<Case>& cases);

    // Standing first among the members, it is constructed before the group and destroyed after it.
    UseBuiltBregonig use_built_;
    std::string folder_;
    // records_[d] is what was written to dictionary d, in key order.
    std::vector<std::vector<Rec>> records_;
    MultiQarn group_;
};

// The whole group, a choice with a gap (0 and 2), and one dictionary that is not the first. The
// last two catch code that takes a position among the chosen dictionaries for a place in the
// group.
const std::vector<DicSet>& Sets() {
    static const std::vector<DicSet> sets = [] {
        DicSet odd;
        odd.Set(0, true);
        odd.Set(2, true);
        DicSet one;
        one.Set(1, true);
        return std::vector<DicSet>{DicSet::All(), odd, one};
    }();
    return sets;
}

// Steps a threaded state to its end as the GUI thread's idle steps do.
int StepThreaded(MultiQarn& group, TMultiAllSearchParam* state, const DicSet& set, std::vector<std::u16string>& words,
                 std::vector<std::u16string>* entries, int* last_progress) {
    // The limit turns a walk that hangs into a failed test.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    for (;;) {
        __tnstrW word;
        Japa entry;
        // Word and entry are new for each step, so nothing left from an earlier hit can pass for a
        // result of this one.
        const int r = group.NextSearchStep(&word, entries ? &entry : nullptr, set, state);
        if (last_progress) {
            // The progress is read after steps without a hit and after the final step as well. It
            // may stand still but must not fall.
            const int progress = group.GetProgress(set, state);
            EXPECT_GE(progress, *last_progress);
            *last_progress = progress;
        }
        if (r == 1) {
            words.push_back(word.ToWideString());
            if (entries) entries->push_back(entry.translation.ToWideString());
        } else if (r == 0) {
            // The clock is looked at only when no hit was waiting. Returning 0 then fails the
            // callers' comparison with -2, the value of a completed walk.
            if (std::chrono::steady_clock::now() > deadline) return 0;
            // Gives the workers a chance to run before the next poll.
            std::this_thread::yield();
        } else {
            // A negative result ends the walk: -2 is its regular end, and other values are errors
            // for the caller to judge.
            return r;
        }
    }
}

void GroupSearchTest::CheckMergedSteps(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        for (const DicSet& set : Sets()) {
            SCOPED_TRACE(std::string(c.name) + " set " + std::to_string(set.bits[0]));
            std::unique_ptr<TMultiAllSearchParam> state(group_.NewSearchParam());
            std::unique_ptr<QarnRegExp> expression;
            // A failed ASSERT leaves this helper at once, so the remaining cases and sets are not
            // run; an EXPECT lets them go on.
            ASSERT_EQ(Start(c, state.get(), expression), 0);
            EXPECT_EQ(group_.GetProgress(set, state.get()), 0);
            std::vector<std::pair<std::u16string, int>> got;
            std::vector<std::u16string> entries;
            int last_progress = 0;
            int r;
            for (;;) {
                __tnstrW word;
                Japa entry;
                r = group_.NextSearchStep(&word, &entry, set, state.get());
                // Reading the progress before r is tested takes in the final step too, which is
                // where the full 10000 is reached.
                const int progress = group_.GetProgress(set, state.get());
                EXPECT_GE(progress, last_progress);
                last_progress = progress;
                // A step may end without a hit and without being at the end.
                if (r == 0) continue;
                if (r != 1) break;
                // sameCount belongs to the step just made and has to be taken before the next one.
                // It counts dictionaries that hit, not those that merely hold the word: for the
                // regex case w0000 is in all three, but only the text "t2 red" matches, so the
                // count is 1.
                got.emplace_back(word.ToWideString(), state->sameCount);
                // The merged entry holds each hit dictionary's part, in order.
                entries.push_back(entry.translation.ToWideString());
            }
            EXPECT_EQ(r, -2);
            EXPECT_EQ(last_progress, 10000);
            auto want = Model(c.model, set);
            // This has to be an ASSERT, since the loop below reads got[k] and entries[k] for each
            // expected word.
            ASSERT_EQ(got.size(), want.size());
            size_t k = 0;
            for (const auto& [word, dics] : want) {
                EXPECT_EQ(got[k].first, word);
                EXPECT_EQ(got[k].second, static_cast<int>(dics.size())) << Utf8(word);
                size_t at = 0;
                for (int d : dics) {
                    // Each part begins with its dictionary's mark, such as "t0 " or "t2 ".
                    // Searching on from just behind the previous mark makes the order count: for
                    // w0002 over the whole group "t2 " has to come after "t0 ".
                    size_t found = entries[k].find(u"t" + Ascii(std::to_string(d)) + u" ", at);
                    ASSERT_NE(found, std::u16string::npos) << Utf8(word) << " " << Utf8(entries[k]);
                    at = found + 1;
                }
                ++k;
            }
        }
    }
}

void GroupSearchTest::CheckThreadedSteps(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        for (const DicSet& set : Sets()) {
            SCOPED_TRACE(std::string(c.name) + " set " + std::to_string(set.bits[0]));
            std::unique_ptr<TMultiAllSearchParam> state(group_.NewSearchParam());
            // The flag must be set before Start, because InitSearch already gives the cursors
            // their own clones when the state is threaded.
            state->threaded = true;
            std::unique_ptr<QarnRegExp> expression;
            ASSERT_EQ(Start(c, state.get(), expression), 0);
            if (c.pattern) {
                // Each cursor walks with a clone of its own.
                for (int d = 0; d < 3; ++d) {
                    EXPECT_NE(state->Cursor(d)->regexp, expression.get());
                    EXPECT_TRUE(state->Cursor(d)->ownsRegexp);
                }
            }
            std::vector<std::u16string> words, entries;
            int progress = 0;
            EXPECT_EQ(StepThreaded(group_, state.get(), set, words, &entries, &progress), -2);
            EXPECT_EQ(progress, 10000);
            // A word held by several dictionaries comes once from each.
            std::vector<std::u16string> want;
            // The map is in key order, so repeating each word once per dictionary gives a list
            // that is sorted already. In the first case over the whole group w0000 appears three
            // times.
            for (const auto& [word, dics] : Model(c.model, set)) want.insert(want.end(), dics.size(), word);
            // The arrival order depends on the threads, so a copy is sorted. The original has to
            // keep its order because words[k] and entries[k] belong together below.
            std::vector<std::u16string> sorted = words;
            std::sort(sorted.begin(), sorted.end());
            EXPECT_EQ(sorted, want);
            // Each hit comes with the merged entry of the word.
            for (size_t k = 0; k < words.size(); ++k) {
                Japa merged;
                // FindExact is given no search condition, so the expected entry merges the parts
                // of the chosen dictionaries that hold the word, including those whose own part
                // did not match.
                group_.FindExact(words[k].c_str(), &merged, set);
                ASSERT_EQ(entries[k], merged.translation.ToWideString()) << Utf8(words[k]);
            }
        }
    }
}

void GroupSearchTest::CheckBatchedSteps(const std::vector<Case>& cases) {
    // Odd, so that batches end inside the dictionaries' runs of hits.
    constexpr int kBatch = 7;
    for (const Case& c : cases) {
        for (const DicSet& set : Sets()) {
            SCOPED_TRACE(std::string(c.name) + " set " + std::to_string(set.bits[0]));
            const auto want = Model(c.model, set);
            // word, dictionary, dictionaries holding it (-1: not told)
            std::vector<std::tuple<std::u16string, int, int>> got;
            // Ways 0, 1 and 3 walk merged, 2 and 4 threaded. Each starts a new state and has to
            // arrive at the same model.
            for (int way = 0; way < 5; ++way) {
                got.clear();
                static const char* const kWays[] = {"steps", "merged batches", "threaded batches",
                                                    "the front end's loop, merged", "the front end's loop, threaded"};
                SCOPED_TRACE(kWays[way]);
                std::unique_ptr<TMultiAllSearchParam> state(group_.NewSearchParam());
                state->threaded = way == 2 || way == 4;
                // The loop's front end leaves every fifth hit for the next
                // round once (a full window), and ends a round now and then.
                int handed = 0;
                // handed counts offers, not hits. Offers 1 to 4 are accepted, the fifth is kept
                // back, and the same hit returns as offer 6 and is taken. Offer 11 is accepted and
                // ends its round; offer 55 is a multiple of both numbers and is kept, as that test
                // comes first.
                auto take = [&](const char16_t* word, size_t length, int dictionary) {
                    ++handed;
                    if (handed % 5 == 0) return TSearchHits::kKeep;
                    // The callback is not told how many dictionaries share the word, so merged
                    // walks note -1, which the count check below skips. In a threaded walk each
                    // hit stands for one dictionary.
                    got.emplace_back(std::u16string(word, length), dictionary, state->threaded ? 1 : -1);
                    return handed % 11 == 0 ? TSearchHits::kDone : TSearchHits::kNext;
                };
                std::unique_ptr<QarnRegExp> expression;
                ASSERT_EQ(Start(c, state.get(), expression), 0);
                int last_progress = 0;
                const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
                int r;
                for (;;) {
                    HitBatch batch;
                    __tnstrW word;
                    if (way == 0) {
                        r = group_.NextSearchStep(&word, nullptr, set, state.get());
                        // Wrapping the single hit in a batch lets the code below check it in the
                        // same way as the hits of a real batch.
                        if (r == 1) batch.AddWord(word.c_str(), word.Length(), state->words.chosen(), state->sameCount);
                    } else if (way >= 3) {
                        // Run hands its hits to take, which fills got; the local batch stays
                        // empty, so the copying loop below adds nothing a second time.
                        r = state->hits.Run(group_, state.get(), set, false, kBatch, take);
                        EXPECT_LE(r, kBatch);
                    } else {
                        r = group_.NextSearchHits(&batch, kBatch, set, state.get());
                        if (r > 0) {
                            EXPECT_LE(r, kBatch);
                            EXPECT_EQ(batch.Count(), r);
                        }
                    }
                    const int progress = group_.GetProgress(set, state.get());
                    EXPECT_GE(progress, last_progress);
                    last_progress = progress;
                    for (int k = 0; k < batch.Count(); ++k) {
                        // The words in a batch end with a null beyond their counted length, so
                        // they can also be used as plain C strings, as the backward test does.
                        EXPECT_EQ(batch.Word(k)[batch.Length(k)], u'\0');
                        got.emplace_back(std::u16string(batch.Word(k), batch.Length(k)), batch.Dictionary(k),
                                         batch.SameCount(k));
                    }
                    if (r > 0) continue;
                    // Zero means that this round served nothing, not that the walk is over; only
                    // then are the time limit and the yield needed.
                    if (r != 0) break;
                    ASSERT_LT(std::chrono::steady_clock::now(), deadline);
                    if (state->threaded) std::this_thread::yield();
                }
                EXPECT_EQ(r, -2);
                EXPECT_EQ(last_progress, 10000);
                if (!state->threaded) {
                    // Key order, each word once, named by its first holder.
                    ASSERT_EQ(got.size(), want.size());
                    size_t k = 0;
                    for (const auto& [word, dics] : want) {
                        EXPECT_EQ(std::get<0>(got[k]), word);
                        // A merged hit names the lowest dictionary that hit the word, which is the
                        // front of the model's ascending list.
                        EXPECT_EQ(std::get<1>(got[k]), dics.front()) << Utf8(word);
                        if (std::get<2>(got[k]) >= 0) {
                            EXPECT_EQ(std::get<2>(got[k]), static_cast<int>(dics.size())) << Utf8(word);
                        }
                        ++k;
                    }
                } else {
                    // Each holder's hit once, from that holder.
                    std::vector<std::pair<std::u16string, int>> sorted, expected;
                    for (const auto& [word, dic, same] : got) {
                        sorted.emplace_back(word, dic);
                        EXPECT_EQ(same, 1);
                    }
                    // Words in map order with ascending dictionaries under each give sorted pairs,
                    // so only the received hits need sorting.
                    for (const auto& [word, dics] : want)
                        for (int d : dics) expected.emplace_back(word, d);
                    std::sort(sorted.begin(), sorted.end());
                    EXPECT_EQ(sorted, expected);
                }
            }
        }
    }
}

TEST_F(GroupSearchTest, MergedStepsGiveTheModelsHitsInKeyOrder) { CheckMergedSteps(Cases()); }

TEST_F(GroupSearchTest, BatchedStepsGiveTheSameHits) { CheckBatchedSteps(Cases()); }

TEST_F(GroupSearchTest, NarrowingTheSetMidWalkGoesOnFromTheLastHit) {
    // The whole group for a few hits, then one dictionary: a dictionary that
    // already read its next word keeps it, and the walk goes on in key order
    // from there, a step or a batch at a time.
    const Case& every = Cases()[0];
    DicSet one;
    one.Set(1, true);
    // Taken over the whole group so that the holders of each word are known; the expected list
    // below filters them by dictionary 1.
    const auto all = Model(every.model, DicSet::All());
    for (int way = 0; way < 2; ++way) {
        SCOPED_TRACE(way == 0 ? "steps" : "batches");
        std::unique_ptr<TMultiAllSearchParam> state(group_.NewSearchParam());
        std::unique_ptr<QarnRegExp> expression;
        ASSERT_EQ(Start(every, state.get(), expression), 0);
        std::vector<std::u16string> got;
        int r;
        for (;;) {
            // The set is chosen anew before each call, so the change happens in the middle of a
            // running walk without another InitSearch.
            const DicSet set = got.size() < 20 ? DicSet::All() : one;
            HitBatch batch;
            __tnstrW word;
            if (way == 0) {
                r = group_.NextSearchStep(&word, nullptr, set, state.get());
                if (r == 1) got.push_back(word.ToWideString());
            } else {
                // The limit keeps a batch from running past the twentieth hit while the whole
                // group is still chosen: with 13 hits in hand it asks for at most 7.
                r = group_.NextSearchHits(&batch, got.size() < 20 ? 20 - static_cast<int>(got.size()) : 9, set,
                                          state.get());
                for (int k = 0; k < batch.Count(); ++k) got.emplace_back(batch.Word(k), batch.Length(k));
            }
            if (r < 0) break;
        }
        EXPECT_EQ(r, -2);
        std::vector<std::u16string> want;
        // The first twenty words are w0000 to w0021 without w0001 and w0011, which no dictionary
        // holds. After them only words of dictionary 1 count, so the next one is w0024.
        for (const auto& [word, dics] : all)
            if (want.size() < 20 || std::find(dics.begin(), dics.end(), 1) != dics.end()) want.push_back(word);
        EXPECT_EQ(got, want);
    }
}

TEST_F(GroupSearchTest, ThreadedStepsGiveEveryDictionarysHits) { CheckThreadedSteps(Cases()); }

// The same searches with the engine wired as the programs wire it: the
// dictionaries (language id 0, as earlier builds wrote) open with the
// standard processor, whose search table folds the normalised case.
class GroupSearchWithProcessor : public GroupSearchTest {
protected:
    void SetUp() override {
        // The engine must exist before the base SetUp opens the dictionaries, or they would open
        // without its processor.
        engine_ = std::make_unique<RealEngine>();
        GroupSearchTest::SetUp();
        ASSERT_NE(group_.GetLangProc(), nullptr);
        EXPECT_EQ(GetLangProcId(group_.GetLangProc()), 0x00010000);
        // As the main window does before a search that normalises.
        ASSERT_TRUE(group_.GetLangProc()->LoadSearchTable());
    }
    void TearDown() override {
        // engine_ is a member of the derived class and would be destroyed before the base's
        // group_. Closing the group first makes the dictionaries let go of the processor while the
        // engine still exists.
        group_.CloseAll();
        engine_.reset();
    }
    std::unique_ptr<RealEngine> engine_;
};

TEST_F(GroupSearchWithProcessor, MergedStepsGiveTheModelsHitsInKeyOrder) {
    CheckMergedSteps(CasesWithNormalisation());
}

TEST_F(GroupSearchWithProcessor, ThreadedStepsGiveEveryDictionarysHits) {
    CheckThreadedSteps(CasesWithNormalisation());
}

TEST_F(GroupSearchWithProcessor, BatchedStepsGiveTheSameHits) { CheckBatchedSteps(CasesWithNormalisation()); }

// The same searches over the three dictionaries made into compressed
// distributions: every hit as the model gives it, through the stored blocks.
class GroupSearchOnDistributions : public GroupSearchTest {
protected:
    void SetUp() override {
        GroupSearchTest::SetUp();
        // Emptying the group first lets the distributions take the places 0 to 2, so records_
        // still describes Dic(d).
        group_.CloseAll();
        for (int d = 0; d < 3; ++d) {
            const std::string base = folder_ + "/d" + std::to_string(d);
            const std::u16string dist = Utf8ToU16(base + ".dist.dic");
            ASSERT_EQ(MakeCompressedDistribution(Utf8ToU16(base + ".dic").c_str(), dist.c_str()), 0);
            ASSERT_EQ(group_.Open(-1, dist.c_str(), nullptr, nullptr, nullptr, 0, nullptr), 0);
            // Proves that the searches really read stored blocks; otherwise these tests would only
            // repeat the plain ones.
            ASSERT_TRUE(group_.Dic(d)->data()->stored_blocks());
        }
    }
};

TEST_F(GroupSearchOnDistributions, MergedStepsGiveTheModelsHitsInKeyOrder) {
    CheckMergedSteps(Cases());
    // The distributions carry the header flag, whereas the plain dictionaries of the merge flag
    // test at the end report none.
    EXPECT_TRUE(group_.OwnSearch().AnyHeaderFlag6(&group_, DicSet::All()));
}

TEST_F(GroupSearchOnDistributions, ThreadedStepsGiveEveryDictionarysHits) { CheckThreadedSteps(Cases()); }

TEST_F(GroupSearchOnDistributions, BatchedStepsGiveTheSameHits) { CheckBatchedSteps(Cases()); }

TEST_F(GroupSearchTest, ThreadedSearchIsCancelledPromptly) {
    std::unique_ptr<TMultiAllSearchParam> state(group_.NewSearchParam());
    state->threaded = true;
    for (int round = 0; round < 3; ++round) {
        ASSERT_EQ(group_.InitSearch(nullptr, 4, nullptr, state.get()), 0);
        int hits = 0;
        // The rounds stop after 5, 45 and 85 hits of the 980 that a full threaded walk would give,
        // so the walk is still unfinished each time.
        while (hits < 5 + round * 40) {
            __tnstrW word;
            int r = group_.NextSearchStep(&word, nullptr, DicSet::All(), state.get());
            ASSERT_GE(r, 0);
            hits += r;
        }
        const auto before = std::chrono::steady_clock::now();
        if (round == 0) {
            state->StopThreads(true);
        } else if (round == 1) {
            // A new search stops the running one first, then walks afresh.
            ASSERT_EQ(group_.InitSearch(u"w01", 0x3, nullptr, state.get()), 0);
            std::vector<std::u16string> words;
            ASSERT_EQ(StepThreaded(group_, state.get(), DicSet::All(), words, nullptr, nullptr), -2);
            // Of the numbers 100 to 199, 50 are even, 33 are multiples of 3 and 80 do not leave 1
            // when divided by 5. A leftover hit of the stopped walk would raise the sum of 163.
            EXPECT_EQ(words.size(), 50u + 33u + 80u);
        } else {
            state->Unbind();
        }
        // Round 1 walks its new search to the end, so its time says nothing about how fast the
        // stop was.
        if (round != 1) {
            EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(2));
        }
    }
    // The last round ended with Unbind, after which the state holds no cursor for any of the
    // three.
    for (int d = 0; d < 3; ++d) EXPECT_EQ(state->Cursor(d), nullptr);
}

TEST_F(GroupSearchTest, WalksBackwardAndFindsNeighbours) {
    // Backward from beyond the last word: the whole merged list reversed.
    ASSERT_EQ(group_.InitSearch(nullptr, 4, nullptr), 0);
    ASSERT_EQ(group_.JumpSearch(u"x", true, true), 0);
    std::vector<std::u16string> back;
    int r;
    for (;;) {
        __tnstrW word;
        r = group_.PrevSearchStep(&word, nullptr, DicSet::All());
        if (r == 0) continue;
        if (r != 1) break;
        back.push_back(word.ToWideString());
    }
    EXPECT_EQ(r, -2);
    std::vector<std::u16string> all;
    for (const auto& [word, dics] : Model([](const Rec&) { return true; }, DicSet::All())) all.push_back(word);
    std::reverse(back.begin(), back.end());
    EXPECT_EQ(back, all);
    // The same in batches.
    ASSERT_EQ(group_.JumpSearch(u"x", true, true), 0);
    std::vector<std::u16string> batched;
    HitBatch batch;
    // The batch outlives the rounds here, so it is cleared before each call; hits of the previous
    // round would otherwise be copied again.
    for (batch.Clear(); (r = group_.PrevSearchHits(&batch, 5, DicSet::All())) >= 0; batch.Clear())
        for (int k = 0; k < batch.Count(); ++k) batched.emplace_back(batch.Word(k));
    EXPECT_EQ(r, -2);
    std::reverse(batched.begin(), batched.end());
    EXPECT_EQ(batched, all);

    // A null neighbour means that there is none on that side. The probe itself is not its own
    // neighbour: w0002 is in the group, yet the answers are w0003 and w0000.
    struct Neighbour {
        const char16_t* probe;
        const char16_t* after;
        const char16_t* before;
    };
    // w0001 is in no dictionary (1 % 5 == 1, odd, not a multiple of 3).
    for (const Neighbour& n : std::vector<Neighbour>{{u"w0000", u"w0002", nullptr},
                                                     {u"w0001", u"w0002", u"w0000"},
                                                     {u"w0002", u"w0003", u"w0000"},
                                                     {u"w0599", nullptr, u"w0598"},
                                                     {u"a", u"w0000", nullptr}}) {
        SCOPED_TRACE(Utf8(n.probe));
        __tnstrW out;
        EXPECT_EQ(group_.NextWordAfter(n.probe, &out), n.after ? 1 : 0);
        // The output is compared only when a word was reported.
        if (n.after) {
            EXPECT_EQ(out.ToWideString(), n.after);
        }
        EXPECT_EQ(group_.PrevWordBefore(n.probe, &out), n.before ? 1 : 0);
        if (n.before) {
            EXPECT_EQ(out.ToWideString(), n.before);
        }
    }
}

TEST_F(GroupSearchTest, ProgressAndEndsOfTheWalk) {
    // No dictionary chosen: the end at once, and the progress without blocks.
    ASSERT_EQ(group_.InitAllSearch(nullptr), 0);
    EXPECT_EQ(group_.NextSearchStep(nullptr, nullptr, DicSet()), -2);
    // The expected value for an empty choice is 1000, not the 10000 of a completed walk, so
    // callers should not take the number alone as a sign of the end.
    EXPECT_EQ(group_.GetProgress(DicSet()), 1000);

    // Midway, the finished dictionaries count whole and the others by the
    // block their cursor stands at.
    ASSERT_EQ(group_.InitIncSearch(u"w04"), 0);
    DicSet set;
    set.Set(0, true);
    set.Set(2, true);
    int hits = 0;
    int r;
    while ((r = group_.NextSearchStep(nullptr, nullptr, set)) >= 0) {
        hits += r;
        TMultiAllSearchParam& own = group_.OwnSearch();
        int64_t total = 0, done = 0;
        for (int d : {0, 2}) {
            const int blocks = group_.Dic(d)->index()->Count();
            total += blocks;
            // A state of -1 marks a dictionary that is through, and it counts with all its blocks.
            // The lower bound of 0 keeps a negative entry index from reducing the sum.
            done += own.states[d] == -1 ? blocks : std::max(own.Cursor(d)->entryIndex, 0);
        }
        // Integer division rounds down: 3 of 8 blocks give 3750. The division comes last so that
        // the fraction is not lost before scaling.
        EXPECT_EQ(group_.GetProgress(set), static_cast<int>(done * 10000 / total));
    }
    EXPECT_EQ(r, -2);
    // The numbers from 400 to 499 that are odd and leave 1 when divided by 5 end in 1, which makes
    // ten. w0411 is a multiple of 3, but dictionary 1 is not in the set.
    EXPECT_EQ(hits, 100 - 10);  // w0401, w0411, ... are in neither
    EXPECT_EQ(group_.GetProgress(set), 10000);
}

// Hits the front end's loop fetched but did not serve belong to the walk
// that gave them: after the walk is moved they are gone, and the walk goes
// on from where it was moved to.
TEST_F(GroupSearchTest, TheLoopDropsItsHitsWhenTheWalkMoves) {
    std::unique_ptr<TMultiAllSearchParam> state(group_.NewSearchParam());
    ASSERT_EQ(group_.InitSearch(nullptr, 4, nullptr, state.get()), 0);
    std::vector<std::u16string> got;
    // Accepts three hits and then keeps refusing, so the loop is left holding hits that it fetched
    // and could not serve.
    auto take = [&](const char16_t* word, size_t length, int) {
        if (got.size() == 3) return TSearchHits::kKeep;
        got.emplace_back(word, length);
        return TSearchHits::kNext;
    };
    ASSERT_EQ(state->hits.Run(group_, state.get(), DicSet::All(), false, 10, take), 3);
    EXPECT_EQ(got, (std::vector<std::u16string>{u"w0000", u"w0002", u"w0003"}));
    EXPECT_TRUE(state->hits.Pending());
    ASSERT_EQ(group_.JumpSearch(u"w0300", false, true, state.get()), 0);
    EXPECT_FALSE(state->hits.Pending());
    // Emptying got also makes take accept hits again, because its limit is the size of this list.
    got.clear();
    int r;
    while ((r = state->hits.Run(group_, state.get(), DicSet::All(), false, 2, take)) == 0) {
    }
    ASSERT_EQ(r, 2);
    // No dictionary holds w0301, since 301 is odd, not a multiple of 3, and leaves 1 when divided
    // by 5. A leftover of the first round would show up here as w0004.
    EXPECT_EQ(got, (std::vector<std::u16string>{u"w0300", u"w0302"}));
}

TEST_F(GroupSearchTest, AChangedDictionaryEndsTheSearchWithItsError) {
    for (bool threaded : {false, true}) {
        SCOPED_TRACE(threaded);
        std::unique_ptr<TMultiAllSearchParam> state(group_.NewSearchParam());
        state->threaded = threaded;
        ASSERT_EQ(group_.InitSearch(nullptr, 4, nullptr, state.get()), 0);
        int r;
        // The walk must have delivered a hit before the edit, so that the change meets a search
        // already under way.
        do {
            r = group_.NextSearchStep(nullptr, nullptr, DicSet::All(), state.get());
        } while (r == 0);
        ASSERT_EQ(r, 1);
        Japa e;
        e.translation = u"new";
        // Both rounds edit the same dictionary file, so each adds a word of its own and thereby
        // makes a real change.
        ASSERT_EQ(group_.Record(threaded ? u"w9998" : u"w9999", &e, 1), 0);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        // Further hits may still arrive before the error is seen. If the time runs out instead, r
        // is not negative and the check for -1 fails.
        do {
            r = group_.NextSearchStep(nullptr, nullptr, DicSet::All(), state.get());
            if (r == 0) std::this_thread::yield();
        } while (r >= 0 && std::chrono::steady_clock::now() < deadline);
        EXPECT_EQ(r, -1);
        // The error is reported for the dictionary that was edited, and it ends the walk with -1
        // rather than with the regular -2.
        EXPECT_EQ(group_.GetErrorDic(), 1);
        EXPECT_EQ(group_.GetError(), 44);
    }
}

// An expression whose copies cannot be made.
class NoCopyBregonig : public TBregonig {
public:
    // Threaded cursors need a clone each, so a null here makes the threaded start fail while a
    // walk on the shared expression still works.
    std::unique_ptr<GenericRexp> NewInstance() const override { return nullptr; }
};

TEST_F(GroupSearchTest, AnExpressionThatCannotBeClonedFailsTheThreadedStart) {
    auto expression = std::make_unique<NoCopyBregonig>();
    ASSERT_TRUE(expression->Load());
    expression->fieldId = 2;
    ASSERT_NE(expression->SetPattern(u"blue"), nullptr);
    std::unique_ptr<TMultiAllSearchParam> state(group_.NewSearchParam());
    state->threaded = true;
    // The failure shows up at InitSearch itself, before any step, and names dictionary 0, the
    // first that needs a clone.
    EXPECT_EQ(group_.InitSearch(nullptr, 0x2002, expression.get(), state.get()), -1);
    EXPECT_EQ(group_.GetErrorDic(), 0);
    EXPECT_EQ(group_.GetError(), 11);
    // Unthreaded, every cursor shares the caller's expression.
    state->threaded = false;
    // The state that failed to start is used again, so a failed InitSearch must leave it fit for
    // another one.
    ASSERT_EQ(group_.InitSearch(nullptr, 0x2002, expression.get(), state.get()), 0);
    for (int d = 0; d < 3; ++d) EXPECT_EQ(state->Cursor(d)->regexp, expression.get());
    int hits = 0;
    int r;
    while ((r = group_.NextSearchStep(nullptr, nullptr, DicSet::All(), state.get())) >= 0) hits += r;
    EXPECT_EQ(r, -2);
    EXPECT_EQ(hits, static_cast<int>(Model([](const Rec& rec) { return Contains(rec.translation, u"blue"); },
                                           DicSet::All()).size()));
}

TEST_F(GroupSearchTest, MergeFlagsKeepTheirOtherBits) {
    TMultiAllSearchParam& own = group_.OwnSearch();
    // The return value is the setting before the call: 4 at the start, then the 0x10 set here. The
    // 4 is gone afterwards because the new flags do not contain it.
    EXPECT_EQ(group_.SetMergeFlags(0x10), 4);
    EXPECT_EQ(own.mergeMode, 0x10);
    EXPECT_EQ(group_.SetMergeFlags(4 | 2), 0x10);
    // 0x10 is left from the call before, and 4 and 2 are added to it, which gives 0x16.
    EXPECT_EQ(own.mergeMode, 0x16);
    EXPECT_FALSE(own.AnyHeaderFlag6(&group_, DicSet::All()));
}

}  // namespace

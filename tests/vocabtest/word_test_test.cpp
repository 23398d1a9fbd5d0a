// The engine over real dictionaries with a scripted testing model: what is
// asked, how each answer counts and rates, what is written back (and when),
// the history deletion, the remedial run.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

#include "foundation/file_io.h"
#include "history/word_history.h"
#include "vocabtest_env.h"

namespace {

// Shown when the source runs dry before the wanted number of questions is reached.
constexpr uint32_t kNoMoreWords = 0x10000091;
// Shown when a remedial run ends with its words passed.
constexpr uint32_t kAllLearned = 0x100002A1;

// Looks in the history as read back from its file and not in pending records, so the flush has to
// come first.
bool InHistory(const std::u16string& word) {
    FlushHistory();
    TWordHistory list;
    list.ReadHistory(false, false, 0);
    for (int i = 0; i < list.Count(); ++i)
        if (list[i]->text.view() == word) return true;
    return false;
}

TEST_F(VocabTest, NumberZeroAsksNothingAndShowsNoResult) {
    Group({MakeDic("a.dic", Numbered("w", 5))});
    // Zero questions is a complete test and not a source run dry, so no message is expected
    // either.
    WTestSetting s = Setting(0, 0);
    RunGroupTest(s);
    EXPECT_TRUE(services_.log.shown.empty());
    EXPECT_TRUE(services_.results.empty());
    EXPECT_TRUE(services_.messages.empty());
}

TEST_F(VocabTest, ASourceThatRunsDryShowsItsMessageThenTheResultOfWhatWasAsked) {
    Group({MakeDic("a.dic", Numbered("w", 3))});
    for (int order : {0, 1}) {
        // Clears the log, messages and results of the previous order; the new object also brings
        // back the default script, which answers kWtKnown.
        services_ = ScriptedServices();
        WTestSetting s = Setting(0, 5, order);
        // Five questions are wanted and three words exist: three are shown, the message follows,
        // and the result counts 3 asked.
        RunGroupTest(s);
        SCOPED_TRACE(order);
        ASSERT_EQ(services_.log.shown.size(), 3u);
        EXPECT_EQ(std::set<std::u16string>(services_.log.shown.begin(), services_.log.shown.end()).size(), 3u);
        EXPECT_EQ(services_.messages, std::vector<uint32_t>{kNoMoreWords});
        ASSERT_EQ(services_.results.size(), 1u);
        EXPECT_EQ(services_.results[0].asked, 3);
        // The model must be gone once the run is over.
        EXPECT_FALSE(services_.log.open);
    }
}

// Each answer code of one question: the counters it moves, whether the
// question counts as known, and whether Learn records it in the history.
TEST_F(VocabTest, AnswerCodesCountAndRateAsTheirTableSays) {
    struct Case {
        const char* name;
        int form;
        Answer answer;
        int correct, unsure, wrong;
        bool known, recorded;
    };
    // The braces give code, memory, level, hints and right. An answer after 2 hints still counts
    // as correct but not as known. In these rows the history gets exactly the words that do not
    // count as known.
    const Case cases[] = {
        {"known memorise", 0, {kWtKnown}, 1, 0, 0, true, false},
        {"known spelling", 1, {kWtKnown, -1, -1, 0}, 1, 0, 0, true, false},
        {"known after hints", 1, {kWtKnown, -1, -1, 2}, 1, 0, 0, false, true},
        {"not known", 0, {kWtNotKnown}, 0, 0, 1, false, true},
        {"remembered", 0, {kWtRemembered}, 1, 0, 0, true, false},
        {"unsure", 0, {kWtUnsure}, 0, 1, 0, false, true},
        {"choice right", 3, {kWtChoiceNext, -1, -1, -1, true}, 1, 0, 0, true, false},
        {"choice wrong", 3, {kWtChoiceNext, -1, -1, -1, false}, 0, 0, 1, false, true},
    };
    Group({MakeDic("a.dic", {{u"alpha", u"a"}})});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        services_ = ScriptedServices();
        // Both the history in memory and its file are emptied; alpha left over from an earlier row
        // would make a later row look recorded.
        QarnHistory().Clear();
        std::remove((profile_->folder + "/work/History.txt").c_str());
        const Answer a = c.answer;
        services_.script = [a](const std::u16string&, int, const Japa&) { return a; };
        // A choice question needs a pool of 64 words (the choice tests build
        // one); its answer code is scored alike in any form.
        WTestSetting s = Setting(c.form == 3 ? 0 : c.form, 1);
        // Recording a word that was not known depends on this switch.
        s.Learn = true;
        RunGroupTest(s);
        ASSERT_EQ(services_.results.size(), 1u);
        const ResultSeen& r = services_.results[0];
        EXPECT_EQ(r.correct, c.correct);
        EXPECT_EQ(r.unsure, c.unsure);
        EXPECT_EQ(r.wrong, c.wrong);
        EXPECT_EQ(r.known[0] != 0, c.known);
        EXPECT_EQ(InHistory(u"alpha"), c.recorded);
    }
}

TEST_F(VocabTest, AChangedMarkAndLevelAreWrittenInEveryDictionary) {
    Group({MakeDic("a.dic", {{u"alpha", u"a1", 3}, {u"beta", u"b1"}}),
           MakeDic("b.dic", {{u"alpha", u"a2", 5}, {u"beta", u"b2"}})});
    // Deferred writes (fast mode) hold no answer back: the kill test shows
    // them on disk; here the values and the dictionaries they reach.
    group_->SetFastMode(true);
    // beta is answered without touching mark or level, as a control: its attribute has to stay 0
    // while alpha is written.
    services_.script = [&](const std::u16string& word, int, const Japa&) {
        return word == u"beta" ? Answer{kWtKnown} : Answer{kWtKnown, 1, 9};
    };
    WTestSetting s = Setting(0, 2);
    RunGroupTest(s);
    // The two entries start at levels 3 and 5, and both must end as 0x29, marked with level 9. An
    // engine that wrote to the first dictionary alone would leave 5 in the second.
    EXPECT_EQ(Attr(0, u"alpha"), 0x20 | 9);
    EXPECT_EQ(Attr(1, u"alpha"), 0x20 | 9);
    EXPECT_EQ(Attr(0, u"beta"), 0);
}

TEST_F(VocabTest, AWriteFailureIsShownOnceAndTheAnswersStillCount) {
    Group({MakeDic("a.dic", Numbered("w", 4))});
    // Put in place after the dictionary has been made and opened, so the faults meet the engine's
    // writes and not the setup.
    FaultInjectingFileIo faults;
    ScopedFileIo scope(&faults);
    // The mask has one bit per file operation. Reads are not in it, so the engine can still fetch
    // the entries it asks about.
    faults.ArmMask((1u << static_cast<int>(FileOp::Write)) | (1u << static_cast<int>(FileOp::Flush)) |
                       (1u << static_cast<int>(FileOp::Truncate)),
                   1, ENOSPC, true);
    // Changes the mark and level of words that start at 0, so all three answers call for a write.
    services_.script = [](const std::u16string&, int, const Japa&) { return Answer{kWtKnown, 1, 4}; };
    WTestSetting s = Setting(0, 3);
    RunGroupTest(s);
    // Disarmed before the checks and the teardown, so that closing the group no longer meets the
    // fault.
    faults.Disarm();
    EXPECT_TRUE(faults.Fired());
    // Counts the errors that came through ShowDicError, known by their prefix. Three answers had
    // something to write, yet one report is expected.
    EXPECT_EQ(std::count_if(services_.errors.begin(), services_.errors.end(),
                            [](const std::string& e) { return e.rfind("dic ", 0) == 0; }),
              1);
    ASSERT_EQ(services_.results.size(), 1u);
    EXPECT_EQ(services_.results[0].correct, 3);
}

TEST_F(VocabTest, EditingRereadsTheEntryAndWaitsForTheAnswer) {
    Group({MakeDic("a.dic", {{u"alpha", u"a"}})});
    // The model keeps the word after kWtEdit, so the second request comes with call 1. Had the
    // engine shown the word anew, the count would restart at 0 and the script would ask for
    // editing again.
    services_.script = [](const std::u16string&, int call, const Japa&) {
        return Answer{call == 0 ? kWtEdit : kWtRemembered};
    };
    WTestSetting s = Setting(0, 1);
    RunGroupTest(s);
    EXPECT_EQ(services_.edited, std::vector<std::u16string>{u"alpha"});
    ASSERT_EQ(services_.results.size(), 1u);
    // The edit itself is not an answer, so one question gives one correct answer.
    EXPECT_EQ(services_.results[0].correct, 1);
}

TEST_F(VocabTest, AHistoryDeletionNeitherAdvancesNorCounts) {
    Group({MakeDic("a.dic", Numbered("w", 6))});
    for (int i = 0; i < 6; ++i) RecordWordHistory(Numbered("w", 6)[static_cast<size_t>(i)].word.c_str(), nullptr);
    FlushHistory();
    // Captured by reference, so the test can read after the run which word was drawn first and
    // deleted.
    std::u16string deleted;
    services_.script = [&](const std::u16string& word, int, const Japa&) {
        if (deleted.empty()) {
            deleted = word;
            return Answer{kWtDelHist};
        }
        return Answer{kWtKnown};
    };
    std::vector<std::u16string> words;
    for (const auto& w : Numbered("w", 6)) words.push_back(w.word);
    WTestSetting s = HistoryTestSetting();
    s.Number = 3;
    // Known words are not deleted by themselves at 0, so the word missing at the end can only have
    // gone through kWtDelHist.
    s.DelHist = 0;
    TWSearchDicHist source(group_.get(), nullptr, &words);
    TWordTest test(&services_, &s, &source);
    test.Run();
    ASSERT_EQ(services_.results.size(), 1u);
    const ResultSeen& r = services_.results[0];
    EXPECT_EQ(r.asked, 3);
    EXPECT_EQ(r.correct, 3);
    // Three counted questions and the deleted one, whose place was filled by a further draw.
    EXPECT_EQ(services_.log.shown.size(), 4u);
    EXPECT_EQ(std::count(r.words.begin(), r.words.end(), deleted), 0);
    EXPECT_FALSE(InHistory(deleted));
}

// Remedial run: a wrong answer restarts the pass without asking the failed
// word first; a pass with every word known ends with its message.
TEST_F(VocabTest, TheRemedialRunRestartsOnAWrongAnswerAndEndsWhenPassed) {
    Group({MakeDic("a.dic", Numbered("w", 4))});
    std::vector<std::u16string> remedial;
    services_.script = [&](const std::u16string& word, int, const Japa&) {
        // The first result is noted when the main run ends, so an empty list means the main run is
        // still going. There the script misses w0001 and w0002.
        if (services_.results.empty()) return Answer{word == u"w0001" || word == u"w0002" ? kWtNotKnown : kWtKnown};
        remedial.push_back(word);
        // The first remedial answer is wrong and the later ones right. With X asked first the
        // course is X wrong, Y known, X known, which makes the three requests checked below.
        return Answer{remedial.size() == 1 ? kWtNotKnown : kWtKnown};
    };
    services_.result_answer = kWtRemedial;
    WTestSetting s = Setting(0, 4);
    RunGroupTest(s);
    ASSERT_EQ(services_.results.size(), 1u);
    // The setting uses order 1, so the flags follow the names: w0000 and w0003 known, the two
    // between them not.
    EXPECT_EQ(services_.results[0].known, (std::vector<uint8_t>{1, 0, 0, 1}));
    ASSERT_EQ(remedial.size(), 3u);
    // The pass starts again with the word that did not fail.
    EXPECT_NE(remedial[1], remedial[0]);
    EXPECT_EQ(remedial[2], remedial[0]);
    EXPECT_EQ(std::set<std::u16string>(remedial.begin(), remedial.end()),
              (std::set<std::u16string>{u"w0001", u"w0002"}));
    EXPECT_EQ(services_.messages, std::vector<uint32_t>{kAllLearned});
    // The main run and the remedial run each ask for a model of their own.
    EXPECT_EQ(services_.log.models, 2);
}

TEST_F(VocabTest, TheRemedialShuffleStaysDefinedForFailureCountsFarApart) {
    // Equal values while the step is not 0; scaled directly once it is.
    EXPECT_EQ(TWordTest::ShuffleDraw(0x7FFF, 4, 2), 0x7FFF / (0x7FFF / 10));
    // The range is 40000 + 8 = 40008. Dividing 32767 by it would give a step of 0, which cannot be
    // divided by, so the draw is scaled directly: the largest gives 40008 and 0 gives 0.
    EXPECT_EQ(TWordTest::ShuffleDraw(0x7FFF, 20000, -20000), 40008);
    EXPECT_EQ(TWordTest::ShuffleDraw(0, 20000, -20000), 0);

    // Two missed words whose failure counts drift 20,000 apart.
    Group({MakeDic("a.dic", Numbered("w", 2))});
    int remedial_asks = 0;
    std::map<std::u16string, int> fails;
    services_.script = [&](const std::u16string& word, int, const Japa&) {
        if (services_.results.empty()) return Answer{kWtNotKnown};
        ++remedial_asks;
        // w0000 fails 10,000 times before it is known, while w0001 is known whenever it is asked,
        // so the two counts move apart as the passes restart.
        if (word == u"w0000" && fails[word] < 10000) {
            ++fails[word];
            return Answer{kWtNotKnown};
        }
        return Answer{kWtKnown};
    };
    services_.result_answer = kWtRemedial;
    WTestSetting s = Setting(0, 2);
    RunGroupTest(s);
    // Shows that the run got through all the failures; had it stopped early, the count would be
    // lower.
    EXPECT_EQ(fails[u"w0000"], 10000);
    EXPECT_EQ(services_.messages, std::vector<uint32_t>{kAllLearned});
}

TEST_F(VocabTest, DeletingFromTheHistoryInARemedialRunKeepsTheLaterWordsRight) {
    Group({MakeDic("a.dic", Numbered("w", 4))});
    std::vector<std::u16string> words;
    for (const auto& w : Numbered("w", 4)) words.push_back(w.word);
    std::vector<std::u16string> remedial;
    bool deleted = false;
    services_.script = [&](const std::u16string& word, int, const Japa&) {
        // One word known and three missed, so the remedial run starts with three words and loses
        // the first to the deletion.
        if (services_.results.empty()) return Answer{word == u"w0000" ? kWtKnown : kWtNotKnown};
        remedial.push_back(word);
        if (!deleted) {
            deleted = true;
            return Answer{kWtDelHist};
        }
        return Answer{kWtKnown};
    };
    services_.result_answer = kWtRemedial;
    WTestSetting s = HistoryTestSetting();
    s.Number = 4;
    s.Random = 100;
    s.DelHist = 0;
    TWSearchDicHist source(group_.get(), nullptr, &words);
    TWordTest test(&services_, &s, &source);
    test.Run();
    // One request for the deleted word and one for each of the other two. A position left wrong by
    // the removal would repeat a word, skip one or bring in w0000.
    ASSERT_EQ(remedial.size(), 3u);
    // After the deletion the two other missed words follow, each once.
    std::set<std::u16string> rest(remedial.begin() + 1, remedial.end());
    EXPECT_EQ(rest.size(), 2u);
    EXPECT_EQ(rest.count(remedial[0]), 0u);
    EXPECT_EQ(rest.count(u"w0000"), 0u);
    EXPECT_EQ(services_.messages, std::vector<uint32_t>{kAllLearned});
}

TEST_F(VocabTest, HistoryTestsMarkTheBookmarksAndDeleteKnownWordsFromTheHistory) {
    Group({MakeDic("a.dic", Numbered("w", 2))});
    std::vector<std::u16string> words;
    for (const auto& w : Numbered("w", 2)) {
        words.push_back(w.word);
        // The words go into the stored history as well as into the list the source draws from; the
        // deletion is checked against the stored one.
        RecordWordHistory(w.word.c_str(), nullptr);
    }
    FlushHistory();
    services_.script = [](const std::u16string& word, int, const Japa&) {
        // w0000 is known and newly marked, w0001 is not known, so one run shows both outcomes.
        return word == u"w0000" ? Answer{kWtKnown, 1} : Answer{kWtNotKnown};
    };
    WTestSetting s = HistoryTestSetting();
    s.Number = 2;
    // With 1 a known word leaves the history, while one that was not known stays.
    s.DelHist = 1;
    TWSearchDicHist source(group_.get(), nullptr, &words);
    TWordTest test(&services_, &s, &source);
    test.Run();
    // A mark set in a history test has to reach the bookmarks as well as the attribute in the
    // dictionary.
    EXPECT_TRUE(BookmarkMan().Find(u"w0000"));
    EXPECT_EQ(Attr(0, u"w0000") & 0x20, 0x20);
    EXPECT_FALSE(InHistory(u"w0000"));
    EXPECT_TRUE(InHistory(u"w0001"));
}

TEST_F(VocabTest, AListeningTestWhoseAudioDictionaryDoesNotOpenIsNotStarted) {
    Group({MakeDic("a.dic", Numbered("w", 2))});
    PlayDicList() = {Utf8ToU16(profile_->folder + "/missing.dic")};
    // Form 2 is the one that needs the audio dictionaries. The failure has to come before a model
    // is made, so the count of models stays 0.
    WTestSetting s = Setting(2, 2);
    RunGroupTest(s);
    EXPECT_EQ(services_.log.models, 0);
    ASSERT_EQ(services_.errors.size(), 1u);
    EXPECT_NE(services_.errors[0].find("missing.dic"), std::string::npos);
    // Other forms go on without the audio dictionaries.
    services_ = ScriptedServices();
    // The new setting points to the same list, which still holds the missing file, so form 0 has
    // to start in spite of it.
    s = Setting(0, 2);
    RunGroupTest(s);
    EXPECT_EQ(services_.log.models, 1);
    // The list is shared by the whole program, so the bad path is taken out again.
    PlayDicList().clear();
}

}  // namespace

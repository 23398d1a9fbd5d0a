// The setting of the vocabulary-test engine tests: a fresh profile whose
// working folder holds the history and bookmark files, dictionary groups
// built from word lists, and a scripted testing model that answers each
// question as the test's script says (no widgets: the dialog's own model is
// tested with the dialog).
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "dictionary/dic_header.h"
#include "dictionary/japa.h"
#include "dictionary/qarn.h"
#include "groups/multi_qarn.h"
#include "groups/search_profile.h"
#include "history/bookmark_man.h"
#include "history/que_history.h"
#include "settings/qn_profile.h"
#include "vocabtest/testing_model.h"
#include "vocabtest/word_source.h"
#include "vocabtest/word_test.h"
#include "vocabtest/wtest_random.h"
#include "vocabtest/wtest_setting.h"

// The attr byte packs two things: 0x20 is the memory mark and the low four bits are the level, so
// 0x23 is a marked word of level 3.
struct TestWord {
    std::u16string word;
    std::u16string translation;
    uint8_t attr = 0;
};

inline std::string U8(const std::u16string& s) { return __tnstrW(s.c_str()).ToUtf8(); }

// What the script answers to one showing of a question; code 0 answers
// nothing yet (the engine waits again).
struct Answer {
    int code = kWtKnown;
    int memory = -1;  // -1 leaves the check box as the entry set it
    // Level 0 is a real level, so -1 has to stand for no change; the model then reports the level
    // it took from the entry.
    int level = -1;
    // Unlike memory and level, this value is handed on as it is, so -1 reaches the engine as the
    // hint count.
    int hints = -1;
    bool right = true;
};

// The script: (word, how many times the engine asked the model for an
// answer to this showing, entry) -> answer.
using Script = std::function<Answer(const std::u16string& word, int call, const Japa& entry)>;

// Lives in the services object and not in the model, so a test can still read it after the engine
// has destroyed the model. Counts run on over several models of one services object.
struct ModelLog {
    std::vector<std::u16string> shown;  // every SetWord / SetChoiceWord
    // Grows in step with categories, one entry per SetChoiceWord, so the same index in both means
    // the same question.
    std::vector<std::vector<std::u16string>> distractors;
    std::vector<std::u16string> categories;
    int pumps = 0;
    int models = 0;
    bool open = false;
};

class ScriptedModel : public TWordTestingModel {
public:
    // The log is borrowed and written again by the destructor, so it must outlive the model.
    ScriptedModel(Script script, ModelLog* log) : script_(std::move(script)), log_(log) {
        ++log_->models;
        log_->open = true;
    }
    ~ScriptedModel() override { log_->open = false; }

    void Clear() override {}
    void SetWaiting(bool on) override { waiting_ = on; }
    void ClearWaitingText() override {}
    void SetWord(const std::u16string& word, const Japa& entry) override { Show(word, entry); }
    void SetChoiceWord(const std::u16string& word, const Japa& entry, const std::u16string& category,
                       const std::vector<std::u16string>& distractors) override {
        log_->distractors.push_back(distractors);
        log_->categories.push_back(category);
        Show(word, entry);
    }
    void ShowCounter(int, int, int) override {}
    int ModalResult() override { return result_; }
    void SetModalResult(int result) override { result_ = result; }
    bool MemoryChecked() override { return memory_; }
    int Level() override { return level_; }
    int HintCount() override { return hints_; }
    bool AnswerRight() override { return right_; }
    // Stands in for the user: the engine calls it while it waits, and one call asks the script at
    // most once. The pump count sits in the shared log, so its limit covers all models of one
    // services object together.
    void ProcessMessages(bool) override {
        // A test that never answers would spin for ever otherwise.
        if (++log_->pumps > 5'000'000) result_ = kWtEnd;
        // With no word on show, or with an answer the engine has not taken yet, the script must
        // not be asked; otherwise one showing could be answered twice.
        if (word_.empty() || result_ != kWtNone) return;
        // The first call for a showing passes 0, the next 1. Show sets the count back to 0, so a
        // script can tell a second request from a new question.
        Answer a = script_(word_, calls_++, entry_);
        // The call has been counted, but mark, level and hints stay as they were.
        if (a.code == kWtNone) return;
        if (a.memory >= 0) memory_ = a.memory != 0;
        if (a.level >= 0) level_ = a.level;
        hints_ = a.hints;
        right_ = a.right;
        result_ = a.code;
        // Dropping the word keeps the script quiet until the next showing. After kWtEdit the word
        // stays, so the same question is put to the script again with the next call number.
        if (a.code != kWtEdit) word_.clear();
    }
    bool WindowExists() override { return true; }

private:
    void Show(const std::u16string& word, const Japa& entry) {
        log_->shown.push_back(word);
        word_ = word;
        entry_.Assign(entry);
        calls_ = 0;
        // Start from the entry's own mark and level, so an answer that leaves both at -1 reads
        // back as unchanged: attribute 0x29 gives a checked box and level 9.
        memory_ = (entry.attribute & 0x20) != 0;
        level_ = entry.attribute & 0x0F;
        hints_ = -1;
    }

    Script script_;
    ModelLog* log_;
    std::u16string word_;
    Japa entry_;
    int calls_ = 0;
    int result_ = kWtNone;
    bool memory_ = false;
    int level_ = 0;
    int hints_ = -1;
    bool right_ = true;
    bool waiting_ = false;
};

// A copy of the figures, taken while the dialog would be open, so that tests need not reach into
// the engine's own statistics afterwards.
struct ResultSeen {
    int shown = 0;
    int asked = 0, correct = 0, unsure = 0, wrong = 0;
    std::vector<uint8_t> known;
    std::vector<std::u16string> words;
    bool missed = false;
};

class ScriptedServices : public TWordTestServices {
public:
    Script script = [](const std::u16string&, int, const Japa&) { return Answer{}; };
    ModelLog log;
    std::vector<uint32_t> messages;
    std::vector<std::string> errors;
    std::vector<std::u16string> edited;
    std::vector<ResultSeen> results;
    int result_answer = 1;  // what the result dialog ends with (once; then 1)

    std::unique_ptr<TWordTestingModel> NewModel(const WTestSetting&, WTestDic*, bool) override {
        // Each model gets its own copy of the script. State that must carry over from a first run
        // to a remedial run therefore has to be captured by reference.
        return std::make_unique<ScriptedModel>(script, &log);
    }
    int ShowResult(const TWordTestResult& r) override { return Seen(r); }
    int ShowChoiceResult(const TWordTestResult& r) override { return Seen(r); }
    int EditWord(const char16_t* word) override {
        edited.push_back(word);
        return 1;
    }
    void ShowMessage(uint32_t text_id, uint32_t, unsigned) override { messages.push_back(text_id); }
    void ShowError(int code, const char16_t* argument) override {
        errors.push_back("error " + std::to_string(code) + " " + __tnstrW(argument).ToUtf8());
    }
    // The "dic " prefix lets a test count dictionary errors apart from the other kinds; a null
    // dictionary is noted as -1.
    void ShowDicError(Qarn* d) override { errors.push_back("dic " + std::to_string(d ? d->error() : -1)); }
    void ReportAssertion(const char* file, const char* label, int line) override {
        errors.push_back(std::string("assert ") + label);
    }
    // The clock stands still, so the difference between two readings is 0.
    uint32_t TickCount() override { return 12345; }

private:
    int Seen(const TWordTestResult& r) {
        ResultSeen seen;
        seen.asked = r.stat->asked;
        seen.correct = r.stat->correct;
        seen.unsure = r.stat->unsure;
        seen.wrong = r.stat->wrong;
        // Keeps the flags of the questions asked and cuts off the rest; the minimum also guards
        // against a vector shorter than the count. With 10 flags and 3 asked, 3 are copied.
        seen.known.assign(r.known->begin(), r.known->begin() + std::min<size_t>(r.known->size(), r.stat->asked));
        for (int i = 0; i < r.stat->collected(); ++i) seen.words.push_back(r.stat->Word(i));
        seen.missed = r.missed;
        results.push_back(seen);
        // The set answer is used once. A test that sets kWtRemedial gets one remedial run, and a
        // further result dialog would end with 1.
        const int answer = result_answer;
        result_answer = 1;
        return answer;
    }
};

class VocabTest : public ::testing::Test {
protected:
    // The profile has to come first, because the settings and the file paths below depend on it.
    // The lists and the random generator outlive a single test, so they are put back to a known
    // state here.
    void SetUp() override {
        profile_ = std::make_unique<FreshProfile>();
        AppProfile().WriteInteger(u"Common", u"TextFileCode", 65001);
        AppProfile().WriteInteger(u"Common", u"TextFileBOM", 0);
        SetHistoryFileName(Utf8ToU16(profile_->folder + "/work/History.txt").c_str());
        QarnHistory().Clear();
        BookmarkMan().SetFileName(Utf8ToU16(profile_->folder + "/work/Bookmark.txt").c_str());
        PlayDicList().clear();
        // A fixed seed makes the draws independent of which tests ran before.
        WTestRandom().Seed(7);
    }
    void TearDown() override {
        // The group goes before the profile because its dictionaries are files in the profile's
        // folder.
        group_.reset();
        CloseNoRecList();
        profile_.reset();
    }

    // Creates the file, reopens it for writing, records the words one by one and returns the path
    // for Group. The checks are EXPECT because the ASSERT macros cannot be used in a function that
    // returns a value.
    std::u16string MakeDic(const std::string& name, const std::vector<TestWord>& words) {
        std::u16string path = Utf8ToU16(profile_->folder + "/" + name);
        Qarn q;
        EXPECT_EQ(q.Create(path.c_str(), u"T", 0, DicHeader::kTypeKeyCoding, 0), 0) << q.error();
        q.Close();
        EXPECT_EQ(q.Open(path.c_str(), QarnBase::kReadWrite), 0) << q.error();
        for (const TestWord& w : words) {
            Japa e;
            e.translation = w.translation.c_str();
            e.attribute = w.attr;
            EXPECT_EQ(q.Record(w.word.c_str(), &e, true), 0) << U8(w.word);
        }
        q.Close();
        return path;
    }
    // The order of the files sets the index that Attr takes. A further call replaces the group,
    // which ends the life of the reference returned before.
    MultiQarn& Group(const std::vector<std::u16string>& files) {
        group_ = std::make_unique<MultiQarn>();
        for (const auto& f : files) EXPECT_EQ(group_->Open(-1, f.c_str(), nullptr, nullptr, nullptr, 0, nullptr), 0);
        return *group_;
    }
    // The attribute byte of a word in dictionary i of the group.
    uint8_t Attr(int i, const std::u16string& word) {
        Japa e;
        EXPECT_EQ(group_->Dic(i)->ReadWord(word.c_str(), &e), 1) << U8(word);
        return e.attribute;
    }
    // Four digits with leading zeros make string order equal to number order up to 9999.
    // Numbered("w", 2) gives w0000 and w0001 with the translations tw0000 and tw0001.
    static std::vector<TestWord> Numbered(const std::string& prefix, int n, uint8_t attr = 0) {
        std::vector<TestWord> words;
        for (int i = 0; i < n; ++i) {
            char name[32];
            std::snprintf(name, sizeof name, "%s%04d", prefix.c_str(), i);
            words.push_back({Utf8ToU16(name), Utf8ToU16(std::string("t") + name), attr});
        }
        return words;
    }
    // A fresh group-test setting (the static instances keep their values).
    static WTestSetting Setting(int form, int number, int order = 1) {
        // Static because the returned setting keeps a pointer to it.
        static TestDicSelection all;
        WTestSetting s;
        s.TestForm = form;
        s.Number = number;
        s.Order = order;
        s.Selection = &all;
        s.PlayDics = &PlayDicList();
        return s;
    }
    // Runs a group test over the group with the services' script.
    void RunGroupTest(WTestSetting& s) {
        // Needs Group to have been called before. The source and the engine live for this one run,
        // and what remains to check is in services_ and in the dictionaries.
        TWSearchDic source(group_.get(), nullptr);
        TWordTest test(&services_, &s, &source);
        test.Run();
    }

    std::unique_ptr<FreshProfile> profile_;
    std::unique_ptr<MultiQarn> group_;
    ScriptedServices services_;
};

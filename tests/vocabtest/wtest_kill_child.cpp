// The child of the kill test: runs a group vocabulary test in headword order
// over one dictionary (deferred writes on) with a model that toggles every
// word's mark and sets a new level, and writes "word mark level" to standard
// output once each rating's write-back has returned (the next question's
// waiting state comes only after it).
//
// Usage: wtest_kill_child <dictionary> <run number>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "dictionary/japa.h"
#include "groups/multi_qarn.h"
#include "vocabtest/testing_model.h"
#include "vocabtest/word_source.h"
#include "vocabtest/word_test.h"
#include "vocabtest/wtest_setting.h"

namespace {

void Say(const std::string& line) {
    const std::string text = line + "\n";
    // One write per line: a pipe keeps it whole.
    if (::write(1, text.data(), text.size()) < 0) std::_Exit(3);
}

class KillModel : public TWordTestingModel {
public:
    explicit KillModel(int run) : run_(run) {}
    void Clear() override {}
    void SetWaiting(bool on) override {
        if (on && !report_.empty()) Say(report_);
        report_.clear();
    }
    void ClearWaitingText() override {}
    void SetWord(const std::u16string& word, const Japa& entry) override {
        word_ = word;
        memory_ = (entry.attribute & 0x20) == 0;
        level_ = (run_ * 5 + count_++) % 16;
        if (level_ == (entry.attribute & 0x0F)) level_ = (level_ + 1) % 16;
        result_ = kWtNone;
    }
    void SetChoiceWord(const std::u16string&, const Japa&, const std::u16string&,
                       const std::vector<std::u16string>&) override {}
    void ShowCounter(int, int, int) override {}
    int ModalResult() override { return result_; }
    void SetModalResult(int result) override { result_ = result; }
    bool MemoryChecked() override { return memory_; }
    int Level() override { return level_; }
    int HintCount() override { return -1; }
    bool AnswerRight() override { return true; }
    void ProcessMessages(bool) override {
        if (word_.empty() || result_ != kWtNone) return;
        result_ = kWtKnown;
        report_ = __tnstrW(word_.c_str()).ToUtf8() + " " + (memory_ ? "1" : "0") + " " + std::to_string(level_);
        word_.clear();
    }
    bool WindowExists() override { return true; }

private:
    int run_;
    int count_ = 0;
    std::u16string word_;
    std::string report_;
    bool memory_ = false;
    int level_ = 0;
    int result_ = kWtNone;
};

class KillServices : public TWordTestServices {
public:
    explicit KillServices(int run) : run_(run) {}
    std::unique_ptr<TWordTestingModel> NewModel(const WTestSetting&, WTestDic*, bool) override {
        return std::make_unique<KillModel>(run_);
    }
    int ShowResult(const TWordTestResult&) override { return 1; }
    int ShowChoiceResult(const TWordTestResult&) override { return 1; }
    int EditWord(const char16_t*) override { return 0; }
    void ShowMessage(uint32_t, uint32_t, unsigned) override {}
    void ShowDicError(Qarn*) override { Say("E"); }

private:
    int run_;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) return 2;
    const std::u16string path = Utf8ToU16(argv[1]);
    const int run = std::atoi(argv[2]);
    MultiQarn group;
    if (group.Open(-1, path.c_str(), nullptr, nullptr, nullptr, 0, nullptr) != 0) return 4;
    group.SetFastMode(true);
    TestDicSelection all;
    WTestSetting s;
    s.TestForm = WTestSetting::kMemorize;
    s.Number = 100000;
    s.Order = 1;
    s.Selection = &all;
    KillServices services(run);
    TWSearchDic source(&group, nullptr);
    TWordTest test(&services, &s, &source);
    Say("R");
    test.Run();
    Say("D");
    return 0;
}

// TWordTest: runs one vocabulary test. It asks the questions that its word
// source collects through the testing model, counts the answers, writes a
// changed memorisation mark and level back into every dictionary of the
// group (and, for history and bookmark tests, the bookmark) as soon as each
// answer is rated, shows the result, and runs the remedial run over the
// missed words when the result dialog asks for it.
//
// Control flow: the engine keeps the control while a run lasts. The model's
// dialog is modeless over the disabled owner; the engine pumps the event
// queue itself through the model and, while a question waits for its
// answer, lets the source take one step per pass.
//
// Write-back: each rating's changes reach the dictionary files (their
// commit point) before the next question shows, also when a dictionary
// defers its writes (fast mode), so a crash loses no answer the user saw
// taken. The first failure of a test is shown once (the dictionary's
// error); the answer still counts.
//
// Everything the engine needs of the rest of the program (the dialogs,
// messages, the word editor, the history and the bookmarks) goes through
// TWordTestServices, whose history and bookmark defaults are the program's
// own.
//
// Ownership: the settings, the source and the services are not owned; the
// model is owned for the length of a run. Threads: GUI thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "dictionary/japa.h"
#include "groups/dic_set.h"
#include "vocabtest/test_stat.h"

class MultiQarn;
class Qarn;
class TWSearchDic;
class TWordTestingModel;
class WTestDic;
struct WTestSetting;

struct TWordTestResult {
    bool missed = false;
    const std::vector<uint8_t>* known = nullptr;
    const WTestSetting* setting = nullptr;
    const TestStat* stat = nullptr;
    MultiQarn* group = nullptr;
};

class TWordTestServices {
public:
    virtual ~TWordTestServices() = default;

    // The testing dialog for a run (disabling the owner, shown modeless),
    // wrapped in its model; null when it cannot be made.
    virtual std::unique_ptr<TWordTestingModel> NewModel(const WTestSetting& s, WTestDic* sound, bool choice) = 0;
    // The result dialogs; their modal result (kWtRemedial starts the
    // remedial run).
    virtual int ShowResult(const TWordTestResult& result) = 0;
    virtual int ShowChoiceResult(const TWordTestResult& result) = 0;
    // The word editor on the word; above 0 when the entry changed.
    virtual int EditWord(const char16_t* word) = 0;

    virtual void ShowMessage(uint32_t text_id, uint32_t caption_id, unsigned flags);
    virtual void ShowError(int code, const char16_t* argument);
    virtual void ShowDicError(Qarn* dictionary);
    virtual void ReportAssertion(const char* file, const char* label, int line);
    virtual void SetBusyCursor(bool /*on*/) {}
    virtual uint32_t TickCount();
    // The program's group-wide dictionary selection.
    virtual DicSet GroupWideSelection() { return DicSet::All(); }

    virtual bool RecordHistory(const char16_t* word);
    virtual bool RemoveFromHistory(const char16_t* word, bool never_again);
    virtual bool IsBookmarked(const char16_t* word);
    // Sets or clears the bookmark and saves the bookmark file.
    virtual bool SetBookmark(const char16_t* word, bool on);
};

class TWordTest {
public:
    TWordTest(TWordTestServices* services, WTestSetting* setting, TWSearchDic* source);
    ~TWordTest();
    TWordTest(const TWordTest&) = delete;
    TWordTest& operator=(const TWordTest&) = delete;

    void Run();
    void LearningProc(int missed);

    const TestStat& stat() const { return stat_; }
    const std::vector<uint8_t>& known() const { return known_; }
    // Whether a write-back failure was shown in this test.
    bool write_failure_shown() const { return write_failure_shown_; }

    // The remedial shuffle's draw for a pair: f from r (0..0x7FFF), the
    // range of failure counts and their difference d at the pair.
    static int64_t ShuffleDraw(int r, int range, int d);

private:
    bool Prepare(bool remedial);
    void CloseRun();
    // The entry of a question word over the group; answers the headword
    // that marks and levels are written to.
    std::u16string ReadEntry(const std::u16string& word, Japa* entry, bool second_read);
    void ApplyBookmarkMark(const std::u16string& word, Japa* entry);
    // The per-question step: true when the user ended the test.
    bool Ask(int index, Japa* entry, const std::u16string& target, const std::u16string& category,
             const std::vector<std::u16string>& distractors, bool remedial);
    void WriteBack(const std::u16string& word, const std::u16string& target, const Japa& entry, int rating);
    int ShowResultStep(int* missed);
    bool IsChoice() const;

    TWordTestServices* services_;
    WTestSetting* setting_;
    TWSearchDic* source_;
    MultiQarn* group_;
    TestStat stat_;
    std::unique_ptr<TWordTestingModel> model_;
    std::vector<uint8_t> known_;
    bool write_failure_shown_ = false;
};

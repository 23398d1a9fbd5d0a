// A shown page over a real group (PageTest) for the search driver and its
// front: a clock the test moves by hand, the SearchMT setting chosen per
// test, a main-window adapter whose searching dialog the test scripts, and
// a sink that records what an output search writes.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "dictionary/japa.h"
#include "groups/srch_out_base.h"
#include "settings/qn_profile.h"
#include "wordlist_ui/page_fixture.h"

// The search clock of the tests: it moves only when a test moves it.
inline int64_t g_searchNow = 1000000;
inline int64_t TestSearchClock() { return g_searchNow; }

// Records every entry written; Open fails on request, and after
// `refuseAfter` entries Output refuses.
class RecordingSink : public SrchOutBase {
public:
    int Open(QObject*) override {
        ++opens;
        return failOpen ? -1 : 0;
    }
    bool Output(const char16_t* word, const Japa& entry, int value) override {
        if (refuseAfter >= 0 && static_cast<int>(words.size()) >= refuseAfter) return false;
        words.emplace_back(word ? word : u"");
        translations.emplace_back(entry.translation.view());
        values.push_back(value);
        return true;
    }
    void Close() override { ++closes; }
    int GetErrorCode() const override { return 0; }

    bool failOpen = false;
    int refuseAfter = -1;
    int opens = 0;
    int closes = 0;
    std::vector<std::u16string> words;
    std::vector<std::u16string> translations;
    std::vector<int> values;
};

// The searching dialog as the test scripts it: each ProcessMessages runs
// `onProcess` (with the number of the call) and processes Qt's events.
class ScriptedDialog : public ISearchingDlg {
public:
    void ProcessMessages() override {
        ++processed;
        if (onProcess) onProcess(processed);
        QCoreApplication::processEvents();
    }
    void CloseDialog() override { ++closed; }
    bool IsStopped() override { return stopped; }
    bool IsHidden() override { return hidden; }
    void WaitForRestart() override {}

    std::function<void(int)> onProcess;
    bool stopped = false;
    bool hidden = false;
    int processed = 0;
    int closed = 0;
};

class DialogUIMain : public RecordingUIMain {
public:
    using RecordingUIMain::RecordingUIMain;
    std::unique_ptr<ISearchingDlg> CreateSearchingDialog(QObject*, bool) override {
        calls.push_back(UiCall{"CreateSearchingDialog", u"", 0});
        auto dialog = std::make_unique<ScriptedDialog>();
        dialog->onProcess = [this](int n) {
            if (onProcess) onProcess(n, *current);
        };
        current = dialog.get();
        return dialog;
    }
    // The last status message id shown, 0 when none.
    int LastStatusId() const {
        const auto shown = Calls("ShowStatusMessage");
        return shown.empty() ? 0 : shown.back().value;
    }
    std::function<void(int, ScriptedDialog&)> onProcess;
    ScriptedDialog* current = nullptr;  // valid while the search runs
};

class SearchPageTest : public PageTest {
protected:
    void SetUp() override {
        PageTest::SetUp();
        oldClock_ = SetSearchClock(&TestSearchClock);
        SetSearchMT(false);
        page_->uiMain = &ui_;
        page_->lastProgressTick = static_cast<int>(g_searchNow);
    }
    void TearDown() override {
        SetSearchClock(oldClock_);
        PageTest::TearDown();
    }

    static void SetSearchMT(bool on) { AppProfile().WriteInteger(u"Common", u"SearchMT", on ? 1 : 0); }

    // Idle rounds until the page has nothing to do; false when it still
    // had after `seconds` (threads may take real time to deliver).
    bool IdleUntilDone(double seconds = 20) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (!page_->Idle()) {
            if (std::chrono::steady_clock::now() > end) return false;
        }
        return true;
    }
    // Idle rounds until `done` holds (with the same deadline).
    bool IdleUntil(const std::function<bool()>& done, double seconds = 20) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (!done()) {
            if (page_->Idle()) std::this_thread::yield();
            if (std::chrono::steady_clock::now() > end) return false;
        }
        return true;
    }
    bool Running() const { return (page_->srch.state & SrchStat::kRunning) != 0; }

    DialogUIMain ui_{&word_};
    SearchClockFn oldClock_ = nullptr;
};

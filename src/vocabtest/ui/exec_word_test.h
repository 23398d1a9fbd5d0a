// The entry points of the vocabulary tests that the main window's commands
// run, and the services through which the engine reaches the program's
// windows (the testing dialog, the result dialogs, messages, the word
// editor, the group-wide dictionary selection).
//
//   ExecWordTest          the group test: its settings (dialog or wizard),
//                         the test over the active group, the settings
//                         stored again (also after a cancelled test);
//   ExecWordTestHistory   the test over the search history, most frequent
//                         words first;
//   ExecWordTestBookmark  the test over the bookmarks.
//
// InstallWordTests (start-up) makes them the main window's commands.
//
// Threads: GUI thread only.
#pragma once

#include <functional>
#include <string>

#include "vocabtest/word_test.h"

class MultiQarn;
class QWidget;

class TQtWordTestServices : public TWordTestServices {
public:
    explicit TQtWordTestServices(QWidget* owner) : owner_(owner) {}

    std::unique_ptr<TWordTestingModel> NewModel(const WTestSetting& s, WTestDic* sound, bool choice) override;
    int ShowResult(const TWordTestResult& result) override;
    int ShowChoiceResult(const TWordTestResult& result) override;
    int EditWord(const char16_t* word) override;
    void ShowMessage(uint32_t text_id, uint32_t caption_id, unsigned flags) override;
    void ShowError(int code, const char16_t* argument) override;
    void ShowDicError(Qarn* dictionary) override;
    void SetBusyCursor(bool on) override;
    DicSet GroupWideSelection() override;

    // The parts of the entry that the main window's word list hides.
    static uint32_t HiddenParts();

protected:
    QWidget* owner_;
};

// The active group and its name, as the tests find them (the program: the
// main window's active page; tests install their own).
struct TWordTestGroup {
    MultiQarn* group = nullptr;
    std::u16string name;
};
using WordTestGroupProvider = std::function<TWordTestGroup()>;
WordTestGroupProvider SetWordTestGroupProvider(WordTestGroupProvider provider);

// `services` null: the program's own (TQtWordTestServices on the owner).
void ExecWordTest(QWidget* owner, bool wizard, TWordTestServices* services);
void ExecWordTestHistory(QWidget* owner, TWordTestServices* services);
void ExecWordTestBookmark(QWidget* owner, TWordTestServices* services);

void InstallWordTests();

// TWordTestingModel: how the engine drives the testing dialog, and the only
// way it does: the word display, the waiting and answering states, the
// question counter, what the user decided (the modal result, the
// memorisation check box, the level, the hint count, whether a choice was
// right) and the message pump. The dialog's own model implements it over
// the widgets (vocabtest/ui); the engine's tests implement it with a script.
//
// ProcessMessages runs the program's event queue: what is pending, or, with
// `wait`, first waiting for the next event. It is where the user acts.
//
// Ownership: the engine owns the model for one run; deleting it closes the
// dialog and gives the owner back its input. Threads: GUI thread only.
#pragma once

#include <string>
#include <vector>

class Japa;

class TWordTestingModel {
public:
    virtual ~TWordTestingModel() = default;

    virtual void Clear() = 0;
    virtual void SetWaiting(bool on) = 0;
    virtual void ClearWaitingText() = 0;
    virtual void SetWord(const std::u16string& word, const Japa& entry) = 0;
    virtual void SetChoiceWord(const std::u16string& word, const Japa& entry, const std::u16string& category,
                               const std::vector<std::u16string>& distractors) = 0;
    virtual void ShowCounter(int number, int limit, int collected) = 0;

    virtual int ModalResult() = 0;
    virtual void SetModalResult(int result) = 0;
    virtual bool MemoryChecked() = 0;
    virtual int Level() = 0;
    virtual int HintCount() = 0;
    virtual bool AnswerRight() = 0;

    virtual void ProcessMessages(bool wait) = 0;
    // Whether the dialog's window still exists.
    virtual bool WindowExists() = 0;
};

// Modal results of the testing dialog.
enum : int {
    kWtNone = 0,
    kWtEnd = 2,
    kWtEdit = 101,
    kWtDelHist = 111,
    kWtKnown = 161,
    kWtNotKnown = 163,
    kWtRemembered = 171,
    kWtUnsure = 172,
    kWtChoiceNext = 245,
    kWtRemedial = 256,
};

// TestStat: one test's question list and counters. The word sources append
// to the list (for multiple choice through the choice pool, with each
// question's category and distractors kept in parallel lists); the engine
// asks the questions in list order and counts the answers, in all and by
// the entry's level.
//
// Invariants: collected == words.size(); for multiple choice
// categories.size() == collected and distractors hold (choices - 1) per
// question, question after question.
// Ownership: embedded in the engine. Threads: GUI thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "groups/dic_set.h"
#include "vocabtest/choice_words.h"

class Japa;
class Rand15;

class TestStat {
public:
    enum EndCode { kEndError = -1, kEndNoWord = -2, kEndCancelled = -3 };

    TestStat(int test_form, int choices);

    // Sets the limit and makes a new choice pool for it.
    void SetLimit(int limit);
    // The remedial run: the limit becomes the number of missed words.
    void SetLimitCollected(int n);
    void ClearCounters();
    // The first end of a multiple-choice test first forms the questions
    // the pool still can.
    void End(int code);
    void Add(const std::u16string& word, const Japa* entry);
    void Remove(int index);
    const std::u16string& Word(int index) const { return words_[static_cast<size_t>(index)]; }
    bool Holds(const std::u16string& word) const;
    std::vector<std::u16string> Distractors(int index) const;
    std::u16string Category(int index) const;
    void DropUnasked();

    bool ended() const { return ended_; }
    int end_code() const { return end_code_; }
    int collected() const { return static_cast<int>(words_.size()); }
    int limit() const { return limit_; }
    int choices() const { return choices_; }
    int test_form() const { return test_form_; }

    DicSet selection = DicSet::All();
    std::u16string current;  // the word the source produced last
    int asked = 0;
    int correct = 0;
    int unsure = 0;
    int wrong = 0;
    int asked_by_level[16] = {};
    int correct_by_level[16] = {};

private:
    int test_form_;
    int choices_;
    bool ended_ = false;
    int end_code_ = 0;
    int limit_ = 0;
    std::vector<std::u16string> words_;
    std::vector<std::u16string> distractors_;
    std::vector<std::u16string> categories_;
    std::unique_ptr<TChoiceWords> pool_;
};

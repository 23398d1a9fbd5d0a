// TChoiceWords: the pool of words found for a multiple-choice test, each
// with its translation and category, from which the questions are formed
// oldest word first: a question takes k-1 wrong answers (distractors) of
// the question's category, no two with the same translation, drawn from
// the pool. A question can be formed only once the pool holds 16 x k
// words; every pick removes the question word from the pool, whether or
// not it found its distractors.
//
// Ownership: owned by its TestStat. Threads: GUI thread only.
#pragma once

#include <deque>
#include <map>
#include <string>
#include <vector>

class Rand15;

class TChoiceWords {
public:
    TChoiceWords(int limit, int choices) : limit_(limit), choices_(choices) {}

    void Add(const std::u16string& word, const std::u16string& translation);
    // The oldest pool word as a question with its category; appends its
    // k-1 distractors to `distractors` on success.
    bool Pick(Rand15& random, std::u16string* word, std::u16string* category,
              std::vector<std::u16string>* distractors);

    size_t size() const { return pool_.size(); }
    int limit() const { return limit_; }

private:
    void DropFront();

    int limit_;
    int choices_;
    std::deque<std::u16string> pool_;
    std::map<std::u16string, std::u16string> category_;
    std::map<std::u16string, std::u16string> translation_;
};

/*
 * Keeps the questions of a test in parallel lists, next to its counters. Outside form 3 Add stores
 * the word directly; in form 3 the word enters the pool, and each call yields at most one
 * question, about the pool's oldest word. SetLimit must therefore come before Add in form 3, as
 * words are dropped while there is no pool. End draws the remaining questions from the pool.
 */
#include "vocabtest/test_stat.h"

#include <algorithm>

#include "dictionary/japa.h"
#include "vocabtest/wtest_random.h"

Rand15& WTestRandom() {
    // Created once from a constant seed, so the sequence is the same in each run of the program
    // and carries on from one test to the next.
    static Rand15 random(static_cast<uint32_t>(0x5EED));
    return random;
}

TestStat::TestStat(int test_form, int choices) : test_form_(test_form), choices_(choices) {
    selection.flag = 0;
}

void TestStat::SetLimit(int limit) {
    limit_ = limit;
    // Replacing the pool discards words that have not become questions yet.
    pool_ = std::make_unique<TChoiceWords>(limit, choices_);
}

void TestStat::SetLimitCollected(int n) {
    // The question list keeps every asked word: the remedial run picks the
    // missed ones out of it by index.
    limit_ = n;
}

void TestStat::ClearCounters() {
    asked = correct = unsure = wrong = 0;
    std::fill(std::begin(asked_by_level), std::end(asked_by_level), 0);
    std::fill(std::begin(correct_by_level), std::end(correct_by_level), 0);
}

void TestStat::End(int code) {
    // A repeated End only replaces the code.
    if (!ended_ && test_form_ == 3 && pool_) {
        // Each successful Pick shrinks the pool by one, so with 4 choices and 70 pooled words at
        // most 7 more questions arise, from sizes 70 down to 64.
        while (collected() < limit_) {
            std::u16string word, category;
            if (!pool_->Pick(WTestRandom(), &word, &category, &distractors_)) break;
            categories_.push_back(category);
            words_.push_back(word);
        }
    }
    ended_ = true;
    end_code_ = code;
}

void TestStat::Add(const std::u16string& word, const Japa* entry) {
    if (test_form_ != 3) {
        words_.push_back(word);
        return;
    }
    if (!pool_) return;
    pool_->Add(word, entry ? entry->translation.ToWideString() : std::u16string());
    std::u16string picked, category;
    // With 4 choices the first 63 words only fill the pool; the 64th is the first that can bring a
    // question.
    if (!pool_->Pick(WTestRandom(), &picked, &category, &distractors_)) return;
    categories_.push_back(category);
    words_.push_back(picked);
}

void TestStat::Remove(int index) {
    if (index < 0 || index >= collected()) return;
    words_.erase(words_.begin() + index);
    if (test_form_ == 3 && index < static_cast<int>(categories_.size())) {
        categories_.erase(categories_.begin() + index);
        const size_t k = static_cast<size_t>(choices_ - 1);
        // Question 2 with 4 choices owns distractors 6 to 8. Erasing exactly that group keeps the
        // later ones aligned with their questions.
        const size_t from = static_cast<size_t>(index) * k;
        if (from + k <= distractors_.size())
            distractors_.erase(distractors_.begin() + static_cast<std::ptrdiff_t>(from),
                               distractors_.begin() + static_cast<std::ptrdiff_t>(from + k));
    }
}

bool TestStat::Holds(const std::u16string& word) const {
    return std::find(words_.begin(), words_.end(), word) != words_.end();
}

std::vector<std::u16string> TestStat::Distractors(int index) const {
    const size_t k = static_cast<size_t>(choices_ - 1);
    const size_t from = static_cast<size_t>(index) * k;
    // A negative index wraps to a huge value in the line above, so it is tested first.
    if (index < 0 || from + k > distractors_.size()) return {};
    return {distractors_.begin() + static_cast<std::ptrdiff_t>(from),
            distractors_.begin() + static_cast<std::ptrdiff_t>(from + k)};
}

std::u16string TestStat::Category(int index) const {
    if (index < 0 || index >= static_cast<int>(categories_.size())) return {};
    return categories_[static_cast<size_t>(index)];
}

void TestStat::DropUnasked() {
    // A negative count would wrap in the cast, hence the floor of 0.
    if (asked < collected()) words_.resize(static_cast<size_t>(std::max(asked, 0)));
}

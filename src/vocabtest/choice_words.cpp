/*
 * Forms multiple-choice questions from a queue: Add appends a word and records its translation and
 * category in maps keyed by word, and Pick takes the front word and draws wrong answers from the
 * whole pool. Each pooled word must keep its map entries, because Pick reads them with operator[].
 */
#include "vocabtest/choice_words.h"

#include <set>

#include "foundation/rand15.h"
#include "vocabtest/word_cut.h"

void TChoiceWords::Add(const std::u16string& word, const std::u16string& translation) {
    pool_.push_back(word);
    category_[word] = CategoryOf(translation);
    translation_[word] = translation;
}

void TChoiceWords::DropFront() {
    const std::u16string word = pool_.front();
    pool_.pop_front();
    // A word added twice keeps its maps while a later copy is still pooled.
    for (const auto& w : pool_)
        if (w == word) return;
    category_.erase(word);
    translation_.erase(word);
}

bool TChoiceWords::Pick(Rand15& random, std::u16string* word, std::u16string* category,
                        std::vector<std::u16string>* distractors) {
    // With 4 choices nothing is formed below 64 words, and the pool stays as it was.
    if (pool_.size() < static_cast<size_t>(16 * choices_)) return false;
    const std::u16string question = pool_.front();
    const std::u16string answer = translation_[question];
    const std::u16string kind = category_[question];
    // Starting with the right answer keeps out the question word itself and its synonyms.
    std::set<std::u16string> used{answer};
    std::vector<std::u16string> chosen;
    const size_t n = pool_.size();
    bool ok = true;
    for (int d = 0; d < choices_ - 1 && ok; ++d) {
        ok = false;
        // Draws may repeat, so their number is bounded; a rare category can therefore fail.
        for (size_t tries = 0; tries < 2 * n; ++tries) {
            // Scales a number below 32768 to an index below n: 16384 with n = 100 gives 50.
            const size_t index = (static_cast<size_t>(random.Next()) * n) >> 15;
            const std::u16string& candidate = pool_[index];
            const std::u16string& text = translation_[candidate];
            if (used.count(text) || category_[candidate] != kind) continue;
            used.insert(text);
            chosen.push_back(text);
            ok = true;
            break;
        }
    }
    DropFront();
    if (!ok) return false;
    *word = question;
    *category = kind;
    // Appended only on success, since a partial set would shift the caller's later groups.
    distractors->insert(distractors->end(), chosen.begin(), chosen.end());
    return true;
}

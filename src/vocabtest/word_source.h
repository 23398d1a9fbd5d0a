// The word sources of a vocabulary test. Each call of NextWord does a
// bounded amount of work and can be resumed, because the engine calls it
// once per processed message while a question waits for its answer:
//
//   TWSearchDic      the active dictionary group, in headword order (the
//                    group search with the memorisation-mark or level mode)
//                    or at random: a dictionary drawn by weight (the bit
//                    length of its index-block count), a block drawn in it,
//                    the K-th passing hit read from that block (K 0..200);
//   TWSearchDicHist  the search history, sorted by descending frequency: a
//                    word drawn from the first Random x limit / 5 (less the
//                    words already taken, so no less frequent word slides in);
//   TWSearchDicBM    the bookmarks, in their order, drawn the same way.
//
// NextWord answers 1 (a word was added; the history source answers 0), 0
// (nothing for now), -1 a dictionary error, -2 no further word, -3 the user
// ended the test; -1, -2 and -3 of the searches also end the statistics.
//
// Ownership: the group and the model are not owned; the group search state
// and the audio dictionaries are. Threads: GUI thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "vocabtest/wtest_dic.h"

class Japa;
class MultiQarn;
class Rand15;
class TMultiAllSearchParam;
class TWordTestingModel;
class TestStat;
struct WTestSetting;

class TWSearchDic {
public:
    TWSearchDic(MultiQarn* group, TWordTestingModel* model);
    virtual ~TWSearchDic();
    TWSearchDic(const TWSearchDic&) = delete;
    TWSearchDic& operator=(const TWSearchDic&) = delete;

    void StartOrdered(const std::u16string& text, uint32_t mode);
    void StartRandom(uint32_t ticks);
    virtual int NextWord(TestStat& stat, const WTestSetting& s);
    virtual bool IsBookmarkSource() const { return false; }

    // Pumps messages only while the dialog exists.
    void ProcessMessages();
    int ModalResult();
    void SetModalResult(int result);
    void ShowCounter(int number, int limit, int collected);

    MultiQarn* group() const { return group_; }
    WTestDic& sound() { return sound_; }
    void set_model(TWordTestingModel* model) { model_ = model; }
    TWordTestingModel* model() const { return model_; }
    const std::set<uint32_t>& tried() const { return tried_; }

    // The search text and mode of a group test's settings.
    static std::u16string SearchText(const WTestSetting& s);
    static uint32_t SearchMode(const WTestSetting& s);

protected:
    int OrderedStep(TestStat& stat, const WTestSetting& s, Japa* entry);
    int RandomStep(TestStat& stat, const WTestSetting& s, Japa* entry);
    bool LevelOutside(const WTestSetting& s, uint8_t attribute) const;
    bool HasSound(const std::u16string& word);
    // The headword form of a list word: the processor's key form.
    std::u16string HeadwordForm(const std::u16string& word) const;
    // Draws a word of `list` (history and bookmark sources) into `word`: 1,
    // -1 on a dictionary error, -2 when the list ran dry.
    int DrawFromList(std::vector<std::u16string>& list, TestStat& stat, const WTestSetting& s,
                     std::u16string* word);

    MultiQarn* group_;
    std::unique_ptr<TMultiAllSearchParam> state_;
    WTestDic sound_;
    std::u16string text_;
    uint32_t mode_ = 4;
    std::set<uint32_t> tried_;
    // Words the list sources have taken so far.
    int taken_ = 0;
    TWordTestingModel* model_;
};

class TWSearchDicHist : public TWSearchDic {
public:
    // `words`: the history's words, most frequent first (not owned).
    TWSearchDicHist(MultiQarn* group, TWordTestingModel* model, std::vector<std::u16string>* words)
        : TWSearchDic(group, model), words_(words) {}
    int NextWord(TestStat& stat, const WTestSetting& s) override;

private:
    std::vector<std::u16string>* words_;
};

class TWSearchDicBM : public TWSearchDic {
public:
    TWSearchDicBM(MultiQarn* group, TWordTestingModel* model, std::vector<std::u16string>* words)
        : TWSearchDic(group, model), words_(words) {}
    int NextWord(TestStat& stat, const WTestSetting& s) override;
    bool IsBookmarkSource() const override { return true; }

private:
    std::vector<std::u16string>* words_;
};

// The bit length of c: the smallest n with c < 2^n.
int BitLength(uint32_t c);

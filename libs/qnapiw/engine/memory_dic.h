// TMemoryDic: a dictionary that lives only in memory, a sorted set of
// headwords without entry bodies that answers the universal interface
// (universal_dic.h). A caller collects, finds, erases and counts words in
// it through the ordinary calls; bodies are not kept, so a read gives an
// empty entry and every search step answers -2. Nothing touches a file.
//
// Invariant: the words ascend by unsigned byte comparison, without
// duplicates. Ownership: the handle owns it. Threads: one at a time.
#pragma once

#include <string>
#include <vector>

#include "engine/universal_dic.h"

namespace qnapiw {

class TMemoryDic : public TUniversalDic {
public:
    std::string FileName() const override { return {}; }
    bool ReadOnly() const override { return false; }
    void Close() override {}
    int ErrorCode() const override { return 0; }
    int Position(std::string_view word) override;
    std::string CurrentWord() const override;
    int Read(Japa* record) override;
    int StartSearch(std::string_view text, uint32_t flags, SearchMatcher* matcher) override;
    int NextHit(std::string*, Japa*) override { return -2; }
    int PrevHit(std::string*, Japa*) override { return -2; }
    int MoveSearch(std::string_view, bool, bool) override { return 0; }
    std::string SearchText() const override { return search_text_; }
    int Record(std::string_view word, Japa* record) override;
    int Update(std::string_view word, Japa* record) override { return Record(word, record); }
    int Erase(std::string_view word) override;
    int Rename(std::string_view old_word, std::string_view new_word) override;
    bool Modified() const override { return modified_; }
    void ClearModified() override { modified_ = false; }
    uint32_t WordCount() const override { return static_cast<uint32_t>(words_.size()); }

    const std::vector<std::string>& words() const { return words_; }

private:
    // The index of the first word not below `word`.
    size_t LowerBound(std::string_view word) const;

    std::vector<std::string> words_;
    std::string search_text_;
    bool modified_ = false;
    long position_ = -1;
    uint32_t search_mode_ = 0;
    long search_limit_ = 0;
};

}  // namespace qnapiw

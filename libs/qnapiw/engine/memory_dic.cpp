/*
 * Every lookup and change here goes through one binary search over the sorted word vector, so the
 * order that Record keeps is what makes Position and Erase find their words. Position leaves an
 * index behind that CurrentWord reads later. An insertion or removal does not move that index, so
 * it may name another word afterwards.
 */
#include "engine/memory_dic.h"

#include <algorithm>

#include "engine/index_data.h"
#include "engine/japa.h"

namespace qnapiw {

namespace {

// Unsigned byte order: char_traits<char> compares as unsigned char.
bool Below(const std::string& a, std::string_view b) { return std::string_view(a) < b; }

}  // namespace

size_t TMemoryDic::LowerBound(std::string_view word) const {
    return static_cast<size_t>(std::lower_bound(words_.begin(), words_.end(), word, Below) - words_.begin());
}

// The answer 1 means that some word stands at or above the one asked for, not that the word itself
// is there. With "b" and "d" held, "c" gives position 1 and answer 1, while "e" gives position 2
// and answer 0.
int TMemoryDic::Position(std::string_view word) {
    if (words_.empty()) {
        position_ = -1;
        return 0;
    }
    const size_t at = LowerBound(word);
    position_ = static_cast<long>(at);
    return at < words_.size() ? 1 : 0;
}

std::string TMemoryDic::CurrentWord() const {
    if (position_ < 0 || static_cast<size_t>(position_) >= words_.size()) return {};
    return words_[static_cast<size_t>(position_)];
}

int TMemoryDic::Read(Japa* record) {
    if (record) record->Clear();
    return 0;
}

int TMemoryDic::StartSearch(std::string_view text, uint32_t flags, SearchMatcher* /*matcher*/) {
    search_text_ = std::string(text);
    search_mode_ = flags;
    if (flags & kSearchAtStart) {
        search_limit_ = static_cast<long>(LowerBound(text));
        return static_cast<int>(search_limit_);
    }
    search_limit_ = (flags & (kSearchWord | kModeAll)) ? 0 : 0x7FFFFFFF;
    return static_cast<int>(flags);
}

int TMemoryDic::Record(std::string_view word, Japa* /*record*/) {
    const size_t at = LowerBound(word);
    // Inserting at the lower bound keeps the order, and a word already there is left alone, so
    // recording it twice succeeds without a duplicate.
    if (at == words_.size() || words_[at] != word) words_.insert(words_.begin() + static_cast<long>(at), std::string(word));
    return 0;
}

int TMemoryDic::Erase(std::string_view word) {
    const size_t at = LowerBound(word);
    if (at < words_.size() && words_[at] == word) words_.erase(words_.begin() + static_cast<long>(at));
    return 0;
}

// The new word goes in even when the old one was absent. When it was already held, the set just
// loses the old word.
int TMemoryDic::Rename(std::string_view old_word, std::string_view new_word) {
    Erase(old_word);
    Japa empty;
    return Record(new_word, &empty);
}

}  // namespace qnapiw

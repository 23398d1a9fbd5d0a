// HandleFields: the state one caller keeps between QN calls that both
// access libraries' handles (_QNC) begin with, in the field order of the
// interface: the open dictionary, the error number of the last failed call
// without one, a reserved word, the incremental-search flag, the word and
// record of the latest hit (the pointers handed out point into them) and
// the four code-page numbers. Each library's _QNC adds its own fields
// behind them.
//
// Ownership: the handle owns its dictionary. Threads: one thread at a
// time.
#pragma once

#include <cstdint>
#include <memory>

namespace qnapi {

template <class Dictionary, class Word, class Record>
struct HandleFields {
    std::unique_ptr<Dictionary> dictionary;
    int32_t lastError = 0;
    int32_t reserved = 0;
    int32_t incSearch = 0;
    Word curWord;
    Record curRecord;
    int32_t codePages[4] = {0, 0, 0, 0};
};

}  // namespace qnapi

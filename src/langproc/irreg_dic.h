// TLangProc::TIrregDicManager: one list of word/form text files ("word TAB
// form" lines) merged into one sorted pool, e.g. the irregular forms
// (went -> go) that inflection rules cannot produce, or the pairs a user
// taught the system. A processor owns two: the irregular-form list and the
// user form list.
//
// Ownership: owned by its processor; keeps the owner pointer (not owned) for
// key forming. Files are only added; the pool is rebuilt at the next Open
// after a file was added or changed on disk.
// Threads: every operation takes the manager's own lock, so a search on the
// pop-up worker thread may open and look up while the GUI thread does too.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "foundation/string_list.h"
#include "foundation/string_pool.h"
#include "langproc/langproc.h"

class TLangProc::TIrregDicManager {
public:
    explicit TIrregDicManager(TLangProc* owner) : owner_(owner) {}
    TIrregDicManager(const TIrregDicManager&) = delete;
    TIrregDicManager& operator=(const TIrregDicManager&) = delete;

    // Appends the path unless it is listed already (letter case ignored);
    // a new path unloads the pool.
    void AddFile(const char16_t* path);
    // Loads the pool unless it is loaded and no file changed; true when it
    // holds at least one pair. An empty file list is a programming error.
    bool Open();
    void Close();
    bool Lookup(const char16_t* word, __tnstrW& form);

    int FileCount();
    bool IsLoaded();
    // Pairs in the loaded pool (0 when unloaded).
    int PairCount();

private:
    struct TIrregDic {
        __tnstrW path;           // path of the last successful open
        int64_t time_stamp = -1; // its last-write time in seconds, -1 missing
    };

    void LoadFile(int index, TBiPoolJ& pool);
    void Store(TBiPoolJ& pool, const char16_t* word, const char16_t* form);

    TLangProc* owner_;
    std::mutex mutex_;
    tnstrW_vec files_;
    std::vector<TIrregDic> open_files_;  // entry i belongs to file i
    std::unique_ptr<TBiPoolJ> pool_;
};

// The two logs beside the search history, each a queued history (no time
// stamp of its own, no repeat filter) with a limit of 1 MiB:
// TEditHistory, "EditHistory.txt": word TAB new|delete|update TAB local
// "YYYYMMDDhhmm", one line per entry created, deleted or changed;
// TWpmHistory, "WpmHistory.txt": local "YYYY/MM/DD hh:mm" TAB path TAB
// words per minute, one line per text read in the reading mode.
// TWpmSortHistory reads the second kind of line into a word list: the path
// as text, the speed as count and the time text as second text.
//
// A log does nothing until Enable(true). Its lines reach the file at Flush,
// which the main window calls in its idle step and when it closes.
//
// Ownership: a log owns its queue and file. Threads: GUI thread only.
#pragma once

#include <memory>

#include "foundation/strings.h"
#include "history/que_history.h"
#include "history/word_history.h"

class TCustomHistory {
public:
    TCustomHistory(const char16_t* file_name, int upper_limit);
    virtual ~TCustomHistory();

    void Enable(bool on);
    bool Enabled() const { return queue_ != nullptr; }
    bool Flush();
    __tnstrW GetFileName();
    TQueHistory* queue() const { return queue_.get(); }
    THistoryFile* file() const { return file_.get(); }

protected:
    std::unique_ptr<THistoryFile> file_;
    std::unique_ptr<TQueHistory> queue_;
    int upper_limit_;
    __tnstrW file_name_;
};

class TEditHistory : public TCustomHistory {
public:
    enum Kind { kNew = 0, kDelete = 1, kUpdate = 2 };
    TEditHistory() : TCustomHistory(u"EditHistory.txt", 0x100000) {}
    // `word` may be a headword "key TAB display": its display part is logged.
    void Record(const char16_t* word, int kind);
};

class TWpmSortHistory : public TWordHistory {
public:
    void Add(const char16_t* line) override;
    void AddFast(TFastReadHistory& reader, const char16_t* line, bool move_to_end) override;
    bool CountsEqualTexts() const override { return false; }
};

class TWpmHistory : public TCustomHistory {
public:
    TWpmHistory() : TCustomHistory(u"WpmHistory.txt", 0x100000) {}
    void Add(const char16_t* path, int wpm);
    bool Read(TWpmSortHistory& list, uint32_t flags);
};

// time TAB path TAB speed; lines without the second TAB are ignored.
void ParseWpmLine(TWordHistory& list, const char16_t* line, bool sorted);

TEditHistory& EditHistory();
TWpmHistory& WpmHistory();

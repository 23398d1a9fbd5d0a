// Queued histories: looked-up words (and log lines) are queued in memory
// and appended to their THistoryFile later, at the main window's idle time,
// so that a look-up never waits for the disk.
//
// TQueHistory: the queue over one history file, with a size limit: a flush
// that finds the file above the upper limit first drops its oldest lines
// until it is estimated below the lower one (80 %). A flush that cannot
// write keeps the queue for the next one (oldest lines dropped, with a
// trace, once it holds more than the upper limit). The first line queued
// into an empty queue posts the notify message to the notify window.
// TQarnHistory: the search history, "History.txt": its limit lives in
// History\LimitUpper, and only words some dictionary of the active group
// holds reach the file. TAntiHistory: the words never to be recorded, a
// text dictionary "<history>-norec.txt" opened through a native mirror.
//
// The program's search history and list are globals made at start-up; the
// free functions below are the rest of the program's way in.
//
// Ownership: a queue does not own its file (TQarnHistory embeds its own).
// Threads: GUI thread only; the file's operations take the file's lock.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <string>

#include "foundation/string_list.h"
#include "foundation/strings.h"
#include "history/history_file.h"

class Qarn;

class TQueHistory {
public:
    TQueHistory(THistoryFile* file, bool stamp);
    virtual ~TQueHistory();
    TQueHistory(const TQueHistory&) = delete;
    TQueHistory& operator=(const TQueHistory&) = delete;

    // Upper limit n (at least 1000), lower limit 80 % of it.
    virtual void SetLimit(int n);
    virtual void Add(const char16_t* text, const char16_t* source);
    // Appends the queue to the file; false when it could not (the queue
    // is then kept).
    virtual bool SaveQueFile();
    virtual bool Shrink();
    // The file's lines, the newest `maximum` (0: all); with no_duplicates
    // only the latest of equal lines, and `excluded` not at all.
    virtual bool Load(tnstrW_vec& list, int maximum, bool no_duplicates, const char16_t* excluded);
    virtual void LoadLimit() {}
    // Writes and empties the queue; false when a line could not be written.
    virtual bool WriteQueue(TOFile& out);
    bool IsOverUpper(int64_t size);
    bool IsOverLower(int64_t size);

    bool DeleteWords(DeleteWordCallback callback, DELETEWORDPARAM* param);
    int CountLines();
    bool SaveList(const tnstrW_vec& list, bool reversed);
    void Clear();

    void SetNotify(void* window, uint32_t message) {
        notify_window_ = window;
        notify_message_ = message;
    }
    bool HasNotify() const { return notify_window_ != nullptr; }
    void SetRepeatFilter(bool on) { repeat_filter_ = on; }
    THistoryFile* file() const { return file_; }
    int entry_count() const { return entry_count_; }
    const __tnstrW& last_word() const { return last_word_; }
    const std::deque<__tnstrW>& queue() const { return queue_; }
    int upper_limit() const { return upper_limit_; }
    int lower_limit() const { return lower_limit_; }

protected:
    // Bounds the queue kept after a failed flush.
    void BoundQueue();

    THistoryFile* file_;
    bool stamp_;
    int entry_count_ = 0;
    __tnstrW last_word_;
    std::deque<__tnstrW> queue_;
    void* notify_window_ = nullptr;
    uint32_t notify_message_ = 0;
    int lower_limit_ = 209712;
    int upper_limit_ = 262144;
    bool repeat_filter_ = true;
};

class TQarnHistory : public TQueHistory {
public:
    TQarnHistory();
    void SetLimit(int n) override;
    void LoadLimit() override;
    bool WriteQueue(TOFile& out) override;
    THistoryFile& history_file() { return file_object_; }

private:
    THistoryFile file_object_;
};

class TAntiHistory {
public:
    TAntiHistory() = default;
    ~TAntiHistory();
    TAntiHistory(const TAntiHistory&) = delete;
    TAntiHistory& operator=(const TAntiHistory&) = delete;

    // Opens the list (creating it with `create`); false only when create is
    // clear and the file does not exist. Test dictionary() for success.
    bool Open(bool create);
    void Add(const char16_t* word);
    void Close();
    Qarn* dictionary() const { return dictionary_; }
    // "<history path without extension>-norec.txt".
    static __tnstrW ListFileName();

private:
    Qarn* dictionary_ = nullptr;
};

// The program's search history and do-not-record list.
TQarnHistory& QarnHistory();
TAntiHistory& AntiHistory();

bool RecordWordHistory(const char16_t* word, const char16_t* source);
bool RemoveWordFromHistory(const char16_t* word, bool all, bool never_again);
bool RemoveWordsFromHistory(const tnstrW_vec& words, bool never_again);
bool DeleteUnregisteredHistory();
int CountHistory();
// Appends the queued words; the main window's idle step and its close.
bool FlushHistory();
int GetHistoryLimit();
void SetHistoryLimit(int n);
// The window the first queued word notifies, and the message posted.
void SetHistoryNotify(void* window, uint32_t message);
// How a notify message is posted (the user interface installs Qt's).
using HistoryNotifyPoster = void (*)(void* window, uint32_t message);
void SetHistoryNotifyPoster(HistoryNotifyPoster poster);
void CloseNoRecList();
__tnstrW GetHistoryFileName();
void SetHistoryFileName(const char16_t* path);
bool ImportHistoryFile(const char16_t* path, bool convert_only);
// Answers whether the history file's time differs from *time, and stores it.
bool HistoryFileChanged(int64_t* time);

bool DeleteHistoryWords(TQueHistory& queue, const tnstrW_vec& words, bool all);
bool DeleteUnregisteredWords(TQueHistory& queue);
int DeleteWordProc(const char16_t* line, DELETEWORDPARAM* param);
int UnregisteredWordProc(const char16_t* line, DELETEWORDPARAM* param);
int ShrinkProc(const char16_t* line, DELETEWORDPARAM* param);

// The private message the main window receives for a first queued word.
inline constexpr uint32_t kHistoryNotifyMessage = 0x8000 + 43;

// The clipboard history: the texts other programs put on the clipboard,
// queued by the clipboard capture as they arrive and appended to the history
// file ("ClipText.txt" in the working folder, ClipHistory\FileName) at the
// main window's idle time. A second file of the same format beside it,
// "ClipTextTemp.txt", holds the user's fixed texts (templates), which the
// history dialog lists after the history.
//
// File format (docs/clip-history-file.md): one record per text, the text's
// lines followed by a line ".", a line of dots escaped by one more dot.
// TClipHistoryFile reads and writes records where its base reads and writes
// lines, so every reader, rewrite and re-encoding of THistoryFile works on
// whole records.
//
// Compaction: a save that finds the file (plus the queue) above MaxCount x
// 12 / 10 records first rewrites it with its newest MaxCount distinct texts.
// Every rewrite (compaction, removal) writes a scratch file and renames it
// over the old one, and it writes the history's own entries only: the
// templates the list puts before them stay in their own file.
//
// Settings (section ClipHistory): Enabled, MaxCount, MaxTextSize are
// process-wide and read by LoadClipHistorySettings; SaveFile, FileName and
// Count are read where they are used.
//
// Ownership: the capture object owns the one history of the run; the
// dialog borrows it. Threads: GUI thread only (the file's lock guards its
// name and reads).
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "foundation/string_list.h"
#include "history/history_file.h"
#include "history/que_history.h"

struct TClipHistorySettings {
    bool enabled = false;
    int maxCount = 100;
    int maxTextSize = 32767;
};

class TClipHistoryFile : public THistoryFile {
public:
    explicit TClipHistoryFile(const char16_t* name) : THistoryFile(name) {}
    // One record: its text (lines joined by CR LF) and its length; -1 at the
    // end of the file with nothing gathered.
    int ReadLine(TIFile& in, std::u16string& record) override;
    // One record: 0, or -1 when a line could not be written.
    int WriteLine(TOFile& out, const char16_t* text) override;
};

class TClipHistory : public TQueHistory {
public:
    static constexpr const char16_t* kDefaultFileName = u"ClipText.txt";
    static constexpr const char16_t* kTemplateFileName = u"ClipTextTemp.txt";

    // `fileName` null: ClipHistory\FileName, else "ClipText.txt".
    explicit TClipHistory(const char16_t* fileName = nullptr);
    ~TClipHistory() override;

    // Reads Enabled, MaxCount and MaxTextSize into the process-wide settings.
    static void LoadSettings();

    // The capture's side of a clipboard change: a text over MaxTextSize
    // (when above 0) is not recorded, nor any with ClipHistory\SaveFile 0;
    // otherwise it is queued (a repeat of the last added text is ignored).
    // True when it was queued.
    bool Record(const std::u16string& text);

    // Appends the queue (compacting first when needed) and stores Count;
    // true with an empty queue or when every record was written. When the
    // file cannot be opened the queue is dropped and the answer is false.
    bool Save();
    bool SaveQueFile() override { return Save(); }
    bool NeedsCompact() const;
    // Deduplicates the file and keeps its newest MaxCount entries.
    bool Compact() { return RemoveText(u""); }
    // Removes every record of `text` and rewrites the file; false when the
    // file cannot be read (nothing changes then) or not all was written.
    bool RemoveText(const char16_t* text);
    // The newest queued text, null when the queue is empty.
    const char16_t* GetLastQueued() const;

    // Template entries (last first), then history entries (oldest first,
    // each text once, the newest MaxCount, `excluded` left out). False when
    // the history file could not be read; its entries are missing then.
    bool ReadList(tnstrW_vec& list, const char16_t* excluded, int* templateCount);
    // The template file's full path; `exists` (may be null) whether it is there.
    __tnstrW TemplateFileName(bool* exists);

    TClipHistoryFile& File() { return file_object_; }

private:
    TClipHistoryFile file_object_;
};

// Expands the fields "&g(prompt,default)" of a template: `ask` gets each
// field's prompt and default (backslash escapes kept in both) and answers
// false to cancel, which makes the result empty. A field without its ")"
// is plain text.
std::u16string ExpandClipTemplateText(
    const std::u16string& text, const std::function<bool(const std::u16string& prompt, std::u16string* value)>& ask);

// A history entry as a word to register: leading characters up to U+0020
// skipped, the word up to the first control character or two blanks, the
// translation after the blanks and controls that follow; the whole text
// is the word when there is no such end or the word would be empty.
void SplitClipRegisterText(const std::u16string& text, std::u16string* word, std::u16string* translation);

// The process-wide settings (GUI thread).
TClipHistorySettings& ClipHistorySettings();
// False once, clearing the flag, after SkipNextClipHistory; otherwise Enabled.
bool IsClipHistoryEnabled();
void SkipNextClipHistory();
// ClipHistory\SaveFile (default on): whether new texts are added at all.
bool ClipHistorySaveFileOn();

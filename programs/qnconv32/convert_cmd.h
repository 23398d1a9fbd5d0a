// The console hooks of the converter front end:
//
//   TUtyConvertCmd  opens the source and creates the target from the names
//                   and formats of the command line; prints messages and
//                   error lines.
//   QnconvCmd       the driver: copies the entries, prints the progress
//                   line at most every 500 ms, the error line of a failed
//                   side and, for a native target, the summary line; writes
//                   the dictionary id into a new native dictionary.
//   TUtyDicViewCmd  the view: refuses every question.
//
// A target whose buffered text cannot be written out when it is flushed or
// closed fails the conversion like a failed write.
//
// The target is written beside the file it replaces and renamed over it
// once the conversion succeeded (FileReplacement): a failed or interrupted
// conversion leaves the old file, or no file, never a part of the new one.
// A native dictionary that replaces another carries its update count on.
//
// Ownership: the front end lives for one conversion on the caller's stack;
// the driver does not own the two format objects. Threads: one, except
// that the driver reads a text source ahead on a thread of its own during
// Run (ReadAheadSource), which has stopped when Run returns.
#pragma once

#include <cstdint>

#include "conversion/file_replacement.h"
#include "conversion/uty_convert.h"

// The console's error line for an error number or a message id, with an
// optional text (a file path) for the message's placeholder; the text of
// that line without its line feed.
void ShowConsoleError(int64_t code, const char16_t* text);
__tnstrW ConsoleErrorText(int64_t code, const char16_t* text);

class TUtyDicViewCmd : public TUtyDicView {
public:
    int CreateNewDictionary(const char16_t*) override;
    int MessageDialog(const char16_t*, int) override;
    void ErrorMessage(const char16_t*) override;
    int SelectWord(const char16_t*) override;
    int SelectJapa(const char16_t*, const Japa&, const Japa&) override;
    __tnstrW GetFLinkCPath() override;
};

class QnconvCmd : public IQnconv {
public:
    QnconvCmd(Dictionary* source, Dictionary* target, const char16_t* dictionary_id)
        : source_(source), target_(target), dictionary_id_(dictionary_id) {}
    void Begin(const char16_t* target_name) override { target_name_ = target_name; }
    bool Run(bool stop_at_non_ascii, const char16_t* log_path, const char16_t* source_name) override;
    void Finish() override;
    bool Progress() override;
    void End() override {}

    bool close_failed = false;

private:
    Dictionary* source_;
    Dictionary* target_;
    // What entries are taken from: the source, or its read-ahead during Run.
    Dictionary* reading_ = source_;
    __tnstrW dictionary_id_;
    __tnstrW source_name_;
    __tnstrW target_name_;
    int check_step_ = 10;
    int report_interval_ = 500;
    int64_t last_report_ = 0;
    bool fast_mode_ = false;
    int count_ = 0;
    int total_ = 0;
    int new_ = 0;
    int modified_ = 0;
    int rejected_ = 0;
};

class TUtyConvertCmd : public TUtyConvertBase {
public:
    explicit TUtyConvertCmd(const char16_t* dictionary_id) : dictionary_id_(dictionary_id) {}
    void CommitSettings() override {}
    IQnconv* CreateDriver(void* owner, Dictionary* source, Dictionary* target) override;
    bool PrepareFiles(DicPair& pair, bool flag, int source_format, int target_format, ConvertParam& param) override;
    // Puts the written target in place of the file it replaces.
    void Converted(bool flag, const char16_t* target) override;
    void ShowMessage(const char16_t* text, const char16_t*, int) override;
    void ShowError(int64_t code, const char16_t* text) override { ShowConsoleError(code, text); }
    Dictionary* OpenSide(int format, bool for_writing, const char16_t* path);
    // True when the conversion's target is in place: written, closed
    // cleanly and renamed over the file it replaces.
    bool TargetInPlace() const { return in_place_; }
    void NoteCloseFailed() { close_failed_ = true; }

    __tnstrW source_path;
    __tnstrW target_path;
    int source_text_code = 0;
    int target_text_code = 0;
    uint32_t language_id = 0;

private:
    __tnstrW dictionary_id_;
    bool close_failed_ = false;
    bool in_place_ = false;
    FileReplacement replacement_;
};

// TEditFileHelper: the helper of any edit control (one-line edit, memo or
// rich edit) with the word, search and look-up operations and the loading
// of text files. TGetSentenceEditControl is the sentence collector's line
// source over such a helper.
//
// Word characters are the language processors' (IsWordChar). The file
// state - the text-file code and byte-order mark that a save uses - starts
// as code 0 without a mark, becomes the settings' defaults
// (Common\TextFileCode, Common\TextFileBOM) when the control is cleared,
// and is taken from the file a text load read.
//
// Threads: the GUI thread. The progress receiver is the caller's.
#pragma once

#include <cstdint>

#include "editing/ui/edit_helper.h"
#include "foundation/strings.h"
#include "langproc/get_sentence.h"

class TLangProcGroup;
class TTextMatcher;

// Told while a text file loads: once when reading starts, then the length
// of each line read.
class TLoadProgress {
public:
    virtual ~TLoadProgress() = default;
    virtual void ReadStart() = 0;
    virtual void LineRead(int length) = 0;
};

class TEditFileHelper : public TEditHelper<QWidget> {
public:
    explicit TEditFileHelper(QWidget* control) : TEditHelper<QWidget>(control) {}

    // Also resets the code and mark to the settings' defaults.
    void Clear() override;

    // The line (-1: the selection start's) and up to `extra_lines` lines
    // after it that the control has, joined by LF. Answers the first line's
    // number; -1 when there is no such line, or when `need_char` is set and
    // the first line has no character at `index`.
    int GetLineText(int line, __tnstrW& text, int extra_lines, bool need_char, int index);
    // Moves to (with `select`: selects) the next word after the caret's;
    // inside a word that is the following word. Nothing changes when no
    // word follows.
    void NextWord(bool select);
    // Moves to (selects) the last word that starts at or before the caret,
    // on earlier lines when this one has none; a word starting exactly at
    // the caret is taken. False before the first line.
    bool PrevWord(bool select);
    // On the caret's line: from the caret over what is no word character,
    // then selects to the end of the word found there.
    void SelectWordAtCaret();
    // Looks for the search from `position` on, line by line (on the first
    // line from the position's column), and selects the match: 1 found, 0
    // not found, -1 out of memory.
    int FindText(TTextMatcher& search, int position);
    // The text at the caret for a look-up. `parameter`: low 16 bits the
    // word limit, high 16 bits the lines read after the caret's (0: one when
    // flags bit 0 is set, else none). Flags: bit 0 extends the range over
    // further words; bit 1 starts at the caret instead of the line start;
    // bit 2 skips CR and LF there. With a selection: the selected text,
    // word offset 0, length -1. Otherwise the processor's word range: the
    // text from the context start to the range's end, the word's offset in
    // it, the caret's offset from the word's start and the text's length.
    // False without the group's processor or a word.
    bool GetCaretWord(__tnstrW& text, uint32_t parameter, unsigned flags, int* word_offset, int* caret_offset,
                      TLangProcGroup* group, int* length);
    // The sentence around the caret, across lines, and the caret's offset in
    // it (moved to the start of the word under the caret).
    bool GetSentenceAtCaret(__tnstrW& sentence, int* position, TLangProcGroup* group);
    // Loads a text file into the control, each line followed by a line
    // break, in one step once the whole file has been read (the progress
    // receiver hears of every line as it is read; the undo history starts
    // at the loaded text); then selects `length` units from `column` of
    // `line` (line -1: the start). Errors: 2 the file cannot be opened, 4 it
    // could not be read to its end, 5 out of memory (the control is then
    // left empty).
    bool LoadTextFile(const char16_t* path, int* error, int line, int column, int length);

    // The text-file code of a save (0 UTF-16LE, 1 ANSI, 1201 UTF-16BE,
    // 65001 UTF-8) and whether it writes a byte-order mark.
    int Code() const { return code_; }
    void SetCode(int code) { code_ = code; }
    bool Bom() const { return bom_; }
    void SetBom(bool bom) { bom_ = bom; }
    void SetProgress(TLoadProgress* progress) { progress_ = progress; }

protected:
    int code_ = 0;
    bool bom_ = false;
    TLoadProgress* progress_ = nullptr;
};

// The sentence collector's line source over an edit helper: line -1 is the
// selection start's line, and `position` counts from that line's start.
class TGetSentenceEditControl : public TGetSentence {
public:
    TGetSentenceEditControl(TLangProc* proc, __tnstrW* output, int position, TEditFileHelper* helper)
        : TGetSentence(proc, output, position), helper_(helper) {}
    int GetLine(int index, std::u16string& line) override;

private:
    TEditFileHelper* helper_;
};

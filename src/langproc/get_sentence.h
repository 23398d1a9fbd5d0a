// TGetSentence: collects the sentence around a character position from a
// line source, across line breaks, with the processor's sentence-end
// scanner; a blank line (no word character) ends a paragraph.
// TGetSentenceBuffer is the line source over a text whose lines are
// separated by LF.
//
// Ownership: the processor, the output string and the buffer text belong to
// the caller and must outlive the collector (it lives on the caller's stack
// for one collection); the buffer text must not change meanwhile.
// Threads: one collector per thread.
#pragma once

#include <string>
#include <vector>

#include "foundation/strings.h"

class TLangProc;

class TGetSentence {
public:
    // `position`: the character position within the current line.
    TGetSentence(TLangProc* proc, __tnstrW* output, int position) : position(position), proc_(proc), output_(output) {}
    virtual ~TGetSentence() = default;

    // Line `index` (-1: the current line) into `line`; answers the index of
    // the line delivered, or -1 when there is none.
    virtual int GetLine(int index, std::u16string& line) = 0;

    // Fills the output with the sentence and `position` with the position
    // inside it; false (output untouched) when the current line is missing,
    // the position is not inside it, or no sentence text remains.
    bool GetSentence();

    int position;

protected:
    TLangProc* proc_;
    __tnstrW* output_;
};

class TGetSentenceBuffer : public TGetSentence {
public:
    // `position` counts from the start of `text`; GetLine(-1) makes it count
    // from the start of the line that holds it.
    TGetSentenceBuffer(TLangProc* proc, __tnstrW* output, const char16_t* text, int position)
        : TGetSentence(proc, output, position), text_(text ? text : u"") {}

    int GetLine(int index, std::u16string& line) override;

private:
    const char16_t* text_;
    std::vector<size_t> starts_;  // line starts, found at the first GetLine
    size_t length_ = 0;
};

// The text positions of a pop-up search: skipping words and the blanks
// between them (the word characters of langproc/word_char.h), where the
// word launcher starts, where a pop-up is placed against the window it
// belongs to, the position state that next/previous word steps over, and
// the bounded reader of text-file links.
//
// Threads: any (no shared state).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/strings.h"

// Offsets past the word characters / the other characters from `pos`.
int SkipWordChars(const std::u16string& text, int pos);
int SkipNonWordChars(const std::u16string& text, int pos);
// Word launcher: the offset behind the leading word and the blanks after
// it; -1 when that reaches the end (the whole text is then searched alone).
int LaunchWordStart(const std::u16string& text);

struct PopupRect {
    int left = 0, top = 0, right = 0, bottom = 0;
};
// The pointer plus 8 pixels right and down; with a window rectangle, a
// point right of it is moved to its right edge and one below it to its
// bottom edge (a point left of or above it stays).
void PlaceLaunchPoint(int cursor_x, int cursor_y, const PopupRect* window, int* x, int* y);

// The position state of one search over its text.
class TPopupPositionState {
public:
    // `whole` is the context (or the text), `start` the search start in it.
    void Set(const std::u16string& whole, int start);
    bool IsSet() const { return set_; }
    const std::u16string& Whole() const { return whole_; }
    int Start() const { return start_; }
    int Current() const { return current_; }
    // The text from the current position on.
    std::u16string TextAtCurrent() const { return whole_.substr(current_); }
    // Notes the current offset when the history index stands at its end.
    void NoteCurrent();
    // Next word: the stored offset when the history has one, else past the
    // word's `length` and the non-word characters after it. False (nothing
    // changes) when no next word is known and none follows.
    bool Next(int length);
    // Previous word; false at the first.
    bool Previous();
    size_t HistoryIndex() const { return index_; }

private:
    std::u16string whole_;
    int start_ = 0;
    int current_ = 0;
    std::vector<uint32_t> history_;  // offsets from start_
    size_t index_ = 0;
    bool set_ = false;
};

// A text-file link "file|line": up to `max_lines` lines after the first
// `skip` lines, each cut to `max_chars` units, each but the last one read
// followed by CR LF when `max_lines` were read, and by CR LF also after the
// last when the file ended earlier. False when the file cannot be opened
// or has fewer lines than are skipped. `skip` outside 0..1,000,000 counts
// as nothing to read.
bool ReadTextFileLines(const char16_t* path, int skip, __tnstrW& out, int max_lines = 20, int max_chars = 4096);

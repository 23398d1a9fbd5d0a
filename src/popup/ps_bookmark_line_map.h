// PSBookmarkLineMap: converts between the two ways the Popup Search Window
// counts text positions. Stored positions (bookmarks, remembered caret
// positions, positions handed to the window, "file|L,C" contexts) count a
// paragraph break as one character; editor positions are what the editor
// control counts, a break being `separator` characters. The map holds the
// start of every paragraph after the first in both counts.
//
// Ownership: a member of one editor frame, rebuilt from the editor's
// paragraphs whenever its text changed. Threads: GUI thread only.
// Invariants: stored_ and editor_ have one entry per added paragraph and
// both ascend.
#pragma once

#include <cstddef>
#include <vector>

class ILinePosMap {
public:
    virtual ~ILinePosMap() = default;
    virtual void Add(int length, int separator) = 0;
    virtual void Clear() = 0;
};

class PSBookmarkLineMap : public ILinePosMap {
public:
    // One paragraph of `length` characters followed by its break.
    void Add(int length, int separator) override;
    void Clear() override;
    void Reserve(size_t paragraphs);

    int StoredToEditor(int position) const { return Convert(position, stored_, editor_); }
    int EditorToStored(int position) const { return Convert(position, editor_, stored_); }
    // The 0-based paragraph of an editor position and the offset in it.
    void ParagraphOf(int editor_position, int* paragraph, int* offset) const;
    // The editor position where paragraph `line` starts: 0 for line 0 or
    // an empty map, the last start for a line past the end.
    int ParagraphStart(int line) const;
    bool Empty() const { return editor_.empty(); }

private:
    static int Convert(int position, const std::vector<int>& from, const std::vector<int>& to);
    int stored_total_ = 0;
    int editor_total_ = 0;
    std::vector<int> stored_;
    std::vector<int> editor_;
};

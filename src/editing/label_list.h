// The user's labels: short texts kept in the label file as a tree of lists
// (labels, separators "-", column breaks "|" and named sub-lists), each list
// with its own decoration strings and comment option. ListArray is one list,
// ListItem one entry of it; ReadLabelFile and WriteLabelFile convert between
// the tree and the file's lines (docs/label-file.md); SaveLabelFile writes
// the whole file in one step that never leaves half a file behind.
// GetLabelText walks the tree as the label menu numbers its commands.
//
// Ownership: a list owns its items, an item its sub-list; `parent` is not
// owned.
// Threads: none of their own; one thread at a time.
// Invariants: a list read from a file holds at most kLabelListLimit entries;
// every sub-list's parent is the list that holds its item.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class TIFile;
class ListArray;

inline constexpr int kLabelListLimit = 200;

struct ListItem {
    std::u16string text;             // the label, or the sub-list's title
    std::unique_ptr<ListArray> sub;  // null for a plain label
};

class ListArray {
public:
    explicit ListArray(ListArray* parent = nullptr) : parent(parent) {}
    ListArray(const ListArray&) = delete;
    ListArray& operator=(const ListArray&) = delete;

    int Count() const { return static_cast<int>(items.size()); }
    ListItem& Item(int i) { return *items[static_cast<size_t>(i)]; }
    const ListItem& Item(int i) const { return *items[static_cast<size_t>(i)]; }
    ListItem& AddLabel(std::u16string text);
    // A new empty sub-list under `title`; answers it.
    ListArray& AddSubList(std::u16string title);

    ListArray* parent;
    bool decorate = false;  // put left and right around an inserted label
    std::u16string left;
    std::u16string right;
    bool comment = false;   // an inserted label ends before its first ';'
    std::vector<std::unique_ptr<ListItem>> items;
};

// Reads lines into `list` until the end of the file or the list's
// ";EndChild". Entries beyond the limit are dropped (a sub-list that does
// not fit is passed over through its own ";EndChild", so the rest of the
// file stays in its place); answers true when anything was dropped.
bool ReadLabelFile(TIFile& file, ListArray* list);
// Reads the file at `path` into `list`; false (list untouched) when it
// cannot be opened.
bool LoadLabelFile(const char16_t* path, ListArray* list);

// The written lines of `list` and its sub-lists, each ended by CR LF.
std::u16string WriteLabelFile(const ListArray& list);
// Writes FF FE and WriteLabelFile's text as UTF-16LE to a new file beside
// `path` and renames it over `path`: the old file stays whole until the new
// one is complete. Answers 0 or the errno of the step that failed (the
// temporary file is then removed).
int SaveLabelFile(const char16_t* path, const ListArray& list);

// The text inserting a label of `list` gives: the part before the first
// ';' with the comment option, between left and right with decoration.
std::u16string LabelInsertText(const ListArray& list, const std::u16string& label);

// Walks the labels depth-first as the menu numbers them ("-" and "|" and
// sub-list titles take no number), counting from *counter; when the label
// numbered `wanted` is reached, answers true with its insertion text, the
// list that holds it and its index there. *counter ends after the last
// number given.
bool GetLabelText(std::u16string* out, const ListArray& list, int wanted, int* counter,
                  const ListArray** out_list = nullptr, int* out_index = nullptr);

// Whether an entry's text makes a separator or a column break.
inline bool IsLabelSeparator(const std::u16string& t) { return t == u"-"; }
inline bool IsLabelColumnBreak(const std::u16string& t) { return t == u"|"; }

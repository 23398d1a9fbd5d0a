// The word bookmarks: a tree of words, each with a time, a flags word (bit
// 0x20 the memory mark) and a comment, kept in one text file ("Bookmark.txt"
// by default) and held in memory by the program's one TBookmarkMan. Unless
// Common\OldMem is on, the memory mark every word list shows comes from
// here: the manager is the groups' TBookmarkFinder.
//
// The file (docs/history-files.md): one item per line in pre-order, a TAB
// per level of depth, then word (U+0001 for an empty word), TAB, UTC time
// "YYYYMMDDhhmmss" or "0", TAB, flags in decimal, TAB, comment. It is
// written whole through a scratch file renamed over the old one; a failed
// save keeps the old file, the modified flag and the changes. Adds and mark
// changes made since the last save are replayed on a tree read again after
// another program changed the file, so a reload never drops them. The
// reader builds the tree without recursion and opens at most kMaxDepth
// levels (deeper lines join the deepest).
//
// While the bookmark dialog is shown it holds the tree and installs a
// TBookmarkUI: SetBookmark, Add and Find go to it, Contains syncs it first.
//
// Ownership: items own their children; the manager owns its root, its
// pending changes and an override still installed when it is destroyed.
// Threads: GUI thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/flex_array.h"
#include "foundation/string_list.h"
#include "foundation/strings.h"
#include "groups/bookmark_marks.h"

class TWordHistory;
class TBookmarkItems;

inline constexpr int32_t kBookmarkMark = 0x20;

class TBookmarkItem {
public:
    TBookmarkItem() = default;
    TBookmarkItem(const char16_t* word, int64_t time, int32_t flags, const char16_t* comment)
        : word(word), time(time), flags(flags), comment(comment) {}
    ~TBookmarkItem();
    TBookmarkItem(const TBookmarkItem&) = delete;
    TBookmarkItem& operator=(const TBookmarkItem&) = delete;

    // The children array, created empty when missing.
    static TBookmarkItems* EnsureChildren(TBookmarkItem* item);
    // A copy of the four fields, without children.
    TBookmarkItem* CopyFields() const { return new TBookmarkItem(word.c_str(), time, flags, comment.c_str()); }
    bool marked() const { return (flags & kBookmarkMark) != 0; }

    __tnstrW word;
    int64_t time = 0;  // seconds since 1970 UTC; 0 none
    int32_t flags = 0;
    __tnstrW comment;
    TBookmarkItems* children = nullptr;
};

class TBookmarkItems : public FlexObjectArray<TBookmarkItem> {
public:
    TBookmarkItems() : FlexObjectArray<TBookmarkItem>(16, true) {}
};

class TBookmarkUI {
public:
    virtual ~TBookmarkUI() = default;
    virtual void SetBookmark(const char16_t* word, bool on) = 0;
    virtual TBookmarkItem* Add(const char16_t* word, bool mark) = 0;
    virtual bool Find(const char16_t* word) = 0;
    virtual void Sync() = 0;
};

class TBookmarkMan : public TBookmarkFinder {
public:
    static constexpr int kMaxDepth = 256;

    // The program's manager installs itself as the groups' finder.
    explicit TBookmarkMan(bool install_as_finder = false);
    ~TBookmarkMan() override;
    TBookmarkMan(const TBookmarkMan&) = delete;
    TBookmarkMan& operator=(const TBookmarkMan&) = delete;

    // A name without a folder part goes into the working folder.
    void SetFileName(const char16_t* path);
    __tnstrW GetFileName() const { return file_name_; }
    bool IsFileChanged();
    bool Load();
    // 1 on success, 0 on failure (nothing lost: old file, flag, changes).
    int Save();
    int SaveIfModified();
    TBookmarkItem* Add(const char16_t* word, bool mark);
    void SetBookmark(const char16_t* word, bool on);
    bool Find(const char16_t* word) override;
    bool Contains(const char16_t* word);
    void GetWords(tnstrW_vec& list, bool only_marked);
    void CollectBookmarkWords(TWordHistory& list, bool sorted_add, bool reverse);

    // The top-level items (null: no tree).
    TBookmarkItems* tree() const { return root_.children; }
    TBookmarkItem& root() { return root_; }
    // Hands the tree out (the manager holds none afterwards) / takes one.
    TBookmarkItems* DetachTree();
    void AttachTree(TBookmarkItems* items);
    bool modified() const { return modified_; }
    void SetModified(bool on) { modified_ = on; }
    // The changes made since the last save.
    size_t pending_count() const { return pending_.size(); }

    // Installs (or, with null, removes) the dialog's override; the manager
    // deletes the one it replaces.
    void SetUI(TBookmarkUI* ui);
    TBookmarkUI* GetUI() const { return ui_; }

private:
    struct Pending {
        enum Kind { kAdd, kMark } kind;
        std::unique_ptr<TBookmarkItem> item;  // kAdd
        __tnstrW word;                        // kMark
        bool on = false;
    };
    void Replay();
    int SetMarks(const char16_t* word, bool on);

    __tnstrW file_name_;
    TBookmarkUI* ui_ = nullptr;
    int64_t last_write_ = -1;
    TBookmarkItem root_;
    bool modified_ = false;
    bool read_empty_ = false;  // the last read found no item, and nothing changed since
    std::vector<Pending> pending_;
    bool finder_ = false;
};

// The program's bookmark manager.
TBookmarkMan& BookmarkMan();

// One line of the file: its depth and item fields; false for a line that
// gives no item (empty, or only TABs).
bool ParseBookmarkLine(const char16_t* line, int* depth, TBookmarkItem* item);
__tnstrW MakeBookmarkLine(const TBookmarkItem& item, int depth);
// Reads a file into the root's children (a missing file: none, success).
bool ReadBookmarkFile(const char16_t* path, TBookmarkItem& root);
// Writes the tree (null: no item) through a scratch file; false on failure.
bool WriteBookmarkFile(const char16_t* path, const TBookmarkItems* tree);

// The main window's first idle step: names the program's bookmark file
// from Bookmark\BookmarkName (default "Bookmark.txt").
void NameBookmarkFile();

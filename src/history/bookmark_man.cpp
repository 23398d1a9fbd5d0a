/*
 * Keeps a tree of words with time, flags and comment in a tab-indented text file. The tree hangs
 * from root_ and is read by Load when it is missing or the file's time has changed. Add and
 * SetBookmark also record their changes in pending_, which Replay applies again after a read, so a
 * reload does not lose them; a successful Save empties that list. An attached ui_ takes over
 * adding, marking and finding. read_empty_ tells a file read without items from a tree not read
 * yet.
 */
#include "history/bookmark_man.h"

#include <unordered_set>

#include "foundation/logs.h"
#include "foundation/path_utils.h"
#include "foundation/text_ifile.h"
#include "foundation/time_format.h"
#include "foundation/time_utils.h"
#include "history/history_file.h"
#include "history/word_history.h"
#include "settings/qn_profile.h"

namespace {

// Visits every item of a tree in pre-order with its depth, without
// recursion: fn(item, depth).
template <typename Fn>
void WalkPreOrder(const TBookmarkItems* top, Fn fn) {
    // One open list and the index of its next item. The depth handed to fn is the number of open
    // lists less one, so top items get 0.
    struct Frame {
        const TBookmarkItems* items;
        int next;
    };
    std::vector<Frame> stack;
    if (top) stack.push_back({top, 0});
    while (!stack.empty()) {
        Frame& f = stack.back();
        if (f.next >= f.items->Count()) {
            stack.pop_back();
            continue;
        }
        // The index moves on before the children are pushed, so the walk resumes at the next
        // sibling. The push may move the stack's memory, and f must not be used after it. fn must
        // not remove items or lists, because the stack points at them.
        TBookmarkItem* item = f.items->Item(f.next++);
        if (!item) continue;
        fn(item, static_cast<int>(stack.size()) - 1);
        if (item->children && item->children->Count() > 0) stack.push_back({item->children, 0});
    }
}

// A word or comment cannot carry the file's separators.
std::u16string FieldText(const char16_t* text) {
    // Each tab or line break becomes one blank, so "a", tab, "b" is stored as "a b" and the
    // original character is not restored on reading.
    std::u16string out = text ? text : u"";
    for (char16_t& c : out)
        if (c == u'\t' || c == u'\r' || c == u'\n') c = u' ';
    return out;
}

int32_t ParseFlags(std::u16string_view piece) {
    size_t i = 0;
    bool negative = false;
    if (i < piece.size() && (piece[i] == u'-' || piece[i] == u'+')) negative = piece[i++] == u'-';
    int64_t value = 0;
    for (; i < piece.size() && piece[i] >= u'0' && piece[i] <= u'9'; ++i) {
        value = value * 10 + (piece[i] - u'0');
        // Clamping at each digit keeps the sum far from overflow however long the number is.
        // "3000000000" ends as 2147483647 and "-3000000000" as -2147483648. Reading stops at the
        // first other character: "12x" gives 12, an empty piece 0.
        if (value > 0x80000000LL) value = 0x80000000LL;
    }
    if (negative) value = -value;
    if (value > INT32_MAX) value = INT32_MAX;
    return static_cast<int32_t>(value);
}

}  // namespace

TBookmarkItem::~TBookmarkItem() { delete children; }

// The new list belongs to the item, whose destructor deletes it.
TBookmarkItems* TBookmarkItem::EnsureChildren(TBookmarkItem* item) {
    if (!item->children) item->children = new TBookmarkItems;
    return item->children;
}

// --- The file ----------------------------------------------------------------

bool ParseBookmarkLine(const char16_t* line, int* depth, TBookmarkItem* item) {
    std::u16string_view text(line ? line : u"");
    size_t tabs = 0;
    while (tabs < text.size() && text[tabs] == u'\t') ++tabs;
    // An empty line or one of tabs alone is no item; depth and item are left untouched.
    if (tabs == text.size()) return false;
    *depth = static_cast<int>(std::min<size_t>(tabs, INT32_MAX));
    std::u16string_view rest = text.substr(tabs);
    std::u16string_view pieces[4];
    int n = 0;
    size_t start = 0;
    // Splits into word, time, flags and comment; text after a fourth tab is dropped. A line ending
    // in a tab after its flags yields three pieces, which is how an empty comment comes back.
    while (n < 4) {
        size_t tab = rest.find(u'\t', start);
        if (tab == std::u16string_view::npos) {
            if (start < rest.size() || n == 0) pieces[n++] = rest.substr(start);
            break;
        }
        pieces[n++] = rest.substr(start, tab - start);
        start = tab + 1;
    }
    item->word.Clear();
    // A lone \x01 stands for an empty word. Without it the tab after the word would be counted as
    // one more level of depth.
    if (!(pieces[0].size() == 1 && pieces[0][0] == u'\x01')) item->word.tnstrAssign(pieces[0].data(), pieces[0].size());
    item->time = 0;
    // A stamp shorter than 8 characters leaves the time at 0, while one that is long enough but
    // cannot be parsed gives the present time.
    if (n > 1 && pieces[1].size() >= 8) {
        __tnstrW stamp;
        stamp.tnstrAssign(pieces[1].data(), pieces[1].size());
        int64_t t = ParseTimeStamp(stamp.c_str());
        item->time = t < 0 ? GetUnixTime64(nullptr) : t;
    }
    item->flags = n > 2 ? ParseFlags(pieces[2]) : 0;
    item->comment.Clear();
    if (n > 3) item->comment.tnstrAssign(pieces[3].data(), pieces[3].size());
    return true;
}

__tnstrW MakeBookmarkLine(const TBookmarkItem& item, int depth) {
    // The depth must not be negative, as it becomes an unsigned count. An item "cat" of depth 1
    // with flags 1 is written as tab, cat, tab, time, tab, 1, tab, comment, which
    // ParseBookmarkLine takes apart again.
    std::u16string line(static_cast<size_t>(depth), u'\t');
    line += item.word.IsEmpty() ? std::u16string(u"\x01") : FieldText(item.word.c_str());
    line += u'\t';
    line += FormatTimeStamp14(item.time).c_str();
    line += u'\t';
    line += __tnstrW(static_cast<int>(item.flags)).c_str();
    line += u'\t';
    line += FieldText(item.comment.c_str());
    return __tnstrW(line.c_str());
}

bool ReadBookmarkFile(const char16_t* path, TBookmarkItem& root) {
    // The old tree goes first, so after a failed read there is no tree at all. A missing file is a
    // success without items.
    delete root.children;
    root.children = nullptr;
    if (!FileExists(path)) return true;
    TIFile in;
    if (in.Open(path, 0) != 0) return false;
    struct Level {
        int depth;
        TBookmarkItems* items;
    };
    auto* top = new TBookmarkItems;
    std::vector<Level> levels{{0, top}};
    std::u16string line;
    while (in.ReadLine(line) >= 0) {
        auto item = std::make_unique<TBookmarkItem>();
        int depth = 0;
        if (!ParseBookmarkLine(line.c_str(), &depth, item.get())) continue;
        // A shallower line closes levels and joins the first one not deeper
        // than itself; a deeper line opens a level under the last item.
        bool closed = false;
        // For lines of depth 0, 2 and 1, the second opens a level of depth 2 under the first. The
        // third closes that level and joins the top list; without the closed flag it would be hung
        // under the first line again.
        while (levels.size() > 1 && levels.back().depth > depth) {
            levels.pop_back();
            closed = true;
        }
        Level& current = levels.back();
        if (!closed && depth > current.depth) {
            if (current.items->Count() == 0) continue;  // nothing above it to hang from
            // At the depth limit no further level is opened, and the item joins the deepest list
            // instead of being lost.
            if (static_cast<int>(levels.size()) <= TBookmarkMan::kMaxDepth) {
                TBookmarkItem* parent = current.items->Last();
                levels.push_back({depth, TBookmarkItem::EnsureChildren(parent)});
            }
        }
        // Ownership passes to the list only here, so lines skipped above free their item by
        // themselves.
        levels.back().items->Add(item.release());
    }
    bool ok = !in.ReadFailed();
    // The new tree is attached only after the whole file was read. An empty one is deleted, so
    // root.children is either null or has items after this function.
    if (ok && top->Count() > 0) root.children = top;
    else delete top;
    return ok;
}

bool WriteBookmarkFile(const char16_t* path, const TBookmarkItems* tree) {
    THistoryRewrite rewrite;
    if (!rewrite.Begin(path)) return false;
    bool ok = true;
    WalkPreOrder(tree, [&](const TBookmarkItem* item, int depth) {
        // After the first failed line the walk still runs to its end but writes nothing more, and
        // the rewrite is abandoned.
        if (ok) ok = rewrite.file().WriteLine(MakeBookmarkLine(*item, depth).c_str()) >= 0;
    });
    if (!ok) {
        rewrite.Abandon();
        return false;
    }
    return rewrite.Commit(false);
}

// --- The manager -------------------------------------------------------------

TBookmarkMan::TBookmarkMan(bool install_as_finder) : finder_(install_as_finder) {
    if (finder_) SetBookmarkFinder(this);
}

TBookmarkMan::~TBookmarkMan() {
    if (finder_) {
        // The finder is taken out to see who it is; if another one was installed since, it is put
        // back.
        TBookmarkFinder* previous = SetBookmarkFinder(nullptr);
        if (previous != this) SetBookmarkFinder(previous);
    }
    delete ui_;
}

void TBookmarkMan::SetFileName(const char16_t* path) {
    __tnstrW name(path ? path : u"");
    // A name without slash, backslash or colon is looked up among the setting files; anything else
    // is used as given.
    bool bare = name.view().find_first_of(u"/\\:") == std::u16string_view::npos;
    file_name_ = bare && !name.IsEmpty() ? AppProfile().FindSettingFile(name.c_str(), true) : name;
    if (!file_name_.IsEmpty()) RemoveLeftoverRewrites(file_name_.c_str());
    // -1 means no known write time, which makes IsFileChanged answer true and the next Load read
    // the new file.
    last_write_ = -1;
    read_empty_ = false;
}

bool TBookmarkMan::IsFileChanged() {
    if (last_write_ == -1) return true;
    return GetFileLastWriteTime(file_name_.c_str()) != last_write_;
}

bool TBookmarkMan::Load() {
    if (root_.children || read_empty_) {
        if (!IsFileChanged()) return true;
        if (root_.children) TraceLogPrintf("reload bookmark");
    }
    read_empty_ = false;
    // Taken before reading, so a write that happens during the read shows as a change at the next
    // Load.
    int64_t time = GetFileLastWriteTime(file_name_.c_str());
    if (!ReadBookmarkFile(file_name_.c_str(), root_)) {
        last_write_ = -1;
        return false;
    }
    last_write_ = time;
    Replay();
    read_empty_ = !root_.children;
    return true;
}

void TBookmarkMan::Replay() {
    // The recorded order matters: adding "cat" and then clearing its mark must end unmarked. Adds
    // go in as copies because a further reload needs the records again, and a mark reaches all
    // items whose word compares equal.
    for (const Pending& p : pending_) {
        if (p.kind == Pending::kAdd) {
            TBookmarkItem::EnsureChildren(&root_)->Add(p.item->CopyFields());
        } else if (root_.children) {
            WalkPreOrder(root_.children, [&](TBookmarkItem* item, int) {
                if (CompareUnitsW(item->word.c_str(), p.word.c_str()) != 0) return;
                item->flags = p.on ? (item->flags | kBookmarkMark) : (item->flags & ~kBookmarkMark);
            });
        }
    }
}

int TBookmarkMan::Save() {
    if (!WriteBookmarkFile(file_name_.c_str(), root_.children)) {
        // Forgetting the time makes the next Load read the file again and replay the changes,
        // which stay in pending_.
        last_write_ = -1;
        return 0;
    }
    last_write_ = GetFileLastWriteTime(file_name_.c_str());
    modified_ = false;
    pending_.clear();
    read_empty_ = !root_.children;
    return 1;
}

int TBookmarkMan::SaveIfModified() {
    if (!modified_) return 0;
    // Save writes only the tree. Words added while there was none exist just in pending_, and Load
    // merges them with the file first; if it fails nothing is written. 0 means nothing to save or
    // a failure.
    if (!root_.children && !Load()) return 0;
    return Save();
}

TBookmarkItem* TBookmarkMan::Add(const char16_t* word, bool mark) {
    if (ui_) return ui_->Add(word, mark);
    auto* item = new TBookmarkItem(word, GetUnixTime64(nullptr), mark ? kBookmarkMark : 0, u"");
    Pending p{Pending::kAdd, std::unique_ptr<TBookmarkItem>(item->CopyFields()), __tnstrW(), false};
    pending_.push_back(std::move(p));
    if (root_.children) {
        root_.children->Add(item);
    } else {
        // No tree: the item lives in the pending list until the next read.
        delete item;
        // The returned item belongs to the pending record in this case and is gone once Save
        // clears the list; otherwise it belongs to the tree and lasts until the tree is replaced.
        item = pending_.back().item.get();
    }
    // Otherwise Load could return early for an unchanged empty file, and the new word would never
    // reach the tree.
    read_empty_ = false;
    modified_ = true;
    return item;
}

int TBookmarkMan::SetMarks(const char16_t* word, bool on) {
    int found = 0;
    // Words may occur more than once, at any depth. Items already in the wanted state are counted
    // too, so 0 means the word is absent.
    WalkPreOrder(root_.children, [&](TBookmarkItem* item, int) {
        if (CompareUnitsW(item->word.c_str(), word) != 0) return;
        item->flags = on ? (item->flags | kBookmarkMark) : (item->flags & ~kBookmarkMark);
        ++found;
    });
    return found;
}

void TBookmarkMan::SetBookmark(const char16_t* word, bool on) {
    if (ui_) {
        ui_->SetBookmark(word, on);
        return;
    }
    Load();
    if (SetMarks(word, on) == 0) {
        // Add makes its own pending record, so this path returns before the mark is recorded.
        // Clearing the mark of an absent word changes nothing.
        if (on) Add(word, true);
        return;
    }
    pending_.push_back(Pending{Pending::kMark, nullptr, __tnstrW(word), on});
    modified_ = true;
}

bool TBookmarkMan::Find(const char16_t* word) {
    if (ui_) return ui_->Find(word);
    Load();
    bool found = false;
    WalkPreOrder(root_.children, [&](TBookmarkItem* item, int) {
        if (!found && item->marked() && CompareUnitsW(item->word.c_str(), word) == 0) found = true;
    });
    return found;
}

bool TBookmarkMan::Contains(const char16_t* word) {
    // Unlike Find, the search is done here even with a UI attached, and unmarked items count.
    if (ui_) ui_->Sync();
    Load();
    bool found = false;
    WalkPreOrder(root_.children, [&](TBookmarkItem* item, int) {
        if (!found && CompareUnitsW(item->word.c_str(), word) == 0) found = true;
    });
    return found;
}

void TBookmarkMan::GetWords(tnstrW_vec& list, bool only_marked) {
    std::unordered_set<std::u16string> taken;
    WalkPreOrder(root_.children, [&](TBookmarkItem* item, int) {
        if (only_marked && !item->marked()) return;
        // The first occurrence in tree order wins. The tree is used as it stands, without a Load,
        // so the caller must have read it.
        if (taken.insert(item->word.c_str()).second) list.Add(item->word.c_str());
    });
}

void TBookmarkMan::CollectBookmarkWords(TWordHistory& list, bool sorted_add, bool reverse) {
    Load();
    TFastReadHistory reader(list);
    WalkPreOrder(root_.children, [&](TBookmarkItem* item, int) {
        if (sorted_add) list.Add(item->word.c_str());
        else reader.Add(item->word.c_str(), false);
    });
    list.Pack();
    if (reverse) list.Reverse();
}

TBookmarkItems* TBookmarkMan::DetachTree() {
    TBookmarkItems* items = root_.children;
    // The caller now owns the list. It has to be put back before Save, which writes whatever
    // root_.children holds.
    root_.children = nullptr;
    read_empty_ = false;
    return items;
}

void TBookmarkMan::AttachTree(TBookmarkItems* items) {
    // The list becomes the manager's and the old one is deleted, so the tree already attached must
    // not be passed in. Null leaves no tree, and the next Load reads the file.
    delete root_.children;
    root_.children = items;
    read_empty_ = false;
}

void TBookmarkMan::SetUI(TBookmarkUI* ui) {
    // The manager owns its UI: a different one, or null, deletes the present one, while setting
    // the same one again is harmless.
    if (ui_ != ui) delete ui_;
    ui_ = ui;
}

TBookmarkMan& BookmarkMan() {
    static TBookmarkMan manager(true);
    return manager;
}

namespace {
// The program's manager is made at start-up, so that the word lists find
// their marks through it from the first search on.
[[maybe_unused]] TBookmarkMan& g_made_at_start = BookmarkMan();
}  // namespace

void NameBookmarkFile() {
    // Without the setting the bare default name is used, which SetFileName then looks up among the
    // setting files.
    __tnstrW name = AppProfile().ReadString(u"Bookmark", u"BookmarkName", u"Bookmark.txt");
    BookmarkMan().SetFileName(name.c_str());
}

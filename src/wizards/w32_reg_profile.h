// The older ANSI edition's settings, read only: TW32RegProfile reads the key
// "Software\Velmora\QARNW32" of the per-user settings tree (never creating
// it, a section or a value), and TW32Labeling turns that edition's label
// tree (section "Labeling") into this edition's label file.
//
// The older layout as read here: section "Labeling" holds "LSTR", "RSTR"
// (left and right text), "Comment" (non-zero: the comment option) and the
// multi-string "Label" (the entries in order); a submenu entry "\7Title"
// takes its own values from a numbered sub-key, the numbers counted across
// the whole tree in reading order ("0", "1", ... for the top level's
// submenus, then on for theirs). Entries "\\x" stand for "\x", "\c" for
// the one unit c - '0' (control codes the label file leaves out).
//
// Ownership: the profile owns its root key; keys from OpenKey belong to the
// caller. TW32Labeling does not own the profile; it owns the tree it read.
// Threads: the GUI thread.
#pragma once

#include <memory>

#include "editing/label_list.h"
#include "foundation/strings.h"
#include "settings/reg_key.h"

class RegistryStore;

inline constexpr char16_t kOlderEditionRegistryPath[] = u"Software\\Velmora\\QARNW32";

class TW32RegProfile {
public:
    // store null: the current user's settings tree. Opens the root at once.
    explicit TW32RegProfile(RegistryStore* store = nullptr);
    ~TW32RegProfile();

    // True when the older key exists (opened for reading once found).
    bool OpenRoot();
    // A section (first-level key) for reading; null when it or the root is
    // missing. The caller owns the answer.
    TRegKey* OpenKey(const char16_t* name);
    // The value of a section, or the default when the section or the value
    // is missing.
    __tnstrW ReadString(const char16_t* section, const char16_t* name, const char16_t* def);
    int ReadInteger(const char16_t* section, const char16_t* name, int def);

private:
    RegistryStore* store_;
    std::unique_ptr<TRegKey> root_;
};

class TW32Labeling {
public:
    explicit TW32Labeling(TW32RegProfile* profile) : profile_(profile) {}

    // Reads the tree from section "Labeling"; false when the section or a
    // submenu's numbered sub-key is missing (no tree then).
    bool Read();
    // Writes the tree as this edition's label file at `path` (null: the
    // profile's label file in the working folder); false without a tree or
    // when the file cannot be written.
    bool Write(const char16_t* path = nullptr);
    const ListArray* Tree() const { return tree_.get(); }

private:
    TW32RegProfile* profile_;
    std::unique_ptr<ListArray> tree_;
};

// The migration's label step: Read, then Write when it succeeded; the
// answer is the last result.
bool MigrateLabels(TW32RegProfile* profile);

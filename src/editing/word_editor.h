// TJEditor: the controller behind every add, change, rename, move, copy and
// delete of one entry of the active dictionary group. EditWordDialog makes
// one for a call: it picks the dictionary, reads the entry, shows the word
// edit dialog through ShowDialog (the seam a dialog, or a test's script,
// fills the edit record through) and writes what the user chose through the
// group's MultiQarn edits, the only write path.
//
// What the controller shows besides the edit dialog (questions, message
// boxes, errors, the dictionary choice, the merge) and what it reports
// (word-changed notices, edit history lines) goes through TJEditorHost, so
// the controller stays free of Qt; the application installs a Qt host.
//
// Ownership: the controller owns its edit record and working entry; the
// record points into the controller and owns nothing. The group is borrowed.
// Threads: GUI thread only.
#pragma once

#include <cstdint>
#include <memory>

#include "dictionary/japa.h"
#include "foundation/strings.h"

class MultiQarn;

// Result ids (message texts) the controller answers; 0 is "nothing done".
inline constexpr int kEditAdded = 0x100002B0;
inline constexpr int kEditChanged = 0x100002AF;
inline constexpr int kEditDeleted = 0x100002B1;
inline constexpr int kEditMoved = 0x100002B2;
inline constexpr int kEditCopied = 0x100002B3;
// Modal results of the edit dialog the controller tells apart.
inline constexpr int kEditResultOk = 1;
inline constexpr int kEditResultDelete = 109;
// The word-changed notice sent to the owner (lParam: the headword, valid
// during the call only).
inline constexpr uint32_t kWordChangedMessage = 0x8005;
// Longest stored key in bytes.
inline constexpr int kMaxEditKeyBytes = 1024;

// The exchange record between the controller and the edit dialog.
struct JEditRecord {
    __tnstrW* word = nullptr;
    __tnstrW* keyword = nullptr;
    int level = 0;
    __tnstrW* pronunciation = nullptr;
    __tnstrW* translation = nullptr;
    __tnstrW* example = nullptr;
    bool memory = false;
    JLinks* objects = nullptr;
};

// The process-wide state of the edit dialog's fixed-dictionary check box.
extern bool FixedDicFlag;
extern int FixedDicIndex;

class TJEditorHost {
public:
    virtual ~TJEditorHost() = default;
    // The active dictionary group, or null.
    virtual MultiQarn* ActiveGroup() = 0;
    // The -y switch: edit in the first writable dictionary holding the word.
    virtual bool EditInFirstWritable() { return false; }
    // Common\OldJEdit: mark changed texts with attribute bit 0x40.
    virtual bool MarkChangedTexts() { return true; }
    // Move (0), copy (1) or cancel (-1) for an entry changing dictionary.
    virtual int AskMoveOrCopy(void* owner) = 0;
    // The change message box (caption 0x1000022E, text `text`).
    virtual void ShowChanged(int text) = 0;
    // The group's last error with its dictionary's name (ShowActiveDicError).
    virtual void ShowActiveError(void* owner) = 0;
    // An error code with an argument (ShowDicOpenError).
    virtual void ShowError(void* owner, int code, const char16_t* argument) = 0;
    // Asks to erase `headword` of dictionary `index`; true to go ahead.
    virtual bool ConfirmDelete(void* owner, const char16_t* headword, int index) = 0;
    // The dictionary choice: true with *index picked; false when cancelled
    // (*deleted set when a word was deleted in it).
    virtual bool ChooseDic(void* owner, const char16_t* headword, int* index, int title, bool* deleted) = 0;
    // The merge editor over the stored entry of `headword` in `index`: above
    // 0 when `entry` holds the merged texts.
    virtual int Merge(void* owner, const char16_t* headword, int index, Japa* entry) = 0;
    // The dictionary a clipboard picture goes to: only dictionaries that
    // are not read-only, no Delete; true with *index picked.
    virtual bool ChoosePasteDic(void* owner, const char16_t* word, int* index) {
        return ChooseDic(owner, word, index, 0x10000282, nullptr);
    }
    // A new object from the clipboard for the dictionary, or null.
    virtual JLink* PasteClipboardObject(DicOwner* dictionary) { return nullptr; }
    // The word-changed notice (not called without an owner).
    virtual void Notify(void* owner, const char16_t* headword) = 0;
    // One edit history line: kind 0 new, 1 delete, 2 update.
    virtual void RecordHistory(const char16_t* headword, int kind) = 0;
};

// The host the controller uses; null until the application installs one.
TJEditorHost* GetJEditorHost();
TJEditorHost* SetJEditorHost(TJEditorHost* host);

class TJEditor {
public:
    enum State { kNew = 0, kExisting = 1 };
    TJEditor(void* owner, TJEditorHost* host);
    virtual ~TJEditor();
    TJEditor(const TJEditor&) = delete;
    TJEditor& operator=(const TJEditor&) = delete;

    int Edit(const char16_t* word, int index, const Japa* initial, bool choose);
    int EditLocked(const char16_t* headword, const Japa& entry, int index);
    int RunDialog(const char16_t* headword, const Japa& entry, int index);
    // One showing of the edit dialog; answers its modal result.
    virtual int ShowDialog(MultiQarn* group, int* index, bool* modified) = 0;
    virtual bool SkipChangeCheck() { return false; }
    // 1 done, 0 failed, 2 failed with a too long record.
    int MoveOrRename(const char16_t* oldWord, const char16_t* newWord, const Japa& oldEntry, Japa& newEntry,
                     int source, int target);

    // The clipboard's picture as a new object of `word` in dictionary
    // `index` (with `choose`, in the dictionary the user picks); false when
    // nothing was pasted. AddObjectToEntry appends `object` (taken over) to
    // the entry, adding the entry when the word is not there.
    bool PasteImageToEntry(int index, const char16_t* word, bool choose);
    bool AddObjectToEntry(int index, const char16_t* word, JLink* object);

    int state() const { return state_; }
    JEditRecord& record() { return record_; }
    Japa& working() { return working_; }
    void* owner() const { return owner_; }
    bool bringToFront = false;
    bool objectsChanged = false;

protected:
    // The user's input refused before any write: the error code, or 0.
    int CheckInput() const;
    void Notice(const char16_t* headword);
    // The rename of MoveOrRename inside one change scope of dictionary t.
    int RenameInPlace(const char16_t* oldWord, const char16_t* newWord, const Japa& oldEntry, Japa& newEntry, int t);
    // Change check before an update: 1 go ahead, 0 show the dialog again,
    // -1 the stored entry is gone (the dialog is shown again as new).
    int ChangeCheck(const char16_t* headword, int source, int chosen, const uint8_t digest0[16]);

    void* owner_;
    TJEditorHost* host_;
    MultiQarn* group_ = nullptr;
    int state_ = kNew;
    JEditRecord record_;
    __tnstrW word_, keyword_;
    Japa working_;
};

// Runs a controller for one edit; `makeEditor` makes the dialog-backed one.
using TJEditorFactory = std::unique_ptr<TJEditor> (*)(void* owner);
void SetJEditorFactory(TJEditorFactory factory);
int EditWordDialog(void* owner, const char16_t* word, int index, const Japa* initial, bool choose,
                   bool bringToFront);
// The picture paste of the main window's Ctrl+V: a controller adds the
// clipboard's picture to the entry of `word` (the dictionary chosen as the
// host asks); false when nothing was pasted.
bool PastePictureToEntry(void* owner, const char16_t* word);

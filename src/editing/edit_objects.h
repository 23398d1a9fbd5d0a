// What the editors share about the objects of entries, without widgets:
//
//   - PendingObjectCommand: the insertion the user asked for before the
//     entry editor opened (1 insert OLE object, 2 insert file link, 3 embed
//     file, 5 paste, 6 paste as link; 0 none). The word list sets it; the
//     first objects dialog shown carries it out and clears it.
//   - IsImageFileName: whether a path names a picture that pasting keeps
//     inside the entry (jpg, jpeg, png, bmp, in any letter case).
//   - EditObj / EditObjList: the objects the word list has opened in their
//     server, each an own copy of an entry's object with the word it came
//     from and the server's change flags.
//
// Ownership: an EditObj owns its word and its copy; the list owns records.
// Threads: the GUI thread.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class DicOwner;
class JLink;
class OleItem;

int GetPendingObjectCommand();
void SetPendingObjectCommand(int command);
// Answers the pending command and clears it.
int TakePendingObjectCommand();

bool IsImageFileName(const char16_t* path);

struct EditObj {
    // A copy of `object` made for its own dictionary (an OLE copy shares the
    // item of the object it copies).
    EditObj(const char16_t* word, JLink* object);
    ~EditObj();
    EditObj(const EditObj&) = delete;
    EditObj& operator=(const EditObj&) = delete;

    std::u16string word;
    JLink* object = nullptr;  // owned
    uint32_t flags = 0;       // bit 0: the server reported a change; bit 1: a save
};

class EditObjList {
public:
    int Count() const { return static_cast<int>(items_.size()); }
    EditObj* Get(int i) const { return items_[static_cast<size_t>(i)].get(); }
    // Takes the record; the index of that very record when it is listed.
    int Add(EditObj* record);
    // The first record whose object is an OLE object holding `item`; -1.
    int FindOle(const OleItem* item) const;
    // Deletes every record of `word` whose object belongs to `dictionary`
    // (any dictionary when null).
    void Remove(const char16_t* word, const DicOwner* dictionary);
    // Deletes, last to first, every OLE record its server no longer holds
    // open.
    void RemoveClosed();

private:
    std::vector<std::unique_ptr<EditObj>> items_;
};

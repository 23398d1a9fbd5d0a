// EditObjListIF: the page frame's view of the entry objects that are being
// edited outside the view (an object opened in its own program, a file link being
// edited). A page may not close its group while one of them still runs,
// because the edit would be saved back into a dictionary that is gone.
//
// The word-editing part of the program fills the list (its own record list
// is EditObjList, editing/edit_objects.h: one name a class, so the two never
// meet in one program); until it is in place the frame holds
// TEditObjListNone, which never has a pending edit.
//
// Ownership: the frame owns the list; pages borrow it. Threads: GUI thread.
#pragma once

#include <cstdint>

class JLink;

// Change flags of an open edit.
inline constexpr int kEditObjChanged = 1;
inline constexpr int kEditObjSaved = 2;
inline constexpr int kEditObjInPlace = 8;

class EditObjListIF {
public:
    virtual ~EditObjListIF() = default;
    // Forgets the edits that have ended (their program closed).
    virtual void DropEnded() = 0;
    // Forgets every edit, ended or not.
    virtual void Clear() = 0;
    // Forgets the edits of one word of one dictionary (-1: of any).
    virtual void Remove(const char16_t* word, int dictionary) = 0;
    virtual int Count() const = 0;
    bool IsEmpty() const { return Count() == 0; }

    // The records of open edits: the entry's headword, the object (whose
    // OLE item it stands for; there is no OLE service, so an object is its
    // own item) and the change flags. Add answers the record's index, -1
    // when the list keeps no records.
    virtual int Add(const char16_t* word, JLink* object) { return -1; }
    virtual int Find(intptr_t oleItem) const { return -1; }
    virtual void RemoveAt(int i) {}
    virtual int Flags(int i) const { return 0; }
    virtual void SetFlags(int i, int flags) {}
    virtual const char16_t* Word(int i) const { return u""; }
    virtual JLink* Object(int i) const { return nullptr; }
};

class TEditObjListNone : public EditObjListIF {
public:
    void DropEnded() override {}
    void Clear() override {}
    void Remove(const char16_t*, int) override {}
    int Count() const override { return 0; }
};

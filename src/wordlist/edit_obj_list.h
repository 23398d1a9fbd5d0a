// EditObjList: the page frame's list of entry objects that are being edited
// outside the view (an object opened in its own program, a file link being
// edited). A page may not close its group while one of them still runs,
// because the edit would be saved back into a dictionary that is gone.
//
// The word-editing part of the program fills the list; until it is in
// place the frame holds TEditObjListNone, which never has a pending edit.
//
// Ownership: the frame owns the list; pages borrow it. Threads: GUI thread.
#pragma once

class EditObjList {
public:
    virtual ~EditObjList() = default;
    // Forgets the edits that have ended (their program closed).
    virtual void DropEnded() = 0;
    // Forgets every edit, ended or not.
    virtual void Clear() = 0;
    // Forgets the edits of one word of one dictionary (-1: of any).
    virtual void Remove(const char16_t* word, int dictionary) = 0;
    virtual int Count() const = 0;
    bool IsEmpty() const { return Count() == 0; }
};

class TEditObjListNone : public EditObjList {
public:
    void DropEnded() override {}
    void Clear() override {}
    void Remove(const char16_t*, int) override {}
    int Count() const override { return 0; }
};

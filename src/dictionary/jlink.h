// Objects attached to entries. JLink is the base of every kind (file links,
// files kept inside the entry, OLE objects, EPWING references, objects of
// kinds this program does not know); JLinks is an entry's owning list of
// them; JLinkObject is the reference-counted byte payload that clones share;
// JLUFO keeps an object of an unknown kind and writes it back unchanged.
//
// Every live JLink is in one process-wide registry, through which copies of
// one stored object find each other (FindSibling).
//
// DicOwner is what objects and entries need of the dictionary they belong
// to: its modification counter (object identifiers), its object-load filter,
// whether it is an EPWING book or open read-only, the look-up of linked
// files in its folders and the room of one record. The dictionary object
// implements it.
//
// Ownership: an entry owns its objects; objects do not own their dictionary;
// a payload lives until its last reference is released.
// Threads: the registry is guarded by its own mutex (entries are decoded on
// search worker threads); payload counts are atomic; an object itself is
// used by one thread at a time.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "dictionary/caption_painter.h"
#include "foundation/strings.h"

class DicOwner {
public:
    virtual ~DicOwner() = default;
    // Answers the modification counter and advances it by one.
    virtual uint32_t IncModifyCount() = 0;
    // Kind-bits of the objects the decoder leaves unloaded.
    virtual uint32_t LoadFilter() const { return 0; }
    virtual int IsEPWingBook() { return 0; }
    virtual bool IsReadOnly() const { return false; }
    // Looks a linked file's stored name up (linked_file_path.h); without a
    // dictionary only the global link folder (and, with the flag, the
    // program folder) are searched.
    virtual bool FindLinkedFile(const char16_t* name, uint32_t flags, __tnstrW& out);
    // The shorter name a new link to the file at full path `path` is stored
    // under (ShortLinkName over the same folders); false keeps the path.
    virtual bool ShortLinkName(const char16_t* path, __tnstrW& relative);
    // The most bytes an object can bring into one record.
    virtual uint64_t RecordRoom() const { return kDefaultRecordRoom; }
    static constexpr uint64_t kDefaultRecordRoom = 0x7FFFFFFF / 3;
};

class JLinkObject;
class LinkMenu;

class TMemoryObject {
public:
    TMemoryObject() = default;
    virtual ~TMemoryObject();
    TMemoryObject(const TMemoryObject&) = delete;
    TMemoryObject& operator=(const TMemoryObject&) = delete;

    // Frees owned data, takes `block` (new[]) as owned data, releases a
    // shared source.
    void SetData(uint8_t* block, uint32_t count);
    const uint8_t* data() const { return data_; }
    uint32_t size() const { return size_; }

protected:
    uint8_t* data_ = nullptr;
    uint32_t size_ = 0;
    JLinkObject* source_ = nullptr;
    std::atomic<int32_t> refs_{1};
    bool not_owned_ = false;
};

class JLinkObject : public TMemoryObject {
public:
    JLinkObject(const uint8_t* bytes, uint32_t count);
    // Its own copy of the bytes (null bytes: a zero-filled block); false when
    // the memory cannot be had.
    bool SetCopy(const uint8_t* bytes, uint32_t count);
    bool IsValid() const { return data_ != nullptr; }
    bool CopyOut(uint8_t* place) const;
    void AddRef() { refs_.fetch_add(1); }
    void Release();
};

class JLink {
public:
    JLink(uint8_t kind, DicOwner* dictionary, uint32_t id);
    virtual ~JLink();
    JLink(const JLink&) = delete;
    JLink& operator=(const JLink&) = delete;

    virtual int GetClassCode() { return 2; }
    virtual void SetId(uint32_t id) { id_ = id; }
    // Bytes the object stores (0: nothing to store); an upper bound of what
    // WriteStored writes.
    virtual uint32_t GetStoredSize() = 0;
    // Bytes kept uncompressed after the title when the object is compressed.
    virtual uint32_t GetHeaderSize() { return 0; }
    // Writes the stored bytes into `place` (room for `capacity`); answers the
    // end of what was written (the real length), or null on failure.
    virtual uint8_t* WriteStored(uint8_t* place, uint32_t capacity) = 0;
    virtual bool ReadStored(const uint8_t* bytes, uint32_t count) = 0;
    virtual bool TakeOverPrefix(const uint8_t* prefix, uint32_t count) { return false; }
    // A clone for a dictionary (null: the same one); the caller owns it.
    virtual JLink* CloneFor(DicOwner* dictionary) = 0;
    virtual const char16_t* GetDisplayName(__tnstrW& out) = 0;
    virtual void SetDisplayValue(int value) {}
    virtual int Draw(DrawContext* dc, DrawRect* rect, unsigned flags);
    virtual int DoCommand(void* owner_window, int command) { return 0; }
    virtual int KindFlagA() { return 0; }
    virtual int KindFlagB() { return 0; }
    virtual int KindFlagC() { return 0; }
    virtual int AddToMenu(LinkMenu* menu, int position, int command_id) { return 0; }
    virtual int KindFlagD() { return 1; }
    virtual int CopyToClipboard(void* owner_window) { return 0; }
    virtual int HasContent() { return 0; }
    virtual int DragDrop(int flag) { return 0; }
    virtual int KindFlagE() { return 0; }
    virtual int SoundQuery(int flag) { return 1; }
    virtual int SoundState() { return 0; }
    virtual int HitTest(int x, int y, int flag, void* status) { return 0; }
    virtual void ReleaseView() {}
    virtual int CanOpen() = 0;
    virtual int IsMainObject() { return 0; }
    // The mouse over the object in an entry view, points relative to the
    // object's top-left. A press answers what the view does next: 0
    // nothing, 1 activate, 2 hold the press, 3 draw the object again, -1
    // draw its item again (`held`: the view can hold the press for it). A
    // hover answers whether the object wants to be drawn again; a release
    // answers 1 to be drawn again, -1 for its item.
    virtual int MousePress(DrawContext* dc, int value1, int value2, int x, int y, int keys, bool held) { return 0; }
    virtual bool MouseHover(DrawContext* dc, int x, int y, bool inside) { return false; }
    virtual int MouseRelease(DrawContext* dc, int x, int y, const char16_t* item_text) { return 0; }
    // A sound played inside the entry (its release plays it).
    virtual bool IsInlineAudio() { return false; }
    // Edits the object in place; *writable says whether it may be written
    // and may be cleared by the edit. True when something changed.
    virtual bool Edit(void* owner_window, bool* writable) { return false; }

    // The title as BOCU-1 bytes and a NUL at `place` (room for `capacity`);
    // the position after the NUL, or null when it does not fit.
    uint8_t* WriteTitle(uint8_t* place, size_t capacity) const;
    // Exactly the bytes WriteTitle writes, NUL included: what a kind stores.
    uint32_t TitleStoredSize() const;
    // Room that always holds the stored title (3 bytes a unit and the NUL).
    uint32_t TitleSizeBound() const;
    // Title from NUL-terminated BOCU-1 bytes; reads at most `count` bytes and
    // answers the bytes taken, NUL included (count when there is no NUL).
    size_t SetTitleFromBytes(const uint8_t* bytes, size_t count);
    JLink* FindSibling(DicOwner* dictionary, uint32_t id) const;
    // Runs `take` on the first other live object with that dictionary and
    // identifier while the registry is held, so that the object cannot go
    // meanwhile (decoders on search workers meet objects of the GUI
    // thread's entries); answers take's answer, false without one.
    bool TakeFromSibling(DicOwner* dictionary, uint32_t id, const std::function<bool(JLink&)>& take) const;
    void CopyZoom(JLink* other) const;
    void SetZoomMapping(DrawContext* dc, int x, int y) const;
    void ResetMapping(DrawContext* dc) const;
    void DrawFrame(DrawContext* dc, const DrawRect& rect);
    int DrawCaption(DrawContext* dc, DrawRect* rect, unsigned flags, const char16_t* caption, bool with_title);

    uint8_t kind() const { return kind_; }
    DicOwner* dictionary() const { return dictionary_; }
    void set_dictionary(DicOwner* d) { dictionary_ = d; }
    uint32_t id() const { return id_; }
    int32_t state() const { return state_; }
    void set_state(int32_t s) { state_ = s; }
    __tnstrW& title() { return title_; }
    const __tnstrW& title() const { return title_; }
    __tnstrW& second_text() { return second_text_; }
    int zoom_x() const { return zoom_x_; }
    int zoom_y() const { return zoom_y_; }
    void set_zoom(int x, int y) {
        zoom_x_ = x;
        zoom_y_ = y;
    }
    int frame_width() const { return frame_width_; }
    int frame_height() const { return frame_height_; }

protected:
    // Leaves the registry; a derived destructor that frees what siblings
    // share calls it first. Idempotent (the base destructor calls it too).
    void LeaveRegistry();

    uint8_t kind_;
    __tnstrW title_;
    __tnstrW second_text_;
    DicOwner* dictionary_;
    uint32_t id_;
    int32_t state_ = 0;
    int32_t words_[2] = {0, 0};
    int32_t frame_width_ = 0;
    int32_t frame_height_ = 0;
    int32_t zoom_x_ = 100;
    int32_t zoom_y_ = 100;
    int32_t further_[3] = {0, 0, 0};
};

// Index in the live-object registry, from `start`, of an object with that
// dictionary and identifier; -1.
int FindLinkInRegistry(int start, DicOwner* dictionary, uint32_t id);
// Number of live objects.
int LiveLinkCount();

class JLinks {
public:
    JLinks() = default;
    JLinks(const JLinks&) = delete;
    JLinks& operator=(const JLinks&) = delete;

    int Count() const { return static_cast<int>(items_.size()); }
    JLink* Get(int i) const { return items_[static_cast<size_t>(i)].get(); }
    // Takes ownership; answers the index.
    int Add(JLink* link);
    void Delete(int i);
    // Gives up ownership of item i (removed from the list).
    JLink* Detach(int i);
    void Clear() { items_.clear(); }

    int FindById(uint32_t id) const;
    int FindKind(uint8_t kind, int start) const;
    int FindFlagged(int start) const;
    JLink* GetMainObject(bool fall_back) const;
    int SetOwner(DicOwner* dictionary);

private:
    std::vector<std::unique_ptr<JLink>> items_;
};

// An object of a kind this program does not know: identifier, an extra
// value and the payload, kept whole and written back unchanged, under the
// kind byte it was stored with.
class JLUFO : public JLink {
public:
    JLUFO(uint8_t stored_kind, DicOwner* dictionary, uint32_t id);
    ~JLUFO() override;

    void SetPayload(JLinkObject* payload);
    JLinkObject* payload() const { return payload_; }
    uint32_t extra() const { return extra_; }

    void SetId(uint32_t id) override { id_ = id; }
    uint32_t GetStoredSize() override;
    uint8_t* WriteStored(uint8_t* place, uint32_t capacity) override;
    bool ReadStored(const uint8_t* bytes, uint32_t count) override;
    JLink* CloneFor(DicOwner* dictionary) override;
    const char16_t* GetDisplayName(__tnstrW& out) override;
    int CanOpen() override { return 0; }

private:
    JLinkObject* payload_ = nullptr;
    uint32_t extra_ = 0;
};

// A reference into an EPWING book (kind 7): a 16-bit and a 32-bit value,
// stored in the record itself (tag 0x05), nothing of its own.
class JLEPWing : public JLink {
public:
    JLEPWing(DicOwner* dictionary, uint32_t id, uint16_t value16, uint32_t value32)
        : JLink(7, dictionary, id), value16_(value16), value32_(value32) {}
    uint16_t value16() const { return value16_; }
    uint32_t value32() const { return value32_; }

    uint32_t GetStoredSize() override { return 0; }
    uint8_t* WriteStored(uint8_t* place, uint32_t) override { return place; }
    bool ReadStored(const uint8_t*, uint32_t) override { return true; }
    JLink* CloneFor(DicOwner* dictionary) override;
    const char16_t* GetDisplayName(__tnstrW& out) override;
    int CanOpen() override { return 1; }
    // The book text through the driver when the owner is a book
    // dictionary (jl_epwing.cpp), else the placeholder.
    int Draw(DrawContext* dc, DrawRect* rect, unsigned flags) override;
    int CopyToClipboard(void* owner_window) override;
    // The driver's verb items for the reference: the driver's answer, 0
    // without a book.
    int AddToMenu(LinkMenu* menu, int position, int command_id) override;
    // "EPWING : position".
    __tnstrW Describe() const;
    // Appends the book text to a driver text block (a malloc() block).
    int AppendToClipboardText(char16_t** block);

private:
    uint16_t value16_;
    uint32_t value32_;
};

// What draws a book reference of a book dictionary (installed by the
// renderer's side of the bridge): answers the height.
using EPWingRefDrawer = int (*)(JLEPWing* ref, DrawContext* dc, DrawRect* rect, unsigned flags);
void SetEPWingRefDrawer(EPWingRefDrawer drawer);

// Makers of the object kinds with their own classes. A kind without a maker
// is kept as a JLUFO; in the lazy form (objects that can take over an
// uncompressed prefix) only kinds 1 and 5 are made, so without a maker the
// lazy form answers null.
using LinkMaker = JLink* (*)(DicOwner* dictionary, uint8_t kind, bool lazy);
void RegisterLinkMaker(uint8_t kind, LinkMaker maker);

// A new empty object for a stored kind byte and the kind-bit it reports to
// the object-load filter (0x02 for kind 1, 0x04 for kinds 2 and 5 when their
// makers are registered; 0 for an object kept as JLUFO).
JLink* CreateLinkObject(DicOwner* dictionary, uint8_t kind, uint32_t* kind_bit, bool lazy);
// The EPWING reference of a tag 0x05 field.
JLink* CreateEPWingReference(DicOwner* dictionary, uint32_t id, uint16_t value16, uint32_t value32);

// OLE objects of entries (kind 1). JLOle holds either a live OleItem of the
// object service (ole_service.h) or, until one is needed, only the stored
// bytes of the object (JLinkOleObject), which copies of the entry share
// and which carry the item made from them.
//
// Stored form (docs/dictionary-format.md, "OLE objects"): identifier (4),
// title (BOCU-1, NUL), then an 80-byte header that starts with its own
// 16-bit length (class name as 18 UTF-16 units, zeroes, the data word at
// header offset 44, zeroes, the rectangle, the object type, zoom x and y),
// then the object's data up to the end. A reader takes the data from
// header-length bytes after the header's start.
//
// The service is the book driver's (ole_service.h). Without it (no driver,
// or a dictionary open read-only) an object is never loaded: it draws a
// caption saying that no OLE service is there, writes back its stored
// bytes whole with its current identifier in the first 4 bytes (and its
// current title when that was changed), and its verbs and paste answer
// false. A stored form whose header length is below 80 or runs past the
// object, or whose title has no NUL, is kept and written back the same way
// but never handed to a service (state 257).
//
// Ownership: items and stored bytes are counted; clones share them.
// Threads: as every object, used by one thread at a time.
#pragma once

#include <cstdint>

#include "dictionary/jlink.h"
#include "dictionary/ole_service.h"

class JLinkOleObject : public JLinkObject {
public:
    JLinkOleObject(const uint8_t* bytes, uint32_t count) : JLinkObject(bytes, count) {}
    ~JLinkOleObject() override;
    OleItem* item() const { return item_; }
    // Carries `item` (one more reference) for the copies of the object.
    void SetItem(OleItem* item);

private:
    OleItem* item_ = nullptr;
};

class JLOle : public JLink {
public:
    // An object of `item` (one more reference; null: none).
    JLOle(DicOwner* dictionary, OleItem* item);
    ~JLOle() override;

    static constexpr uint32_t kHeaderLength = 80;

    OleItem* item() const { return item_; }
    JLinkOleObject* stored() const { return stored_; }
    bool ole1() const { return ole1_ != 0; }
    void set_ole1(bool on) { ole1_ = on ? 1 : 0; }

    // Makes the item from the stored bytes when there is none; true when
    // the object has an item afterwards.
    bool Load();
    OleItem* GetOleItem() { return Load() ? item_ : nullptr; }
    // The object of an older dictionary: `block` is the 64-byte UTF-16
    // parameter block (class name as 18 units at 0, four integers at 36,
    // an integer at 52, zoom x and y at 56 and 58, an integer at 60). An
    // object with an item gives it the data; one without (an object being
    // converted) gets its stored form from the block, whether or not a
    // service is there: the class name, the four integers as the
    // rectangle, the integer at 52 as the object type, the zoom, the data
    // word and the data whole (the integer at 60 has no place in it).
    // Answers 1, or 0 when refused (no owner for a new identifier, -1).
    int CreateFromData(const uint8_t* block, const uint8_t* data, uint32_t length, uint32_t data_word, int32_t id);
    // Replaces item and bytes by a copy of the stored form; false when the
    // copy cannot be had or the form does not hold together (the copy is
    // then still kept, to be written back).
    bool LoadStored(const uint8_t* stored, uint32_t length);

    int GetClassCode() override { return ole1_ ? 55 : 76; }
    void SetId(uint32_t id) override;
    uint32_t GetStoredSize() override;
    uint32_t GetHeaderSize() override { return kHeaderLength; }
    uint8_t* WriteStored(uint8_t* place, uint32_t capacity) override;
    bool ReadStored(const uint8_t* bytes, uint32_t count) override;
    bool TakeOverPrefix(const uint8_t* prefix, uint32_t count) override;
    JLink* CloneFor(DicOwner* dictionary) override;
    const char16_t* GetDisplayName(__tnstrW& out) override;
    int Draw(DrawContext* dc, DrawRect* rect, unsigned flags) override;
    int DoCommand(void* owner_window, int command) override;
    int KindFlagA() override { return 1; }
    int KindFlagB() override { return KindFlagC(); }
    int KindFlagC() override { return 0; }
    int AddToMenu(LinkMenu* menu, int position, int command_id) override;
    int KindFlagD() override { return item_ ? item_->IsOpened() : 1; }
    int CopyToClipboard(void* owner_window) override;
    int HasContent() override { return item_ ? 1 : 0; }
    int DragDrop(int flag) override;
    int KindFlagE() override;
    int CanOpen() override { return Load() ? 1 : 0; }

private:
    void ReleaseAll();
    void ShareStored(JLinkOleObject* stored);
    void ShareItem(OleItem* item);
    // Where the data starts in the stored bytes (0: the form is damaged).
    uint32_t DataStart() const;
    uint8_t* WriteWithItem(uint8_t* place, uint32_t capacity);
    uint8_t* WriteStoredBytes(uint8_t* place, uint32_t capacity) const;

    OleItem* item_ = nullptr;
    JLinkOleObject* stored_ = nullptr;
    int32_t ole1_ = 0;
    // The title as the stored bytes hold it: a title changed since is
    // written in its place.
    __tnstrW stored_title_;
};

// The caption of an object that cannot be shown.
inline constexpr char16_t kOleNoServiceCaption[] = u"<< OLE object: no OLE service on this system >>";
inline constexpr char16_t kOle1Caption[] = u"--OLE1--";

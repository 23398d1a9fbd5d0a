// The attachment objects of legacy dictionaries as the exported interface
// hands them out: the kinds both access libraries share (qnapi/jlink_base.h)
// with their texts stored as the 8-bit bytes they are (CP932 titles, the
// system's bytes for paths), and this library's own two:
//   kind 1 JLOle     an embedded OLE object, kept through the older
//                    driver's OLE service (OleItem, engine/yovw_bridge.h);
//                    its stored form has a 62-byte head;
//   kind 7 JLEPWing  a reference into an EPWING book (book number and
//                    position); it has no stored form of its own: the
//                    record codec keeps the two numbers in a field of their
//                    own kind.
// The record codec (japa.h) keeps each object as its kind byte and stored
// bytes; ToObject and ToStored move between that form and these objects.
//
// Ownership: a filled record's objects belong to the handle; objects made
// through the interface belong to their caller until recorded or deleted.
// Threads: as qnapi/jlink_base.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "engine/japa.h"
#include "engine/yovw_bridge.h"
#include "qnapi/jlink_base.h"
#include "qnapi/ole_link.h"

namespace qnapiw {

class Qarn;

struct LegacyLinks {
    using Text = std::string;
    using Owner = Qarn;
    static size_t Bytes(const std::string& text) {
        const size_t nul = text.find('\0');
        return nul == std::string::npos ? text.size() : nul;
    }
    static size_t Put(const std::string& text, uint8_t* out);
    static std::string Take(const uint8_t* bytes, size_t n) { return std::string(reinterpret_cast<const char*>(bytes), n); }
    static std::string Ascii(const char* s) { return s; }
    static uint32_t NextId(Qarn* dictionary);
    static std::unique_ptr<qnapi::JLinkT<LegacyLinks>> Make(uint8_t kind, Qarn* dictionary);
    static constexpr bool kLinkedSoundNameSize = true;
};

using qnapi::kLinkBinary;
using qnapi::kLinkEPWing;
using qnapi::kLinkFile;
using qnapi::kLinkOle;
using qnapi::kLinkVoice;
using Link = qnapi::JLinkT<LegacyLinks>;
using JLUFO = qnapi::JLUFOT<LegacyLinks>;
using JLFile = qnapi::JLFileT<LegacyLinks>;
using JLVoice = qnapi::JLVoiceT<LegacyLinks>;

using qnapi::OleParams;

class JLOle : public qnapi::JLOleT<LegacyLinks, OleItem> {
public:
    static constexpr uint32_t kHeadLength = 62;

    // Holds `item` (taking over the caller's reference) or none.
    JLOle(Qarn* dictionary, OleItem* item) : JLOleT(dictionary, item) {}
    bool old_form() const { return old_form_; }
    // Loads an image through the service, making the item first (with the
    // owner's next id); false when there is no service or it refuses.
    bool StoreImage(const uint8_t* image, int32_t length, int32_t aspect);
    // The parameter values; false without an item.
    bool Params(OleParams* out) const;
    // The image into `buffer` (null: its size) and the draw aspect; 0
    // without an item.
    int32_t Data(uint8_t* buffer, int32_t* aspect) const;
    uint32_t GetHeadLength() const override { return kHeadLength; }
    bool ShareById(const uint8_t* stored, size_t length) override;
    std::unique_ptr<Link> Clone(Qarn* dictionary) const override;
    std::string Describe() const override;
    // 55 for the older edition's form, else 58.
    int ClassValue() const { return old_form_ ? 55 : 58; }
    // Whether the service has the object open (true without an item).
    bool Opened() const { return !item_ || item_->IsOpen(); }

protected:
    uint32_t StoredLength() const override { return FormLength(kHeadLength); }
    bool Write(uint8_t* out, uint32_t room) override;
    bool Read(const uint8_t* stored, size_t length) override;

private:
    bool old_form_ = false;
};

class JLEPWing : public Link {
public:
    JLEPWing(Qarn* dictionary, uint32_t id, int32_t book, uint32_t position)
        : Link(kLinkEPWing, dictionary, id), book_(book), position_(position) {}
    // The book number as the interface sees it: its low 16 bits, signed.
    int16_t book() const { return static_cast<int16_t>(book_); }
    uint32_t position() const { return position_; }
    void set(int32_t book, uint32_t position) { book_ = book, position_ = position; }
    uint32_t GetLength() const override { return 0; }
    bool Get(uint8_t*, uint32_t) override { return false; }
    bool Set(const uint8_t*, size_t) override { return true; }
    bool ShareById(const uint8_t*, size_t) override { return true; }
    std::unique_ptr<Link> Clone(Qarn* dictionary) const override {
        auto c = std::make_unique<JLEPWing>(dictionary ? dictionary : dictionary_, id_, book_, position_);
        c->title_ = title_;
        return c;
    }
    std::string Describe() const override { return "EPWING : " + std::to_string(id_); }
    bool HasContent() const override { return true; }

protected:
    uint32_t StoredLength() const override { return 0; }
    bool Write(uint8_t*, uint32_t) override { return false; }
    bool Read(const uint8_t*, size_t) override { return true; }

private:
    int32_t book_;
    uint32_t position_;
};

// The object of a record field (OLE objects skipped by `filter` are kept
// as their stored bytes).
std::unique_ptr<Link> ToObject(const JLink& stored, Qarn* owner);
// The record field of an object; false when it has nothing to store.
bool ToStored(Link& object, JLink* out);

inline bool IsLiveLink(const void* link) { return qnapi::IsLiveLink<LegacyLinks>(link); }
inline void DetachLinks(const Qarn* dictionary) { qnapi::DetachLinks<LegacyLinks>(dictionary); }

}  // namespace qnapiw

// JLOleT: what the OLE objects (kind 1) of both access libraries share,
// written once over the library's object traits T (qnapi/jlink_base.h) and
// its OLE item I (qnapi/driver_bridge.h's OleItemT): the item the object
// holds, its making, its sharing with the object of the same id, the image
// copied into a stored form, and the image carried into another
// dictionary. The stored form's head (its length, layout and the older
// forms a library reads) stays with each library's JLOle, which derives
// from this.
//
// Ownership: the object holds one reference to its item (none when it has
// none); objects of one dictionary with the same id share one item.
// Threads: as qnapi/jlink_base.h (callers serialise).
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <vector>

#include "qnapi/driver_bridge.h"
#include "qnapi/jlink_base.h"

namespace qnapi {

// The wait cursor for the time of an OLE service call.
struct OleBusy {
    OleBusy() { WaitCursor(true); }
    ~OleBusy() { WaitCursor(false); }
    OleBusy(const OleBusy&) = delete;
    OleBusy& operator=(const OleBusy&) = delete;
};

template <class T, class I>
class JLOleT : public JLinkT<T> {
public:
    using Base = JLinkT<T>;
    using Owner = typename T::Owner;

    // Holds `item` (taking over the caller's reference) or none.
    JLOleT(Owner* dictionary, I* item) : Base(kLinkOle, dictionary, item ? item->id() : 0), item_(item) {}
    ~JLOleT() override { Reset(); }
    void SetId(uint32_t id) override {
        Base::SetId(id);
        if (item_) item_->set_id(id);
    }
    I* item() const { return item_; }
    // Makes the object's item when it has none, with the next id of its
    // dictionary (0 without one); false when no item could be made.
    bool EnsureItem() {
        if (item_) return true;
        auto* item = new (std::nothrow) I(this->dictionary_ ? this->dictionary_->NextObjectId() : 0);
        if (!item) return false;
        if (!item->has_handle()) {
            item->Release();
            return false;
        }
        item_ = item;
        this->id_ = item->id();
        return true;
    }
    bool HasContent() const override { return item_ != nullptr; }

protected:
    // The id, the title, a head of `head_length` bytes and the image.
    uint32_t FormLength(uint32_t head_length) const {
        if (!item_) return 0;
        const int32_t size = item_->DataSize();
        return size > 0 ? static_cast<uint32_t>(4 + this->TitleBytes() + head_length + size) : 0;
    }
    void Reset() override {
        if (item_) item_->Release();
        item_ = nullptr;
    }
    // Reads the id and title of `stored` and takes the item of the live
    // object of the same id; the offset of the head behind the title, or 0
    // when there is no such object (or it has no item).
    size_t ShareItem(const uint8_t* stored, size_t length) {
        Reset();
        const size_t h = this->ReadIdTitle(stored, length);
        if (h == 0) return 0;
        Base* twin = this->FindTwin(this->id_);
        if (!twin || twin->kind() != kLinkOle) return 0;
        I* item = static_cast<JLOleT*>(twin)->item_;
        if (!item) return 0;
        item->AddRef();
        item_ = item;
        return h;
    }
    // The item's image into `out`, which has room for `size` bytes, and its
    // draw aspect. The image goes through a buffer of its own size: one that
    // changed since the length was taken must not run past the record.
    // False when it is empty, is no longer `size` bytes or cannot be copied.
    bool CopyImage(uint8_t* out, size_t size, int32_t* aspect) {
        std::vector<uint8_t> image;
        try {
            image.resize(static_cast<size_t>(std::max(item_->DataSize(), 0)));
        } catch (const std::bad_alloc&) {
            this->error_ = kLinkNoMemory;
            return false;
        }
        if (size == 0 || image.size() != size || item_->CopyData(image.data(), aspect) != static_cast<int32_t>(size))
            return false;
        std::memcpy(out, image.data(), size);
        return true;
    }
    // For a clone `c` in another dictionary: a new item that takes the
    // image over, so that the contents travel with the object; when the
    // image cannot go into a new item, the clone keeps this object's stored
    // form instead, written back as it is.
    void CarryInto(JLOleT& c) const {
        if (I* fresh = item_->CarryInto(this->id_)) {
            c.item_ = fresh;
            return;
        }
        auto* self = const_cast<JLOleT*>(this);
        const uint32_t n = self->GetLength();
        c.raw_.resize(n);
        if (n == 0 || !self->Get(c.raw_.data(), n)) c.raw_.clear();
    }

    I* item_ = nullptr;
};

}  // namespace qnapi

// OleItem: the link between an OLE object of an entry (JLOle) and the OLE
// object service of the EPWING driver, reached through the bridge's OLE
// function table (engine/yovu_bridge.h). An item holds one object handle of
// the service, the id of the objects that share it and the natural
// rectangle the service last reported.
//
// Made, it takes one use of the driver bridge (which loads the driver on
// the first use) and, when the bridge's OLE table is bound, names the
// application ("QNAPIU"), creates an empty object ("QARN/W32") and asks for
// its notifications, which go to the bridge's notification hook. Without
// the driver or its table the item has no handle and every operation
// answers 0 (an empty name, the last rectangle).
//
// Ownership: reference-counted; the last Release closes and destroys the
// service's object and gives the bridge use back. Objects of one
// dictionary with the same id share one item.
// Threads: one thread at a time (callers of the library serialise).
#pragma once

#include <cstdint>
#include <string>

namespace qnapiu {

class OleItem {
public:
    explicit OleItem(uint32_t id);
    OleItem(const OleItem&) = delete;
    OleItem& operator=(const OleItem&) = delete;

    void AddRef() { ++refs_; }
    void Release();
    int refs() const { return refs_; }

    bool has_handle() const { return handle_ != nullptr; }
    void* handle() const { return handle_; }
    uint32_t id() const { return id_; }
    void set_id(uint32_t id) { id_ = id; }

    // The size of the data image; 0 without one.
    int32_t DataSize() const;
    // Copies the image into `buffer` (room for DataSize bytes) and the draw
    // aspect into *aspect when given; the size copied, 0 on failure.
    int32_t CopyData(uint8_t* buffer, int32_t* aspect) const;
    // Rebuilds the object from an image; false when the service refuses it.
    bool StoreData(const uint8_t* image, int32_t length, int32_t aspect);
    // The class name (empty without one).
    std::u16string ClassName() const;
    // The natural rectangle (0, 0, width, height); the item keeps the last
    // one the service reported and answers that one when it does not.
    void Rect(int32_t out[4]);
    // The rectangle to answer until the service reports one (a stored one).
    void SeedRect(const int32_t rect[4]) {
        for (int i = 0; i < 4; ++i) rect_[i] = rect[i];
    }
    int32_t ObjectType() const;
    bool IsOpen() const;
    // The id in decimal.
    std::u16string NameText() const;

private:
    ~OleItem();

    void* handle_ = nullptr;
    uint32_t id_;
    int32_t rect_[4] = {0, 0, 0, 0};
    int refs_ = 1;
    bool bridge_use_ = false;
};

}  // namespace qnapiu

// Containers of the OLE service: the stored form kept whole, the
// placeholder drawing and the process-wide list.
#include "engine/ole_container.h"

#include <QPainter>
#include <QString>
#include <unordered_set>

namespace yovu {

// Keeps an OLE object as its stored bytes, reports what the image says of it and paints a labelled
// box in its place. LoadFromBuffer parses the image before keeping a copy, and Draw builds on
// DrawRect, which builds on NaturalSize. MulDiv does the unit conversion in 64 bits, adding half
// the denominator away from zero: 1000 units of 0.01 mm give (96000 + 1270) / 2540 = 38 pixels.
// CreateOleContainer enters each container in a static list that owns it and in a pointer set that
// FindOleContainer consults.
int32_t MulDiv(int32_t value, int32_t numerator, int32_t denominator) {
    if (denominator == 0) return -1;
    const int64_t product = static_cast<int64_t>(value) * numerator;
    const int64_t half = (denominator < 0 ? -denominator : denominator) / 2;
    const int64_t rounded = ((product < 0) != (denominator < 0)) ? (product - half) / denominator
                                                                   : (product + half) / denominator;
    return static_cast<int32_t>(rounded);
}

bool TOleContainer2::LoadFromBuffer(const uint8_t* image, size_t length, int32_t aspect) {
    // The old object goes first, even if the new image is then refused, so image must not point
    // into this container's own bytes.
    DestroyObject();
    error.clear();
    ObjectInfo info;
    if (image == nullptr || !ReadObjectImage(image, length, aspect, info, &error)) {
        // A null image never reaches the parser, so no reason has been set yet.
        if (error.empty()) error = "no image";
        return false;
    }
    image_.assign(image, image + length);
    info_ = std::move(info);
    aspect_ = aspect;
    has_object_ = true;
    return true;
}

void TOleContainer2::DestroyObject() {
    image_.clear();
    image_.shrink_to_fit();
    info_ = ObjectInfo();
    aspect_ = kAspectContent;
    has_object_ = false;
}

// On false the outputs are left untouched; DrawRect relies on this to keep its default size.
bool TOleContainer2::NaturalSize(int32_t& width, int32_t& height) const {
    if (!has_object_ || !info_.hasSize) return false;
    width = HimetricToPixels(info_.widthHimetric);
    height = HimetricToPixels(info_.heightHimetric);
    return true;
}

void TOleContainer2::DrawRect(int32_t& left, int32_t& top, int32_t& right, int32_t& bottom) const {
    int32_t w = kContainerSize, h = kContainerSize;
    NaturalSize(w, h);
    // An icon sits centred in the client area; content at its corner.
    left = aspect_ == kAspectIcon ? (kContainerSize - w) / 2 : 0;
    // A 32-pixel icon starts at (121 - 32) / 2 = 44; one larger than the area gets a negative
    // offset.
    top = aspect_ == kAspectIcon ? (kContainerSize - h) / 2 : 0;
    right = left + w;
    bottom = top + h;
}

void TOleContainer2::Draw(QPainter& painter, int32_t x, int32_t y) const {
    if (!has_object_) return;
    int32_t l, t, r, b;
    DrawRect(l, t, r, b);
    const QRect box(x + l, y + t, r - l, b - t);
    // A stored size of zero, or one that rounds to zero pixels, draws nothing.
    if (box.width() <= 0 || box.height() <= 0) return;
    painter.save();
    painter.setClipRect(box);
    painter.fillRect(box, QColor(0xF4, 0xF4, 0xF4));
    painter.setPen(QPen(QColor(0x60, 0x60, 0x60), 1));
    // A one-pixel outline reaches one pixel past the rectangle's width and height, so without the
    // adjustment the clip would cut off the right and bottom edges.
    painter.drawRect(box.adjusted(0, 0, -1, -1));
    const std::u16string& name = info_.className.empty() ? info_.typeName : info_.className;
    painter.setPen(QColor(0x20, 0x20, 0x20));
    painter.drawText(box.adjusted(3, 3, -3, -3), Qt::AlignCenter | Qt::TextWordWrap,
                     QString::fromUtf16(name.data(), static_cast<qsizetype>(name.size())));
    painter.restore();
}

intptr_t TOleContainer2::SendMessage(uint32_t, uintptr_t, intptr_t) {
    ++messages_;
    return 0;
}

// The numbers do not follow the order in which the handlers are declared. Each call goes through
// the virtual method to Fire, which skips an unset handler; unknown numbers are ignored.
void TOleContainerEx::Notify(int event) {
    switch (event) {
    case 0: OnDataChange(); break;
    case 1: OnSave(); break;
    case 2: OnClose(); break;
    case 3: OnRename(); break;
    case 4: OnViewChange(); break;
    default: break;
    }
}

namespace {

// The list's destructor runs when the library is unloaded (or at exit).
struct ContainerList {
    // Held by pointer, so a container's address stays valid as a handle when the vector grows.
    std::vector<std::unique_ptr<TOleContainerEx>> owned;
    std::unordered_set<void*> known;
};

ContainerList& List() {
    static ContainerList list;
    return list;
}

}  // namespace

TOleContainerEx* CreateOleContainer(const std::string& caption) {
    auto container = std::make_unique<TOleContainerEx>(caption);
    TOleContainerEx* p = container.get();
    List().owned.push_back(std::move(container));
    List().known.insert(p);
    return p;
}

TOleContainerEx* FindOleContainer(void* handle) {
    // The handle is only compared as an address, never dereferenced, until it is found in the set.
    if (handle == nullptr || List().known.count(handle) == 0) return nullptr;
    return static_cast<TOleContainerEx*>(handle);
}

int OleContainerCount() { return static_cast<int>(List().owned.size()); }

}  // namespace yovu

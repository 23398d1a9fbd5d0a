// JLOle: an embedded OLE object, kept through an OleItem of the driver's
// OLE service (what both libraries share is qnapi/ole_link.h's). Its
// stored form is the id, the title, a 77-byte head (class name, draw
// aspect, rectangle, object kind, display values) and the service's data
// image.
#include <cstring>
#include <new>

#include "dictionary/dic_bytes.h"
#include "engine/jlink.h"
#include "engine/ole_item.h"
#include "engine/qarn.h"
#include "engine/yovu_bridge.h"

namespace qnapiu {

namespace {

// Offsets inside the head.
constexpr size_t kClassName = 2;
constexpr size_t kClassNameUnits = 18;  // 17 characters and the NUL
constexpr size_t kAspect = 44;
constexpr size_t kRect = 56;
constexpr size_t kObjectType = 72;
constexpr size_t kScale = 73;
// The last two bytes of the head: 75 + 2 = 77, which is kHeadLength.
constexpr size_t kRatio = 75;
constexpr size_t kDescribeUnits = 250;

}  // namespace

bool JLOle::StoreImage(const uint8_t* image, int32_t length, int32_t aspect) {
    if (!EnsureItem() || !item_->StoreData(image, length, aspect)) return false;
    // The item now holds the image, so the kept stored form would be out of date. After a failure
    // it stays as it was.
    raw_.clear();
    return true;
}

// Finds the parts of raw_: a 4-byte id, the title up to its NUL, the head and the image. With 200
// bytes and the NUL at offset 10, the head starts at 11 and, at 77 bytes, the image at 88 with 112
// bytes. The pointer handed out lies inside raw_ and ends with it.
bool JLOle::RawImage(const uint8_t** image, size_t* size, size_t* head) const {
    if (raw_.size() < 5) return false;
    const auto* nul = static_cast<const uint8_t*>(std::memchr(raw_.data() + 4, 0, raw_.size() - 4));
    if (!nul) return false;
    const size_t h = static_cast<size_t>(nul - raw_.data()) + 1;
    if (h + kHeadLength > raw_.size()) return false;
    const size_t head_length = ReadLE16(raw_.data() + h);
    // The head states its own length. A longer one is accepted and its extra bytes are skipped; a
    // shorter one would not cover the fixed offsets.
    if (head_length < kHeadLength || h + head_length > raw_.size()) return false;
    *head = h;
    *image = raw_.data() + h + head_length;
    *size = raw_.size() - h - head_length;
    return true;
}

bool JLOle::Params(OleParams* out) const {
    *out = OleParams{};
    // These values stand when there is an item. Without one, the head of the kept form replaces
    // them below, since Read sets the members only after it has an item.
    out->scale = scale_;
    out->ratio = ratio_;
    if (item_) {
        item_->Rect(out->rect);
        out->kind = static_cast<int8_t>(item_->ObjectType() & 0xFF);
        out->data_size = item_->DataSize();
        return true;
    }
    const uint8_t* image = nullptr;
    size_t size = 0, h = 0;
    if (!RawImage(&image, &size, &h)) return false;
    for (int i = 0; i < 4; ++i) out->rect[i] = static_cast<int32_t>(ReadLE32(raw_.data() + h + kRect + 4 * i));
    out->kind = static_cast<int8_t>(raw_[h + kObjectType]);
    out->scale = static_cast<int16_t>(ReadLE16(raw_.data() + h + kScale));
    out->ratio = static_cast<int16_t>(ReadLE16(raw_.data() + h + kRatio));
    out->data_size = static_cast<int32_t>(size);
    return true;
}

int32_t JLOle::Data(uint8_t* buffer, int32_t* aspect) const {
    if (item_) return buffer ? item_->CopyData(buffer, aspect) : item_->DataSize();
    const uint8_t* image = nullptr;
    size_t size = 0, h = 0;
    if (!RawImage(&image, &size, &h)) return 0;
    // With a null buffer only the size is returned, and aspect is left untouched.
    if (buffer) {
        if (size) std::memcpy(buffer, image, size);
        if (aspect) *aspect = static_cast<int32_t>(ReadLE32(raw_.data() + h + kAspect));
    }
    return static_cast<int32_t>(size);
}

// Needs an item. The room must be the exact length of the stored form, because what remains after
// title and head is taken as the image size: 200 bytes with 11 for id and title leave 112.
bool JLOle::Write(uint8_t* out, uint32_t room) {
    const size_t at = WriteIdTitle(out);
    if (at + kHeadLength > room) return false;
    const size_t size = room - at - kHeadLength;
    qnapi::OleBusy busy;
    uint8_t* h = out + at;
    // Clears the offsets that no value is written to, and leaves the class name empty when it is
    // too long to store.
    std::memset(h, 0, kHeadLength);
    WriteLE16(h, kHeadLength);
    WriteLE16(h + kScale, static_cast<uint16_t>(scale_));
    WriteLE16(h + kRatio, static_cast<uint16_t>(ratio_));
    const std::u16string name = item_->ClassName();
    // A name that does not fit the 17 characters is stored empty.
    if (name.size() + 1 <= kClassNameUnits)
        for (size_t i = 0; i < name.size(); ++i) WriteLE16(h + kClassName + 2 * i, name[i]);
    int32_t rect[4];
    item_->Rect(rect);
    for (int i = 0; i < 4; ++i) WriteLE32(h + kRect + 4 * i, static_cast<uint32_t>(rect[i]));
    h[kObjectType] = static_cast<uint8_t>(item_->ObjectType());
    int32_t aspect = 0;
    if (!CopyImage(h + kHeadLength, size, &aspect)) return false;
    // Written last because the aspect is known only once CopyImage has delivered it.
    WriteLE32(h + kAspect, static_cast<uint32_t>(aspect));
    return true;
}

bool JLOle::ShareById(const uint8_t* stored, size_t length) {
    const size_t h = ShareItem(stored, length);
    if (h == 0) return false;
    // Decode may pass just the uncompressed start of a field, so scale and ratio are read only if
    // the bytes reach the end of the 77-byte head.
    if (h + kRatio + 2 <= length) {
        scale_ = static_cast<int16_t>(ReadLE16(stored + h + kScale));
        ratio_ = static_cast<int16_t>(ReadLE16(stored + h + kRatio));
    }
    return true;
}

bool JLOle::Read(const uint8_t* stored, size_t length) {
    // Sharing comes first: it spares building a second item from the image when one can be shared
    // by id.
    if (ShareById(stored, length)) return true;
    const size_t h = ReadIdTitle(stored, length);
    if (h == 0 || h + kHeadLength > length) return false;
    const size_t head_length = ReadLE16(stored + h);
    if (head_length < kHeadLength || head_length > length - h) return false;
    const size_t size = length - h - head_length;
    // An empty image is refused, and the upper bound keeps the cast to int32_t for StoreData from
    // overflowing.
    if (size == 0 || size > 0x7FFFFFFF) return false;
    auto* item = new (std::nothrow) OleItem(id_);
    if (!item) return false;
    int32_t rect[4];
    for (int i = 0; i < 4; ++i) rect[i] = static_cast<int32_t>(ReadLE32(stored + h + kRect + 4 * i));
    // The stored rectangle is given to the item before the image is loaded into it.
    item->SeedRect(rect);
    if (!item->StoreData(stored + h + head_length, static_cast<int32_t>(size),
                         static_cast<int32_t>(ReadLE32(stored + h + kAspect)))) {
        // No driver, or the service refuses the image: the form is kept.
        item->Release();
        return false;
    }
    item_ = item;
    // Set only after the image was accepted, so a refused form leaves the display values alone.
    scale_ = static_cast<int16_t>(ReadLE16(stored + h + kScale));
    ratio_ = static_cast<int16_t>(ReadLE16(stored + h + kRatio));
    return true;
}

// A null dictionary means the object's own. Within one dictionary the clone shares the item; for
// another one it starts without an item and CarryInto does the transfer.
std::unique_ptr<JLink> JLOle::Clone(Qarn* dictionary) const {
    Qarn* target = dictionary ? dictionary : dictionary_;
    if (target == dictionary_ || !item_) {
        // The constructor takes over a reference, so one is added for the clone before it is made.
        if (item_) item_->AddRef();
        auto c = std::make_unique<JLOle>(target, item_);
        CopyCommon(*c);
        c->SetId(id_);
        return c;
    }
    auto c = std::make_unique<JLOle>(target, nullptr);
    CopyCommon(*c);
    CarryInto(*c);
    c->SetId(id_);
    return c;
}

std::u16string JLOle::Describe() const {
    if (!item_) return u"<<Link failure>>";
    std::u16string name = item_->ClassName();
    // Only the class name is cut, to 250 units; the name text after it is appended whole.
    if (name.size() > kDescribeUnits) name.resize(kDescribeUnits);
    return name + u" : " + item_->NameText();
}

}  // namespace qnapiu

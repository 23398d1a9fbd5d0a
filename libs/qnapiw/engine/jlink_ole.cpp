// JLOle of the legacy library: an embedded OLE object kept through an
// OleItem of the older driver's service. Its stored form is the id, the
// title, a 62-byte head and the service's image (docs/dictionary-format-
// legacy.md); the 68-byte head and the older edition's form are read,
// never written.
#include <cstring>
#include <new>

#include "dictionary/dic_bytes.h"
#include "engine/jlink.h"
#include "engine/qarn.h"

namespace qnapiw {

namespace {

constexpr size_t kClassName = 2;
constexpr size_t kClassNameBytes = 18;
constexpr size_t kAspect = 26;
constexpr size_t kExtent = 38;
constexpr size_t kObjectType = 54;
constexpr size_t kScale = 58;
constexpr size_t kRatio = 60;
// The 68-byte form and the older edition's form.
constexpr uint16_t kHeadLong = 68;
constexpr size_t kAspectLong = 28;
constexpr size_t kExtentLong = 40;
constexpr size_t kExtentOld = 35;
constexpr size_t kDescribeBytes = 250;

using Busy = qnapi::OleBusy;

}  // namespace

bool JLOle::StoreImage(const uint8_t* image, int32_t length, int32_t aspect) {
    if (!EnsureItem()) return false;
    Busy busy;
    if (!item_->StoreData(image, length, aspect)) return false;
    raw_.clear();
    return true;
}

bool JLOle::Params(OleParams* out) const {
    *out = OleParams{};
    if (!item_) return false;
    item_->Rect(out->rect);
    out->kind = item_->ObjectType();
    out->scale = scale_;
    out->ratio = ratio_;
    out->data_size = item_->DataSize();
    return true;
}

int32_t JLOle::Data(uint8_t* buffer, int32_t* aspect) const {
    if (!item_) return 0;
    return buffer ? item_->CopyData(buffer, aspect) : item_->DataSize();
}

bool JLOle::Write(uint8_t* out, uint32_t room) {
    const size_t at = WriteIdTitle(out);
    if (at + kHeadLength > room) return false;
    const size_t size = room - at - kHeadLength;
    Busy busy;
    uint8_t* h = out + at;
    std::memset(h, 0, kHeadLength);
    WriteLE16(h, kHeadLength);
    WriteLE16(h + kScale, static_cast<uint16_t>(scale_));
    WriteLE16(h + kRatio, static_cast<uint16_t>(ratio_));
    const std::string name = item_->ClassName();
    // A name that does not fit with its NUL is stored empty.
    if (name.size() < kClassNameBytes) std::memcpy(h + kClassName, name.data(), name.size());
    int32_t rect[4];
    item_->Rect(rect);
    for (int i = 0; i < 4; ++i) WriteLE32(h + kExtent + 4 * i, static_cast<uint32_t>(rect[i]));
    WriteLE32(h + kObjectType, static_cast<uint32_t>(item_->ObjectType()));
    int32_t aspect = 0;
    if (!CopyImage(h + kHeadLength, size, &aspect)) return false;
    WriteLE32(h + kAspect, static_cast<uint32_t>(aspect));
    old_form_ = false;
    return true;
}

bool JLOle::ShareById(const uint8_t* stored, size_t length) { return ShareItem(stored, length) != 0; }

bool JLOle::Read(const uint8_t* stored, size_t length) {
    if (ShareById(stored, length)) return true;
    // The owner asked for stored bytes: they are kept as they are (and
    // written back unchanged).
    if (dictionary_ && (dictionary_->load_filter & 1)) return false;
    const size_t h = ReadIdTitle(stored, length);
    if (h == 0 || h + 2 > length) return false;
    const uint16_t head_length = ReadLE16(stored + h);
    if (head_length < kHeadLength || head_length > length - h) return false;
    const char* name = reinterpret_cast<const char*>(stored + h + kClassName);
    const bool old_form = std::strncmp(name, "QARNW", 5) == 0;
    size_t extent_at = kExtent, aspect_at = kAspect;
    if (head_length == kHeadLong) extent_at = kExtentLong, aspect_at = kAspectLong;
    if (old_form) extent_at = kExtentOld;
    const int32_t aspect = old_form ? 1 : static_cast<int32_t>(ReadLE32(stored + h + aspect_at));
    const size_t size = length - h - head_length;
    if (size == 0 || size > 0x7FFFFFFF) return false;
    auto* item = new (std::nothrow) OleItem(id_);
    if (!item) return false;
    int32_t rect[4];
    for (int i = 0; i < 4; ++i) rect[i] = static_cast<int32_t>(ReadLE32(stored + h + extent_at + 4 * i));
    item->SeedRect(rect);
    Busy busy;
    if (!item->StoreData(stored + h + head_length, static_cast<int32_t>(size), aspect)) {
        // No driver, or the service refuses the image: the form is kept.
        item->Release();
        return false;
    }
    item_ = item;
    old_form_ = old_form;
    scale_ = 100;
    ratio_ = 100;
    return true;
}

std::unique_ptr<Link> JLOle::Clone(Qarn* dictionary) const {
    Qarn* target = dictionary ? dictionary : dictionary_;
    if (target == dictionary_ || !raw_.empty() || !item_) {
        if (item_ && raw_.empty()) item_->AddRef();
        auto c = std::make_unique<JLOle>(target, raw_.empty() ? item_ : nullptr);
        CopyCommon(*c);
        c->old_form_ = old_form_;
        c->SetId(id_);
        return c;
    }
    auto c = std::make_unique<JLOle>(target, nullptr);
    CopyCommon(*c);
    c->old_form_ = old_form_;
    CarryInto(*c);
    c->SetId(id_);
    return c;
}

std::string JLOle::Describe() const {
    if (!item_) return "<<Link failure>>";
    std::string name = item_->ClassName();
    if (name.size() > kDescribeBytes) name.resize(kDescribeBytes);
    return name + " : " + std::to_string(id_);
}

}  // namespace qnapiw

#include "dictionary/jlink_ole.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

#include "dictionary/dic_bytes.h"
#include "dictionary/file_link_view.h"
#include "foundation/encodings.h"
#include "foundation/error_messages.h"
#include "foundation/message_box.h"
#include "foundation/message_ids.h"

namespace {

// Offsets in the 80-byte header, counted from its length field.
constexpr uint32_t kClassName = 2;
constexpr uint32_t kClassNameUnits = 18;
constexpr uint32_t kDataWord = 44;
constexpr uint32_t kRect = 56;
constexpr uint32_t kObjectType = 72;
constexpr uint32_t kZoomX = 76;
constexpr uint32_t kZoomY = 78;

// Offsets in the 64-byte parameter block of older dictionaries.
constexpr uint32_t kBlockRect = 36;
constexpr uint32_t kBlockType = 52;
constexpr uint32_t kBlockZoomX = 56;
constexpr uint32_t kBlockZoomY = 58;

// The offset of the header in a stored form: after the identifier and the
// title's NUL; 0 when the title has no NUL.
uint32_t HeaderStart(const uint8_t* bytes, uint32_t count) {
    if (count < 5) return 0;
    const auto* nul = static_cast<const uint8_t*>(std::memchr(bytes + 4, 0, count - 4));
    return nul ? static_cast<uint32_t>(nul + 1 - bytes) : 0;
}

// Writes the class name into the header's 36 bytes: the name with its NUL
// when it fits 18 units, else an empty name.
void WriteClassName(uint8_t* at, const char16_t* name, int length) {
    std::memset(at, 0, 2 * kClassNameUnits);
    if (length <= 0 || static_cast<uint32_t>(length) + 1 > kClassNameUnits) return;
    for (int i = 0; i < length; ++i) WriteLE16(at + 2 * i, name[i]);
}

}  // namespace

// ---- JLinkOleObject

JLinkOleObject::~JLinkOleObject() {
    if (item_) item_->Release();
}

void JLinkOleObject::SetItem(OleItem* item) {
    if (item == item_) return;
    if (item) item->AddRef();
    if (item_) item_->Release();
    item_ = item;
}

// ---- JLOle

JLOle::JLOle(DicOwner* dictionary, OleItem* item) : JLink(1, dictionary, item ? static_cast<uint32_t>(item->id()) : 0) {
    ShareItem(item);
}

JLOle::~JLOle() {
    LeaveRegistry();
    ReleaseAll();
}

void JLOle::ShareItem(OleItem* item) {
    if (item == item_) return;
    if (item) item->AddRef();
    if (item_) item_->Release();
    item_ = item;
}

void JLOle::ShareStored(JLinkOleObject* stored) {
    if (stored == stored_) return;
    if (stored) stored->AddRef();
    if (stored_) stored_->Release();
    stored_ = stored;
}

void JLOle::ReleaseAll() {
    ShareItem(nullptr);
    ShareStored(nullptr);
}

void JLOle::SetId(uint32_t id) {
    id_ = id;
    if (item_) item_->set_id(static_cast<int32_t>(id));
}

uint32_t JLOle::DataStart() const {
    if (!stored_ || !stored_->data()) return 0;
    const uint8_t* bytes = stored_->data();
    const uint32_t count = stored_->size();
    const uint32_t header = HeaderStart(bytes, count);
    if (header == 0 || count - header < 2) return 0;
    const uint32_t length = ReadLE16(bytes + header);
    if (length < kHeaderLength || length > count - header) return 0;
    return header + length;
}

bool JLOle::LoadStored(const uint8_t* stored, uint32_t length) {
    ReleaseAll();
    state_ = 0;
    if (!stored || length < 4) return false;
    SetTitleFromBytes(stored + 4, length - 4);
    stored_title_ = title_;
    auto* copy = new (std::nothrow) JLinkOleObject(stored, length);
    if (!copy || !copy->IsValid()) {
        if (copy) copy->Release();
        return false;
    }
    stored_ = copy;
    SetId(ReadLE32(stored));
    return DataStart() != 0;
}

bool JLOle::Load() {
    if (item_) return true;
    if ((dictionary_ && dictionary_->IsReadOnly()) || !stored_) return false;
    if (OleItem* carried = stored_->item()) {
        ShareItem(carried);
        return true;
    }
    const uint32_t data = DataStart();
    if (data == 0 || !EnsureOleService()) return false;
    const uint8_t* bytes = stored_->data();
    const uint32_t header = HeaderStart(bytes, stored_->size());
    auto* made = new (std::nothrow) OleItem(static_cast<int32_t>(id_));
    if (!made) return false;
    if (!made->SetData(bytes + data, stored_->size() - data, ReadLE32(bytes + header + kDataWord))) {
        made->Release();
        return false;
    }
    item_ = made;
    set_zoom(100, 100);
    stored_->SetItem(made);
    ShareStored(nullptr);
    return true;
}

int JLOle::CreateFromData(const uint8_t* block, const uint8_t* data, uint32_t length, uint32_t data_word,
                          int32_t id) {
    if (!item_) {
        if (id == -1 && !dictionary_) return 0;
        SetId(static_cast<uint32_t>(id == -1 ? static_cast<int32_t>(dictionary_->IncModifyCount()) : id));
    }
    const int zoom_x = block ? ReadLE16(block + kBlockZoomX) : 100;
    const int zoom_y = block ? ReadLE16(block + kBlockZoomY) : 100;
    if (item_) {
        if (!item_->SetData(data, length, data_word)) return 0;
        set_zoom(zoom_x, zoom_y);
        return 1;
    }
    // The stored form, built from what the block carries of the object's
    // server - not from what a service would read in the data, which may
    // name no class, report no size or refuse the data: the object keeps
    // its record's class name, rectangle and type, and its bytes whole. A
    // service loads it from these bytes when it is shown.
    const uint32_t title_size = TitleStoredSize();
    const uint64_t size = uint64_t{4} + title_size + kHeaderLength + length;
    if (size > 0xFFFFFFFFu) return 0;
    std::unique_ptr<uint8_t[]> form(new (std::nothrow) uint8_t[size]());
    if (!form) return 0;
    WriteLE32(form.get(), id_);
    uint8_t* header = WriteTitle(form.get() + 4, title_size);
    WriteLE16(header, kHeaderLength);
    if (block) {
        char16_t name[kClassNameUnits];
        int units = -1;
        for (uint32_t i = 0; i < kClassNameUnits; ++i) {
            name[i] = ReadLE16(block + 2 * i);
            if (name[i] == 0 && units < 0) units = static_cast<int>(i);
        }
        WriteClassName(header + kClassName, name, units);
        std::memcpy(header + kRect, block + kBlockRect, 16);
        std::memcpy(header + kObjectType, block + kBlockType, 4);
    }
    WriteLE32(header + kDataWord, data_word);
    WriteLE16(header + kZoomX, static_cast<uint16_t>(zoom_x));
    WriteLE16(header + kZoomY, static_cast<uint16_t>(zoom_y));
    if (length) std::memcpy(header + kHeaderLength, data, length);
    const __tnstrW title = title_;
    if (!LoadStored(form.get(), static_cast<uint32_t>(size))) return 0;
    set_zoom(zoom_x, zoom_y);
    title_ = title;
    return 1;
}

uint32_t JLOle::GetStoredSize() {
    if (item_) {
        const uint32_t data = item_->GetDataSize();
        return data ? TitleSizeBound() + data + 84 : 0;
    }
    if (!stored_) return 0;
    const uint32_t title_room = title_.view() == stored_title_.view() ? 0 : TitleSizeBound();
    return stored_->size() + title_room;
}

uint8_t* JLOle::WriteStoredBytes(uint8_t* place, uint32_t capacity) const {
    const uint8_t* bytes = stored_->data();
    const uint32_t count = stored_->size();
    if (!bytes || count < 4) return nullptr;
    if (title_.view() == stored_title_.view()) {
        if (capacity < count) return nullptr;
        std::memcpy(place, bytes, count);
        WriteLE32(place, id_);
        return place + count;
    }
    // A new title in the place of the stored one; the rest as it was.
    const auto* nul = static_cast<const uint8_t*>(std::memchr(bytes + 4, 0, count - 4));
    const uint32_t rest_at = nul ? static_cast<uint32_t>(nul + 1 - bytes) : count;
    if (capacity < 4) return nullptr;
    WriteLE32(place, id_);
    uint8_t* at = WriteTitle(place + 4, capacity - 4);
    if (!at || static_cast<uint32_t>(place + capacity - at) < count - rest_at) return nullptr;
    std::memcpy(at, bytes + rest_at, count - rest_at);
    return at + (count - rest_at);
}

uint8_t* JLOle::WriteWithItem(uint8_t* place, uint32_t capacity) {
    const uint32_t data = item_->GetDataSize();
    if (capacity < 4) return nullptr;
    WriteLE32(place, id_);
    uint8_t* header = WriteTitle(place + 4, capacity - 4);
    if (!header || static_cast<uint64_t>(place + capacity - header) < uint64_t{kHeaderLength} + data) return nullptr;
    std::memset(header, 0, kHeaderLength);
    WriteLE16(header, kHeaderLength);
    char16_t name[kClassNameUnits] = {};
    const int length = item_->GetClassName(name, kClassNameUnits);
    WriteClassName(header + kClassName, name, length);
    const OleRect r = item_->GetRect();
    WriteLE32(header + kRect, static_cast<uint32_t>(r.left));
    WriteLE32(header + kRect + 4, static_cast<uint32_t>(r.top));
    WriteLE32(header + kRect + 8, static_cast<uint32_t>(r.right));
    WriteLE32(header + kRect + 12, static_cast<uint32_t>(r.bottom));
    WriteLE32(header + kObjectType, static_cast<uint32_t>(item_->GetObjectType()));
    WriteLE16(header + kZoomX, static_cast<uint16_t>(zoom_x_));
    WriteLE16(header + kZoomY, static_cast<uint16_t>(zoom_y_));
    uint32_t word = 0;
    const uint32_t written = item_->GetData(header + kHeaderLength, &word);
    if (written != data) return nullptr;
    WriteLE32(header + kDataWord, word);
    return header + kHeaderLength + data;
}

uint8_t* JLOle::WriteStored(uint8_t* place, uint32_t capacity) {
    if (!item_) {
        if (stored_ && stored_->item()) {
            ShareItem(stored_->item());
            ShareStored(nullptr);
        } else if (!stored_) {
            state_ = 256;
            return nullptr;
        } else {
            return WriteStoredBytes(place, capacity);
        }
    }
    return WriteWithItem(place, capacity);
}

bool JLOle::ReadStored(const uint8_t* bytes, uint32_t count) {
    if (TakeOverPrefix(bytes, count)) return true;
    if (count >= 4) SetId(ReadLE32(bytes));
    if (!LoadStored(bytes, count)) {
        state_ = 257;
        return false;
    }
    return true;
}

bool JLOle::TakeOverPrefix(const uint8_t* prefix, uint32_t count) {
    ReleaseAll();
    if (count < 4) return false;
    SetId(ReadLE32(prefix));
    SetTitleFromBytes(prefix + 4, count - 4);
    return TakeFromSibling(dictionary_, id_, [this](JLink& sibling) {
        auto* ole = dynamic_cast<JLOle*>(&sibling);
        if (!ole || ole->kind() != 1) return false;
        if (ole->item_) {
            ShareItem(ole->item_);
        } else if (ole->stored_) {
            ShareStored(ole->stored_);
            stored_title_ = ole->stored_title_;
        } else {
            return false;
        }
        ole1_ = ole->ole1_;
        return true;
    });
}

JLink* JLOle::CloneFor(DicOwner* dictionary) {
    JLOle* clone;
    if (!dictionary || dictionary == dictionary_) {
        clone = new (std::nothrow) JLOle(dictionary_, item_);
        if (!clone) return nullptr;
        clone->ShareStored(stored_);
        clone->id_ = id_;
    } else if (stored_) {
        clone = new (std::nothrow) JLOle(dictionary, nullptr);
        if (!clone) return nullptr;
        clone->ShareStored(stored_);
        clone->id_ = dictionary->IncModifyCount();
    } else {
        auto* fresh = new (std::nothrow) OleItem(0);
        clone = fresh ? new (std::nothrow) JLOle(dictionary, fresh) : nullptr;
        if (fresh) fresh->Release();
        if (!clone) return nullptr;
    }
    clone->title_ = title_;
    clone->stored_title_ = stored_title_;
    clone->ole1_ = ole1_;
    clone->state_ = state_;
    CopyZoom(clone);
    return clone;
}

const char16_t* JLOle::GetDisplayName(__tnstrW& out) {
    if (!Load()) {
        out = u"<<Link failure>>";
        return out.c_str();
    }
    char16_t name[251] = {};
    item_->GetClassName(name, 251);
    out = name;
    out.tnstrAppend(u" : ");
    out.tnstrAppend(item_->GetName().c_str());
    return out.c_str();
}

int JLOle::Draw(DrawContext* dc, DrawRect* rect, unsigned flags) {
    if (!item_ && !Load()) return DrawCaption(dc, rect, flags, ole1_ ? kOle1Caption : kOleNoServiceCaption, true);
    const OleRect r = item_->GetRect();
    const int height = r.bottom * zoom_x_ / 100 * zoom_y_ / 100;
    const int width = r.right * zoom_x_ / 100;
    rect->right = rect->left + width;
    rect->bottom = rect->top + height;
    CaptionPainter& p = Painter();
    const bool draw = (flags & 0x01) && !(flags & 0x100);
    if (draw) {
        SetZoomMapping(dc, rect->left, rect->top);
        item_->Draw(dc, rect->left, rect->top);
        ResetMapping(dc);
        if ((flags & 0x28)) DrawFrame(dc, *rect);
    }
    int title_height = 0;
    if (!title_.IsEmpty()) {
        DrawRect t{rect->left, rect->bottom, rect->left + std::max(width, 1), rect->bottom};
        title_height = p.Draw4Text(dc, title_.c_str(), &t, std::max(width, 1), draw ? kDrawTextDraw : kDrawTextMeasure);
        rect->right = std::max(rect->right, t.right);
    }
    rect->bottom += title_height;
    return height + title_height;
}

int JLOle::DoCommand(void* owner_window, int command) {
    if (!Load()) return 0;
    if (item_->GetObjectType() == 1) {
        ShowMessageById(owner_window, kMsgObjectCannotOpen, kMsgObjectCaption, kMbOk | kMbIconWarning);
        return 0;
    }
    item_->DoVerb(command & ~0x8000);
    return 1;
}

int JLOle::AddToMenu(LinkMenu* menu, int position, int command_id) {
    if (!Load()) return 0;
    return item_->AddVerbMenu(menu, position, command_id);
}

int JLOle::CopyToClipboard(void* owner_window) {
    OleItem* item = GetOleItem();
    if (!item) return 0;
    item->Copy();
    return 1;
}

int JLOle::DragDrop(int flag) {
    if (!Load()) return 0;
    int f = flag;
    return item_->DoDragDrop(&f) ? 1 : 0;
}

int JLOle::KindFlagE() {
    Load();
    return 0;
}

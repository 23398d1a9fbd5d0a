// Data objects, format enumerators, drop sources and drop targets of the
// OLE service, and the private MIME payload; layouts in
// docs/ole-objects.md.
#include "engine/ole_data_object.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QPainter>
#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <unordered_set>

namespace yovu {

namespace {

// Stores `v` low byte first whatever the machine's byte order: 0x01020304 becomes 04 03 02 01. The
// vector is indexed, not grown, so `at + 4` must not exceed its size.
void Put32(std::vector<uint8_t>& out, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) out[at + i] = static_cast<uint8_t>(v >> (8 * i));
}
void Append32(QByteArray& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.append(static_cast<char>(v >> (8 * i)));
}
// The inverse of Append32. It reads single bytes, so `p` needs no alignment, but the caller must
// know that four bytes are there. The casts come before the shifts because a byte shifted by 24 as
// a signed int could overflow.
uint32_t Get32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

Block MakeBlock(std::vector<uint8_t> bytes) { return std::make_shared<const std::vector<uint8_t>>(std::move(bytes)); }

constexpr uint32_t kPayloadVersion = 1;
// Offset of the first text in a descriptor, and also the least length that DataObjectFromMime
// accepts for one.
constexpr size_t kDescriptorHead = 52;

}  // namespace

// Numbers follow the order of first use: the first name gets 0xC000, the next 0xC001. A name
// already in the map keeps its number, since emplace then changes nothing. The numbers hold for
// this process only, which is why the MIME payload carries none of them.
uint32_t RegisterClipboardFormat(const char* name) {
    static std::map<std::string, uint32_t> formats;
    auto [it, added] = formats.emplace(name, 0xC000u + static_cast<uint32_t>(formats.size()));
    return it->second;
}
uint32_t FormatEmbeddedObject() { return RegisterClipboardFormat("Embedded Object"); }
uint32_t FormatObjectDescriptor() { return RegisterClipboardFormat("Object Descriptor"); }
uint32_t FormatLinkSource() { return RegisterClipboardFormat("Link Source"); }

// Releasing the owner may delete the data object. The medium is blank afterwards, so a second call
// on it does nothing.
void ReleaseMedium(OleMedium& medium) {
    medium.data.reset();
    if (medium.owner != nullptr) medium.owner->Release();
    medium = OleMedium();
}

// ---- TGenericDataObject

namespace {
// Holds bare addresses, not references: the constructor enters an object and the destructor
// removes it, so the set never keeps one alive.
std::unordered_set<void*>& LiveDataObjects() {
    static std::unordered_set<void*> live;
    return live;
}
}  // namespace

TGenericDataObject::TGenericDataObject(std::vector<OleFormatEtc> formats, std::vector<OleMedium> media)
    : formats_(std::move(formats)), media_(std::move(media)) {
    // formats_ and media_ are parallel, and Match's index is used on both. Missing media become
    // empty ones and surplus ones are dropped, so each format has a slot.
    media_.resize(formats_.size());
    LiveDataObjects().insert(this);
}

TGenericDataObject::~TGenericDataObject() {
    LiveDataObjects().erase(this);
    for (OleMedium& m : media_) ReleaseMedium(m);
}

// Only compares the address with the live set before casting, so `p` is not dereferenced and may
// point to an object that is already deleted.
TGenericDataObject* TGenericDataObject::Live(void* p) {
    return p != nullptr && LiveDataObjects().count(p) != 0 ? static_cast<TGenericDataObject*>(p) : nullptr;
}

int32_t TGenericDataObject::QueryInterface(OleInterface iid, void** out) {
    if (out == nullptr) return kE_UNEXPECTED;
    // The comma clears *out before the code is returned, so a refused caller is left with null and
    // not an old pointer.
    if (iid != kIidUnknown && iid != kIidDataObject) return *out = nullptr, kE_NOINTERFACE;
    *out = this;
    AddRef();
    return kS_OK;
}
uint32_t TGenericDataObject::AddRef() { return ++refs_; }
uint32_t TGenericDataObject::Release() {
    // The count is copied first because refs_ is gone once `delete this` has run.
    const uint32_t left = --refs_;
    if (left == 0) delete this;
    return left;
}

// The first format of the request's clipboard format and aspect whose
// medium shares a bit with the request's; device and index are not compared.
int TGenericDataObject::Match(const OleFormatEtc* request) const {
    if (request == nullptr) return -1;
    for (size_t i = 0; i < formats_.size(); ++i) {
        const OleFormatEtc& f = formats_[i];
        // The request's tymed is a mask: storage or global memory (8 | 1 = 9) matches a format
        // stored as 8, since 9 & 8 is not 0. The aspect must be equal, so a caller who accepts
        // either aspect has to ask twice, as FindMedium does.
        if (f.format == request->format && (f.tymed & request->tymed) != 0 && f.aspect == request->aspect)
            return static_cast<int>(i);
    }
    return -1;
}

// Hands out the stored block itself, not a copy; that is possible because a Block's bytes are
// const. Each success adds a reference that the receiver must give back through ReleaseMedium. On
// failure `out` is left as it was.
int32_t TGenericDataObject::GetData(const OleFormatEtc* request, OleMedium* out) {
    const int i = Match(request);
    if (i < 0 || out == nullptr) return kDV_E_FORMATETC;
    out->tymed = media_[i].tymed;
    out->data = media_[i].data;
    out->owner = this;
    AddRef();
    return kS_OK;
}

int32_t TGenericDataObject::GetDataHere(const OleFormatEtc* request, OleMedium* inout) {
    // Here tymed must be exactly storage; a mask that merely includes it is refused.
    if (request == nullptr || request->tymed != kTymedStorage || inout == nullptr) return kDV_E_FORMATETC;
    const int i = Match(request);
    if (i < 0) return kDV_E_FORMATETC;
    inout->tymed = kTymedStorage;
    // The caller gets a block of its own, and no reference on this object is taken, unlike in
    // GetData. A format without data yields a null block.
    inout->data = media_[i].data ? MakeBlock(*media_[i].data) : Block();
    return kS_OK;
}

int32_t TGenericDataObject::QueryGetData(const OleFormatEtc* request) { return Match(request) >= 0 ? kS_OK : kS_FALSE; }
int32_t TGenericDataObject::GetCanonicalFormatEtc(const OleFormatEtc*, OleFormatEtc*) { return kDATA_S_SAMEFORMATETC; }
int32_t TGenericDataObject::SetData(const OleFormatEtc*, OleMedium*, bool) { return kE_FAIL; }

int32_t TGenericDataObject::EnumFormatEtc(uint32_t direction, TGenericEnumFormatEtc** out) {
    if (out == nullptr) return kE_UNEXPECTED;
    // Only the formats that can be fetched are listed; SetData accepts nothing, so there is no
    // list for the other direction.
    if (direction != kDataGet) return *out = nullptr, kS_FALSE;
    *out = new TGenericEnumFormatEtc(this, 0);
    (*out)->AddRef();
    return kS_OK;
}
int32_t TGenericDataObject::DAdvise(const OleFormatEtc*, uint32_t, void*, uint32_t*) { return kOLE_E_ADVISENOTSUPPORTED; }
int32_t TGenericDataObject::DUnadvise(uint32_t) { return kOLE_E_NOCONNECTION; }
int32_t TGenericDataObject::EnumDAdvise(void**) { return kOLE_E_ADVISENOTSUPPORTED; }

// ---- TGenericEnumFormatEtc

TGenericEnumFormatEtc::TGenericEnumFormatEtc(TGenericDataObject* data, size_t position)
    : position_(position), data_(data) {
    // The enumerator reads the formats from the data object at each call and keeps no copy, so it
    // must hold the object alive until its own destructor.
    data_->AddRef();
}
TGenericEnumFormatEtc::~TGenericEnumFormatEtc() { data_->Release(); }

int32_t TGenericEnumFormatEtc::QueryInterface(OleInterface iid, void** out) {
    if (out == nullptr) return kE_UNEXPECTED;
    if (iid != kIidUnknown && iid != kIidEnumFormatEtc) return *out = nullptr, kE_NOINTERFACE;
    *out = this;
    AddRef();
    return kS_OK;
}
uint32_t TGenericEnumFormatEtc::AddRef() { return ++refs_; }
uint32_t TGenericEnumFormatEtc::Release() {
    const uint32_t left = --refs_;
    if (left == 0) delete this;
    return left;
}

int32_t TGenericEnumFormatEtc::Next(uint32_t count, OleFormatEtc* out, uint32_t* fetched) {
    const size_t total = data_->count();
    if (position_ >= total) return kS_FALSE;
    // Without `fetched` the caller could not learn how many entries were filled, so null is
    // accepted only for a single one.
    if (count != 1 && fetched == nullptr) return kE_UNEXPECTED;
    // Clipped to what is left: with 3 formats, position 2 and count 5, n is 1 and only out[0] is
    // written.
    const size_t n = std::min<size_t>(count, total - position_);
    for (size_t i = 0; i < n; ++i) out[i] = data_->format(position_ + i);
    position_ += n;
    if (fetched != nullptr) *fetched = static_cast<uint32_t>(n);
    return kS_OK;
}

int32_t TGenericEnumFormatEtc::Skip(uint32_t count) {
    // The inner min keeps the unsigned subtraction from wrapping should the position lie past the
    // end. With 3 formats, position 2 and count 4, n is 1, the position becomes 3 and the answer
    // is kS_FALSE.
    const size_t n = std::min<size_t>(count, data_->count() - std::min(position_, data_->count()));
    position_ += n;
    return n == count ? kS_OK : kS_FALSE;
}
int32_t TGenericEnumFormatEtc::Reset() {
    position_ = 0;
    return kS_OK;
}
// The copy starts at the current position, holds its own reference on the data object and then
// advances independently.
int32_t TGenericEnumFormatEtc::Clone(TGenericEnumFormatEtc** out) {
    if (out == nullptr) return kE_UNEXPECTED;
    *out = new TGenericEnumFormatEtc(data_, position_);
    (*out)->AddRef();
    return kS_OK;
}

// ---- TDropSource

int32_t TDropSource::QueryInterface(OleInterface iid, void** out) {
    if (out == nullptr) return kE_UNEXPECTED;
    if (iid != kIidUnknown && iid != kIidDropSource) return *out = nullptr, kE_NOINTERFACE;
    *out = this;
    AddRef();
    return kS_OK;
}
uint32_t TDropSource::AddRef() { return ++refs_; }
uint32_t TDropSource::Release() {
    const uint32_t left = --refs_;
    if (left == 0) delete this;
    return left;
}
// Escape is tested first, so it cancels even when the button is released at the same moment.
// Otherwise only the left button counts: state 9 (left and Control) goes on, state 8 drops.
int32_t TDropSource::QueryContinueDrag(bool escape_pressed, uint32_t key_state) {
    if (escape_pressed) return kDRAGDROP_S_CANCEL;
    if ((key_state & kKeyLButton) == 0) return kDRAGDROP_S_DROP;
    return kS_OK;
}
int32_t TDropSource::GiveFeedback(uint32_t) { return kDRAGDROP_S_USEDEFAULTCURSORS; }

// ---- TDropTarget

TDropTarget::~TDropTarget() { Forget(); }

int32_t TDropTarget::QueryInterface(OleInterface iid, void** out) {
    if (out == nullptr) return kE_UNEXPECTED;
    if (iid != kIidUnknown && iid != kIidDropTarget) return *out = nullptr, kE_NOINTERFACE;
    *out = this;
    AddRef();
    return kS_OK;
}
uint32_t TDropTarget::AddRef() { return ++refs_; }
uint32_t TDropTarget::Release() {
    const uint32_t left = --refs_;
    if (left == 0) delete this;
    return left;
}

// Ends the current drag for this target. It may be called when nothing is held, as DragEnter and
// the destructor do.
void TDropTarget::Forget() {
    if (held_ != nullptr) held_->Release();
    held_ = nullptr;
}

// held_ serves as the mark that the host accepted this drag: DragOver, DragLeave and Drop call the
// host only while it is set. The reference also keeps the data object alive between the events.
int32_t TDropTarget::DragEnter(TGenericDataObject* data, uint32_t keys, int32_t x, int32_t y, uint32_t* effect) {
    Forget();
    // Preset so that a refusal, or a host function that writes nothing, reports no effect.
    if (effect != nullptr) *effect = kDropNone;
    if (enter != nullptr && enter(user, keys, x, y, effect) != 0 && data != nullptr) {
        held_ = data;
        held_->AddRef();
    }
    return kS_OK;
}

int32_t TDropTarget::DragOver(uint32_t keys, int32_t x, int32_t y, uint32_t* effect) {
    if (effect != nullptr) *effect = kDropNone;
    if (held_ != nullptr && over != nullptr) over(user, keys, x, y, effect);
    return kS_OK;
}

int32_t TDropTarget::DragLeave() {
    // A host that refused the drag is not told that it left.
    if (held_ == nullptr) return kS_OK;
    Forget();
    if (leave != nullptr) leave(user);
    return kS_OK;
}

int32_t TDropTarget::Drop(TGenericDataObject* data, uint32_t keys, int32_t x, int32_t y, uint32_t* effect) {
    if (effect != nullptr) *effect = kDropNone;
    if (held_ == nullptr) return kE_FAIL;
    // The reference goes before the host's function runs, so `data` must be kept alive by the
    // caller's own reference during the call. held() is already null when the host is called.
    Forget();
    if (drop == nullptr) return kS_OK;
    return drop(user, data, keys, x, y, effect) != 0 ? kS_OK : kE_FAIL;
}

// ---- building

std::vector<uint8_t> BuildObjectDescriptor(const TOleContainer2& object, const std::u16string* source,
                                           const int32_t* position) {
    const ObjectInfo& info = object.info();
    std::u16string type = info.typeName;
    // An empty type name stays empty, so that no text is written for it instead of a bare prefix.
    if (info.kind != 2 && !type.empty()) type = u"Linked " + type;
    // Without a source the type name is used again, including its prefix.
    std::u16string from = source != nullptr && !source->empty() ? *source : type;
    // Two bytes for each UTF-16 unit plus the NUL: "Word" takes (4 + 1) * 2 = 10. An empty text
    // takes no room, not even a NUL, and its offset in the head stays 0.
    const size_t type_bytes = type.empty() ? 0 : (type.size() + 1) * 2;
    const size_t from_bytes = from.empty() ? 0 : (from.size() + 1) * 2;
    // The zero fill supplies the NULs of both texts and the value of each field that is not
    // written below, such as the size or position when unknown.
    std::vector<uint8_t> out(kDescriptorHead + type_bytes + from_bytes, 0);
    Put32(out, 0, static_cast<uint32_t>(out.size()));
    std::memcpy(out.data() + 4, info.clsid, 16);
    Put32(out, 20, static_cast<uint32_t>(object.aspect()));
    if (info.hasSize) {
        Put32(out, 24, static_cast<uint32_t>(info.widthHimetric));
        Put32(out, 28, static_cast<uint32_t>(info.heightHimetric));
    }
    if (position != nullptr) {
        Put32(out, 32, static_cast<uint32_t>(PixelsToHimetric(position[0])));
        Put32(out, 36, static_cast<uint32_t>(PixelsToHimetric(position[1])));
    }
    auto text = [&](size_t at, const std::u16string& s) {
        for (size_t i = 0; i < s.size(); ++i) {
            out[at + 2 * i] = static_cast<uint8_t>(s[i]);
            out[at + 2 * i + 1] = static_cast<uint8_t>(s[i] >> 8);
        }
    };
    if (type_bytes != 0) {
        Put32(out, 44, static_cast<uint32_t>(kDescriptorHead));
        text(kDescriptorHead, type);
    }
    if (from_bytes != 0) {
        // For kind 2, type "Word" and source "a.doc", the type stands at 52, the source at 52 + 10
        // = 62, and the whole is 62 + 12 = 74 bytes.
        Put32(out, 48, static_cast<uint32_t>(kDescriptorHead + type_bytes));
        text(kDescriptorHead + type_bytes, from);
    }
    return out;
}

namespace {

// The placeholder as PNG; none without a GUI application (no fonts).
std::vector<uint8_t> RenderPicture(const TOleContainer2& object) {
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr) return {};
    int32_t l, t, r, b;
    object.DrawRect(l, t, r, b);
    QImage image(r - l, b - t, QImage::Format_ARGB32);
    // An empty rectangle gives a null image, which is reported as no picture.
    if (image.isNull()) return {};
    image.fill(Qt::white);
    {
        // The inner scope ends the painter before the image is read for saving.
        QPainter painter(&image);
        object.Draw(painter, -l, -t);
    }
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG")) return {};
    return std::vector<uint8_t>(png.begin(), png.end());
}

}  // namespace

// Pushes each format together with its medium so that the indexes agree. All formats carry the
// object's one aspect. The picture is optional: when rendering gives nothing, two formats are
// offered.
TGenericDataObject* BuildDataObject(const TOleContainer2& object) {
    if (!object.HasObject()) return nullptr;
    const uint32_t aspect = static_cast<uint32_t>(object.aspect());
    std::vector<OleFormatEtc> formats;
    std::vector<OleMedium> media;
    formats.push_back({FormatEmbeddedObject(), nullptr, aspect, -1, kTymedStorage});
    media.push_back({kTymedStorage, MakeBlock(object.image()), nullptr});
    formats.push_back({FormatObjectDescriptor(), nullptr, aspect, -1, kTymedHGlobal});
    media.push_back({kTymedHGlobal, MakeBlock(BuildObjectDescriptor(object, nullptr, nullptr)), nullptr});
    std::vector<uint8_t> picture = RenderPicture(object);
    if (!picture.empty()) {
        formats.push_back({kFormatPicture, nullptr, aspect, -1, kTymedPicture});
        media.push_back({kTymedPicture, MakeBlock(std::move(picture)), nullptr});
    }
    auto* data = new TGenericDataObject(std::move(formats), std::move(media));
    data->AddRef();
    return data;
}

namespace {

// The first stored medium of a format in either aspect.
bool FindMedium(TGenericDataObject& data, uint32_t format, uint32_t tymed, Block& out, uint32_t& aspect) {
    // Content is tried before icon, so it wins when both are stored.
    for (uint32_t a : {static_cast<uint32_t>(kAspectContent), static_cast<uint32_t>(kAspectIcon)}) {
        OleFormatEtc request{format, nullptr, a, -1, tymed};
        OleMedium medium;
        if (data.GetData(&request, &medium) != kS_OK) continue;
        out = medium.data;
        aspect = a;
        // `out` already shares the block, so the bytes outlive the medium and even the data
        // object.
        ReleaseMedium(medium);
        // A match without data counts as not found. Hence true means that `out` is not null, and
        // callers use it without a test.
        return out != nullptr;
    }
    return false;
}

}  // namespace

QMimeData* MimeFromDataObject(TGenericDataObject& data) {
    auto* mime = new QMimeData;
    Block image, descriptor, picture;
    uint32_t aspect = kAspectContent, ignored = 0;
    if (FindMedium(data, FormatEmbeddedObject(), kTymedStorage, image, aspect)) {
        FindMedium(data, FormatObjectDescriptor(), kTymedHGlobal, descriptor, ignored);
        QByteArray payload;
        Append32(payload, kPayloadVersion);
        Append32(payload, aspect);
        // Each length stands before its bytes. An image of 100 bytes and a descriptor of 60 give
        // 12 + 100 + 4 + 60 = 176 bytes.
        Append32(payload, static_cast<uint32_t>(image->size()));
        payload.append(reinterpret_cast<const char*>(image->data()), static_cast<qsizetype>(image->size()));
        // A missing descriptor is written as length 0, so the layout stays the same for the
        // reader.
        const size_t dn = descriptor ? descriptor->size() : 0;
        Append32(payload, static_cast<uint32_t>(dn));
        if (dn != 0) payload.append(reinterpret_cast<const char*>(descriptor->data()), static_cast<qsizetype>(dn));
        mime->setData(kOleMimeType, payload);
    }
    if (FindMedium(data, kFormatPicture, kTymedPicture, picture, ignored))
        mime->setData("image/png",
                      QByteArray(reinterpret_cast<const char*>(picture->data()), static_cast<qsizetype>(picture->size())));
    return mime;
}

TGenericDataObject* DataObjectFromMime(const QMimeData* mime) {
    std::vector<OleFormatEtc> formats;
    std::vector<OleMedium> media;
    const QByteArray payload = mime != nullptr ? mime->data(kOleMimeType) : QByteArray();
    const auto* p = reinterpret_cast<const uint8_t*>(payload.constData());
    const size_t n = static_cast<size_t>(payload.size());
    // version, aspect, image length, image, descriptor length, descriptor
    if (n >= 16 && Get32(p) == kPayloadVersion) {
        const uint32_t aspect = Get32(p + 4);
        const uint64_t image_length = Get32(p + 8);
        // The 16 bytes are the four fixed words, and n is known to be at least that, so the
        // subtraction can't wrap. The check also leaves room for the length word at `tail`. For
        // the 176-byte payload, 100 <= 160 passes, then 60 <= 160 - 100 passes exactly.
        if (image_length <= n - 16) {
            const uint8_t* image = p + 12;
            const uint8_t* tail = image + image_length;
            const uint64_t descriptor_length = Get32(tail);
            if (descriptor_length <= n - 16 - image_length) {
                formats.push_back({FormatEmbeddedObject(), nullptr, aspect, -1, kTymedStorage});
                // Copies the range between the two pointers, since `payload` ends with this call.
                media.push_back({kTymedStorage, MakeBlock({image, tail}), nullptr});
                // A descriptor shorter than its fixed head is left out, while the image is still
                // offered.
                if (descriptor_length >= kDescriptorHead) {
                    formats.push_back({FormatObjectDescriptor(), nullptr, aspect, -1, kTymedHGlobal});
                    media.push_back({kTymedHGlobal, MakeBlock({tail + 4, tail + 4 + descriptor_length}), nullptr});
                }
                // The PNG is taken only beside a valid payload, whose aspect it shares; a plain
                // picture from another program yields no format.
                if (mime->hasFormat("image/png")) {
                    const QByteArray png = mime->data("image/png");
                    formats.push_back({kFormatPicture, nullptr, aspect, -1, kTymedPicture});
                    media.push_back({kTymedPicture, MakeBlock({png.begin(), png.end()}), nullptr});
                }
            }
        }
    }
    // Reached after a failed check too: the result is then an object without formats, not null.
    auto* data = new TGenericDataObject(std::move(formats), std::move(media));
    data->AddRef();
    return data;
}

bool EmbeddedImage(TGenericDataObject& data, std::vector<uint8_t>& image, int32_t& aspect) {
    Block block;
    uint32_t a = kAspectContent;
    // Accepts the image in either medium type. When none is found, `image` and `aspect` keep their
    // values.
    if (!FindMedium(data, FormatEmbeddedObject(), kTymedStorage | kTymedHGlobal, block, a)) return false;
    image = *block;
    aspect = static_cast<int32_t>(a);
    return true;
}

}  // namespace yovu

// The objects with which the OLE service moves objects through the
// clipboard and by drag and drop, over the data that this system can
// carry: TGenericDataObject offers an object in three formats ("Embedded
// Object": the image; "Object Descriptor"; a picture: the placeholder as
// PNG) and answers with the OLE result codes; TGenericEnumFormatEtc lists
// its formats; TDropSource decides when a drag ends; TDropTarget hands a
// host window's drag events to the host's four functions.
//
// Between programs the three formats travel as one private MIME type
// (kOleMimeType; layout in docs/ole-objects.md) beside a plain PNG
// picture; MimeFromDataObject and DataObjectFromMime convert.
//
// Ownership: reference-counted as OLE objects are: a new object starts at
// 0 and is handed out with one reference; the last Release deletes it. A
// data object owns its media (shared byte blocks); a medium handed out by
// GetData holds a reference on the data object (its release owner) until
// ReleaseMedium. Threads: the host's GUI thread only; plain counts.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/ole_container.h"

class QMimeData;

namespace yovu {

// Result codes.
inline constexpr int32_t kS_OK = 0;
inline constexpr int32_t kS_FALSE = 1;
inline constexpr int32_t kE_FAIL = static_cast<int32_t>(0x80004005);
inline constexpr int32_t kE_NOINTERFACE = static_cast<int32_t>(0x80004002);
inline constexpr int32_t kE_UNEXPECTED = static_cast<int32_t>(0x8000FFFF);
inline constexpr int32_t kE_OUTOFMEMORY = static_cast<int32_t>(0x8007000E);
inline constexpr int32_t kDV_E_FORMATETC = static_cast<int32_t>(0x80040064);
inline constexpr int32_t kDATA_S_SAMEFORMATETC = 0x00040130;
inline constexpr int32_t kOLE_E_ADVISENOTSUPPORTED = static_cast<int32_t>(0x80040003);
inline constexpr int32_t kOLE_E_NOCONNECTION = static_cast<int32_t>(0x80040004);
inline constexpr int32_t kDRAGDROP_S_DROP = 0x00040100;
inline constexpr int32_t kDRAGDROP_S_CANCEL = 0x00040101;
inline constexpr int32_t kDRAGDROP_S_USEDEFAULTCURSORS = 0x00040102;

// Medium types (bits), drop effects, key-state bits.
inline constexpr uint32_t kTymedHGlobal = 1;
inline constexpr uint32_t kTymedStorage = 8;
inline constexpr uint32_t kTymedPicture = 32;
inline constexpr uint32_t kDropNone = 0, kDropCopy = 1, kDropMove = 2, kDropLink = 4;
inline constexpr uint32_t kKeyLButton = 1, kKeyRButton = 2, kKeyShift = 4, kKeyControl = 8, kKeyMButton = 0x10,
                          kKeyAlt = 0x20;

// Clipboard formats: the picture format, and the three registered names.
inline constexpr uint32_t kFormatPicture = 3;
uint32_t RegisterClipboardFormat(const char* name);
uint32_t FormatEmbeddedObject();
uint32_t FormatObjectDescriptor();
uint32_t FormatLinkSource();

enum OleInterface { kIidUnknown, kIidDataObject, kIidEnumFormatEtc, kIidDropSource, kIidDropTarget };
enum DataDirection { kDataGet = 1, kDataSet = 2 };

struct OleFormatEtc {
    uint32_t format = 0;
    void* device = nullptr;
    uint32_t aspect = kAspectContent;
    int32_t index = -1;
    uint32_t tymed = 0;
};

using Block = std::shared_ptr<const std::vector<uint8_t>>;

struct OleMedium {
    uint32_t tymed = 0;
    Block data;                      // the bytes (the storage's image, a descriptor, a picture)
    class TGenericDataObject* owner = nullptr;
};
// Releases what a medium holds (its data and its owner's reference).
void ReleaseMedium(OleMedium& medium);

class TGenericEnumFormatEtc;

class TGenericDataObject {
public:
    // Takes the formats and their media, which it owns from now on.
    TGenericDataObject(std::vector<OleFormatEtc> formats, std::vector<OleMedium> media);
    TGenericDataObject(const TGenericDataObject&) = delete;
    TGenericDataObject& operator=(const TGenericDataObject&) = delete;

    virtual int32_t QueryInterface(OleInterface iid, void** out);
    virtual uint32_t AddRef();
    virtual uint32_t Release();
    virtual int32_t GetData(const OleFormatEtc* request, OleMedium* out);
    virtual int32_t GetDataHere(const OleFormatEtc* request, OleMedium* inout);
    virtual int32_t QueryGetData(const OleFormatEtc* request);
    virtual int32_t GetCanonicalFormatEtc(const OleFormatEtc* in, OleFormatEtc* out);
    virtual int32_t SetData(const OleFormatEtc* format, OleMedium* medium, bool release);
    virtual int32_t EnumFormatEtc(uint32_t direction, TGenericEnumFormatEtc** out);
    virtual int32_t DAdvise(const OleFormatEtc*, uint32_t, void*, uint32_t*);
    virtual int32_t DUnadvise(uint32_t);
    virtual int32_t EnumDAdvise(void**);

    // The data object that `p` points to while it lives, else null (hosts
    // hand data objects back as plain pointers).
    static TGenericDataObject* Live(void* p);

    size_t count() const { return formats_.size(); }
    const OleFormatEtc& format(size_t i) const { return formats_[i]; }
    uint32_t refs() const { return refs_; }

protected:
    virtual ~TGenericDataObject();

private:
    int Match(const OleFormatEtc* request) const;

    uint32_t refs_ = 0;
    std::vector<OleFormatEtc> formats_;
    std::vector<OleMedium> media_;
};

class TGenericEnumFormatEtc {
public:
    TGenericEnumFormatEtc(TGenericDataObject* data, size_t position);
    TGenericEnumFormatEtc(const TGenericEnumFormatEtc&) = delete;
    TGenericEnumFormatEtc& operator=(const TGenericEnumFormatEtc&) = delete;

    virtual int32_t QueryInterface(OleInterface iid, void** out);
    virtual uint32_t AddRef();
    virtual uint32_t Release();
    virtual int32_t Next(uint32_t count, OleFormatEtc* out, uint32_t* fetched);
    virtual int32_t Skip(uint32_t count);
    virtual int32_t Reset();
    virtual int32_t Clone(TGenericEnumFormatEtc** out);

    size_t position() const { return position_; }

protected:
    virtual ~TGenericEnumFormatEtc();

private:
    uint32_t refs_ = 0;
    size_t position_;
    TGenericDataObject* data_;
};

class TDropSource {
public:
    virtual int32_t QueryInterface(OleInterface iid, void** out);
    virtual uint32_t AddRef();
    virtual uint32_t Release();
    virtual int32_t QueryContinueDrag(bool escape_pressed, uint32_t key_state);
    virtual int32_t GiveFeedback(uint32_t effect);

protected:
    virtual ~TDropSource() = default;

private:
    uint32_t refs_ = 0;
};

// The host's functions of a drop target.
extern "C" {
typedef uint8_t (*DropEnterFunc)(intptr_t user, uint32_t keys, int32_t x, int32_t y, uint32_t* effect);
typedef int32_t (*DropOverFunc)(intptr_t user, uint32_t keys, int32_t x, int32_t y, uint32_t* effect);
typedef int32_t (*DropLeaveFunc)(intptr_t user);
typedef uint8_t (*DropFunc)(intptr_t user, void* data, uint32_t keys, int32_t x, int32_t y, uint32_t* effect);
}

class TDropTarget {
public:
    virtual int32_t QueryInterface(OleInterface iid, void** out);
    virtual uint32_t AddRef();
    virtual uint32_t Release();
    virtual int32_t DragEnter(TGenericDataObject* data, uint32_t keys, int32_t x, int32_t y, uint32_t* effect);
    virtual int32_t DragOver(uint32_t keys, int32_t x, int32_t y, uint32_t* effect);
    virtual int32_t DragLeave();
    virtual int32_t Drop(TGenericDataObject* data, uint32_t keys, int32_t x, int32_t y, uint32_t* effect);

    intptr_t user = 0;
    DropEnterFunc enter = nullptr;
    DropOverFunc over = nullptr;
    DropLeaveFunc leave = nullptr;
    DropFunc drop = nullptr;
    TGenericDataObject* held() const { return held_; }
    uint32_t refs() const { return refs_; }

protected:
    virtual ~TDropTarget();

private:
    void Forget();
    uint32_t refs_ = 0;
    TGenericDataObject* held_ = nullptr;
};

// The object descriptor of an object: 52 bytes, then the full type name
// and the source of the copy as NUL-terminated UTF-16.
std::vector<uint8_t> BuildObjectDescriptor(const TOleContainer2& object, const std::u16string* source,
                                           const int32_t* position);
// The data object of a container's object, with one reference; null for
// an empty container.
TGenericDataObject* BuildDataObject(const TOleContainer2& object);

// The MIME type and its payload.
inline constexpr const char* kOleMimeType = "application/x-qarn-ole-object";
// A new QMimeData with the data object's formats (the caller owns it).
QMimeData* MimeFromDataObject(TGenericDataObject& data);
// A data object over what a MIME payload carries (no formats when it
// carries none), with one reference.
TGenericDataObject* DataObjectFromMime(const QMimeData* mime);
// The image and the descriptor's aspect of a data object's "Embedded
// Object"; false when it offers none.
bool EmbeddedImage(TGenericDataObject& data, std::vector<uint8_t>& image, int32_t& aspect);

}  // namespace yovu

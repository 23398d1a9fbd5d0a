/*
 * Connects a reference-counted item to one object of the OLE service through a table of function
 * pointers fetched anew for each call. The constructor takes a bridge use and tries to create the
 * object; Release closes it, deletes the item and gives the use back last. A missing table, entry
 * or handle is no error here: the accessors then answer zero, false or empty, and Rect repeats the
 * last rectangle it obtained.
 */
#include "engine/ole_item.h"

#include <vector>

#include "engine/yovu_bridge.h"

namespace qnapiu {

namespace {

OleFuncTable* Table() { return YOVWIF::Get().GetOleTable(); }

// What the service reports of an object goes to the host's hook.
int32_t Notified(int32_t event, void* item) {
    NotifyOle(event, item);
    return 0;
}

}  // namespace

OleItem::OleItem(uint32_t id) : id_(id) {
    bridge_use_ = YOVWIF::Get().AddRef();
    OleFuncTable* t = bridge_use_ ? Table() : nullptr;
    if (!t || !t->OLECreateObject) return;
    if (t->OLESetAppName) t->OLESetAppName(u"QNAPIU");
    handle_ = t->OLECreateObject("QARN/W32");
    // The service gets this item's address, so the item must stay in place while the object can
    // still report.
    if (handle_ && t->OLESetCallback) t->OLESetCallback(handle_, &Notified, this);
}

OleItem::~OleItem() {
    OleFuncTable* t = handle_ && bridge_use_ ? Table() : nullptr;
    if (t && t->OLEDestroyObject) t->OLEDestroyObject(handle_);
    handle_ = nullptr;
}

void OleItem::Release() {
    if (--refs_ > 0) return;
    OleFuncTable* t = handle_ && bridge_use_ ? Table() : nullptr;
    if (t && t->OLEClose) t->OLEClose(handle_);
    // Copied before the delete, since members are gone afterwards; the destructor still calls
    // through the table, so the bridge use ends after it.
    const bool use = bridge_use_;
    delete this;
    if (use) YOVWIF::Get().Release();
}

int32_t OleItem::DataSize() const {
    OleFuncTable* t = handle_ ? Table() : nullptr;
    if (!t || !t->OLEGetData) return 0;
    // A null buffer asks for the length only.
    const int32_t n = t->OLEGetData(handle_, nullptr, nullptr);
    return n > 0 ? n : 0;
}

// No capacity is passed, so the caller sizes the buffer from DataSize first.
int32_t OleItem::CopyData(uint8_t* buffer, int32_t* aspect) const {
    OleFuncTable* t = handle_ ? Table() : nullptr;
    if (!t || !t->OLEGetData || !buffer) return 0;
    const int32_t n = t->OLEGetData(handle_, buffer, aspect);
    return n > 0 ? n : 0;
}

bool OleItem::StoreData(const uint8_t* image, int32_t length, int32_t aspect) {
    OleFuncTable* t = handle_ ? Table() : nullptr;
    if (!t || !t->OLESetData || !image || length <= 0) return false;
    return t->OLESetData(handle_, image, length, aspect) != 0;
}

std::u16string OleItem::ClassName() const {
    OleFuncTable* t = handle_ ? Table() : nullptr;
    if (!t || !t->OLEGetClassName) return {};
    const int32_t n = t->OLEGetClassName(handle_, nullptr);
    // A class name is a short identifier; a length past any sensible one is
    // taken as no name rather than sizing a buffer from it.
    if (n <= 0 || n > 4096) return {};
    // One unit more than reported keeps room for the terminator: n = 5 gives 6 units, the last
    // forced to zero below.
    std::vector<char16_t> name(static_cast<size_t>(n) + 1, u'\0');
    const int32_t got = t->OLEGetClassName(handle_, name.data());
    if (got <= 0) return {};
    name.back() = u'\0';
    return std::u16string(name.data());
}

void OleItem::Rect(int32_t out[4]) {
    OleFuncTable* t = handle_ ? Table() : nullptr;
    int32_t r[4] = {0, 0, 0, 0};
    // Read into a local first, so a failed call leaves the stored rectangle as it was.
    if (t && t->OLEGetRect && t->OLEGetRect(handle_, 0, r))
        for (int i = 0; i < 4; ++i) rect_[i] = r[i];
    for (int i = 0; i < 4; ++i) out[i] = rect_[i];
}

int32_t OleItem::ObjectType() const {
    OleFuncTable* t = handle_ ? Table() : nullptr;
    return t && t->OLEGetObjectType ? t->OLEGetObjectType(handle_) : 0;
}

bool OleItem::IsOpen() const {
    OleFuncTable* t = handle_ ? Table() : nullptr;
    return t && t->OLEIsOpened && t->OLEIsOpened(handle_) != 0;
}

std::u16string OleItem::NameText() const {
    std::string digits = std::to_string(id_);
    return std::u16string(digits.begin(), digits.end());
}

}  // namespace qnapiu

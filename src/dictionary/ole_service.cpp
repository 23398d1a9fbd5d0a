#include "dictionary/ole_service.h"

#include <string>

namespace {

std::atomic<OleTableSource> g_source{nullptr};
std::atomic<const OleFuncTable*> g_table{nullptr};
std::atomic<OleNotifyPoster> g_poster{nullptr};
std::atomic<void*> g_notify_window{nullptr};

const char kTag[] = "QARN";

}  // namespace

void SetOleTableSource(OleTableSource source) {
    g_source.store(source);
    g_table.store(nullptr);
}

const OleFuncTable* EnsureOleService() {
    const OleFuncTable* table = g_table.load();
    if (table) return table;
    OleTableSource source = g_source.load();
    table = source ? source() : nullptr;
    if (!table) return nullptr;
    const OleFuncTable* expected = nullptr;
    if (g_table.compare_exchange_strong(expected, table) && table->OLESetAppName) table->OLESetAppName(u"Qarn/Unicode");
    return g_table.load();
}

void SetOleNotifyPoster(OleNotifyPoster poster) { g_poster.store(poster); }

void* SetOleNotifyWindow(void* window) { return g_notify_window.exchange(window); }

void OleNotify(uintptr_t first, intptr_t second) {
    OleNotifyPoster poster = g_poster.load();
    void* window = g_notify_window.load();
    if (poster && window) poster(window, kOleNotifyMessage, first, second);
}

void UnregisterDropTarget(void* value, void* callback) {
    const OleFuncTable* t = EnsureOleService();
    if (t && t->UnregistTarget) t->UnregistTarget(value, callback);
}

bool CanPasteOle(int format) {
    const OleFuncTable* t = EnsureOleService();
    if (!t || !t->OLECanPaste) return false;
    auto* probe = new OleItem(0);
    const bool can = probe->CanPaste(format) != 0;
    probe->Release();
    return can;
}

bool CanPasteObject(int flags) {
    return (flags & 1) || ((flags & 2) && CanPasteOle(0)) || ((flags & 4) && CanPasteOle(1));
}

// ---- OleItem

OleItem::OleItem(int32_t id) : id_(id) {
    const OleFuncTable* t = EnsureOleService();
    if (t && t->OLECreateObject) Attach(t->OLECreateObject(kTag));
}

OleItem::OleItem(int32_t id, void* data_object, int flag) : id_(id) {
    const OleFuncTable* t = EnsureOleService();
    if (t && t->OLECreateObjectFromDataObject) Attach(t->OLECreateObjectFromDataObject(data_object, kTag, flag));
}

void OleItem::Attach(void* object) {
    object_ = object;
    const OleFuncTable* t = EnsureOleService();
    if (object_ && t && t->OLESetCallback)
        t->OLESetCallback(object_, [](uintptr_t a, intptr_t b) { OleNotify(a, b); }, this);
}

OleItem::~OleItem() {
    const OleFuncTable* t = EnsureOleService();
    if (object_ && t && t->OLEDestroyObject) t->OLEDestroyObject(object_);
}

void OleItem::Release() {
    if (refs_.fetch_sub(1) != 1) return;
    const OleFuncTable* t = EnsureOleService();
    if (object_ && t && t->OLEClose) t->OLEClose(object_);
    delete this;
}

// Each call needs the object and its entry point; without them it answers 0.
#define OLE_CALL(name, ...)                                            \
    const OleFuncTable* t = EnsureOleService();                            \
    if (!object_ || !t || !t->name) return 0;                          \
    return t->name(object_, ##__VA_ARGS__)

bool OleItem::SetData(const void* data, uint32_t length, uint32_t data_word) {
    const OleFuncTable* t = EnsureOleService();
    return object_ && t && t->OLESetData && t->OLESetData(object_, data, length, data_word) != 0;
}

uint32_t OleItem::GetDataSize() { OLE_CALL(OLEGetData, nullptr, nullptr); }
uint32_t OleItem::GetData(void* place, uint32_t* data_word) { OLE_CALL(OLEGetData, place, data_word); }

int OleItem::GetClassName(char16_t* buffer, int room) {
    if (buffer && room > 0) buffer[0] = 0;
    const OleFuncTable* t = EnsureOleService();
    if (!object_ || !t || !t->OLEGetClassName || !buffer) return 0;
    const int length = t->OLEGetClassName(object_, 0, nullptr);
    if (length < 0 || room < length + 1) return 0;
    t->OLEGetClassName(object_, room, buffer);
    buffer[length] = 0;
    return length;
}

OleRect OleItem::GetRect() {
    const OleFuncTable* t = EnsureOleService();
    OleRect r;
    if (object_ && t && t->OLEGetRect && t->OLEGetRect(object_, 0, &r)) rect_ = r;
    return rect_;
}

int OleItem::GetObjectType() { OLE_CALL(OLEGetObjectType); }
int OleItem::IsOpened() { OLE_CALL(OLEIsOpened); }

int OleItem::Draw(void* dc, int x, int y) {
    OleRect at{x, y, 0, 0};
    OLE_CALL(OLEDraw, dc, &at);
}

int OleItem::DoVerb(int verb) { OLE_CALL(OLEDoVerb, verb); }
int OleItem::AddVerbMenu(void* menu, int position, int command_id) {
    OLE_CALL(OLEAddVerbMenu, menu, position, command_id, 0);
}
int OleItem::InsertDialog(void* window) { OLE_CALL(OLEInsertDialog, window); }
int OleItem::PropertyDialog(void* window) { OLE_CALL(OLEPropertyDialog, window); }
int OleItem::Paste(int value) { OLE_CALL(OLEPaste, value); }
int OleItem::PasteSpecial(void* window) { OLE_CALL(OLEPasteSpecial, window); }
int OleItem::Copy() { OLE_CALL(OLECopy); }
int OleItem::CanPaste(int format) { OLE_CALL(OLECanPaste, format); }

#undef OLE_CALL

bool OleItem::DoDragDrop(int* flag) {
    const OleFuncTable* t = EnsureOleService();
    if (!object_ || !t || !t->OLECanDragDrop || !t->OLEDoDragDrop || !t->OLECanDragDrop(object_)) return false;
    int f = flag ? *flag : 0;
    const bool done = t->OLEDoDragDrop(object_, &f) != 0;
    if (flag) *flag = f ? 1 : 0;
    return done;
}

__tnstrW OleItem::GetName() const { return __tnstrW(static_cast<long long>(id_)); }

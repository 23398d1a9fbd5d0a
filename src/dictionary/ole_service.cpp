/*
 * Sends OLE requests through one function table bound on first need, and answers 0, false or
 * nothing when the table, the entry point or the object is missing. EnsureOleService is the gate:
 * usually a read without a lock, otherwise a locked fetch. An OleItem gets its handle only while
 * it is constructed, so a source has to be installed before the item is made. Events travel the
 * other way, from the service's callback through OleNotify to the installed poster and window.
 */
#include "dictionary/ole_service.h"

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "foundation/logs.h"
#include "foundation/seams.h"

namespace {

// The binding: the source, and the copy of its table that every caller
// reads. A copy is never changed once published and lives to the end of
// the run (a reader may still hold one that a new source replaced), so
// whatever the source does with its own table later - a driver's bridge
// clears it when the driver goes - cannot reach the readers.
std::mutex g_fetch;                 // one fetch at a time; guards the two below
OleTableSource g_source = nullptr;
bool g_refused = false;             // the source answered none; not asked again
std::atomic<const OleFuncTable*> g_table{nullptr};
// Touched only with g_fetch held. The vector holds pointers, so its growth moves them and leaves
// the tables where readers found them.
std::vector<std::unique_ptr<OleFuncTable>>& TableCopies() {
    static std::vector<std::unique_ptr<OleFuncTable>> copies;
    return copies;
}

std::atomic<OleNotifyPoster> g_poster{nullptr};
std::atomic<void*> g_notify_window{nullptr};

const char kTag[] = "QARN";

}  // namespace

QARN_SEAM("SetOleTableSource", [] {
    std::lock_guard<std::mutex> hold(g_fetch);
    return g_source == nullptr;
});
QARN_SEAM("SetOleNotifyPoster", [] { return g_poster.load() == nullptr; });
QARN_SEAM("SetOleNotifyWindow", [] { return g_notify_window.load() == nullptr; });

// Dropping the published pointer sends the next EnsureOleService call to the new source; clearing
// g_refused lets it ask even after an earlier refusal.
void SetOleTableSource(OleTableSource source) {
    std::lock_guard<std::mutex> hold(g_fetch);
    g_source = source;
    g_refused = false;
    g_table.store(nullptr, std::memory_order_release);
}

const OleFuncTable* EnsureOleService() {
    if (const OleFuncTable* table = g_table.load(std::memory_order_acquire)) return table;
    std::lock_guard<std::mutex> hold(g_fetch);
    // Another thread may have finished the fetch while this one waited for the lock.
    if (const OleFuncTable* table = g_table.load(std::memory_order_acquire)) return table;
    if (g_source == nullptr || g_refused) return nullptr;
    // Called with g_fetch held, as is OLESetAppName below: neither may call back into
    // EnsureOleService or SetOleTableSource, because one thread cannot lock a std::mutex twice.
    const OleFuncTable* given = g_source();
    if (given == nullptr) {
        g_refused = true;
        return nullptr;
    }
    auto copy = std::make_unique<OleFuncTable>(*given);
    const OleFuncTable* table = copy.get();
    TableCopies().push_back(std::move(copy));
    if (table->OLESetAppName) table->OLESetAppName(u"Qarn/Unicode");
    g_table.store(table, std::memory_order_release);
    return table;
}

void SetOleNotifyPoster(OleNotifyPoster poster) { g_poster.store(poster); }

void* SetOleNotifyWindow(void* window) { return g_notify_window.exchange(window); }

// Each value is read once into a local, so the test and the call agree even when another thread
// replaces it in between.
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

// The tests stop at the first yes: flags 5 is true without asking the service, flags 6 tries
// format 0 and then 1, flags 0 is false.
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
    if (t && t->OLECreateObjectFromDataObject) Attach(t->OLECreateObjectFromDataObject(data_object, kTag, static_cast<uint8_t>(flag)));
}

// Gives the item's own address as the callback value, so it arrives as the second value of
// OleNotify.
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

// fetch_sub answers the count before the step: 2 leaves the item alive, 1 marks the last
// reference. OLEClose comes first, then the destructor hands the handle to OLEDestroyObject.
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

// A void entry point: called, then answered as done.
#define OLE_DO(name, ...)                                              \
    const OleFuncTable* t = EnsureOleService();                            \
    if (!object_ || !t || !t->name) return 0;                          \
    t->name(object_, ##__VA_ARGS__);                                   \
    return 1

// The entry point takes a signed length, so 0x80000000 bytes, which would turn negative, are
// refused here.
bool OleItem::SetData(const void* data, uint32_t length, uint32_t data_word) {
    const OleFuncTable* t = EnsureOleService();
    if (!object_ || !t || !t->OLESetData || length > 0x7FFFFFFFu) return false;
    if (t->OLESetData(object_, data, static_cast<int32_t>(length), static_cast<int32_t>(data_word)) != 0) return true;
    DebugLogPrintf("SetData error");
    return false;
}

uint32_t OleItem::GetDataSize() {
    const OleFuncTable* t = EnsureOleService();
    if (!object_ || !t || !t->OLEGetData) return 0;
    const int32_t n = t->OLEGetData(object_, nullptr, nullptr);
    return n > 0 ? static_cast<uint32_t>(n) : 0;
}
// No room is passed along: place must hold GetDataSize() bytes. data_word is written only on
// success.
uint32_t OleItem::GetData(void* place, uint32_t* data_word) {
    const OleFuncTable* t = EnsureOleService();
    if (!object_ || !t || !t->OLEGetData) return 0;
    int32_t aspect = 0;
    const int32_t n = t->OLEGetData(object_, place, &aspect);
    if (n <= 0) return 0;
    if (data_word) *data_word = static_cast<uint32_t>(aspect);
    return static_cast<uint32_t>(n);
}

// Asks for the length first, then for the text: a name of 7 units needs room 8, while room 7 gives
// 0 and an empty buffer.
int OleItem::GetClassName(char16_t* buffer, int room) {
    if (buffer && room > 0) buffer[0] = 0;
    const OleFuncTable* t = EnsureOleService();
    if (!object_ || !t || !t->OLEGetClassName || !buffer) return 0;
    const int length = t->OLEGetClassName(object_, nullptr);
    if (length <= 0 || room < length + 1) return 0;
    if (t->OLEGetClassName(object_, buffer) != length) {
        buffer[0] = 0;
        return 0;
    }
    buffer[length] = 0;
    return length;
}

// Works on a local array, so a refused call leaves rect_ alone and the last known rectangle is
// answered, all zeros before the first success.
OleRect OleItem::GetRect() {
    const OleFuncTable* t = EnsureOleService();
    int32_t r[4] = {0, 0, 0, 0};
    if (object_ && t && t->OLEGetRect && t->OLEGetRect(object_, 0, r)) rect_ = OleRect{r[0], r[1], r[2], r[3]};
    return rect_;
}

int OleItem::GetObjectType() { OLE_CALL(OLEGetObjectType); }
int OleItem::IsOpened() { OLE_CALL(OLEIsOpened); }

int OleItem::Draw(void* dc, int x, int y) {
    const int32_t at[2] = {x, y};
    OLE_DO(OLEDraw, dc, at);
}

int OleItem::DoVerb(int verb) { OLE_DO(OLEDoVerb, verb); }
int OleItem::AddVerbMenu(void* menu, int position, int command_id) {
    OLE_CALL(OLEAddVerbMenu, menu, position, command_id, 0);
}
int OleItem::InsertDialog(void* window) { OLE_CALL(OLEInsertDialog, reinterpret_cast<intptr_t>(window)); }
int OleItem::PropertyDialog(void* window) { OLE_CALL(OLEPropertyDialog, reinterpret_cast<intptr_t>(window)); }
int OleItem::Paste(int value) { OLE_DO(OLEPaste, static_cast<uint8_t>(value != 0)); }
int OleItem::PasteSpecial(void* window) { OLE_CALL(OLEPasteSpecial, reinterpret_cast<intptr_t>(window)); }
int OleItem::Copy() { OLE_DO(OLECopy); }
// Needs no object, unlike its neighbours: the entry point takes none. Any format but 0 is passed
// as 1.
int OleItem::CanPaste(int format) {
    const OleFuncTable* t = EnsureOleService();
    return t && t->OLECanPaste ? t->OLECanPaste(0, static_cast<uint8_t>(format != 0)) : 0;
}

#undef OLE_CALL
#undef OLE_DO

// A null flag counts as 0, and 7 goes in as 1. The flag is written back even when the drag answers
// 0, but not when the object cannot be dragged.
bool OleItem::DoDragDrop(int* flag) {
    const OleFuncTable* t = EnsureOleService();
    if (!object_ || !t || !t->OLECanDragDrop || !t->OLEDoDragDrop || !t->OLECanDragDrop(object_)) return false;
    uint8_t f = flag && *flag ? 1 : 0;
    const bool done = t->OLEDoDragDrop(object_, &f) != 0;
    if (flag) *flag = f ? 1 : 0;
    return done;
}

__tnstrW OleItem::GetName() const { return __tnstrW(static_cast<long long>(id_)); }

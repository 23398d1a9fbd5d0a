// The OLE object service as the engine sees it: the function table of the
// EPWING driver's object service (OleFuncTable), the binding that fetches
// it (EnsureOleService), and OleItem, one object of the service.
//
// This system has no OLE service of its own. The table comes through a
// seam that the program fills with the book driver's bridge
// (SetOleTableSource, BridgeOleTable in yovwif.h); until then, and when the
// source answers none, there is no table, no item ever gets an object, and
// every call that needs the service answers 0. The OLE objects of entries
// (jlink_ole.h) then live by their stored bytes.
//
// The first need fetches the table once and keeps a copy of it: what the
// source later does with its own table (the bridge clears it when the
// driver is unloaded) never reaches the callers. A source that answered
// none is not asked again until a source is installed anew.
//
// Ownership: an OleItem is reference-counted (made with one reference);
// the last Release closes and destroys the service's object. The copies of
// the table belong to this binding and live to the end of the run.
// Threads: the table may be fetched and read on any thread (the fetch is
// serialised, the copy never changes once published); an item is used on
// the GUI thread (the service draws and runs verbs there).
#pragma once

#include <atomic>
#include <cstdint>

#include "foundation/strings.h"

struct OleRect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
};

// The service calls it with the event (0 to 4) and the value given to
// OLESetCallback; the host posts them on.
using OleCallback = void (*)(uintptr_t first, intptr_t second);

// A drop target's host functions (RegistTarget).
extern "C" {
typedef uint8_t (*OleDropEnter)(intptr_t user, uint32_t keys, int32_t x, int32_t y, uint32_t* effect);
typedef int32_t (*OleDropOver)(intptr_t user, uint32_t keys, int32_t x, int32_t y, uint32_t* effect);
typedef int32_t (*OleDropLeave)(intptr_t user);
typedef uint8_t (*OleDrop)(intptr_t user, void* data, uint32_t keys, int32_t x, int32_t y, uint32_t* effect);
}

// The 29 entry points, in the service's order, with the driver's
// signatures: handles are the service's object handles, dc the host's
// QPainter, window the host's QWidget.
struct OleFuncTable {
    int32_t (*OLEGetVersion)();
    void (*OLESetAppName)(const char16_t* name);
    void* (*OLECreateObject)(const char* caption);
    void* (*OLECreateObjectFromDataObject)(void* data_object, const char* caption, uint8_t link);
    void (*OLEDestroyObject)(void* object);
    int32_t (*OLEInsertDialog)(void* object, intptr_t ignored);
    void (*OLEDraw)(void* object, void* dc, const int32_t* origin);
    int32_t (*OLEGetRect)(void* object, intptr_t ignored, int32_t* rect);
    void (*OLEDoVerb)(void* object, int32_t verb);
    void (*OLESetFocus)(void* object);
    void (*OLESetCallback)(void* object, OleCallback callback, void* value);
    intptr_t (*OLEMouse)(void* object, int32_t kind, int32_t keys, int32_t y, int32_t x);
    void (*OLECopy)(void* object);
    void (*OLEPaste)(void* object, uint8_t link);
    int32_t (*OLEPasteSpecial)(void* object, intptr_t ignored);
    int32_t (*OLECanPaste)(intptr_t ignored, uint8_t link);
    int32_t (*OLEPropertyDialog)(void* object, intptr_t ignored);
    int32_t (*OLEChangeIconDialog)(void* object, intptr_t ignored);
    int32_t (*OLEAddVerbMenu)(void* object, void* menu, int32_t position, int32_t first_id, int32_t convert_id);
    // The length taken, 0 when the image is refused.
    int32_t (*OLESetData)(void* object, const void* image, int32_t length, int32_t aspect);
    // The image's size (null buffer: the size only), 0 on failure.
    int32_t (*OLEGetData)(void* object, void* buffer, int32_t* aspect);
    int32_t (*OLEIsOpened)(void* object);
    void (*OLEClose)(void* object);
    // The class name's length; the name with its NUL into a given buffer.
    int32_t (*OLEGetClassName)(void* object, char16_t* buffer);
    int32_t (*OLEGetObjectType)(void* object);
    int32_t (*OLECanDragDrop)(void* object);
    int32_t (*OLEDoDragDrop)(void* object, uint8_t* flag);
    void* (*RegistTarget)(void* window, intptr_t user, OleDropEnter enter, OleDropOver over, OleDropLeave leave,
                          OleDrop drop);
    void (*UnregistTarget)(void* target, void* window);
};
static_assert(sizeof(OleFuncTable) == 29 * sizeof(void*), "the OLE table has 29 entries");

// The source's answer: the filled table (read once, right away), or null
// when there is no service.
using OleTableSource = const OleFuncTable* (*)();
// Installs the source (null: none, the state until the program fills it)
// and forgets the table fetched before.
void SetOleTableSource(OleTableSource source);
// The table, fetched on first need; the first fetch names the application
// to the service ("Qarn/Unicode"). Null without a service.
const OleFuncTable* EnsureOleService();

// The window that receives the service's notifications as message 1570
// (0x622) with the two values as wParam and lParam, and how they are
// posted there (start-up installs the program's in-process poster).
inline constexpr uint32_t kOleNotifyMessage = 0x622;
using OleNotifyPoster = void (*)(void* window, uint32_t message, uintptr_t w_param, intptr_t l_param);
void SetOleNotifyPoster(OleNotifyPoster poster);
void* SetOleNotifyWindow(void* window);
void OleNotify(uintptr_t first, intptr_t second);

void UnregisterDropTarget(void* value, void* callback);
bool CanPasteOle(int format);
// Flag 1 always; flag 2 with an object pastable in format 0; flag 4 in 1.
bool CanPasteObject(int flags);

class OleItem {
public:
    // A new object of the service ("QARN"); none without the service.
    explicit OleItem(int32_t id);
    // An object made from a data object of the clipboard or a drop.
    OleItem(int32_t id, void* data_object, int flag);
    OleItem(const OleItem&) = delete;
    OleItem& operator=(const OleItem&) = delete;

    void AddRef() { refs_.fetch_add(1); }
    void Release();

    bool HasObject() const { return object_ != nullptr; }
    int32_t id() const { return id_; }
    void set_id(int32_t id) { id_ = id; }

    bool SetData(const void* data, uint32_t length, uint32_t data_word);
    uint32_t GetDataSize();
    uint32_t GetData(void* place, uint32_t* data_word);
    // The class name when `room` holds it with its NUL (its length), else
    // an empty buffer and 0.
    int GetClassName(char16_t* buffer, int room);
    OleRect GetRect();
    int GetObjectType();
    int IsOpened();
    int Draw(void* dc, int x, int y);
    int DoVerb(int verb);
    int AddVerbMenu(void* menu, int position, int command_id);
    int InsertDialog(void* window);
    int PropertyDialog(void* window);
    int Paste(int value);
    int PasteSpecial(void* window);
    int Copy();
    int CanPaste(int format);
    // False unless the service can drag the object; the flag becomes 0 or 1.
    bool DoDragDrop(int* flag);
    // The identifier as decimal text.
    __tnstrW GetName() const;

private:
    ~OleItem();
    void Attach(void* object);

    void* object_ = nullptr;
    int32_t id_ = 0;
    OleRect rect_;
    std::atomic<int32_t> refs_{1};
};

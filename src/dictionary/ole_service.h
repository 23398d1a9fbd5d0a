// The OLE object service as the engine sees it: the function table of the
// EPWING driver's object service (OleFuncTable), the binding that fetches
// it (EnsureOleService), and OleItem, one object of the service.
//
// This system has no OLE service of its own. The table comes through a
// seam that the EPWING bridge fills (SetOleTableSource); until then, and
// whenever the bridge answers "not loaded", there is no table, no item
// ever gets an object, and every call that needs the service answers 0.
// The OLE objects of entries (jlink_ole.h) then live by their stored bytes.
//
// Ownership: an OleItem is reference-counted (made with one reference);
// the last Release closes and destroys the service's object. The table
// belongs to its source and outlives its use.
// Threads: the table pointer is read atomically; an item is used on the
// GUI thread (the service draws and runs verbs there).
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

// The service calls it with two values; the host posts them on.
using OleCallback = void (*)(uintptr_t first, intptr_t second);

// The 29 entry points, in the service's order.
struct OleFuncTable {
    int (*OLEGetVersion)();
    void (*OLESetAppName)(const char16_t* name);
    void* (*OLECreateObject)(const char* tag);
    void* (*OLECreateObjectFromDataObject)(void* data_object, const char* tag, int flag);
    void (*OLEDestroyObject)(void* object);
    int (*OLEInsertDialog)(void* object, void* window);
    int (*OLEDraw)(void* object, void* dc, const OleRect* rect);
    int (*OLEGetRect)(void* object, int which, OleRect* rect);
    int (*OLEDoVerb)(void* object, int verb);
    int (*OLESetFocus)(void* object, int focus);
    void (*OLESetCallback)(void* object, OleCallback callback, void* value);
    int (*OLEMouse)(void* object, int kind, int x, int y);
    int (*OLECopy)(void* object);
    int (*OLEPaste)(void* object, int value);
    int (*OLEPasteSpecial)(void* object, void* window);
    int (*OLECanPaste)(void* object, int format);
    int (*OLEPropertyDialog)(void* object, void* window);
    int (*OLEChangeIconDialog)(void* object, void* window);
    int (*OLEAddVerbMenu)(void* object, void* menu, int position, int command_id, int flags);
    int (*OLESetData)(void* object, const void* data, uint32_t length, uint32_t data_word);
    uint32_t (*OLEGetData)(void* object, void* place, uint32_t* data_word);
    int (*OLEIsOpened)(void* object);
    void (*OLEClose)(void* object);
    int (*OLEGetClassName)(void* object, int room, char16_t* buffer);
    int (*OLEGetObjectType)(void* object);
    int (*OLECanDragDrop)(void* object);
    int (*OLEDoDragDrop)(void* object, int* flag);
    int (*RegistTarget)(void* value, void* callback);
    int (*UnregistTarget)(void* value, void* callback);
};

// The bridge's answer: the filled table, or null while the driver is not
// loaded.
using OleTableSource = const OleFuncTable* (*)();
// Installs the source (null: none, the state until the bridge lands) and
// forgets a table fetched before.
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

// The records that cross the boundary between a host and the EPWING driver
// library ("YOVU.DLL", here libyovu.so): the driver interface record that
// the driver's Init fills, and the 29-entry function table of its OLE
// object service that SetFuncAddress fills. Both are laid out without gaps
// with native pointers, in the order of the driver's interface; a driver
// built for this host includes this header.
//
// The Unicode access library uses the OLE service only; it never calls the
// driver's book entry points, which it keeps as opaque pointers.
//
// Threads: the driver runs on its caller's thread and takes no locks.
#pragma once

#include <cstdint>

extern "C" {

// The host's help function (window, topic); the driver keeps it.
typedef int32_t (*EPWingHelpFunction)(void* window, int32_t topic, int32_t reserved);

// The driver interface record. The host writes the first field and sets the
// version to -1; Init writes the rest.
struct EPWingDriverIF {
    const char16_t* host_module_path;  // UTF-16 path of the host's own module
    int32_t version;                   // major * 256 + minor
    void* entry_points[21];            // Init ... GaijiEdit, in the driver's order
    uint8_t auto_link;                 // cleared by Init
    uint8_t room[63];                  // host-owned; the driver never reads it
};

// The OLE service's notification function: (event, user value).
typedef int32_t (*OleNotifyFunction)(int32_t event, void* user);
typedef int32_t (*OleDropFunction)(void* user, void* data, int32_t keys, int32_t x, int32_t y);

// The OLE service's function table, in SetFuncAddress's order. Handles are
// the service's object handles; a failing operation answers 0 (or null).
struct OleFuncTable {
    int32_t (*OLEGetVersion)(void);
    void (*OLESetAppName)(const char16_t* name);
    void* (*OLECreateObject)(const char* caption);
    void* (*OLECreateObjectFromDataObject)(void* data_object, const char* caption, uint8_t link);
    void (*OLEDestroyObject)(void* handle);
    int32_t (*OLEInsertDialog)(void* handle, intptr_t ignored);
    void (*OLEDraw)(void* handle, void* device_context, const int32_t* origin);
    int32_t (*OLEGetRect)(void* handle, intptr_t ignored, int32_t* rect);
    void (*OLEDoVerb)(void* handle, int32_t verb);
    void (*OLESetFocus)(void* handle);
    void (*OLESetCallback)(void* handle, OleNotifyFunction function, void* user);
    intptr_t (*OLEMouse)(void* handle, int32_t kind, int32_t keys, int32_t y, int32_t x);
    void (*OLECopy)(void* handle);
    void (*OLEPaste)(void* handle, uint8_t link);
    int32_t (*OLEPasteSpecial)(void* handle, intptr_t ignored);
    int32_t (*OLECanPaste)(intptr_t ignored, uint8_t link);
    int32_t (*OLEPropertyDialog)(void* handle, intptr_t ignored);
    int32_t (*OLEChangeIconDialog)(void* handle, intptr_t ignored);
    int32_t (*OLEAddVerbMenu)(void* handle, void* menu, int32_t position, int32_t first_id, int32_t convert_id);
    // Rebuilds the object from its image; the length, 0 when refused.
    int32_t (*OLESetData)(void* handle, const void* image, int32_t length, int32_t aspect);
    // The image into `buffer` (null: the size only) and its draw aspect; the
    // image's size, 0 on failure.
    int32_t (*OLEGetData)(void* handle, void* buffer, int32_t* aspect);
    int32_t (*OLEIsOpened)(void* handle);
    void (*OLEClose)(void* handle);
    // The class name into `buffer` (null: the length only); its length.
    int32_t (*OLEGetClassName)(void* handle, char16_t* buffer);
    int32_t (*OLEGetObjectType)(void* handle);
    int32_t (*OLECanDragDrop)(void* handle);
    int32_t (*OLEDoDragDrop)(void* handle, uint8_t* flag);
    void* (*RegistTarget)(void* window, void* user, OleDropFunction enter, OleDropFunction over,
                          OleDropFunction leave, OleDropFunction drop);
    void (*UnregistTarget)(void* target, void* window);
};

// The driver's exports that bind it.
typedef int32_t (*EPWingInitFunction)(void* module, void* host_window, EPWingDriverIF* record, intptr_t reserved,
                                      EPWingHelpFunction help);
typedef int32_t (*EPWingSetFuncAddressFunction)(void* module, OleFuncTable* table);

}  // extern "C"

static_assert(sizeof(OleFuncTable) == 29 * sizeof(void*), "the OLE table has 29 entries");

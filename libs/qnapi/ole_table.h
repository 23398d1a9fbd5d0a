// The function table of the EPWING driver's OLE object service, which the
// driver's SetFuncAddress fills in its order: 29 entries laid out without
// gaps with native pointers. The Unicode driver's texts are UTF-16, the
// older ANSI driver's 8-bit; a driver built for a host includes this header.
#pragma once

#include <cstdint>

extern "C" {
// The OLE service's notification function: (event, user value).
typedef int32_t (*OleNotifyFunction)(int32_t event, void* user);
typedef int32_t (*OleDropFunction)(void* user, void* data, int32_t keys, int32_t x, int32_t y);
}

namespace qnapi {

// The OLE service's function table, in SetFuncAddress's order. Handles are
// the service's object handles; a failing operation answers 0 (or null).
template <typename Ch>
struct OleFuncTableT {
    int32_t (*OLEGetVersion)(void);
    void (*OLESetAppName)(const Ch* name);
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
    // The image into `buffer` (null: the size only) and its draw aspect;
    // the image's size, 0 on failure.
    int32_t (*OLEGetData)(void* handle, void* buffer, int32_t* aspect);
    int32_t (*OLEIsOpened)(void* handle);
    void (*OLEClose)(void* handle);
    // The class name into `buffer` (null: the length only); its length.
    int32_t (*OLEGetClassName)(void* handle, Ch* buffer);
    int32_t (*OLEGetObjectType)(void* handle);
    int32_t (*OLECanDragDrop)(void* handle);
    int32_t (*OLEDoDragDrop)(void* handle, uint8_t* flag);
    void* (*RegistTarget)(void* window, void* user, OleDropFunction enter, OleDropFunction over,
                          OleDropFunction leave, OleDropFunction drop);
    void (*UnregistTarget)(void* target, void* window);
};
static_assert(sizeof(OleFuncTableT<char>) == 29 * sizeof(void*), "the OLE table has 29 entries");

}  // namespace qnapi

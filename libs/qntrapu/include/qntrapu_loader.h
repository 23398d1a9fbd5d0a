// QntrapLibrary: libqntrapu.so bound at run time by name ("qntrapu.dll"
// stands for it in the loading program's folder), with its five entry
// points; InitHook is required, a missing other one is left null. Used by
// the in-process hook loader and by the hook host program alike.
//
// Threads: as TDllLoader.
#pragma once

#include <stdint.h>

#include "foundation/dll_loader.h"

struct QntrapLibrary final : TDllLoader {
    bool BindFunctions() override {
        if (!Bind(initHook, "InitHook")) return false;
        Bind(finishHook, "FinishHook");
        Bind(initialized, "Initialized");
        Bind(clear, "Clear");
        Bind(add, "Add");
        return true;
    }
    // Lets every user go, so the library is freed.
    void UnloadAll() {
        while (IsLoaded() && !Unload()) {
        }
    }

    int (*initHook)(uint64_t, uint32_t) = nullptr;
    int (*finishHook)() = nullptr;
    int (*initialized)() = nullptr;
    void (*clear)() = nullptr;
    int (*add)(uint8_t, uint8_t, uint8_t) = nullptr;
};

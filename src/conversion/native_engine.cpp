/*
 * Opening and creating go through one process-wide engine pointer, while checks and repairs go
 * straight to the file object and never consult it.
 */
#include "conversion/native_engine.h"

#include "foundation/path_utils.h"

namespace {
NativeDicEngine* g_engine = nullptr;
}

void SetNativeDicEngine(NativeDicEngine* engine) { g_engine = engine; }
NativeDicEngine* GetNativeDicEngine() { return g_engine; }

NativeDicFile* OpenNativeDic(const char16_t* path, int mode, uint32_t lang_id, int* error) {
    // Engines write *error unconditionally, so a null from the caller is redirected here.
    int dummy = 0;
    if (!error) error = &dummy;
    *error = 0;
    if (g_engine) return g_engine->Open(path, mode, lang_id, error);
    // Mode 3 may create the file, so a missing path gives 28 there, but 1 in mode 1.
    bool exists = path && path[0] && FileExists(path);
    *error = exists || mode == 3 ? 28 : 1;
    return nullptr;
}

int CreateNativeDic(const char16_t* path, uint32_t lang_id) {
    if (!g_engine) return 28;
    return g_engine->Create(path, lang_id);
}

int DicCheckLinks(NativeDicFile* dic, DicCheckHooks* hooks, bool repair) {
    if (!dic) return -1;
    // Default hooks never cancel and discard the output, so CheckLinks needs no null test.
    DicCheckHooks none;
    return dic->CheckLinks(hooks ? hooks : &none, repair);
}

int DicCheckBlocks(NativeDicFile* dic, DicCheckHooks* hooks) {
    // Not -1, which would report faults found.
    if (!dic) return -2;
    DicCheckHooks none;
    return dic->CheckBlocks(hooks ? hooks : &none);
}

int DicRepairBlocks(NativeDicFile* dic, DicRepairRecord* record) {
    if (!dic) return -1;
    return dic->RepairBlocks(record);
}

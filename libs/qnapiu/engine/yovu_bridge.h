// YOVWIF: the library's bridge to the EPWING driver ("YOVU.DLL", the file
// libyovu.so in the folder of the module that holds this code, never the
// current folder or the search path). It loads the driver on its first
// use, binds it through the driver's five-argument Init (accepting version
// words 296 to 305), binds the OLE function table through SetFuncAddress
// when the first OLE object needs it, counts its uses and unloads the
// driver when the last use is given back. Every open dictionary handle
// takes one use, every OLE item one more. A driver that is missing, lacks
// Init, answers false or reports another version leaves the bridge
// unloaded; its callers go on without OLE.
//
// Beside the bridge live the two host hooks of the OLE objects, which in
// this library have no window or message queue to go to: the notification
// hook that receives what the OLE service reports of an object (default:
// nothing), and the wait-cursor hook that a nesting counter turns on at the
// first request and off at the last release.
//
// Ownership: one process-wide bridge, made on first use and destroyed when
// the module is unloaded (unloading the driver if it is still loaded).
// Threads: the bridge, its count and its table are unguarded; callers of
// the library serialise their calls.
#pragma once

#include <cstdint>

#include "engine/epwing_if.h"
#include "foundation/dll_loader.h"

namespace qnapiu {

class YOVWIF : public TDllLoader {
public:
    static constexpr int32_t kMinVersion = 296;
    static constexpr int32_t kMaxVersion = 305;

    // The process-wide bridge.
    static YOVWIF& Get();

    // One more use, loading and binding the driver first when it is not
    // loaded; false (no use taken) when the driver is not available.
    bool AddRef();
    // Gives one use back; the last unloads the driver.
    void Release();
    // The bound OLE function table, binding it on first need; null when
    // the driver is not loaded or has no SetFuncAddress (or it failed).
    OleFuncTable* GetOleTable();
    int uses() const { return Users(); }

    const EPWingDriverIF& record() const { return record_; }

    ~YOVWIF() override;

protected:
    bool BindFunctions() override;
    bool Unload() override;

private:
    YOVWIF();

    EPWingDriverIF record_{};
    EPWingHelpFunction help_ = nullptr;
    OleFuncTable table_{};
    bool table_bound_ = false;
    EPWingSetFuncAddressFunction set_func_address_ = nullptr;
    std::u16string host_path_;
};

// What the OLE service reports of an object goes to this hook (event 0 to
// 4, and the OleItem it concerns); null (the default) drops it. The
// message number the reports would carry as window messages is kOleNotify.
inline constexpr uint32_t kOleNotify = 0x622;  // WM_USER + 546
using OleNotifyHook = void (*)(uint32_t message, int32_t event, void* item);
OleNotifyHook SetOleNotifyHook(OleNotifyHook hook);
void NotifyOle(int32_t event, void* item);

// The wait cursor: a nesting count; the hook hears true at the first
// request and false when the count falls back to 0.
using WaitCursorHook = void (*)(bool busy);
WaitCursorHook SetWaitCursorHook(WaitCursorHook hook);
void WaitCursor(bool on);
int WaitCursorDepth();

}  // namespace qnapiu

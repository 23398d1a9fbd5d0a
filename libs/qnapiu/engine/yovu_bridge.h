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
// The frame (use count, OLE table, the two host hooks of the OLE objects)
// is the access libraries' shared one, qnapi/driver_bridge.h.
//
// Ownership: one process-wide bridge, made on first use and destroyed when
// the module is unloaded (unloading the driver if it is still loaded).
// Threads: the bridge, its count and its table are unguarded; callers of
// the library serialise their calls.
#pragma once

#include <cstdint>
#include <string>

#include "engine/epwing_if.h"
#include "qnapi/driver_bridge.h"

namespace qnapiu {

class YOVWIF : public qnapi::DriverBridgeT<char16_t> {
public:
    using Ch = char16_t;
    static constexpr int32_t kMinVersion = 296;
    static constexpr int32_t kMaxVersion = 305;

    // The process-wide bridge.
    static YOVWIF& Get();
    // The name OLE items give the service.
    static const char16_t* AppName() { return u"QNAPIU"; }

    const EPWingDriverIF& record() const { return record_; }

protected:
    bool BindDriver() override;
    void DriverUnloaded() override { help_ = nullptr; }

private:
    YOVWIF();

    EPWingDriverIF record_{};
    EPWingHelpFunction help_ = nullptr;
    std::u16string host_path_;
};

using qnapi::kOleNotify;
using qnapi::NotifyOle;
using qnapi::OleNotifyHook;
using qnapi::SetOleNotifyHook;
using qnapi::SetWaitCursorHook;
using qnapi::WaitCursor;
using qnapi::WaitCursorDepth;
using qnapi::WaitCursorHook;

}  // namespace qnapiu

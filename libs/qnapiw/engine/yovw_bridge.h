// YOVWIF: the legacy library's bridge to the older EPWING driver
// ("YOVW.DLL": the file libyovw.so in the folder of the module that holds
// this code, never the current folder or the system's search path). It
// loads the driver on first need, binds it through the driver's
// four-argument Init (the driver record, the settings text
// "Software\Velmora\QNAPIW" and a host function; version words 296 to 305
// are accepted), binds the 29-entry OLE function table through
// SetFuncAddress when the first OLE object asks for it, counts its uses and
// unloads the driver at the last. Every open or created dictionary handle
// holds one use, every OLE item one more; without the driver the library
// goes on without OLE objects.
//
// The frame (use count, table, the hooks of the OLE objects) is the access
// libraries' shared one, qnapi/driver_bridge.h; OleItem is the shared item
// over this bridge, which names the application "Qarn for Win32".
//
// Ownership: one process-wide bridge, made on first use, unloading the
// driver when the module goes. Threads: unguarded; callers serialise.
#pragma once

#include <cstdint>
#include <string>

#include "qnapi/driver_bridge.h"

extern "C" {
// The older driver's record: the host writes the first field and sets the
// version to -1; Init writes the rest.
struct YovwDriverRecord {
    const char* host_module_path;  // the host module's path, during Init only
    int32_t version;               // major * 256 + minor
    void* entry_points[21];        // written by Init, in the driver's order
    uint8_t auto_link;             // written by Init
    uint8_t host_area[780];        // zero, the word at its end 71
};
typedef int32_t (*YovwHostFunction)(void* window, int32_t topic, intptr_t reserved);
// The driver answers in the low byte.
typedef int32_t (*YovwInitFunction)(void* module, YovwDriverRecord* record, const char* settings,
                                     YovwHostFunction host);
}

namespace qnapiw {

class YOVWIF : public qnapi::DriverBridgeT<char> {
public:
    using Ch = char;
    static constexpr int32_t kMinVersion = 296;
    static constexpr int32_t kMaxVersion = 305;
    static constexpr const char* kSettings = "Software\\Velmora\\QNAPIW";

    static YOVWIF& Get();
    static const char* AppName() { return "Qarn for Win32"; }
    const YovwDriverRecord& record() const { return record_; }
    // The help dispatcher kept after a bind: -1 for topic 0, 0 for 1 and
    // 2, the topic minus 2 beyond.
    static int32_t Help(void* window, int32_t topic);

protected:
    bool BindDriver() override;

private:
    YOVWIF();

    YovwDriverRecord record_{};
    std::string host_path_;
};

using OleItem = qnapi::OleItemT<YOVWIF>;

}  // namespace qnapiw

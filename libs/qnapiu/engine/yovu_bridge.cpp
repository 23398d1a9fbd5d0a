#include "engine/yovu_bridge.h"

#include <dlfcn.h>


#include "foundation/strings.h"

namespace qnapiu {

namespace {

void ModuleAnchor() {}

// The host call-back handed to Init: the driver's dialogs would ask it for
// help; this library shows none.
int32_t HostHelp(void* /*window*/, int32_t /*topic*/, int32_t /*reserved*/) { return 0; }

// The help dispatcher kept after a successful Init: topics 0, 1 and 2 are
// the help contexts 1792, 1794 and 1808. The library shows no help, so the
// call behind it does nothing with them.
int32_t HelpDispatcher(void* /*window*/, int32_t topic, int32_t /*reserved*/) {
    static constexpr int32_t kContexts[] = {1792, 1794, 1808};
    const int32_t context = topic >= 0 && topic < 3 ? kContexts[topic] : 0;
    (void)context;
    return 0;
}

}  // namespace

YOVWIF& YOVWIF::Get() {
    static YOVWIF bridge;
    return bridge;
}

YOVWIF::YOVWIF() : DriverBridgeT(u"YOVU.DLL") {
    // This library's own module path, handed to the driver in the record.
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&ModuleAnchor), &info) != 0 && info.dli_fname)
        host_path_ = Utf8ToU16(info.dli_fname);
}

bool YOVWIF::BindDriver() {
    EPWingInitFunction init = nullptr;
    if (!Bind(init, "Init")) return false;
    record_ = EPWingDriverIF{};
    record_.version = -1;
    record_.host_module_path = host_path_.c_str();
    const int32_t answer = init(handle, nullptr, &record_, 0, &HostHelp);
    if ((answer & 0xFF) == 0 || record_.version < kMinVersion || record_.version > kMaxVersion) return false;
    help_ = &HelpDispatcher;
    return true;
}

}  // namespace qnapiu

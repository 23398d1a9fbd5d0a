#include "engine/yovw_bridge.h"

#include <dlfcn.h>

namespace qnapiw {

namespace {

void ModuleAnchor() {}

// The host function handed to Init: nothing to do.
int32_t HostFunction(void*, int32_t, intptr_t) { return 0; }

}  // namespace

YOVWIF& YOVWIF::Get() {
    static YOVWIF bridge;
    return bridge;
}

YOVWIF::YOVWIF() : DriverBridgeT(u"YOVW.DLL") {
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&ModuleAnchor), &info) != 0 && info.dli_fname) host_path_ = info.dli_fname;
}

int32_t YOVWIF::Help(void* /*window*/, int32_t topic) {
    // Topics 0, 1 and 2 are the help contexts 1792, 1794 and 1808; the
    // library shows no help.
    if (topic == 0) return -1;
    if (topic == 1 || topic == 2) return 0;
    return topic - 2;
}

bool YOVWIF::BindDriver() {
    YovwInitFunction init = nullptr;
    if (!Bind(init, "Init")) return false;
    record_ = YovwDriverRecord{};
    record_.version = -1;
    record_.host_area[sizeof record_.host_area - 8] = 71;
    record_.host_module_path = host_path_.c_str();
    const int32_t answer = init(handle, &record_, kSettings, &HostFunction);
    // The path is valid during Init only.
    record_.host_module_path = nullptr;
    return (answer & 0xFF) != 0 && record_.version >= kMinVersion && record_.version <= kMaxVersion;
}

}  // namespace qnapiw

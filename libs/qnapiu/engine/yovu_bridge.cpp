#include "engine/yovu_bridge.h"

#include <dlfcn.h>

#include <mutex>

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

OleNotifyHook g_notify = nullptr;
WaitCursorHook g_wait_hook = nullptr;
int g_wait_depth = 0;

}  // namespace

YOVWIF& YOVWIF::Get() {
    static YOVWIF bridge;
    return bridge;
}

YOVWIF::YOVWIF() {
    // This library's own module path, handed to the driver in the record.
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&ModuleAnchor), &info) != 0 && info.dli_fname)
        host_path_ = Utf8ToU16(info.dli_fname);
    SetReleaseWaitSteps(0);
}

YOVWIF::~YOVWIF() {
    // The library goes away with the driver still loaded: unload it.
    std::lock_guard<std::recursive_mutex> hold(lock);
    if (handle) dlclose(handle);
    handle = nullptr;
    user_count = 0;
    table_bound_ = false;
}

bool YOVWIF::AddRef() { return TDllLoader::Load(u"YOVU.DLL"); }

void YOVWIF::Release() {
    if (IsLoaded()) Unload();
}

bool YOVWIF::BindFunctions() {
    EPWingInitFunction init = nullptr;
    if (!Bind(init, "Init")) return false;
    record_ = EPWingDriverIF{};
    record_.version = -1;
    record_.host_module_path = host_path_.c_str();
    const int32_t answer = init(handle, nullptr, &record_, 0, &HostHelp);
    if ((answer & 0xFF) == 0 || record_.version < kMinVersion || record_.version > kMaxVersion) return false;
    help_ = &HelpDispatcher;
    Bind(set_func_address_, "SetFuncAddress");
    table_bound_ = false;
    return true;
}

bool YOVWIF::Unload() {
    const bool freed = TDllLoader::Unload();
    if (freed) {
        table_bound_ = false;
        table_ = OleFuncTable{};
        set_func_address_ = nullptr;
        help_ = nullptr;
    }
    return freed;
}

OleFuncTable* YOVWIF::GetOleTable() {
    if (table_bound_) return &table_;
    if (!IsLoaded() || !set_func_address_) return nullptr;
    table_ = OleFuncTable{};
    if (set_func_address_(handle, &table_) == 0) return nullptr;
    table_bound_ = true;
    return &table_;
}

OleNotifyHook SetOleNotifyHook(OleNotifyHook hook) {
    OleNotifyHook previous = g_notify;
    g_notify = hook;
    return previous;
}

void NotifyOle(int32_t event, void* item) {
    if (g_notify) g_notify(kOleNotify, event, item);
}

WaitCursorHook SetWaitCursorHook(WaitCursorHook hook) {
    WaitCursorHook previous = g_wait_hook;
    g_wait_hook = hook;
    return previous;
}

void WaitCursor(bool on) {
    if (on) {
        if (g_wait_depth++ == 0 && g_wait_hook) g_wait_hook(true);
        return;
    }
    if (g_wait_depth == 0) return;
    if (--g_wait_depth == 0 && g_wait_hook) g_wait_hook(false);
}

int WaitCursorDepth() { return g_wait_depth; }

}  // namespace qnapiu

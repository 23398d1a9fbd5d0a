/*
 * Loads the driver library, passes it the window and a help callback through Init, and keeps the
 * entry points it fills in while somebody holds a use. Acquire and Release pair up around the
 * loader's count; the last Release clears the bound flag, the record and the OLE table together,
 * so that no pointer into the library outlives it. Each book object takes one use through the same
 * pair.
 */
#include "dictionary/yovwif.h"

#include <dlfcn.h>
#include <limits.h>
#include <stdlib.h>

#include <cstring>

#include <cerrno>

#include "foundation/debug_monitor.h"
#include "foundation/path_utils.h"
#include "foundation/seams.h"

namespace {

// Read when Init is called, so a window set later reaches the driver only at the next binding; the
// help handler is read at each help call.
void* g_main_window = nullptr;
YOVWIF::HelpHandler g_help = nullptr;

// The host's help function that Init receives: (window, command, data).
int32_t HostHelp(void* window, int32_t topic, intptr_t) {
    return g_help != nullptr && g_help(window, topic) ? 1 : 0;
}

int32_t EPWingHelpTopic(void* window, int32_t dialog, intptr_t) {
    int topic = YOVWIF::HelpTopicOf(dialog);
    return topic != 0 && g_help != nullptr && g_help(window, topic) ? 1 : 0;
}

}  // namespace

QARN_SEAM("YOVWIF::SetMainWindow", [] { return g_main_window == nullptr; });
QARN_SEAM("YOVWIF::SetHelpHandler", [] { return g_help == nullptr; });

YOVWIF::YOVWIF() {
    indexParam.options = 0x47;
    ResetDocumentSelection();
    gaijiParam.document = -1;
}

YOVWIF::~YOVWIF() {
    // The driver stays mapped (it is linked -z nodelete); the count goes.
    while (IsLoaded()) TDllLoader::Unload();
}

void YOVWIF::SetMainWindow(void* window) { g_main_window = window; }
void* YOVWIF::MainWindow() { return g_main_window; }
void YOVWIF::SetHelpHandler(HelpHandler handler) { g_help = handler; }
void YOVWIF::SetDriverPath(const std::string& path) { path_ = path; }

int YOVWIF::HelpTopicOf(int dialog) {
    switch (dialog) {
    case 0: return 1792;
    case 1: return 1794;
    case 2: return 1808;
    default: return 0;
    }
}

// Adds no use when the driver is already bound, unlike Acquire; a call that does bind it takes
// one.
bool YOVWIF::Load() {
    std::lock_guard<std::recursive_mutex> hold(lock);
    if (IsLoaded() && bound_) return true;
    return LoadLocked();
}

bool YOVWIF::LoadLocked() {
    std::string file = path_.empty() ? LibraryPath(u"YOVU.DLL") : path_;
    if (!TDllLoader::Load(PathFromNative(file.c_str()).c_str())) {
        DbgPrintf("DLL Load error: %d", errno);
        return false;
    }
    auto init = reinterpret_cast<EPInitFunc>(GetProc("Init"));
    std::u16string host;
    char self[PATH_MAX];
    if (realpath("/proc/self/exe", self) != nullptr) host = PathFromNative(self).c_str();
    driver = EPWingDriverIF{};
    // Below kMinVersion, so a driver whose Init leaves the version alone is refused.
    driver.version = -1;
    driver.hostModulePath = host.c_str();
    bool accepted = init != nullptr && init(handle, g_main_window, &driver, 0, &HostHelp) != 0 &&
                    driver.version >= kMinVersion && driver.version <= kMaxVersion;
    // The pointer leads into the local string host, which ends with this call.
    driver.hostModulePath = nullptr;
    if (!accepted) {
        DbgPrintf("YOVU version %d refused", driver.version);
        driver = EPWingDriverIF{};
        helpTopic = nullptr;
        // Gives back the use taken above, so a caller that gets false has nothing to release.
        TDllLoader::Unload();
        return false;
    }
    helpTopic = &EPWingHelpTopic;
    bound_ = true;
    return true;
}

bool YOVWIF::Acquire() {
    std::lock_guard<std::recursive_mutex> hold(lock);
    // Only the use count is wanted here: Init does not run again and the record stays as it is.
    if (IsLoaded() && bound_) return TDllLoader::Load(FileName().c_str());
    return LoadLocked();
}

void YOVWIF::Release() {
    std::lock_guard<std::recursive_mutex> hold(lock);
    if (!IsLoaded()) return;
    if (TDllLoader::Unload()) {
        // With this cleared, the next Acquire goes through Init again instead of relying on the
        // emptied record.
        bound_ = false;
        ole_filled_ = false;
        ole_held_ = false;
        ole_ = OleFuncTable{};
        driver = EPWingDriverIF{};
        helpTopic = nullptr;
    }
}

bool YOVWIF::EnsureLoaded() { return (IsLoaded() && bound_) || Acquire(); }

const OleFuncTable* YOVWIF::GetOleFuncTable() {
    std::lock_guard<std::recursive_mutex> hold(lock);
    if (!IsLoaded() || !bound_) return nullptr;
    if (!ole_filled_) {
        auto set = reinterpret_cast<EPSetFuncAddressFunc>(GetProc("SetFuncAddress"));
        // Filled aside first: a refusal leaves ole_ untouched, and the next call asks the driver
        // again.
        OleFuncTable table{};
        static_assert(sizeof(OleFuncTable) == 29 * sizeof(void*), "the table is 29 entry points");
        if (set == nullptr || set(handle, reinterpret_cast<void**>(&table)) == 0) return nullptr;
        ole_ = table;
        ole_filled_ = true;
    }
    return &ole_;
}

const OleFuncTable* YOVWIF::HoldForOleService() {
    // Acquire and GetOleFuncTable take this lock again, which works because it is recursive.
    std::lock_guard<std::recursive_mutex> hold(lock);
    if (!ole_held_) {
        if (!Acquire()) return nullptr;
        // Later calls add no further use; this one is kept even when the driver then refuses the
        // table.
        ole_held_ = true;
    }
    return GetOleFuncTable();
}

const OleFuncTable* BridgeOleTable() { return EPWingBridge().HoldForOleService(); }

void YOVWIF::ResetDocumentSelection() {
    for (int i = 0; i < EP_MAX_DOCUMENTS; ++i) indexParam.chosen[i] = int16_t(i);
    indexParam.count = EP_MAX_DOCUMENTS;
}

YOVWIF& EPWingBridge() {
    static YOVWIF bridge;
    return bridge;
}

YOVWObject::YOVWObject() {
    YOVWIF& bridge = EPWingBridge();
    if (!bridge.Acquire()) return;
    if (bridge.driver.CreateEPObject != nullptr) handle_ = bridge.driver.CreateEPObject();
    // The destructor skips Release for a null handle, so the use has to go back here.
    if (handle_ == nullptr) bridge.Release();
}

YOVWObject::~YOVWObject() {
    if (handle_ == nullptr) return;
    YOVWIF& bridge = EPWingBridge();
    // Must come before Release, which may unload the driver and clear this entry point.
    if (bridge.driver.DeleteEPObject != nullptr) bridge.driver.DeleteEPObject(handle_);
    bridge.Release();
}

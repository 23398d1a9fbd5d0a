// The access libraries' side of the EPWING driver's OLE object service,
// written once over the width of the service's texts:
//   OleFuncTableT  (qnapi/ole_table.h) the 29-entry function table that
//                  the driver's SetFuncAddress fills;
//   DriverBridgeT  the frame of a library's process-wide bridge: the driver
//                  loaded on the first use and unloaded at the last, the
//                  table bound on its first request; each library binds
//                  its driver with its own Init (BindDriver);
//   OleItemT       the link between one OLE object of an entry and the
//                  service: one object handle, the id of the objects that
//                  share it, the last rectangle the service reported.
// Beside them the two host hooks of the OLE objects, which in these
// libraries have no window or message queue to go to: the notification
// hook that receives what the service reports of an object (default:
// nothing), and the wait-cursor hook that a nesting counter turns on at the
// first request and off at the last release.
//
// Ownership: one bridge per library, made on first use; OLE items are
// reference-counted, the last Release closes and destroys the service's
// object and gives the bridge use back.
// Threads: the bridge, its count, its table and the hooks are unguarded;
// callers of the libraries serialise their calls.
#pragma once

#include <dlfcn.h>

#include <cstdint>
#include <new>
#include <string>
#include <vector>

#include "foundation/dll_loader.h"
#include "qnapi/ole_table.h"

namespace qnapi {


// What the OLE service reports of an object goes to this hook (event 0 to
// 4, and the OLE item it concerns); null (the default) drops it. The
// message number the reports would carry as window messages is kOleNotify.
inline constexpr uint32_t kOleNotify = 0x622;  // WM_USER + 546
using OleNotifyHook = void (*)(uint32_t message, int32_t event, void* item);
// The wait cursor: a nesting count; the hook hears true at the first
// request and false when the count falls back to 0.
using WaitCursorHook = void (*)(bool busy);

namespace bridge_detail {
struct Hooks {
    OleNotifyHook notify = nullptr;
    WaitCursorHook wait = nullptr;
    int wait_depth = 0;
};
inline Hooks& TheHooks() {
    static Hooks hooks;
    return hooks;
}
}  // namespace bridge_detail

inline OleNotifyHook SetOleNotifyHook(OleNotifyHook hook) {
    OleNotifyHook previous = bridge_detail::TheHooks().notify;
    bridge_detail::TheHooks().notify = hook;
    return previous;
}
inline void NotifyOle(int32_t event, void* item) {
    if (OleNotifyHook h = bridge_detail::TheHooks().notify) h(kOleNotify, event, item);
}
inline WaitCursorHook SetWaitCursorHook(WaitCursorHook hook) {
    WaitCursorHook previous = bridge_detail::TheHooks().wait;
    bridge_detail::TheHooks().wait = hook;
    return previous;
}
inline void WaitCursor(bool on) {
    bridge_detail::Hooks& h = bridge_detail::TheHooks();
    if (on) {
        if (h.wait_depth++ == 0 && h.wait) h.wait(true);
        return;
    }
    if (h.wait_depth == 0) return;
    if (--h.wait_depth == 0 && h.wait) h.wait(false);
}
inline int WaitCursorDepth() { return bridge_detail::TheHooks().wait_depth; }

// The bridge frame. `Ch` is the width of the service's texts.
template <typename Ch>
class DriverBridgeT : public TDllLoader {
public:
    using Table = OleFuncTableT<Ch>;
    using SetFuncAddressFunction = int32_t (*)(void* module, Table* table);

    // One more use, loading and binding the driver first when it is not
    // loaded; false (no use taken) when the driver is not available.
    bool AddRef() { return TDllLoader::Load(driver_name_); }
    // Gives one use back; the last unloads the driver.
    void Release() {
        if (IsLoaded()) Unload();
    }
    // The bound OLE function table, binding it on first need; null when the
    // driver is not loaded or has no SetFuncAddress (or it failed).
    Table* GetOleTable() {
        if (table_bound_) return &table_;
        if (!IsLoaded() || !set_func_address_) return nullptr;
        table_ = Table{};
        if (set_func_address_(handle, &table_) == 0) return nullptr;
        table_bound_ = true;
        return &table_;
    }
    int uses() const { return Users(); }
    bool table_bound() const { return table_bound_; }

    ~DriverBridgeT() override {
        // The library goes away with the driver still loaded: unload it.
        std::lock_guard<std::recursive_mutex> hold(lock);
        if (handle) dlclose(handle);
        handle = nullptr;
        user_count = 0;
        table_bound_ = false;
    }

protected:
    explicit DriverBridgeT(const char16_t* driver_name) : driver_name_(driver_name) { SetReleaseWaitSteps(0); }

    // Binds the driver just loaded through its Init; false refuses it.
    virtual bool BindDriver() = 0;
    // Clears what BindDriver kept when the driver is unloaded.
    virtual void DriverUnloaded() {}

    bool BindFunctions() override {
        if (!BindDriver()) return false;
        Bind(set_func_address_, "SetFuncAddress");
        table_bound_ = false;
        return true;
    }
    bool Unload() override {
        const bool freed = TDllLoader::Unload();
        if (freed) {
            table_bound_ = false;
            table_ = Table{};
            set_func_address_ = nullptr;
            DriverUnloaded();
        }
        return freed;
    }

private:
    const char16_t* driver_name_;
    Table table_{};
    bool table_bound_ = false;
    SetFuncAddressFunction set_func_address_ = nullptr;
};

// One OLE object handle of the service. B is the library's bridge: B::Get()
// (the bridge), B::Ch, B::AppName() (the name given to OLESetAppName).
template <class B>
class OleItemT {
public:
    using Ch = typename B::Ch;
    using Text = std::basic_string<Ch>;

    // Takes one use of the bridge and, when its table is bound, names the
    // application, creates an empty object ("QARN/W32") and asks for its
    // notifications, which go to the notification hook.
    explicit OleItemT(uint32_t id) : id_(id) {
        bridge_use_ = B::Get().AddRef();
        auto* t = bridge_use_ ? Table() : nullptr;
        if (!t || !t->OLECreateObject) return;
        if (t->OLESetAppName) t->OLESetAppName(B::AppName());
        handle_ = t->OLECreateObject("QARN/W32");
        if (handle_ && t->OLESetCallback) t->OLESetCallback(handle_, &Notified, this);
    }
    OleItemT(const OleItemT&) = delete;
    OleItemT& operator=(const OleItemT&) = delete;

    void AddRef() { ++refs_; }
    void Release() {
        if (--refs_ > 0) return;
        auto* t = handle_ && bridge_use_ ? Table() : nullptr;
        if (t && t->OLEClose) t->OLEClose(handle_);
        const bool use = bridge_use_;
        delete this;
        if (use) B::Get().Release();
    }
    int refs() const { return refs_; }

    bool has_handle() const { return handle_ != nullptr; }
    void* handle() const { return handle_; }
    uint32_t id() const { return id_; }
    void set_id(uint32_t id) { id_ = id; }

    // The size of the data image; 0 without one.
    int32_t DataSize() const {
        auto* t = handle_ ? Table() : nullptr;
        if (!t || !t->OLEGetData) return 0;
        const int32_t n = t->OLEGetData(handle_, nullptr, nullptr);
        return n > 0 ? n : 0;
    }
    // Copies the image into `buffer` (room for DataSize bytes) and the draw
    // aspect into *aspect when given; the size copied, 0 on failure.
    int32_t CopyData(uint8_t* buffer, int32_t* aspect) const {
        auto* t = handle_ ? Table() : nullptr;
        if (!t || !t->OLEGetData || !buffer) return 0;
        const int32_t n = t->OLEGetData(handle_, buffer, aspect);
        return n > 0 ? n : 0;
    }
    // Rebuilds the object from an image; false when the service refuses it.
    bool StoreData(const uint8_t* image, int32_t length, int32_t aspect) {
        auto* t = handle_ ? Table() : nullptr;
        if (!t || !t->OLESetData || !image || length <= 0) return false;
        return t->OLESetData(handle_, image, length, aspect) != 0;
    }
    // The class name (empty without one).
    Text ClassName() const {
        auto* t = handle_ ? Table() : nullptr;
        if (!t || !t->OLEGetClassName) return {};
        const int32_t n = t->OLEGetClassName(handle_, nullptr);
        // A class name is a short identifier; a length past any sensible
        // one is taken as no name rather than sizing a buffer from it.
        if (n <= 0 || n > 4096) return {};
        std::vector<Ch> name(static_cast<size_t>(n) + 1, Ch(0));
        const int32_t got = t->OLEGetClassName(handle_, name.data());
        if (got <= 0) return {};
        name.back() = Ch(0);
        return Text(name.data());
    }
    // The natural rectangle (0, 0, width, height); the item keeps the last
    // one the service reported and answers that one when it does not.
    void Rect(int32_t out[4]) {
        auto* t = handle_ ? Table() : nullptr;
        int32_t r[4] = {0, 0, 0, 0};
        if (t && t->OLEGetRect && t->OLEGetRect(handle_, 0, r))
            for (int i = 0; i < 4; ++i) rect_[i] = r[i];
        for (int i = 0; i < 4; ++i) out[i] = rect_[i];
    }
    // The rectangle to answer until the service reports one (a stored one).
    void SeedRect(const int32_t rect[4]) {
        for (int i = 0; i < 4; ++i) rect_[i] = rect[i];
    }
    int32_t ObjectType() const {
        auto* t = handle_ ? Table() : nullptr;
        return t && t->OLEGetObjectType ? t->OLEGetObjectType(handle_) : 0;
    }
    bool IsOpen() const {
        auto* t = handle_ ? Table() : nullptr;
        return t && t->OLEIsOpened && t->OLEIsOpened(handle_) != 0;
    }
    // A new item of the service with a copy of this one's image and
    // rectangle, for an object copied into another dictionary; null when
    // the service cannot take it. The wait cursor is shown meanwhile.
    OleItemT* CarryInto(uint32_t id) const {
        auto* fresh = new (std::nothrow) OleItemT(id);
        if (!fresh) return nullptr;
        const int32_t size = DataSize();
        bool carried = fresh->has_handle() && size <= 0;
        if (fresh->has_handle() && size > 0) {
            std::vector<uint8_t> image(static_cast<size_t>(size));
            int32_t aspect = 0;
            WaitCursor(true);
            carried = CopyData(image.data(), &aspect) == size && fresh->StoreData(image.data(), size, aspect);
            WaitCursor(false);
            int32_t rect[4];
            const_cast<OleItemT*>(this)->Rect(rect);
            fresh->SeedRect(rect);
        }
        if (carried) return fresh;
        fresh->Release();
        return nullptr;
    }
    // The id in decimal.
    Text NameText() const {
        std::string digits = std::to_string(id_);
        return Text(digits.begin(), digits.end());
    }

private:
    ~OleItemT() {
        auto* t = handle_ && bridge_use_ ? Table() : nullptr;
        if (t && t->OLEDestroyObject) t->OLEDestroyObject(handle_);
        handle_ = nullptr;
    }
    static auto* Table() { return B::Get().GetOleTable(); }
    // What the service reports of an object goes to the host's hook.
    static int32_t Notified(int32_t event, void* item) {
        NotifyOle(event, item);
        return 0;
    }

    void* handle_ = nullptr;
    uint32_t id_;
    int32_t rect_[4] = {0, 0, 0, 0};
    int refs_ = 1;
    bool bridge_use_ = false;
};

}  // namespace qnapi

// A stand-in for the EPWING drivers, for the tests of the access libraries'
// driver bridges until the drivers themselves exist: Init with a version
// word chosen at build time (FAKE_VERSION; with FAKE_ANSI the older
// driver's four-argument Init and 8-bit texts), and, when FAKE_OLE is set,
// SetFuncAddress with an OLE service that keeps the images it gets in
// memory. An image that begins with "BAD" is refused. The counters are
// exported for the tests, which read them through a handle of their own.
#include <cstdint>
#include <cstring>
#include <map>
#include <vector>

#include <string>

#if FAKE_ANSI
#include "qnapi/ole_table.h"
using Ch = char;
using OleFuncTable = qnapi::OleFuncTableT<char>;
// The older driver's record, as far as the stand-in writes it.
struct DriverRecord {
    const char* host_module_path;
    int32_t version;
};
#else
#include "engine/epwing_if.h"
using Ch = char16_t;
#endif

#define FAKE_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

struct Object {
    std::vector<uint8_t> image;
    int32_t aspect = 0;
    OleNotifyFunction notify = nullptr;
    void* user = nullptr;
};

int g_inits = 0;
int g_created = 0;
int g_closed = 0;
std::map<void*, Object*> g_objects;

#if FAKE_OLE
int32_t GetVersion() { return 272; }
void SetAppName(const Ch*) {}
void* CreateObject(const char*) {
    auto* o = new Object;
    g_objects[o] = o;
    ++g_created;
    return o;
}
void DestroyObject(void* handle) {
    auto it = g_objects.find(handle);
    if (it == g_objects.end()) return;
    delete it->second;
    g_objects.erase(it);
}
int32_t GetRect(void*, intptr_t, int32_t* rect) {
    rect[0] = 0, rect[1] = 0, rect[2] = 32, rect[3] = 16;
    return 1;
}
void SetCallback(void* handle, OleNotifyFunction f, void* user) {
    auto it = g_objects.find(handle);
    if (it != g_objects.end()) it->second->notify = f, it->second->user = user;
}
int32_t SetData(void* handle, const void* image, int32_t length, int32_t aspect) {
    auto it = g_objects.find(handle);
    if (it == g_objects.end() || length <= 0 || (length >= 3 && std::memcmp(image, "BAD", 3) == 0)) return 0;
    const auto* p = static_cast<const uint8_t*>(image);
    it->second->image.assign(p, p + length);
    it->second->aspect = aspect;
    return length;
}
int32_t GetData(void* handle, void* buffer, int32_t* aspect) {
    auto it = g_objects.find(handle);
    if (it == g_objects.end() || it->second->image.empty()) return 0;
    if (buffer) std::memcpy(buffer, it->second->image.data(), it->second->image.size());
    if (aspect) *aspect = it->second->aspect;
    return static_cast<int32_t>(it->second->image.size());
}
int32_t IsOpened(void*) { return 0; }
void Close(void*) { ++g_closed; }
int32_t GetClassName(void* handle, Ch* buffer) {
#if FAKE_ANSI
    static const char kName[] = "Paint.Picture";
#else
    static const char16_t kName[] = u"Paint.Picture";
#endif
    if (buffer) std::memcpy(buffer, kName, sizeof kName);
    return static_cast<int32_t>(sizeof kName / sizeof kName[0] - 1);
}
int32_t GetObjectType(void*) { return 2; }
#endif

}  // namespace

#if FAKE_ANSI
static std::string g_settings;
FAKE_EXPORT int32_t Init(void* /*module*/, DriverRecord* record, const char* settings, void* /*host*/) {
    ++g_inits;
    g_settings = settings ? settings : "";
    record->version = FAKE_VERSION;
    return 1;
}
FAKE_EXPORT const char* FakeSettings() { return g_settings.c_str(); }
#else
FAKE_EXPORT int32_t Init(void* /*module*/, void* /*window*/, EPWingDriverIF* record, intptr_t, EPWingHelpFunction) {
    ++g_inits;
    record->auto_link = 0;
    record->version = FAKE_VERSION;
    return 1;
}
#endif

#if FAKE_OLE
FAKE_EXPORT int32_t SetFuncAddress(void* /*module*/, OleFuncTable* t) {
    *t = OleFuncTable{};
    t->OLEGetVersion = &GetVersion;
    t->OLESetAppName = &SetAppName;
    t->OLECreateObject = &CreateObject;
    t->OLEDestroyObject = &DestroyObject;
    t->OLEGetRect = &GetRect;
    t->OLESetCallback = &SetCallback;
    t->OLESetData = &SetData;
    t->OLEGetData = &GetData;
    t->OLEIsOpened = &IsOpened;
    t->OLEClose = &Close;
    t->OLEGetClassName = &GetClassName;
    t->OLEGetObjectType = &GetObjectType;
    return 1;
}
#endif

FAKE_EXPORT int FakeInits() { return g_inits; }
FAKE_EXPORT int FakeCreated() { return g_created; }
FAKE_EXPORT int FakeClosed() { return g_closed; }
FAKE_EXPORT int FakeLive() { return static_cast<int>(g_objects.size()); }
// Raises a notification of every object, as the OLE service would.
FAKE_EXPORT void FakeNotifyAll(int32_t event) {
    for (auto& [handle, o] : g_objects)
        if (o->notify) o->notify(event, o->user);
}

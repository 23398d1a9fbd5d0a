/*
 * Drives global hot keys through loaders that share one interface, so TShortCut need not know
 * whether a hook runs in this process or in the host. Install creates and loads the loaders, then
 * RegisterKeys feeds them the entries parsed from the profile and starts the hook. When the host
 * was started but has not yet given its window, the install is parked, and SetHost64Window
 * completes it. Uninstall ends the hook, empties it and unloads, in that order.
 */
#include "popup/short_cut.h"

#include "foundation/strings.h"
#include "platform/spawn.h"
#include "settings/qn_profile.h"

// --- THookLoader ------------------------------------------------------------------

THookLoader::THookLoader(const char16_t* fileName) : name_(fileName) {}

THookLoader::~THookLoader() { Unload(); }

// Loading twice is harmless: a loaded library answers true and is not bound again.
bool THookLoader::Load() { return library_.IsLoaded() || library_.Load(name_.c_str()); }

void THookLoader::Unload() { library_.UnloadAll(); }

// Both the library and the entry's pointer are tested before the call, so a library that lacks the
// entry answers false.
bool THookLoader::InitHook(WindowHandle window, uint32_t message) {
    return IsLoaded() && library_.initHook && library_.initHook(window, message) != 0;
}

void THookLoader::FinishHook() {
    if (IsLoaded() && library_.finishHook) library_.finishHook();
}

bool THookLoader::Initialized() { return IsLoaded() && library_.initialized && library_.initialized() != 0; }

void THookLoader::Clear() {
    if (IsLoaded() && library_.clear) library_.clear();
}

bool THookLoader::Add(uint8_t vk, uint8_t mod, uint8_t id) {
    return IsLoaded() && library_.add && library_.add(vk, mod, id) != 0;
}

// --- THookLoader64 ----------------------------------------------------------------

THookLoader64::THookLoader64(WindowHandle mainWindow, std::string program)
    : main_(mainWindow), program_(std::move(program)) {
    // The name is appended without a separator, so ModuleFolder has to end in one.
    if (program_.empty()) program_ = TDllLoader::ModuleFolder() + "qntr64";
}

THookLoader64::~THookLoader64() {
    Unload();
    process_.reset();
}

// A host window that already exists is used at once. Otherwise the program is started with the
// main window's handle as its argument, and true then means only that it was started: host_ stays
// 0 until SetHostWindow.
bool THookLoader64::Load() {
    if (host_) return true;
    host_ = FindWindowByClass(kHookHostClass, kHookHostTitle, true);
    if (host_) return true;
    SpawnRequest request;
    request.argv = {program_, FormatWindowHandle(main_)};
    request.show = kShowHide;
    process_ = Spawn(request);
    return process_ != nullptr;
}

int64_t THookLoader64::Send(uint32_t message, uint64_t wparam, uint64_t lparam) {
    if (!host_) return 0;
    return SendMessageTimeout(host_, message, wparam, lparam, kHostTimeoutMs);
}

void THookLoader64::Unload() {
    if (!host_) return;
    PostWindowMessage(host_, kWmClose, 0, 0);
    // With the handle cleared, later sends return 0 without a message.
    host_ = 0;
}

bool THookLoader64::InitHook(WindowHandle window, uint32_t message) {
    const int64_t r = Send(kHostInitHook, window, message);
    // Both 0 and -1 count as failure; 0 is also what Send gives without a host window.
    return r != 0 && r != -1;
}

void THookLoader64::FinishHook() { Send(kHostFinishHook, 0, 0); }

bool THookLoader64::Initialized() {
    const int64_t r = Send(kHostInitialized, 0, 0);
    return r != 0 && r != -1;
}

void THookLoader64::Clear() { Send(kHostClear, 0, 0); }

bool THookLoader64::Add(uint8_t vk, uint8_t mod, uint8_t id) {
    // Packs vk into bits 0-7, mod into 8-15 and id into 16-23: vk 0x41, mod 2, id 7 give 0x070241.
    Send(kHostAdd, static_cast<uint64_t>(vk) | static_cast<uint64_t>(mod) << 8 | static_cast<uint64_t>(id) << 16, 0);
    return host_ != 0;
}

// --- THookArray -------------------------------------------------------------------

THookArray::~THookArray() {
    Unload();
    loaders_.clear();
}

bool THookArray::Load() {
    for (auto& l : loaders_)
        if (!l->Load()) return false;
    return true;
}

void THookArray::Unload() {
    for (auto& l : loaders_) l->Unload();
}

// Stops at the first loader that fails and leaves the earlier ones started; RegisterKeys ends them
// through FinishHook. An empty array answers true.
bool THookArray::InitHook(WindowHandle window, uint32_t message) {
    for (auto& l : loaders_)
        if (!l->InitHook(window, message)) return false;
    return true;
}

void THookArray::FinishHook() {
    for (auto& l : loaders_) l->FinishHook();
}

bool THookArray::Initialized() {
    for (auto& l : loaders_)
        if (!l->Initialized()) return false;
    return true;
}

void THookArray::Clear() {
    for (auto& l : loaders_) l->Clear();
}

bool THookArray::Add(uint8_t vk, uint8_t mod, uint8_t id) {
    bool all = true;
    // The call stands left of &&, so every loader gets the key even after one has failed.
    for (auto& l : loaders_) all = l->Add(vk, mod, id) && all;
    return all;
}

// --- PARAMS -----------------------------------------------------------------------

namespace {

// A decimal number as _wtoi reads it: blanks, a sign, digits.
int ReadNumber(std::u16string_view s, size_t at) {
    while (at < s.size() && (s[at] == u' ' || s[at] == u'\t')) ++at;
    bool negative = false;
    if (at < s.size() && (s[at] == u'-' || s[at] == u'+')) negative = s[at++] == u'-';
    // The loop tests the value before each digit, so it stops growing far below the int64_t limit.
    // Without digits the result is 0.
    int64_t value = 0;
    while (at < s.size() && s[at] >= u'0' && s[at] <= u'9' && value < 0x7FFFFFFF) value = value * 10 + (s[at++] - u'0');
    return static_cast<int>(negative ? -value : value);
}

}  // namespace

// "7=65 2 Group|8=66" gives two entries: id 7, vk 65, mod 2, text "Group", then id 8, vk 66 with
// mod 0 and no text. Entries that are empty or lack '=' are dropped.
std::vector<THotKeyEntry> ParseHotKeyParams(const std::u16string& params) {
    std::vector<THotKeyEntry> entries;
    size_t start = 0;
    while (start < params.size()) {
        size_t end = params.find(u'|', start);
        if (end == std::u16string::npos) end = params.size();
        const std::u16string_view entry(params.data() + start, end - start);
        // Advanced before the checks below, so an entry skipped by continue cannot stall the loop.
        start = end + 1;
        if (entry.empty()) continue;
        THotKeyEntry e;
        e.id = ReadNumber(entry, 0);
        const size_t eq = entry.find(u'=');
        if (eq == std::u16string_view::npos) continue;
        e.vk = ReadNumber(entry, eq + 1);
        const size_t blank = entry.find(u' ', eq + 1);
        if (blank != std::u16string_view::npos) {
            e.mod = ReadNumber(entry, blank + 1);
            // ReadNumber does not tell where it stopped, so the modifier is walked over again to
            // find the text. One blank ends the number; everything after it, further blanks
            // included, is the text.
            size_t p = blank + 1;
            while (p < entry.size() && entry[p] == u' ') ++p;
            if (p < entry.size() && (entry[p] == u'-' || entry[p] == u'+')) ++p;
            while (p < entry.size() && entry[p] >= u'0' && entry[p] <= u'9') ++p;
            if (p < entry.size() && entry[p] == u' ') e.text.assign(entry.substr(p + 1));
        }
        entries.push_back(std::move(e));
    }
    return entries;
}

std::u16string ReadHotKeyParams() { return std::u16string(AppProfile().ReadString(u"ShortCut", u"PARAMS", u"").view()); }

void WriteHotKeyParams(const std::u16string& params) { AppProfile().WriteString(u"ShortCut", u"PARAMS", params.c_str()); }

// --- TShortCut --------------------------------------------------------------------

TShortCut::TShortCut() = default;

TShortCut::~TShortCut() = default;

TShortCut& ShortCut() {
    static TShortCut shortCut;
    return shortCut;
}

void TShortCut::SetLibraryFile(const std::u16string& file) {
    libraryFile_ = file;
    // The cast holds because loader32_ is only ever set to a THookLoader, in Install. A loaded
    // library keeps its name.
    if (loader32_ && !loader32_->IsLoaded()) static_cast<THookLoader*>(loader32_)->SetFileName(file.c_str());
}

// Has an effect only before the first Install, which creates the loaders while the array is still
// empty.
void TShortCut::UseHost64(WindowHandle mainWindow, std::string program) {
    wantHost64_ = true;
    host64Main_ = mainWindow;
    host64Program_ = std::move(program);
}

void TShortCut::Install(WindowHandle window) {
    if (array_.IsLoaded() || pending_) return;
    if (array_.Empty()) {
        auto loader = std::make_unique<THookLoader>(libraryFile_.c_str());
        // The plain pointer is taken before the move and stays valid, as the array never removes a
        // loader.
        loader32_ = loader.get();
        array_.Append(std::move(loader));
        if (wantHost64_) {
            auto proxy = std::make_unique<THookLoader64>(host64Main_, host64Program_);
            loader64_ = proxy.get();
            array_.Append(std::move(proxy));
        }
    }
    if (!array_.Load()) return;
    if (!loader64_ || loader64_->HostWindow()) {
        RegisterKeys(window);
    } else {
        pendingWindow_ = window;
        pending_ = true;
    }
}

// Returns the number of parsed entries, whatever the loaders answered to Add.
int TShortCut::AddKeys() {
    const std::vector<THotKeyEntry> entries = ParseHotKeyParams(ReadHotKeyParams());
    for (const THotKeyEntry& e : entries)
        array_.Add(static_cast<uint8_t>(e.vk), static_cast<uint8_t>(e.mod), static_cast<uint8_t>(e.id));
    return static_cast<int>(entries.size());
}

// The keys go in before the hook starts. Without keys the hook is started only in report-all mode.
void TShortCut::RegisterKeys(WindowHandle window) {
    int n = AddKeys();
    if ((n > 0 || reportAll_) && !array_.InitHook(window, kHookMessage)) n = 0;
    if (loader32_) loader32_->Add(0, reportAll_ ? 1 : 0, 255);
    // Zero means no entries or a failed InitHook; either way nothing is to be reported, so the
    // hook is ended.
    if (n == 0 && !reportAll_) array_.FinishHook();
}

void TShortCut::SetHost64Window(WindowHandle handle) {
    if (!loader64_) return;
    loader64_->SetHostWindow(handle);
    if (pending_) {
        // Cleared first, so the parked registration runs once; later calls only replace the
        // handle.
        pending_ = false;
        RegisterKeys(pendingWindow_);
    }
}

void TShortCut::Uninstall() {
    pending_ = false;
    if (!array_.IsLoaded()) return;
    // The hook is ended and emptied while the loaders can still be reached; after Unload both
    // calls would do nothing.
    array_.FinishHook();
    array_.Clear();
    array_.Unload();
    // The grabs went with FinishHook; no other process holds the library.
}

bool TShortCut::Reinstall(WindowHandle window, bool reportAll) {
    if (pending_) return false;
    // Set before Install, because RegisterKeys reads it there.
    reportAll_ = reportAll;
    Uninstall();
    Install(window);
    return true;
}

// Group 0 belongs to id 7, so index 2 looks for id 9. The profile is read anew on each call, and
// the first of several equal ids wins.
std::u16string TShortCut::GetGroupName(int index) {
    for (const THotKeyEntry& e : ParseHotKeyParams(ReadHotKeyParams()))
        if (e.id == index + 7) return e.text;
    return {};
}

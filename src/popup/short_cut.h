// Global hot keys: each is a virtual-key code with a modifier mask and a
// WM_USER+33 command id; when pressed in any program the hook library
// (libqntrapu.so) posts the id to the main window. In report-all mode every
// key press is reported as WM_USER+34 instead (the search-anywhere mode).
//
// TShortCut holds the list of ShortCut\PARAMS ("id=vk mod[ text]|...") and
// drives the hook through THookDllI: THookLoader binds the library in this
// process; THookLoader64 forwards the same operations as window messages
// (0x8102-0x8106) to the hook host program qntr64, which loads the library
// itself; THookArray applies each operation to several loaders. Install
// creates the in-process loader only; the proxy is for callers that want
// the host.
//
// Ownership: TShortCut owns the array, which owns its loaders; a loader
// lives until the process ends, install and uninstall only load and unload.
// Threads: GUI thread only. The proxy's sends block until the host answers
// (at most kHostTimeoutMs each).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/strings.h"
#include "qntrapu_loader.h"
#include "platform/winmsg.h"

class ProcessHandle;

class THookDllI {
public:
    virtual ~THookDllI() = default;
    virtual bool Load() = 0;
    virtual void Unload() = 0;
    virtual bool InitHook(WindowHandle window, uint32_t message) = 0;
    virtual void FinishHook() = 0;
    virtual bool Initialized() = 0;
    virtual void Clear() = 0;
    // id 255 switches report-all mode (mod non-zero: on).
    virtual bool Add(uint8_t vk, uint8_t mod, uint8_t id) = 0;
    virtual bool IsLoaded() = 0;
};

// The hook library bound in this process. `fileName` "qntrapu.dll" stands
// for libqntrapu.so in the program's folder; a full path names the file.
class THookLoader final : public THookDllI {
public:
    explicit THookLoader(const char16_t* fileName);
    ~THookLoader() override;

    bool Load() override;
    void Unload() override;
    bool InitHook(WindowHandle window, uint32_t message) override;
    void FinishHook() override;
    bool Initialized() override;
    void Clear() override;
    bool Add(uint8_t vk, uint8_t mod, uint8_t id) override;
    bool IsLoaded() override { return library_.IsLoaded(); }
    // Takes effect at the next Load.
    void SetFileName(const char16_t* fileName) { name_ = fileName; }

private:
    __tnstrW name_;
    QntrapLibrary library_;
};

// The hook host program as a loader.
class THookLoader64 final : public THookDllI {
public:
    static constexpr int kHostTimeoutMs = 2000;

    // `program`: the host's path (empty: "qntr64" in the program's folder).
    explicit THookLoader64(WindowHandle mainWindow, std::string program = {});
    ~THookLoader64() override;

    bool Load() override;
    void Unload() override;
    bool InitHook(WindowHandle window, uint32_t message) override;
    void FinishHook() override;
    bool Initialized() override;
    void Clear() override;
    bool Add(uint8_t vk, uint8_t mod, uint8_t id) override;
    bool IsLoaded() override { return process_ != nullptr; }

    WindowHandle HostWindow() const { return host_; }
    void SetHostWindow(WindowHandle host) { host_ = host; }
    ProcessHandle* Process() const { return process_.get(); }

private:
    int64_t Send(uint32_t message, uint64_t wparam, uint64_t lparam);

    WindowHandle main_;
    std::string program_;
    WindowHandle host_ = 0;
    std::unique_ptr<ProcessHandle> process_;
};

class THookArray final : public THookDllI {
public:
    ~THookArray() override;
    void Append(std::unique_ptr<THookDllI> loader) { loaders_.push_back(std::move(loader)); }
    bool Empty() const { return loaders_.empty(); }

    bool Load() override;
    void Unload() override;
    bool InitHook(WindowHandle window, uint32_t message) override;
    void FinishHook() override;
    bool Initialized() override;
    void Clear() override;
    bool Add(uint8_t vk, uint8_t mod, uint8_t id) override;
    bool IsLoaded() override { return !loaders_.empty() && loaders_.front()->IsLoaded(); }

private:
    std::vector<std::unique_ptr<THookDllI>> loaders_;
};

// One entry of ShortCut\PARAMS.
struct THotKeyEntry {
    int id = 0;
    int vk = 0;
    int mod = 0;
    std::u16string text;
};
// The entries of a PARAMS text, in order.
std::vector<THotKeyEntry> ParseHotKeyParams(const std::u16string& params);
std::u16string ReadHotKeyParams();
void WriteHotKeyParams(const std::u16string& params);

class TShortCut {
public:
    static constexpr uint32_t kHookMessage = 0x0400 + 33;

    TShortCut();
    ~TShortCut();

    void Install(WindowHandle window);
    void Uninstall();
    // False while an install waits for the host; else switches report-all
    // and installs again.
    bool Reinstall(WindowHandle window, bool reportAll);
    void RegisterKeys(WindowHandle window);
    int AddKeys();
    std::u16string GetGroupName(int index);
    void SetHost64Window(WindowHandle handle);
    bool Pending() const { return pending_; }

    // Replaces the in-process loader's file (before the first install) and
    // makes Install create the host proxy too (tests and callers that want
    // the host).
    void SetLibraryFile(const std::u16string& file);
    void UseHost64(WindowHandle mainWindow, std::string program = {});
    THookDllI* Loader32() const { return loader32_; }
    THookLoader64* Loader64() const { return loader64_; }

private:
    bool reportAll_ = false;
    THookArray array_;
    THookDllI* loader32_ = nullptr;
    THookLoader64* loader64_ = nullptr;
    bool pending_ = false;
    WindowHandle pendingWindow_ = 0;
    std::u16string libraryFile_ = u"qntrapu.dll";
    bool wantHost64_ = false;
    WindowHandle host64Main_ = 0;
    std::string host64Program_;
};

// The process-wide hot-key set.
TShortCut& ShortCut();

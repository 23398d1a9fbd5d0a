// YOVWIF: the application's one binding of the book driver (libyovu.so,
// "YOVU.DLL"). It loads the driver from the program's folder, calls its
// five-argument Init with the main window and the interface record, accepts
// driver versions 300 to 511, and holds the entry points the record
// receives; it also keeps the conversion's parameter block, the gaiji
// editor's parameters and the driver's OLE function table.
//
// Users: book dictionaries hold the driver from open to close, conversions
// and dialogs for their duration (Acquire/Release); the OLE service holds
// it from its first use to the end of the run (HoldForOleService); the
// last Release unloads it and forgets the OLE table.
// The host's help callback of the driver's dialogs maps dialog 0, 1 and 2
// to help topics 1792, 1794 and 1808.
//
// Ownership: one global instance (EPWingBridge()), destroyed at exit.
// Threads: the driver is used on the GUI thread (it draws and shows dialogs
// there); loading, the use count and the OLE table are guarded by the
// loader's lock, so a release on one thread never meets a reader of the
// OLE table (which reads the service's own copy, ole_service.h).
#pragma once

#include <cstdint>
#include <string>

#include "dictionary/ole_service.h"
#include "foundation/dll_loader.h"
#include "yovu.h"

class YOVWIF : public TDllLoader {
public:
    static constexpr int kMinVersion = 300;
    static constexpr int kMaxVersion = 511;

    YOVWIF();
    ~YOVWIF() override;

    // Loads and binds the driver (true when it is loaded already).
    bool Load();
    bool Acquire();
    void Release();
    bool EnsureLoaded();
    // The driver's OLE table, filled through SetFuncAddress on first use
    // after a load; null when the driver is not loaded or refuses. The
    // table is cleared when the driver is unloaded: callers that keep it
    // hold the driver (HoldForOleService).
    const OleFuncTable* GetOleFuncTable();
    // The OLE service's use: the first call acquires the driver and keeps
    // it for the rest of the run; answers the table (null when the driver
    // cannot be loaded or offers no OLE service).
    const OleFuncTable* HoldForOleService();
    // The subbook list becomes 0..255 (the book of a conversion changed).
    void ResetDocumentSelection();

    // The record Init fills (valid while loaded).
    EPWingDriverIF driver{};
    // The conversion's parameter block.
    DocumentSelection indexParam{};
    GaijiEditParam gaijiParam{};
    // The dialogs' help callback, set after a successful load.
    EPHelpFunc helpTopic = nullptr;

    // Start-up: the main window handed to Init (a QWidget*), the program's
    // help (topic) and the driver's file (tests name a fake driver).
    static void SetMainWindow(void* window);
    static void* MainWindow();
    using HelpHandler = bool (*)(void* owner, int topic);
    static void SetHelpHandler(HelpHandler handler);
    void SetDriverPath(const std::string& path);
    // The help topic of driver dialog `dialog` (0, 1, 2), 0 for others.
    static int HelpTopicOf(int dialog);

private:
    bool LoadLocked();
    std::string path_;
    bool bound_ = false;
    OleFuncTable ole_{};
    bool ole_filled_ = false;
    bool ole_held_ = false;  // the OLE service holds one use
};

YOVWIF& EPWingBridge();

// The program's source of the OLE table (SetOleTableSource): the bridge's
// HoldForOleService.
const OleFuncTable* BridgeOleTable();

// YOVWObject: one book object of the driver (CreateEPObject), given back
// (DeleteEPObject) by the destructor; null without a driver. An object
// holds one use of the driver while it lives.
class YOVWObject {
public:
    YOVWObject();
    ~YOVWObject();
    YOVWObject(const YOVWObject&) = delete;
    YOVWObject& operator=(const YOVWObject&) = delete;
    void* handle() const { return handle_; }

private:
    void* handle_ = nullptr;
};

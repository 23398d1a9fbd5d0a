// TSkylexDll: the program's binding of the HTTP library "SKYLEX.DLL"
// (libskylex.so beside the program, libs/skylex/include/skylex.h), loaded on
// first use and counted, with the two transfers the wizards and web
// features build on: DownloadFile (a GET streamed into a file) and
// UploadFile (a POST streamed from a file).
//
// Proxy: TProxySettings::FromProfile reads Network\UseProxy, Network\Proxy
// and Network\ProxyPort; with UseProxy off (the default) the library uses
// the environment's proxies.
//
// Download rules: the body goes to "<file>.part", created (or emptied)
// first, and is renamed to the file only when the whole answer is there: a
// 200 answer whose body has the length the server announced (and, when the
// caller knows it, the expected size). Every other outcome removes the part
// file and leaves the file itself as it was.
//
// Ownership: one process-wide instance (Instance()); its entry points are
// valid while the caller holds a load. Threads: Load/Unload are counted
// under the loader's lock; DownloadFile and UploadFile may run on any
// thread, each with its own request block.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>

#include "foundation/dll_loader.h"
#include "foundation/strings.h"
#include "skylex.h"

struct TProxySettings {
    bool use = false;
    std::string host;  // UTF-8
    int port = 0;
    static TProxySettings FromProfile();
};

// Results of DownloadFile besides 0, an HTTP status and the library's
// network error numbers (skylex.h).
inline constexpr int kDownloadFileError = -3;     // the part file cannot be created
inline constexpr int kDownloadWriteError = -4;    // a chunk could not be written, or the rename failed
inline constexpr int kDownloadStopped = -5;       // the progress callback or a TDownloadCancel stopped it
inline constexpr int kDownloadSizeMismatch = -7;  // the body is not the expected size
inline constexpr int kDownloadNoLibrary = -8;     // the HTTP library cannot be loaded

// Lets another thread end a DownloadFile under way: the request is cancelled
// within 100 ms, also while the server sends nothing (the progress callback
// only runs when a chunk arrives). A Cancel that comes before the download
// starts ends it at once. One download at a time uses an object.
// Threads: Cancel and Cancelled from any thread.
class TDownloadCancel {
public:
    void Cancel();
    bool Cancelled() const;

private:
    friend class TSkylexDll;
    void Attach(HttpRequestBlock* block);
    void Detach();

    mutable std::mutex lock_;
    HttpRequestBlock* block_ = nullptr;
    bool cancelled_ = false;
};

class TSkylexDll : public TDllLoader {
public:
    static TSkylexDll& Instance();
    // A counted load of the library; false when it cannot be loaded.
    static bool Load();
    static void Release();
    static bool IsLibraryLoaded();
    // The library's name or full path ("skylex.dll" beside the program by
    // default); set before the first load.
    static void SetLibraryName(const char16_t* name);

    bool BindFunctions() override;

    // Progress after each chunk written: bytes so far and the announced
    // length (0 when none). false stops the download.
    using ProgressProc = bool (*)(void* context, int64_t written, int64_t announced);

    // GET address?query into local_file (see the header comment). proxy null:
    // the profile's. expected_size 0: not checked. cancel, when given, may
    // end the download from another thread (kDownloadStopped). Answers 0 on
    // success.
    static int DownloadFile(const char* address, const char* query, const char16_t* local_file,
                            const TProxySettings* proxy, ProgressProc progress, void* context,
                            int64_t expected_size = 0, TDownloadCancel* cancel = nullptr);
    // POST the file's bytes with post_type as the content type. 0 for a 2xx
    // answer, else the status, a network error, or kDownloadFileError when
    // the file cannot be opened.
    static int UploadFile(const char* address, const char16_t* post_type, const char16_t* local_file,
                          const TProxySettings* proxy, int flags);

    char* (*MakeURI)(const char* address, const char* const* pairs) = nullptr;
    void (*FreeURI)(char* uri) = nullptr;
    int (*RequestXMLS)(XMLRequestBlock* block) = nullptr;
    SkxResponse* (*RequestHttpSX)(HttpRequestBlock* block) = nullptr;
    int (*GetHttpRes)(const SkxResponse* response, SkxResponseInfo* info) = nullptr;
    void (*DeleteHttpRes)(SkxResponse* response) = nullptr;
    void (*CancelConnect)(void* block) = nullptr;

private:
    TSkylexDll() = default;
};

// Holds one counted load of the library for its lifetime (Release on
// destruction when the load succeeded). Threads: any; not copyable.
class TSkylexLoad {
public:
    TSkylexLoad() : loaded_(TSkylexDll::Load()) {}
    ~TSkylexLoad() {
        if (loaded_) TSkylexDll::Release();
    }
    TSkylexLoad(const TSkylexLoad&) = delete;
    TSkylexLoad& operator=(const TSkylexLoad&) = delete;
    explicit operator bool() const { return loaded_; }

private:
    bool loaded_;
};

// Splits a whole address at its first "?" into address and query (empty
// when there is none).
void SplitAddress(const char* url, std::string& address, std::string& query);

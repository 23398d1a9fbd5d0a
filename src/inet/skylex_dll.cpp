#include "inet/skylex_dll.h"

#include <mutex>

#include "foundation/file_io.h"
#include "foundation/path_utils.h"
#include "settings/qn_profile.h"

namespace {

std::mutex g_name_lock;
__tnstrW& LibraryName() {
    static __tnstrW name(u"SKYLEX.DLL");
    return name;
}

void ApplyProxy(const TProxySettings& proxy, const char*& host, int32_t& port) {
    if (proxy.use && !proxy.host.empty()) {
        host = proxy.host.c_str();
        port = proxy.port;
    }
}

struct DownloadState {
    int fd = -1;
    int64_t written = 0;
    int status = 0;
    bool write_failed = false;
    bool stopped = false;
    TSkylexDll::ProgressProc progress = nullptr;
    void* context = nullptr;
};

int OnDownloadChunk(void* user, int status, const void* data, size_t size, int64_t announced) {
    auto* s = static_cast<DownloadState*>(user);
    s->status = status;
    if (status != 200) return 0;  // nothing of another answer is kept
    if (WriteFull(s->fd, data, size) != 0) {
        s->write_failed = true;
        return 0;
    }
    s->written += static_cast<int64_t>(size);
    if (s->progress && !s->progress(s->context, s->written, announced)) {
        s->stopped = true;
        return 0;
    }
    return 1;
}

}  // namespace

void TDownloadCancel::Cancel() {
    std::lock_guard<std::mutex> hold(lock_);
    cancelled_ = true;
    // The cancel word is only ever touched atomically (the library polls it).
    if (block_) __atomic_store_n(&block_->cancel, 1, __ATOMIC_RELEASE);
}

bool TDownloadCancel::Cancelled() const {
    std::lock_guard<std::mutex> hold(lock_);
    return cancelled_;
}

void TDownloadCancel::Attach(HttpRequestBlock* block) {
    std::lock_guard<std::mutex> hold(lock_);
    block_ = block;
    if (cancelled_) __atomic_store_n(&block->cancel, 1, __ATOMIC_RELEASE);
}

void TDownloadCancel::Detach() {
    std::lock_guard<std::mutex> hold(lock_);
    block_ = nullptr;
}

TProxySettings TProxySettings::FromProfile() {
    TProxySettings p;
    QnProfile& profile = AppProfile();
    p.use = profile.ReadInteger(u"Network", u"UseProxy", 0) != 0;
    p.host = profile.ReadString(u"Network", u"Proxy", u"").ToUtf8();
    p.port = profile.ReadInteger(u"Network", u"ProxyPort", 0);
    return p;
}

TSkylexDll& TSkylexDll::Instance() {
    static TSkylexDll* dll = new TSkylexDll;  // kept to the end: workers may still hold a load
    return *dll;
}

bool TSkylexDll::Load() {
    __tnstrW name;
    {
        std::lock_guard<std::mutex> hold(g_name_lock);
        name = LibraryName();
    }
    return Instance().TDllLoader::Load(name.c_str());
}

void TSkylexDll::Release() { Instance().Unload(); }

bool TSkylexDll::IsLibraryLoaded() { return Instance().IsLoaded(); }

void TSkylexDll::SetLibraryName(const char16_t* name) {
    std::lock_guard<std::mutex> hold(g_name_lock);
    LibraryName() = name ? name : u"SKYLEX.DLL";
}

bool TSkylexDll::BindFunctions() {
    return Bind(MakeURI, "MakeURI") && Bind(FreeURI, "FreeURI") && Bind(RequestXMLS, "RequestXMLS") &&
           Bind(RequestHttpSX, "RequestHttpSX") && Bind(GetHttpRes, "GetHttpRes") &&
           Bind(DeleteHttpRes, "DeleteHttpRes") && Bind(CancelConnect, "CancelConnect");
}

void SplitAddress(const char* url, std::string& address, std::string& query) {
    std::string whole = url ? url : "";
    size_t mark = whole.find('?');
    address = whole.substr(0, mark);
    query = mark == std::string::npos ? std::string() : whole.substr(mark + 1);
}

int TSkylexDll::DownloadFile(const char* address, const char* query, const char16_t* local_file,
                             const TProxySettings* proxy, ProgressProc progress, void* context,
                             int64_t expected_size, TDownloadCancel* cancel) {
    TSkylexLoad load;
    if (!load) return kDownloadNoLibrary;
    const std::string target = PathToNative(local_file);
    const std::string part = target + ".part";
    DownloadState state;
    state.progress = progress;
    state.context = context;
    state.fd = Fio().Open(part, kFioWrite | kFioCreate | kFioTruncate, 0644);
    if (state.fd < 0) return kDownloadFileError;

    TProxySettings settings = proxy ? *proxy : TProxySettings::FromProfile();
    HttpRequestBlock block{};
    block.size = sizeof block;
    block.address = address;
    block.query = query;
    ApplyProxy(settings, block.proxy_host, block.proxy_port);
    block.body = OnDownloadChunk;
    block.user = &state;

    TSkylexDll& dll = Instance();
    if (cancel) cancel->Attach(&block);
    SkxResponse* response = dll.RequestHttpSX(&block);
    if (cancel) cancel->Detach();
    const bool cancelled = cancel && cancel->Cancelled();
    SkxResponseInfo info{};
    info.size = sizeof info;
    int result = response && dll.GetHttpRes(response, &info) == SKX_OK ? info.result : SKX_E_INTERNAL;
    int status = response ? info.status : 0;
    int64_t announced = response ? info.announced : 0;
    if (response) dll.DeleteHttpRes(response);
    bool closed = Fio().Close(state.fd) == 0;

    if (state.write_failed || !closed) {
        result = kDownloadWriteError;
    } else if (state.stopped || (cancelled && result != SKX_OK)) {
        result = kDownloadStopped;
    } else if (status != 200 && status != 0 && (result == SKX_OK || result == SKX_E_CANCELLED)) {
        result = status;
    } else if (result == SKX_OK && status != 200) {
        result = SKX_E_RESPONSE;
    } else if (result == SKX_OK && announced > 0 && state.written != announced) {
        result = SKX_E_ABORTED;
    } else if (result == SKX_OK && expected_size > 0 && state.written != expected_size) {
        result = kDownloadSizeMismatch;
    }
    if (result == SKX_OK && Fio().Rename(part, target) != 0) result = kDownloadWriteError;
    if (result != SKX_OK) Fio().Remove(part);
    return result;
}

int TSkylexDll::UploadFile(const char* address, const char16_t* post_type, const char16_t* local_file,
                           const TProxySettings* proxy, int /*flags*/) {
    const std::string path = PathToNative(local_file);
    int fd = Fio().Open(path, kFioRead);
    if (fd < 0) return kDownloadFileError;
    Fio().Close(fd);
    TSkylexLoad load;
    if (!load) return kDownloadNoLibrary;

    TProxySettings settings = proxy ? *proxy : TProxySettings::FromProfile();
    std::string type = __tnstrW(post_type).ToUtf8();
    std::string where, query;
    SplitAddress(address, where, query);
    HttpRequestBlock block{};
    block.size = sizeof block;
    block.flags = SKX_POST;
    block.address = where.c_str();
    block.query = query.c_str();
    ApplyProxy(settings, block.proxy_host, block.proxy_port);
    block.content_type = type.empty() ? nullptr : type.c_str();
    block.upload_file = path.c_str();
    block.max_body = 1 << 20;

    TSkylexDll& dll = Instance();
    SkxResponse* response = dll.RequestHttpSX(&block);
    if (!response) return SKX_E_INTERNAL;
    SkxResponseInfo info{};
    info.size = sizeof info;
    int result = dll.GetHttpRes(response, &info) == SKX_OK ? info.result : SKX_E_INTERNAL;
    int status = info.status;
    dll.DeleteHttpRes(response);
    if (result == SKX_E_FILE) return kDownloadFileError;
    if (result != SKX_OK) return result;
    return status >= 200 && status < 300 ? 0 : (status ? status : SKX_E_RESPONSE);
}

#include "wizards/download_thread.h"

#include <chrono>
#include <condition_variable>
#include <set>

#include "wizards/worker_priority.h"

namespace {

constexpr int kLocalFileError = 1;

// Local files being written, so that a new download of a file waits for a
// given-up one that still ends.
std::mutex g_files_lock;
std::condition_variable g_file_released;
std::set<std::u16string>& FilesInUse() {
    static std::set<std::u16string> files;
    return files;
}

class FileClaim {
public:
    // Waits until the file is free or `stop` answers true.
    template <typename Stop>
    FileClaim(const std::u16string& file, Stop stop) : file_(file) {
        std::unique_lock<std::mutex> hold(g_files_lock);
        while (FilesInUse().count(file_)) {
            if (stop()) return;
            g_file_released.wait_for(hold, std::chrono::milliseconds(50));
        }
        FilesInUse().insert(file_);
        held_ = true;
    }
    ~FileClaim() {
        if (!held_) return;
        std::lock_guard<std::mutex> hold(g_files_lock);
        FilesInUse().erase(file_);
        g_file_released.notify_all();
    }
    bool held() const { return held_; }

private:
    std::u16string file_;
    bool held_ = false;
};

int32_t Clamp32(int64_t v) { return v > INT32_MAX ? INT32_MAX : static_cast<int32_t>(v); }

}  // namespace

TDownloadThread::~TDownloadThread() { StopNow(); }

void TDownloadThread::StopNow() {
    Terminate();
    cancel_.Cancel();
    StopAndWait();
}

void TDownloadThread::GiveUp() {
    Terminate();
    cancel_.Cancel();
    if (!FreeOnFinish()) delete this;
}

bool TDownloadThread::OnProgress(void* self, int64_t written, int64_t announced) {
    auto* t = static_cast<TDownloadThread*>(self);
    if (t->IsDone()) return false;
    t->Received.store(Clamp32(written));
    t->Total.store(Clamp32(announced));
    t->Notify();
    return true;
}

void TDownloadThread::Execute() {
    LowerWorkerPriority();
    int32_t code = 0;
    bool loaded = TSkylexDll::Load();
    if (!loaded) {
        code = kDownloadNoLibrary;
    } else {
        std::string address, query;
        SplitAddress(Url.c_str(), address, query);
        FileClaim claim(LocalFile.ToWideString(), [this] { return Terminated(); });
        int result = claim.held() ? TSkylexDll::DownloadFile(address.c_str(), query.c_str(), LocalFile, nullptr,
                                                             &TDownloadThread::OnProgress, this, ExpectedSize, &cancel_)
                                  : kDownloadStopped;
        if (result == kDownloadFileError) {
            code = kLocalFileError;
        } else if (result != 0) {
            code = result;
        } else {
            if (Total.load() == 0) Total.store(Received.load());
            Received.store(Total.load());
            Succeeded.store(1);
        }
        TSkylexDll::Release();
    }
    ErrorCode.store(code);
    Finished.store(1);
    Notify();
}

TAutoDownloadThread::~TAutoDownloadThread() {
    DetachPage();
    StopNow();
}

void TAutoDownloadThread::DetachPage() {
    std::lock_guard<std::mutex> hold(page_lock_);
    page_ = nullptr;
}

void TAutoDownloadThread::GiveUp() {
    DetachPage();
    TDownloadThread::GiveUp();
}

void TAutoDownloadThread::Notify() {
    std::lock_guard<std::mutex> hold(page_lock_);
    if (page_) page_->StartUpdateTimer();
}

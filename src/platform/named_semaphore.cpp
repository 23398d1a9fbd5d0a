#include "platform/named_semaphore.h"

#include <cerrno>
#include <chrono>
#include <thread>

#include "foundation/file_io.h"
#include "foundation/folders.h"

NamedSemaphore::~NamedSemaphore() {
    Release();
    if (fd_ >= 0) Fio().Close(fd_);
}

std::string NamedSemaphore::LockPathFor(const std::string& name) {
    std::string folder = GetTempFolder().ToUtf8();
    if (folder.empty()) return {};
    std::string file;
    for (char c : name) {
        bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.';
        file.push_back(plain ? c : '_');
    }
    return folder + file + ".lock";
}

bool NamedSemaphore::Open(const std::string& name) {
    std::string path = LockPathFor(name);
    return !path.empty() && OpenFile(path);
}

bool NamedSemaphore::OpenFile(const std::string& lock_path) {
    if (fd_ >= 0) return true;
    fd_ = Fio().Open(lock_path, kFioRead | kFioWrite | kFioCreate, 0600);
    path_ = lock_path;
    return fd_ >= 0;
}

bool NamedSemaphore::Wait(int timeout_ms) {
    if (fd_ < 0) return false;
    if (held_) return false;  // count 1: a second wait by the holder times out
    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeout_ms < 0 ? 0 : timeout_ms);
    for (;;) {
        if (Fio().Lock(fd_, true, false) == 0) {
            held_ = true;
            return true;
        }
        if (errno != EWOULDBLOCK && errno != EAGAIN && errno != EINTR) return false;
        Clock::time_point now = Clock::now();
        if (now >= deadline) return false;
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now);
        std::this_thread::sleep_for(std::min(left, std::chrono::milliseconds(10)));
    }
}

void NamedSemaphore::Release() {
    if (!held_) return;
    Fio().Unlock(fd_);
    held_ = false;
}

// NamedSemaphore: a cross-process semaphore of count 1 (initial 1, maximum
// 1) that stands in for a named system semaphore. It is an exclusive flock
// on a lock file in the private temporary folder, so the kernel frees it
// when its holder ends, even by a crash.
//
// The lock file is named from the semaphore's name with every character
// other than letters, digits, '-' and '.' turned into '_', plus ".lock".
// Two objects of one name conflict even inside one process (each has its
// own open file).
//
// Ownership: the object owns its descriptor; the destructor releases a
// held semaphore. Threads: one thread at a time per object.
#pragma once

#include <string>

class NamedSemaphore {
public:
    NamedSemaphore() = default;
    ~NamedSemaphore();
    NamedSemaphore(const NamedSemaphore&) = delete;
    NamedSemaphore& operator=(const NamedSemaphore&) = delete;

    // Creates (or opens) the semaphore; false when its lock file cannot be
    // made, after which every Wait fails.
    bool Open(const std::string& name);
    // Same with an explicit lock file, for tests and callers with a folder
    // of their own.
    bool OpenFile(const std::string& lock_path);
    // Waits at most timeout_ms (0: only tries); true when obtained.
    bool Wait(int timeout_ms);
    // Gives it back; nothing when it is not held.
    void Release();
    bool IsOpen() const { return fd_ >= 0; }
    bool IsHeld() const { return held_; }
    const std::string& LockPath() const { return path_; }

    // The lock file a name maps to (in the private temporary folder).
    static std::string LockPathFor(const std::string& name);

private:
    int fd_ = -1;
    bool held_ = false;
    std::string path_;
};

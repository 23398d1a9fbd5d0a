// RecordingSpawner: a Spawner that starts nothing and keeps every request,
// for tests of the code that decides what to start. It installs itself on
// construction and puts the previous spawner back when destroyed.
//
// Threads: requests are recorded under a lock, so workers may start too.
#pragma once

#include <mutex>
#include <vector>

#include "platform/spawn.h"

class RecordingSpawner : public Spawner {
public:
    RecordingSpawner() : previous_(SetSpawner(this)) {}
    ~RecordingSpawner() override { SetSpawner(previous_); }

    std::unique_ptr<ProcessHandle> Start(const SpawnRequest& request) override {
        std::lock_guard<std::mutex> lock(lock_);
        requests_.push_back(request);
        if (fail_ || request.argv.empty()) return nullptr;
        return std::make_unique<ProcessHandle>(0);
    }

    // Makes every following start fail (the request is still recorded).
    void SetFailing(bool fail) { fail_ = fail; }
    std::vector<SpawnRequest> Requests() const {
        std::lock_guard<std::mutex> lock(lock_);
        return requests_;
    }
    size_t Count() const {
        std::lock_guard<std::mutex> lock(lock_);
        return requests_.size();
    }
    void Clear() {
        std::lock_guard<std::mutex> lock(lock_);
        requests_.clear();
    }

private:
    Spawner* previous_;
    mutable std::mutex lock_;
    std::vector<SpawnRequest> requests_;
    bool fail_ = false;
};

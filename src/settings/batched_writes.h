// TBatchedWrites: while it lives, the values written through one key (and
// any other key of the same store) reach the store's file in one write at
// its end instead of one write each. For saves of many values at once.
// Finish writes them at once and tells whether they reached the disk.
//
// Threads: the thread that writes; scopes nest.
#pragma once

#include <optional>

#include "platform/ini_file.h"
#include "platform/registry.h"
#include "settings/reg_key.h"
#include "settings/reg_key_r.h"

class TBatchedWrites {
public:
    explicit TBatchedWrites(TRegKey* key) : key_(key) {
        if (key && key->IsRegistry()) registry_.emplace(static_cast<TRegKeyR*>(key)->Store());
    }
    // Writes what was collected; false when it did not reach the disk.
    bool Finish() {
        const bool ok = !key_ || key_->Flush();
        registry_.reset();
        return ok;
    }

private:
    TRegKey* key_;
    IniStore::DeferCommits ini_;
    std::optional<RegistryStore::DeferCommits> registry_;
};

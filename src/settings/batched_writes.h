// TBatchedWrites: while it lives, the values written through one key (and
// any other key of the same store) reach the store's file in one write at
// its end instead of one write each. For saves of many values at once.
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
    explicit TBatchedWrites(TRegKey* key) {
        if (key && key->IsRegistry()) registry_.emplace(static_cast<TRegKeyR*>(key)->Store());
    }

private:
    IniStore::DeferCommits ini_;
    std::optional<RegistryStore::DeferCommits> registry_;
};

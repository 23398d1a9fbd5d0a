// A made-up older-edition key in a test's settings tree: the sections the
// migration reads, made for the test (the code under test only reads them).
#pragma once

#include <memory>
#include <string>

#include "platform/registry.h"
#include "settings/reg_key_r.h"
#include "wizards/w32_reg_profile.h"

inline std::unique_ptr<TRegKeyR> OlderKey(RegistryStore& store, const char16_t* path) {
    const std::u16string full = std::u16string(kOlderEditionRegistryPath) + u"\\" + path;
    return std::unique_ptr<TRegKeyR>(TRegKeyR::OpenRoot(store, full.c_str(), true));
}

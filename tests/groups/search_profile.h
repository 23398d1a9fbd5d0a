// A fresh program folder, working folder and settings tree per test, so that settings
// written by one test are never seen by another.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "foundation/folders.h"
#include "platform/ini_file.h"
#include "platform/registry.h"
#include "platform/temp_home.h"
#include "settings/qn_profile.h"

class FreshProfile {
public:
    FreshProfile() {
        std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        for (char& c : name) if (c == '/') c = '_';
        folder = FreshFolder("srch_" + name);
        SetProgramPath(Utf8ToU16(folder + "/qarnu").c_str());
        IniStore::Instance().Forget("");
        store_ = std::make_unique<RegistryStore>(folder + "/registry");
        // Setting the storage closes the profile, so nothing cached survives.
        AppProfile().SetRegistryStore(store_.get());
        AppProfile().SetIniMode(0, nullptr);
        // Working files (the pattern lists) stay in the test's own folder.
        std::filesystem::create_directories(folder + "/work");
        AppProfile().SetWorkingPath(Utf8ToU16(folder + "/work/").c_str());
    }
    ~FreshProfile() {
        AppProfile().SetIniMode(0, nullptr);
        AppProfile().SetRegistryStore(nullptr);
    }
    FreshProfile(const FreshProfile&) = delete;
    FreshProfile& operator=(const FreshProfile&) = delete;

    std::string folder;

private:
    std::unique_ptr<RegistryStore> store_;
};

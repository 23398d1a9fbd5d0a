// RealEngine: the dictionary engine wired as the programs wire it, for the
// length of one test: the language processors registered in the process's
// registry (once per process: registrations cannot be taken back), their
// shipped tables and irregular forms found beside the built programs, and
// InstallQarnEngine. Its destructor takes the engine's hooks back out, so
// the tests after it see the engine without processors again; dictionaries
// opened under it must be closed first.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "conversion/engine_install.h"
#include "dictionary/jlink.h"
#include "dictionary/linked_file_path.h"
#include "dictionary/qarn.h"
#include "langproc/langproc_man.h"
#include "langproc/lp_app.h"
#include "langproc/lp_test_util.h"

class RealEngine {
public:
    // `registrations` fills the registry when it is empty (the
    // application's list by default).
    explicit RealEngine(bool (*registrations)(TLangProcMan&) = &AppLangProcs) {
        profile_.program = QARN_BIN_DIR;
        profile_.irreg1 = std::string(QARN_BIN_DIR) + "/LangProc/irreg1.txt";
        previous_ = SetLangProcAppProfile(&profile_);
        if (LangProcMan().Count() == 0) {
            EXPECT_TRUE(registrations(LangProcMan()));
        }
        EXPECT_TRUE(InstallQarnEngine());
    }
    ~RealEngine() {
        for (uint8_t kind : {1, 2, 5}) RegisterLinkMaker(kind, nullptr);
        SetGlobalLinkFolder(nullptr);
        IndexData::SetLangProcHooks(nullptr, nullptr);
        SetMirrorConverter(nullptr);
        QarnBase::SetDefaultLangProcId(0);
        SetLangProcAppProfile(previous_);
    }
    RealEngine(const RealEngine&) = delete;
    RealEngine& operator=(const RealEngine&) = delete;

    static bool AppLangProcs(TLangProcMan& man) { return RegisterLangProcs(man, false); }

private:
    lptest::FakeProfile profile_;
    TLangProcProfile* previous_ = nullptr;
};

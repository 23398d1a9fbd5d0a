// The converter's check and repair of a dictionary file, as the fault tables
// run them on a reopened or damaged file: CheckFile runs the structure check
// and the data-block check read-only; RepairFile runs the re-packing repair
// (the rewrite behind "qnconv32 -o") in place; a second repair gives the
// same bytes but one more update in the header (SameButUpdateCount).
//
// Threads: one thread at a time.
#pragma once

#include <memory>
#include <string>

#include "conversion/native_engine.h"
#include "conversion/native_engine_qarn.h"
#include "../conversion/native_test_util.h"

// Findings go nowhere; the answers tell.
class QuietCheck : public DicCheckHooks {
public:
    void Print(const char*) override {}
};

enum class CheckAnswer { kSound, kFaults, kNotOpened };

inline CheckAnswer CheckFile(const std::u16string& path) {
    InstallQarnNativeEngine();
    int error = 0;
    std::unique_ptr<NativeDicFile> dic(OpenNativeDic(path.c_str(), 1, 0, &error));
    if (!dic) return CheckAnswer::kNotOpened;
    QuietCheck quiet;
    int links = DicCheckLinks(dic.get(), &quiet, false);
    int blocks = DicCheckBlocks(dic.get(), &quiet);
    dic->Close();
    return links == 0 && blocks == 0 ? CheckAnswer::kSound : CheckAnswer::kFaults;
}

// 0 repaired, else the error of the open or of the repair.
inline int RepairFile(const std::u16string& path) {
    InstallQarnNativeEngine();
    int error = 0;
    std::unique_ptr<NativeDicFile> dic(OpenNativeDic(path.c_str(), 3, 0, &error));
    if (!dic) return error ? error : -1;
    int rc = DicRepairBlocks(dic.get(), nullptr);
    int e = dic->ErrorCode();
    if (dic->Close() != 0 && rc == 0) rc = -1;
    return rc == 0 ? 0 : (e ? e : -1);
}

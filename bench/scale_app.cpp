// The application's own bulk passes for bench/scale_bench.sh (bench_scale
// app ...): what the converter's dialog runs in the program's process, with
// the program's start-up of the engine and nothing that the console tool
// sets for its process, so that /usr/bin/time measures their memory as a
// user's import, check and optimisation in the application take it.
//
//   bench_scale app import TSV DIC   the dialog's copy loop (TUtyConvert)
//                                    from a TSV file into a new native DIC
//   bench_scale app check DIC        both structure checks of DIC
//   bench_scale app optimise DIC     the dialog's check and optimisation
//                                    (the link check mending, the rewrite)
// Each answers 0 when the pass succeeded, and prints what it did.
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "conversion/engine_install.h"
#include "conversion/native_engine.h"
#include "conversion/qarn2.h"
#include "conversion/table_formats.h"
#include "conversion/uty_convert.h"
#include "foundation/strings.h"
#include "langproc/langproc_man.h"

namespace {

int Import(const std::u16string& tsv, const std::u16string& dic) {
    TSVFile source;
    if (source.Open(tsv.c_str(), kDicModeRead) != 0) {
        std::fprintf(stderr, "cannot read the TSV (error %d)\n", source.GetErrorCode());
        return 1;
    }
    Qarn2 target;
    if (target.Open(dic.c_str(), kDicModeAppend) != 0) {
        std::fprintf(stderr, "cannot make the dictionary (error %d)\n", target.GetErrorCode());
        return 1;
    }
    ConvertParam param;
    TUtyConvert run;
    const bool ok = run.Run(nullptr, dic.c_str(), param, &source, &target, false);
    const int error = target.GetErrorCode();
    const bool closed = target.Close() == 0;
    std::printf("%d entries, %d new, %d merged, %d rejected\n", run.count, target.NewCount(),
                target.ModifiedCount(), target.RejectedCount());
    if (ok && closed) return 0;
    std::fprintf(stderr, "the import failed (error %d)\n", error);
    return 1;
}

int Check(const std::u16string& dic, bool optimise) {
    int error = 0;
    std::unique_ptr<NativeDicFile> file(OpenNativeDic(dic.c_str(), optimise ? kNativeUpdate : kNativeInspect, 0, &error));
    if (!file) {
        std::fprintf(stderr, "cannot open the dictionary (error %d)\n", error);
        return 1;
    }
    bool ok;
    if (optimise) {
        // As the converter dialog's optimisation after an import.
        ok = DicCheckLinks(file.get(), nullptr, true) >= 0 || DicCheckLinks(file.get(), nullptr, false) >= 0;
        DicRepairRecord record;
        record.function = [](DicRepairRecord*, int) { return 0; };
        ok = ok && DicRepairBlocks(file.get(), &record) >= 0 && record.lost == 0;
        std::printf("%u records kept\n", record.kept);
    } else {
        DicCheckHooks quiet;
        ok = DicCheckLinks(file.get(), &quiet, false) == 0 && DicCheckBlocks(file.get(), &quiet) == 0;
        std::printf("%s\n", ok ? "sound" : "FAULTS FOUND");
    }
    if (file->Close() != 0) ok = false;
    return ok ? 0 : 1;
}

}  // namespace

int AppMain(int argc, char** argv) {
    // The program's start-up of the engine (its composition root does the
    // same, before any dictionary opens).
    InitLangProc();
    InstallQarnEngine();
    if (argc == 5 && !std::strcmp(argv[2], "import")) return Import(Utf8ToU16(argv[3]), Utf8ToU16(argv[4]));
    if (argc == 4 && !std::strcmp(argv[2], "check")) return Check(Utf8ToU16(argv[3]), false);
    if (argc == 4 && !std::strcmp(argv[2], "optimise")) return Check(Utf8ToU16(argv[3]), true);
    std::fprintf(stderr, "usage: bench_scale app import TSV DIC | app check DIC | app optimise DIC\n");
    return 2;
}

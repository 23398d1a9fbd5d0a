// The converter reading an older dictionary through an access library
// beside its import of a text file, in one run: a generation-5 dictionary
// (made through libqnapiu.so by bench_gen5_import) converted into a new
// native dictionary through the fallback of Qarn2 to QarnUni, and the TSV
// file of the same entries imported into another native dictionary. Both
// write through the same native engine; only the reading differs.
// bench/older_convert_bench.sh makes the files and names them:
//   QARN_BENCH_LIBS  the folder of libqnapiu.so
//   QARN_BENCH_GEN5  the generation-5 dictionary
//   QARN_BENCH_TSV   the TSV file
//   QARN_BENCH_OUT   a folder for the two targets
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "conversion/dll_dictionary.h"
#include "conversion/native_engine_qarn.h"
#include "conversion/qarn2.h"
#include "conversion/table_formats.h"
#include "conversion/uty_convert.h"
#include "dictionary/jlink_file.h"
#include "foundation/strings.h"

namespace {

std::string Env(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "";
}

void Convert(benchmark::State& state, Dictionary& source, const std::string& from, const std::string& to) {
    InstallQarnNativeEngine();
    RegisterFileObjectMakers();
    EnableAccessLibraries(true, Env("QARN_BENCH_LIBS"));
    for (auto _ : state) {
        const std::u16string target = Utf8ToU16(Env("QARN_BENCH_OUT") + "/" + to);
        std::remove(Env("QARN_BENCH_OUT").append("/").append(to).c_str());
        if (CreateNativeDic(target.c_str(), 0) != 0 || source.Open(Utf8ToU16(from).c_str(), kDicModeRead) != 0) {
            state.SkipWithError("cannot open the files");
            return;
        }
        Qarn2 out;
        out.Open(target.c_str(), kDicModeAppend);
        TUtyConvert convert;
        if (!convert.Run(nullptr, nullptr, ConvertParam{}, &source, &out, false)) state.SkipWithError("failed");
        out.Close();
        state.counters["entries"] = convert.count;
    }
}

void BM_TsvImport(benchmark::State& state) {
    TSVFile tsv;
    Convert(state, tsv, Env("QARN_BENCH_TSV"), "from-tsv.dic");
}

void BM_Gen5Convert(benchmark::State& state) {
    Qarn2 gen5;
    Convert(state, gen5, Env("QARN_BENCH_GEN5"), "from-gen5.dic");
}

}  // namespace

BENCHMARK(BM_TsvImport)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Gen5Convert)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();

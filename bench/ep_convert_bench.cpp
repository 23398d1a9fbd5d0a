// Converting a book into a dictionary beside importing the same entries
// from TSV, in one run: ConvertEPWing in text mode over the edict book
// (YOVU_BENCH_BOOK; every index headword with the text of its entry and a
// book reference), and the converter's TSV import of the same headwords
// with the same texts in the same order (the order of the book's index,
// written once before the runs from the driver's own walk).
// Each iteration writes a fresh dictionary. Settings live in the scratch
// profile the script gives.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "conversion/dic_converter.h"
#include "conversion/ep_convert.h"
#include "conversion/format_dictionary.h"
#include "conversion/native_engine.h"
#include "conversion/native_engine_qarn.h"
#include "dictionary/japa.h"
#include "dictionary/yovwif.h"
#include "foundation/codepage.h"
#include "foundation/path_utils.h"
#include "settings/qn_profile.h"

namespace {

struct Workload {
    std::u16string catalog;
    std::string folder;
    std::u16string tsv;
    bool ok = false;

    Workload() {
        const char* book = getenv("YOVU_BENCH_BOOK");
        const char* work = getenv("EP_BENCH_WORK");
        if (book == nullptr || work == nullptr) return;
        InstallQarnNativeEngine();
        EPWingBridge().SetDriverPath(YOVU_LIB);
        EPWingBridge().ResetDocumentSelection();
        AppProfile().WriteInteger(u"EPWING", u"Option", 71 | kEPOptionTextMode);
        catalog = PathFromNative((std::string(book) + "/catalogs").c_str()).c_str();
        folder = std::string(work) + "/";
        tsv = Path("same.tsv");
        std::unique_ptr<Dictionary> out(CreateFormatDictionary(kFormatTsv));
        if (!out || out->Open(tsv.c_str(), kDicModeCreate) != 0) return;
        YOVWIF& bridge = EPWingBridge();
        if (!bridge.Acquire()) return;
        tsv_out = out.get();
        bridge.driver.MakeEPWingIndex(0, catalog.c_str(), &bridge.indexParam, nullptr, reinterpret_cast<void*>(&Entry),
                                      reinterpret_cast<intptr_t>(this));
        bridge.Release();
        ok = out->Close() == 0 && written > 0;
    }
    // The walk's headwords, cleaned as the conversion cleans them, each
    // with its entry's text.
    static int32_t Entry(EBSearchInfo*, const char* headword, int32_t position, uint8_t* stop, int32_t options,
                         intptr_t self) {
        return CleanEPWingHeadword(headword, options, position, stop, &Part, self);
    }
    static bool Part(const char* part, int32_t position, uint8_t*, intptr_t self) {
        auto* w = reinterpret_cast<Workload*>(self);
        if (*part == 0) return true;
        YOVWIF& bridge = EPWingBridge();
        char16_t* text = nullptr;
        bridge.driver.GetTextS(bridge.indexParam.converter, position, &text);
        Japa japa;
        if (text != nullptr) japa.translation = text;
        free(text);
        int n = MultiByteToWide(kCpAnsi, part, -1, nullptr, 0);
        std::u16string word(size_t(n), u'\0');
        MultiByteToWide(kCpAnsi, part, -1, word.data(), n);
        word.resize(size_t(n - 1));
        if (w->tsv_out->Write(word.c_str(), japa) == 0) ++w->written;
        return true;
    }

    Dictionary* tsv_out = nullptr;
    int written = 0;
    std::u16string Path(const char* name) const { return PathFromNative((folder + name).c_str()).c_str(); }
};

Workload& Work() {
    static Workload w;
    return w;
}

void Fresh(const std::u16string& path) { unlink(PathToNative(path.c_str()).c_str()); }

void BM_ConvertEPWingText(benchmark::State& state) {
    Workload& w = Work();
    if (!w.ok) {
        state.SkipWithError("no book (YOVU_BENCH_BOOK, EP_BENCH_WORK) or the first conversion failed");
        return;
    }
    std::u16string out = w.Path("convert.dic");
    for (auto _ : state) {
        state.PauseTiming();
        Fresh(out);
        state.ResumeTiming();
        int error = 0;
        bool created = false;
        if (ConvertEPWing(nullptr, w.catalog.c_str(), out.c_str(), &error, &created, nullptr) != 1)
            state.SkipWithError("conversion failed");
    }
}
BENCHMARK(BM_ConvertEPWingText)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_TsvImport(benchmark::State& state) {
    Workload& w = Work();
    if (!w.ok) {
        state.SkipWithError("no book (YOVU_BENCH_BOOK, EP_BENCH_WORK) or the first conversion failed");
        return;
    }
    std::u16string out = w.Path("import.dic");
    for (auto _ : state) {
        state.PauseTiming();
        Fresh(out);
        state.ResumeTiming();
        if (!TDicConverter().TextToFile(w.tsv.c_str(), out.c_str(), 0, kFormatTsv)) state.SkipWithError("import failed");
    }
}
BENCHMARK(BM_TsvImport)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();

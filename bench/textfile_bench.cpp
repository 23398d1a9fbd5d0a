// Line-by-line reading and writing of a large UTF-8 text file through TIFile
// and TOFile. The file (about 50 MB of mixed ASCII and Japanese lines) is
// made once in the temporary folder, or named by QARN_TEXTFILE; run with
// --make-file=PATH to only write it (bench/textfile_bench.sh times wc -l and
// cat on the same file).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "foundation/strings.h"
#include "foundation/text_ifile.h"
#include "foundation/text_ofile.h"

namespace {

// A lower bound, not an exact size: MakeFile stops after the line that reaches it, so the file
// ends up to one line longer.
constexpr size_t kTargetBytes = 50u * 1024 * 1024;

// The text depends on the line counter alone, so every run writes the same bytes and figures from
// separate runs stay comparable. An existing file at the path is replaced.
void MakeFile(const std::string& path) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    const char* samples[] = {
        "apple\tan edible fruit of the rose family, round with red or green skin",
        "\xe8\xbe\x9e\xe6\x9b\xb8\xe3\x81\xae\xe8\xa6\x8b\xe5\x87\xba\xe3\x81\x97\xe8\xaa\x9e\t"
        "\xe8\xaa\xac\xe6\x98\x8e\xe6\x96\x87\xe3\x81\xa8\xe7\x94\xa8\xe4\xbe\x8b",
        "quick\tfast; rapid -- \xe9\x80\x9f\xe3\x81\x84 (hayai)",
        "",
        "a longer line of plain text that goes on for a while so that some lines span more than one hundred "
        "bytes",
    };
    size_t written = 0;
    for (unsigned i = 0; written < kTargetBytes; ++i) {
        // The counter keeps neighbouring lines different while the samples rotate: i = 7 takes
        // samples[7 % 5], the third one, and gives "7 quick", a TAB, the rest of it and CR LF.
        std::string line = std::to_string(i) + " " + samples[i % 5] + "\r\n";
        out.write(line.data(), static_cast<std::streamsize>(line.size()));
        written += line.size();
    }
}

// The path is settled at the first call and kept for the process, so all benchmarks read the same
// file and it is written at most once. The process id in the name keeps runs side by side apart.
const std::string& InputPath() {
    static std::string path = [] {
        const char* given = getenv("QARN_TEXTFILE");
        if (given && *given) return std::string(given);
        std::string made = std::string(getenv("TMPDIR") ? getenv("TMPDIR") : "/tmp") + "/qarn_textfile_bench_" +
                           std::to_string(getpid()) + ".txt";
        MakeFile(made);
        return made;
    }();
    return path;
}

// Opening at the end makes the position the file's size, without reading it.
int64_t FileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    return static_cast<int64_t>(in.tellg());
}

void BM_ReadLines(benchmark::State& state) {
    // This first use of InputPath may write the whole file, so it has to stay ahead of the timed
    // loop.
    __tnstrW name(InputPath().c_str(), true);
    int64_t bytes = FileBytes(InputPath());
    for (auto _ : state) {
        TIFile f;
        if (f.Open(name) != 0) state.SkipWithError("cannot open");
        std::u16string line;
        int64_t lines = 0;
        while (f.ReadLine(line) >= 0) ++lines;
        // Keeps the compiler from treating the count as unused.
        benchmark::DoNotOptimize(lines);
    }
    state.SetBytesProcessed(state.iterations() * bytes);
}
BENCHMARK(BM_ReadLines)->Unit(benchmark::kMillisecond);

// The same through the copy-free view form.
void BM_ReadLinesView(benchmark::State& state) {
    __tnstrW name(InputPath().c_str(), true);
    int64_t bytes = FileBytes(InputPath());
    for (auto _ : state) {
        TIFile f;
        if (f.Open(name) != 0) state.SkipWithError("cannot open");
        std::u16string_view line;
        // Sums UTF-16 units rather than lines, so the length of each view is really used.
        int64_t units = 0;
        while (f.ReadLineView(line) >= 0) units += static_cast<int64_t>(line.size());
        benchmark::DoNotOptimize(units);
    }
    state.SetBytesProcessed(state.iterations() * bytes);
}
BENCHMARK(BM_ReadLinesView)->Unit(benchmark::kMillisecond);

// The same into an owning string a line (one allocation a line).
void BM_ReadLinesTnstr(benchmark::State& state) {
    __tnstrW name(InputPath().c_str(), true);
    int64_t bytes = FileBytes(InputPath());
    for (auto _ : state) {
        TIFile f;
        if (f.Open(name) != 0) state.SkipWithError("cannot open");
        // Apart from this type the loop is that of BM_ReadLines, so the two figures compare the
        // strings being filled.
        __tnstrW line;
        int64_t lines = 0;
        while (f.ReadLine(line) >= 0) ++lines;
        benchmark::DoNotOptimize(lines);
    }
    state.SetBytesProcessed(state.iterations() * bytes);
}
BENCHMARK(BM_ReadLinesTnstr)->Unit(benchmark::kMillisecond);

// Reads every line and writes it to a new UTF-8 file with CR LF.
void BM_CopyLines(benchmark::State& state) {
    __tnstrW name(InputPath().c_str(), true);
    // The copy lies beside the input, so with QARN_TEXTFILE set that file's folder must be
    // writable.
    std::string target = InputPath() + ".copy";
    __tnstrW target_name(target.c_str(), true);
    int64_t bytes = FileBytes(InputPath());
    for (auto _ : state) {
        TIFile in;
        TOFile out;
        if (in.Open(name) != 0 || out.Create(target_name) != 0) state.SkipWithError("cannot open");
        // 65001 is the code page number of UTF-8; it is chosen before the first text goes out.
        out.SetCodePage(65001);
        std::u16string line;
        while (in.ReadLine(line) >= 0) {
            out.WriteText(line.data(), static_cast<int>(line.size()));
            out.PutChar(u'\n');
        }
        // Closing inside the loop counts the final write-out in the time.
        if (out.Close() != 0) state.SkipWithError("write failed");
    }
    // Counts the input once, though its text is both read and written: three passes over 50 MB
    // report 150 MB, not 300.
    state.SetBytesProcessed(state.iterations() * bytes);
    unlink(target.c_str());
}
BENCHMARK(BM_CopyLines)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        // Handled before the library sees the arguments; 12 is the length of "--make-file=", so
        // the path starts right behind it.
        if (strncmp(argv[i], "--make-file=", 12) == 0) {
            MakeFile(argv[i] + 12);
            return 0;
        }
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // A file named by the user stays; InputPath still answers the name made earlier in this
    // process.
    if (!getenv("QARN_TEXTFILE")) unlink(InputPath().c_str());
    return 0;
}

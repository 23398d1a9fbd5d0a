// Opening a 20 MB UTF-8 text in a Popup Search Window tab, up to its first
// paint, beside a bare QTextDocument::setPlainText of the same text in the
// same run. Runs offscreen in a private home.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <QApplication>
#include <QTextDocument>
#include <QTextEdit>

#include <filesystem>
#include <fstream>
#include <string>

#include "foundation/strings.h"
#include "popup/ui/pop_edit_frame.h"

namespace {

std::string& TextPath() {
    static std::string path;
    return path;
}

// Built on the first call, which is main's write of the file, so neither benchmark times the
// building and both work on the same bytes.
const std::string& Text() {
    static const std::string text = [] {
        std::string t;
        const char* words[] = {"reading", "the", "text", "slowly", "übersetzen", "辞書", "and", "looking", "up"};
        size_t i = 0;
        // The shift binds before the comparison: 20 * 1,048,576 = 20,971,520 bytes, overshot by at
        // most one word and its separator.
        while (t.size() < 20u << 20) {
            t += words[i++ % 9];
            // i has already advanced, so the line ends after words 14, 28, 42 and so on.
            t += (i % 14 == 0) ? '\n' : ' ';
        }
        return t;
    }();
    return text;
}

void BM_OpenInTab(benchmark::State& state) {
    for (auto _ : state) {
        TPopEditFrame frame;
        frame.resize(800, 600);
        frame.show();
        benchmark::DoNotOptimize(frame.LoadFromFile(Utf8ToU16(TextPath()), 0, 0));
        // grab() renders the viewport at once, so the paint falls within the timing without an
        // event loop.
        frame.Editor()->viewport()->grab();
    }
}
BENCHMARK(BM_OpenInTab)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_SetPlainText(benchmark::State& state) {
    // Converted ahead of the loop, which leaves the UTF-8 decoding out of this figure.
    const QString text = QString::fromUtf8(Text().data(), static_cast<qsizetype>(Text().size()));
    for (auto _ : state) {
        QTextDocument doc;
        doc.setPlainText(text);
        benchmark::DoNotOptimize(doc.blockCount());
    }
}
BENCHMARK(BM_SetPlainText)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    char pattern[] = "/tmp/qarn-bench-XXXXXX";
    const std::string home = ::mkdtemp(pattern);
    ::setenv("HOME", home.c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (home + "/config").c_str(), 1);
    // Qt picks its platform plug-in in this constructor, so the environment must be set by now.
    QApplication app(argc, argv);
    TextPath() = home + "/text.txt";
    // The temporary stream closes at the end of the statement, flushing the text before a
    // benchmark opens it.
    std::ofstream(TextPath(), std::ios::binary) << Text();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::filesystem::remove_all(home);
    return 0;
}

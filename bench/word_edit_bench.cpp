// 1,000 changes of stored entries through the word edit controller (a
// scripted dialog that answers OK at once) on a large dictionary, beside the
// bare MultiQarn::Update of the same entries in the same run. Each time runs
// from the dialog's OK to the written change. Prints p50, p99 and the
// maximum of both roads and what the controller adds at p50 and p99.
//   word_edit_bench DICTIONARY   (bench/word_edit_bench.sh makes one)
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "latency_figures.h"
#include "editing/word_editor.h"
#include "groups/multi_qarn.h"

namespace {

using Clock = std::chrono::steady_clock;

// The controller's surroundings without a user: no questions, no boxes,
// notices and history lines dropped.
struct QuietHost : TJEditorHost {
    MultiQarn* group = nullptr;
    MultiQarn* ActiveGroup() override { return group; }
    int AskMoveOrCopy(void*) override { return 0; }
    void ShowChanged(int) override {}
    void ShowActiveError(void*) override { ++errors; }
    void ShowError(void*, int, const char16_t*) override { ++errors; }
    bool ConfirmDelete(void*, const char16_t*, int) override { return false; }
    bool ChooseDic(void*, const char16_t*, int*, int, bool*) override { return true; }
    int Merge(void*, const char16_t*, int, Japa*) override { return 1; }
    void Notify(void*, const char16_t*) override {}
    void RecordHistory(const char16_t*, int) override {}
    int errors = 0;
};

// Types the new translation and presses OK; remembers when.
class ScriptedEditor : public TJEditor {
public:
    ScriptedEditor(TJEditorHost* host, const std::u16string& translation) : TJEditor(this, host), text_(translation) {}
    int ShowDialog(MultiQarn*, int*, bool*) override {
        if (shown_++) return 2;  // a second showing: give up
        *record().translation = text_.c_str();
        ok = Clock::now();
        return kEditResultOk;
    }
    Clock::time_point ok;

private:
    std::u16string text_;
    int shown_ = 0;
};

double Micros(Clock::duration d) { return std::chrono::duration<double, std::micro>(d).count(); }

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s DICTIONARY\n", argv[0]);
        return 2;
    }
    const std::u16string path = Utf8ToU16(argv[1]);
    MultiQarn group;
    if (group.Open(-1, path.c_str(), nullptr, nullptr, nullptr, 0, nullptr) != 0) {
        std::fprintf(stderr, "cannot open %s\n", argv[1]);
        return 1;
    }
    std::vector<std::u16string> all;
    __tnstrW word(u""), next;
    while (group.NextWordAfter(word.c_str(), &next) == 1 && !next.IsEmpty()) {
        all.push_back(next.ToWideString());
        word = next;
    }
    constexpr size_t kChanges = 1000;
    if (all.size() < 2 * kChanges) {
        std::fprintf(stderr, "only %zu headwords\n", all.size());
        return 1;
    }
    // Two sets of entries spread over the whole dictionary, one per road.
    std::vector<std::u16string> viaEditor, bare;
    const size_t step = all.size() / (2 * kChanges);
    for (size_t i = 0; i < 2 * kChanges; ++i) (i % 2 ? bare : viaEditor).push_back(all[i * step]);

    QuietHost host;
    host.group = &group;
    SetJEditorHost(&host);
    std::vector<double> editorTimes, bareTimes;
    for (size_t i = 0; i < kChanges; ++i) {
        {
            Japa stored;
            group.ReadWordAt(viaEditor[i].c_str(), &stored, 0);
            ScriptedEditor editor(&host, stored.translation.ToWideString() + u" (edited)");
            if (editor.Edit(viaEditor[i].c_str(), 0, nullptr, false) != kEditChanged) {
                std::fprintf(stderr, "change %zu not written\n", i);
                return 1;
            }
            editorTimes.push_back(Micros(Clock::now() - editor.ok));
        }
        Japa entry;
        group.ReadWordAt(bare[i].c_str(), &entry, 0);
        entry.translation = (entry.translation.ToWideString() + u" (edited)").c_str();
        const Clock::time_point start = Clock::now();
        if (group.Update(bare[i].c_str(), &entry, 0) != 0) {
            std::fprintf(stderr, "update %zu failed\n", i);
            return 1;
        }
        bareTimes.push_back(Micros(Clock::now() - start));
    }
    group.CloseAll();
    const Figures e = Percentiles(editorTimes), b = Percentiles(bareTimes);
    std::printf("%zu headwords, %zu changes per road, times in microseconds\n", all.size(), kChanges);
    std::printf("%-26s %10s %10s %10s\n", "", "p50", "p99", "max");
    std::printf("%-26s %10.1f %10.1f %10.1f\n", "controller (OK to write)", e.p50, e.p99, e.max);
    std::printf("%-26s %10.1f %10.1f %10.1f\n", "MultiQarn::Update", b.p50, b.p99, b.max);
    std::printf("controller adds: p50 %.1f us, p99 %.1f us\n", e.p50 - b.p50, e.p99 - b.p99);
    return host.errors ? 1 : 0;
}

// Installing a distribution package and downloading a file, for
// bench/package_bench.sh, which times `unzip -o` and `curl -o` on the same
// package and file beside these.
//
//   --make-package=PKG   builds PKG from a group holding one native
//                        dictionary of about 100 MB (made in PKG's folder)
//   BM_Install           installs $QARN_PACKAGE into a fresh profile folder
//                        below $QARN_WORK each iteration (OpenPackage, Install)
//   BM_Download          downloads $QARN_DOWNLOAD_URL to $QARN_WORK/download.bin
//                        through TSkylexDll::DownloadFile
// The settings live in the environment's home: the script gives a private one.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "dictionary/qarn.h"
#include "groups/dic_group.h"
#include "inet/skylex_dll.h"
#include "settings/qn_profile.h"
#include "wizards/dic_auto_config_builder.h"
#include "wizards/dic_auto_config_installer.h"

namespace {

// 104,857,600 bytes. MakeDictionary stops growing the file at this size, and BM_Install compares
// the installed file with it, so a package made with another value has to be built again.
constexpr int64_t kDictionaryBytes = 100ll << 20;

// An unset variable reads as an empty string.
std::string Env(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "";
}

// The folder is created and its path written to the profile before the group list is read again,
// so that the reading happens with the new path in place.
void UseDictionaryFolder(const std::string& folder) {
    std::filesystem::create_directories(folder);
    AppProfile().WriteString(u"Common", u"DictionaryPath", Utf8ToU16(folder).c_str());
    AppGroups().ReadGroupDicList();
}

// Words and glosses of pseudo-random syllables (Latin and kana), so that
// the dictionary compresses about as a real one does.
std::u16string Syllables(uint32_t& state, int count, bool kana) {
    // Each table holds 16 syllables, to match the mask of 15 that picks one.
    static const char16_t* latin[] = {u"ka", u"ri", u"to", u"men", u"sa", u"lo", u"vi", u"der", u"an", u"qu",
                                      u"ex", u"po", u"ne", u"ul", u"tra", u"ble"};
    static const char16_t* japanese[] = {u"か", u"り", u"と", u"め", u"さ", u"ろ", u"び", u"で", u"あ", u"く",
                                         u"え", u"ぽ", u"ね", u"う", u"た", u"ぶ"};
    std::u16string out;
    for (int i = 0; i < count; ++i) {
        // A linear congruential step whose unsigned overflow wraps by definition. The state
        // belongs to the caller, so successive calls continue one sequence and every run gives the
        // same text. The syllable comes from bits 16 to 19, because the lowest bits of such a
        // generator repeat after a few steps.
        state = state * 1103515245u + 12345u;
        out += (kana ? japanese : latin)[(state >> 16) & 15];
        // Three further bits put a space after about one Latin syllable in eight; kana runs have
        // none.
        if (!kana && ((state >> 24) & 7) == 0) out += u' ';
    }
    return out;
}

// A native dictionary of about kDictionaryBytes.
bool MakeDictionary(const std::string& path) {
    std::u16string p = Utf8ToU16(path);
    Qarn* q = FindOrNewQarn(p.c_str());
    if (!q || q->Create(p.c_str(), u"bench", 0, 9, -1) != 0) return false;
    q->SetFastMode(false, true);
    uint32_t state = 12345;
    bool ok = true;
    for (int i = 0; ok; ++i) {
        // The size is looked at once per 2,000 entries, after a flush so that the file on disk
        // shows what was recorded. The result may thus pass the target by up to 2,000 entries. A
        // failed Record ends the loop through ok instead.
        if (i % 2000 == 0) {
            q->Flush();
            if (static_cast<int64_t>(std::filesystem::file_size(path)) >= kDictionaryBytes) break;
        }
        // The syllables contain no digits, so the number at the end makes every word distinct.
        // Entry 7, for example, has 3 + 7 % 5 = 5 syllables followed by "7".
        std::u16string word = Syllables(state, 3 + i % 5, false) + Utf8ToU16(std::to_string(i));
        // 6 to 14 kana syllables, then 10 to 22 and 20 to 36 Latin ones.
        std::u16string text = Syllables(state, 6 + i % 9, true) + u"; " + Syllables(state, 10 + i % 13, false) +
                              u" / " + Syllables(state, 20 + i % 17, false);
        Japa entry;
        entry.SetText(text.c_str(), true);
        ok = q->Record(word.c_str(), &entry, false) == 0;
    }
    q->Close();
    q->Release();
    return ok;
}

// The source dictionary is made beside the package: /w/bench.pkg gives /w/source/large.dic. The
// answer is the exit code of the process, 0 on success.
int MakePackage(const std::string& package) {
    std::string folder = std::filesystem::path(package).parent_path().string();
    UseDictionaryFolder(folder + "/source");
    std::string dic = folder + "/source/large.dic";
    if (!MakeDictionary(dic)) {
        std::fprintf(stderr, "could not make %s\n", dic.c_str());
        return 1;
    }
    tnstrW_vec files;
    files.Add(Utf8ToU16(dic).c_str());
    DicNames names;
    names.SetNames(files);
    // The group's name matters beyond this function: BM_Install looks for the dictionary in a
    // folder called Bench.
    int index = AppGroups().Add(new DicGroup(u"Bench"), names);
    TDicAutoConfigBuilder builder;
    builder.version = u"1.0";
    // Evaluated left to right: a negative index stops before Build, and a failed Build before
    // MakePackage. The message below reports the builder's error number.
    if (index < 0 || !builder.Build(u"qnsetup.ini", index) || !builder.MakePackage(Utf8ToU16(package).c_str())) {
        std::fprintf(stderr, "could not build %s (error %d)\n", package.c_str(), builder.error);
        return 1;
    }
    return 0;
}

// Only opening the package and installing it are timed. Clearing the groups, checking the result
// and deleting it happen while the clock is paused.
void BM_Install(benchmark::State& state) {
    const std::string package = Env("QARN_PACKAGE");
    const std::string work = Env("QARN_WORK");
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // The round number gives each iteration a folder of its own (install0, install1), and
        // whatever an earlier run left there is removed.
        std::string target = work + "/install" + std::to_string(round++);
        std::filesystem::remove_all(target);
        AppGroups().ReadGroupDicList();
        // From the last to the first, so that a deletion does not shift the indices still to come.
        for (int i = AppGroups().Count() - 1; i >= 0; --i) AppGroups().Delete(i);
        // The emptied list is stored before UseDictionaryFolder reads the list again.
        AppGroups().WriteGroupNames();
        UseDictionaryFolder(target);
        state.ResumeTiming();
        TDicAutoConfigInstaller installer(true);
        if (!installer.OpenPackage(Utf8ToU16(package).c_str(), u"qnsetup.ini") || !installer.Install()) {
            state.SkipWithError(("install failed: " + std::to_string(installer.error)).c_str());
            break;
        }
        state.PauseTiming();
        std::error_code ec;
        if (std::filesystem::file_size(target + "/Bench/large.dic", ec) < static_cast<uintmax_t>(kDictionaryBytes)) {
            state.SkipWithError("the dictionary was not installed whole");
            break;
        }
        // Each installed copy takes about 100 MB, so it goes before the next round, outside the
        // timing.
        std::filesystem::remove_all(target);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_Install)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

// The address is split once, before the loop. Each iteration writes to the same output path, and
// any result other than 0 ends the benchmark with that number in its message.
void BM_Download(benchmark::State& state) {
    const std::string url = Env("QARN_DOWNLOAD_URL");
    const std::u16string out = Utf8ToU16(Env("QARN_WORK") + "/download.bin");
    std::string address, query;
    SplitAddress(url.c_str(), address, query);
    for (auto _ : state) {
        int result = TSkylexDll::DownloadFile(address.c_str(), query.c_str(), out.c_str(), nullptr, nullptr, nullptr);
        if (result != 0) {
            state.SkipWithError(("download failed: " + std::to_string(result)).c_str());
            break;
        }
    }
}
BENCHMARK(BM_Download)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
    // The empty u"" literal joined in front makes the whole path a UTF-16 literal.
    TSkylexDll::SetLibraryName(u"" QARN_BIN_DIR "/skylex.dll");
    // Opened before the arguments are looked at, because both making the package and installing it
    // write to the profile.
    AppProfile().Open(nullptr, true);
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        // rfind with position 0 tests for the prefix only; its 15 characters are then cut off to
        // leave the path. This mode ends the program before the benchmark library sees the
        // arguments.
        if (arg.rfind("--make-package=", 0) == 0) return MakePackage(arg.substr(15));
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

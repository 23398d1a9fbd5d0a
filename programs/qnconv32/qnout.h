// The main program of qnconv32: the command line, the order in which the
// commands run (convert, check, optimise, save) and the exit code.
//
// Exit codes: 0 every requested command ran (also after help); 1 a fault of
// the command line or the set-up, a failed conversion (a damaged source
// included), a failed optimisation or one that could not keep every
// record; 31 a failed check. A failed command ends the run: the commands after it are
// not started on its result.
//
// Ownership: ToolMain owns the run object for the whole run. Threads: one.
#pragma once

#include <cstdint>
#include <vector>

#include "foundation/string_list.h"
#include "foundation/strings.h"

namespace qnout {

struct Qnout {
    Qnout(int argc, char** argv) : remaining(argc), argv(argv) {}

    int remaining;
    char** argv;
    int cursor = 0;
    int pending = 0;  // 'i' -id, 'l' -lang, 'n' -ini, 's' -save
    tnstrW_vec files;
    std::vector<int> formats;
    std::vector<int> encodings;
    __tnstrW dictionary_id;
};

int ToolMain(int argc, char** argv);
void ParseArguments(Qnout& run);
int ParseOption(Qnout& run, const char* argument);
int ParseFileArgument(const char16_t* arg, __tnstrW& name, int* encoding);
int64_t LanguageFromName(const char16_t* word);
bool InitLangProc();
void RunCommands(Qnout& run);
bool ConvertFiles(Qnout& run);
bool CheckFiles(Qnout& run);
bool OptimizeFiles(Qnout& run, bool pre_check);
void SaveConvertSettings();
int FinishRun(Qnout& run);
void PrintUsage();
// Appends the comma-separated pieces of `text` to `list`.
void SplitCommaList(const char16_t* text, tnstrW_vec& list);

}  // namespace qnout

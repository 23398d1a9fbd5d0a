// Dictionaries made as a user makes them: a TSV file (headword, TAB,
// translation per line) imported by the console tool built beside the
// programs, with the language processor named by its -lang word.
#pragma once

#include <spawn.h>
#include <sys/wait.h>

#include <string>
#include <vector>

extern char** environ;

// Runs a program (looked up on PATH) and waits for it; its exit code, -1
// when it could not run or did not exit.
inline int RunProgram(const std::vector<std::string>& args) {
    std::vector<std::string> copy = args;
    std::vector<char*> argv;
    for (std::string& a : copy) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// qnconv32 -c tsv dic (with -lang `language` unless it is empty); its exit code.
inline int ImportTsv(const std::string& tsv, const std::string& dic, const std::string& language = "") {
    std::vector<std::string> args{std::string(QARN_BIN_DIR) + "/qnconv32"};
    if (!language.empty()) args.insert(args.end(), {"-lang", language});
    args.insert(args.end(), {"-c", tsv, dic});
    return RunProgram(args);
}

// Helpers of the start-up tests: a program folder of its own (the message
// texts, the language-processor data and, when asked, the demonstration
// dictionary of the build, linked in), a private home for one scenario
// (settings, documents, runtime folder), and runs of the start-up probe or
// the real program as child processes in that home.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/child_process.h"
#include "platform/temp_home.h"
#include "settings/program_version.h"
#include "settings/reg_key_r.h"
#include "platform/event_wait.h"

namespace startup_env {

namespace fs = std::filesystem;

inline std::string BuiltDemoDictionary() { return BinProgram("qarnu.dic"); }
inline bool HaveDemoDictionary() { return fs::exists(BuiltDemoDictionary()); }

// A hard link when the file system allows it, else a copy.
inline void LinkOrCopy(const std::string& from, const std::string& to) {
    std::error_code ec;
    fs::create_hard_link(from, to, ec);
    if (ec) fs::copy_file(from, to, fs::copy_options::overwrite_existing);
}

// A program folder: "<dir>/qarnu" is the program the probe stands for.
struct ProgramFolder {
    std::string dir;
    explicit ProgramFolder(const std::string& name, bool with_demo = true) : dir(FreshFolder(name)) {
        fs::copy_file(BinProgram("qarnu.txr"), dir + "/qarnu.txr");
        fs::create_directory_symlink(BinProgram("LangProc"), dir + "/LangProc");
        if (with_demo && HaveDemoDictionary()) LinkOrCopy(BuiltDemoDictionary(), dir + "/qarnu.dic");
    }
    std::string Program() const { return dir + "/qarnu"; }
    std::string Path(const std::string& name) const { return dir + "/" + name; }
    void Write(const std::string& name, const std::string& text) const { std::ofstream(Path(name)) << text; }
};

// A home for one scenario; Apply points this process's environment at it
// (children inherit it; this process's own profile reads follow).
struct Home {
    std::string dir;
    explicit Home(const std::string& name) : dir(FreshFolder(name)) {
        for (const char* sub : {"/config", "/runtime", "/Documents"}) fs::create_directories(dir + sub);
        ::chmod((dir + "/runtime").c_str(), 0700);
    }
    void Apply() const {
        ::setenv("XDG_CONFIG_HOME", (dir + "/config").c_str(), 1);
        ::setenv("XDG_RUNTIME_DIR", (dir + "/runtime").c_str(), 1);
        ::setenv("XDG_DOCUMENTS_DIR", (dir + "/Documents").c_str(), 1);
    }
    std::string Dictionaries() const { return dir + "/Documents/Qarn"; }
    std::string Log(const char* name) const { return dir + "/runtime/qarn/" + name; }
};

// Stores the suite's version as the last one started (Common\Version of
// the current environment's profile), so that a start finds no version
// change and opens no About box at its first idle.
inline void MarkVersionSeen() {
    __tnstrW version;
    ProjectRCVersion(nullptr).GetVersionText(version);
    std::unique_ptr<TRegKeyR> common(
        TRegKeyR::OpenRoot(RegistryStore::CurrentUser(), u"Software\\Velmora\\QARN2\\Common", true));
    ASSERT_TRUE(common && common->WriteString(u"Version", version.c_str()));
    common->Flush();
}

// True once `condition` holds, polled every 10 ms for at most `timeout_ms`.
inline bool WaitUntil(const std::function<bool()>& condition, int timeout_ms = kEventWaitMs) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    while (std::chrono::steady_clock::now() < until) {
        if (condition()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return condition();
}

// Every folder and file below `dir` (through symbolic links) by its path
// relative to `dir`, files with their bytes: two snapshots are equal when
// nothing was written, made or removed there.
inline std::map<std::string, std::string> FolderSnapshot(const std::string& dir) {
    std::map<std::string, std::string> entries;
    for (auto it = fs::recursive_directory_iterator(dir, fs::directory_options::follow_directory_symlink);
         it != fs::recursive_directory_iterator(); ++it) {
        const std::string name = fs::relative(it->path(), dir).string();
        if (it->is_directory()) {
            entries[name + "/"] = "";
        } else {
            std::ifstream in(it->path(), std::ios::binary);
            entries[name] = std::string(std::istreambuf_iterator<char>(in), {});
        }
    }
    return entries;
}

#ifdef QARN_CMAKE
// This build installed with "cmake --install" into a prefix of its own,
// whose folders are then made read-only, as a program installed for every
// user is; the destructor makes them writable again so the test home can go.
struct InstalledCopy {
    std::string prefix;
    bool installed = false;
    explicit InstalledCopy(const std::string& name) : prefix(FreshFolder(name)) {
        ChildProcess cmake;
        if (!cmake.Start({QARN_CMAKE, "--install", QARN_BUILD_DIR, "--prefix", prefix})) return;
        for (std::string line; cmake.ReadLine(&line, 60000);) {
        }
        const int status = cmake.Wait();
        installed = WIFEXITED(status) && WEXITSTATUS(status) == 0 && fs::exists(Program());
        SetWritable(false);
    }
    ~InstalledCopy() { SetWritable(true); }
    std::string Program() const { return prefix + "/bin/qarnu"; }
    std::string Folder() const { return prefix + "/lib/qarn"; }
    void SetWritable(bool writable) const {
        std::error_code ec;
        const auto bits = fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write;
        const auto how = writable ? fs::perm_options::add : fs::perm_options::remove;
        fs::permissions(prefix, bits, how, ec);
        for (auto it = fs::recursive_directory_iterator(prefix, ec); it != fs::recursive_directory_iterator(); ++it) {
            if (!it->is_symlink()) fs::permissions(it->path(), bits, how, ec);
        }
    }
};
#endif

// Sets variables for the children of one run and puts the old values back.
class ScopedEnv {
public:
    ScopedEnv(std::initializer_list<std::pair<const char*, std::string>> values) {
        for (const auto& [name, value] : values) {
            const char* old = ::getenv(name);
            saved_.push_back({name, old ? std::optional<std::string>(old) : std::nullopt});
            ::setenv(name, value.c_str(), 1);
        }
    }
    ~ScopedEnv() {
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
            if (it->second) ::setenv(it->first, it->second->c_str(), 1);
            else ::unsetenv(it->first);
        }
    }

private:
    std::vector<std::pair<const char*, std::optional<std::string>>> saved_;
};

// What one probe run printed: every value of each key, in order.
struct ProbeResult {
    std::map<std::string, std::vector<std::string>> values;
    int exit_code = -1;
    std::string Get(const std::string& key) const {
        auto it = values.find(key);
        return it == values.end() || it->second.empty() ? std::string("<none>") : it->second.back();
    }
    std::vector<std::string> All(const std::string& key) const {
        auto it = values.find(key);
        return it == values.end() ? std::vector<std::string>() : it->second;
    }
};

inline ProbeResult ReadProbe(ChildProcess& child, int timeout_ms) {
    ProbeResult result;
    std::string line;
    while (child.ReadLine(&line, timeout_ms)) {
        size_t blank = line.find(' ');
        std::string key = line.substr(0, blank);
        result.values[key].push_back(blank == std::string::npos ? std::string() : line.substr(blank + 1));
        if (key == "DONE") break;
    }
    int status = child.Wait();
    result.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

// One run of the probe for `program`, from the current folder, with the
// arguments after the program name.
inline ProbeResult RunProbe(const ProgramFolder& program, const std::vector<std::string>& args,
                            int timeout_ms = 15000) {
    ScopedEnv env({{"QARN_PROBE_PROGRAM", program.Program()}});
    std::vector<std::string> argv{std::string(QARN_STARTUP_PROBE)};
    argv.insert(argv.end(), args.begin(), args.end());
    ChildProcess child;
    EXPECT_TRUE(child.Start(argv));
    return ReadProbe(child, timeout_ms);
}

}  // namespace startup_env

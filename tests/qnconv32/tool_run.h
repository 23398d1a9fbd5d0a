// ToolFolder: a scratch folder in which the built qnconv32 runs as a real
// process, with its standard output and error captured and a settings tree
// of its own. A run may be killed (SIGKILL) a chosen time after its start,
// and, when the tests run as root, may run as an unprivileged user, so
// that permissions are what a user meets.
//
// Threads: one test thread; a run changes the working folder of the test
// process for the moment of its start.
#pragma once

#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

inline std::string SlurpFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

struct ToolResult {
    int code = -1;  // exit code, -1 when the run was killed
    bool killed = false;
    std::string out, err;
};

struct ToolRun {
    // Kill the run this long after its start (negative: let it finish).
    std::chrono::microseconds kill_after{-1};
    // Run as the unprivileged user "nobody" when the tests run as root.
    bool unprivileged = false;
};

// The user the unprivileged runs take.
inline constexpr uid_t kNobody = 65534;

class ToolFolder {
public:
    ToolFolder() {
        char pattern[] = "/tmp/qarn-cli-XXXXXX";
        dir_ = mkdtemp(pattern);
    }
    ~ToolFolder() { std::system(("chmod -R u+rwX '" + dir_ + "' 2>/dev/null; rm -rf '" + dir_ + "'").c_str()); }
    ToolFolder(const ToolFolder&) = delete;
    ToolFolder& operator=(const ToolFolder&) = delete;

    const std::string& dir() const { return dir_; }
    std::string Path(const std::string& name) const { return dir_ + "/" + name; }
    void Write(const std::string& name, const std::string& bytes) const {
        std::ofstream out(Path(name), std::ios::binary | std::ios::trunc);
        out << bytes;
    }
    std::string Read(const std::string& name) const { return SlurpFile(Path(name)); }
    // Whether unprivileged runs really drop the privileges of root.
    static bool CanDropPrivileges() { return geteuid() == 0; }

    ToolResult Run(const std::vector<std::string>& args, const ToolRun& how = ToolRun()) const {
        std::string exe = std::string(QARN_BIN_DIR) + "/qnconv32";
        std::vector<std::string> copy = args;
        std::vector<char*> argv{exe.data()};
        for (std::string& a : copy) argv.push_back(a.data());
        argv.push_back(nullptr);
        std::string out_path = dir_ + "/.stdout", err_path = dir_ + "/.stderr";
        // The tool works in the scratch folder with a settings tree of its own.
        std::vector<std::string> env_strings{"XDG_CONFIG_HOME=" + dir_ + "/.config", "HOME=" + dir_, "LANG=C.UTF-8"};
        std::vector<char*> env;
        for (std::string& e : env_strings) env.push_back(e.data());
        env.push_back(nullptr);
        ToolResult r;
        pid_t pid = how.unprivileged && CanDropPrivileges() ? ForkAsNobody(exe, argv, env, out_path, err_path)
                                                            : Spawn(exe, argv, env, out_path, err_path);
        if (pid > 0) {
            if (how.kill_after.count() >= 0) {
                auto us = how.kill_after.count();
                timespec ts{static_cast<time_t>(us / 1000000), static_cast<long>(us % 1000000) * 1000};
                nanosleep(&ts, nullptr);
                kill(pid, SIGKILL);
            }
            int status = 0;
            waitpid(pid, &status, 0);
            r.killed = WIFSIGNALED(status);
            r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
        r.out = SlurpFile(out_path);
        r.err = SlurpFile(err_path);
        return r;
    }

private:
    pid_t Spawn(const std::string& exe, std::vector<char*>& argv, std::vector<char*>& env, const std::string& out_path,
                const std::string& err_path) const {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 1, out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_addopen(&actions, 2, err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_addchdir_np(&actions, dir_.c_str());
        pid_t pid = 0;
        if (posix_spawn(&pid, exe.c_str(), &actions, nullptr, argv.data(), env.data()) != 0) pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        return pid;
    }

    pid_t ForkAsNobody(const std::string& exe, std::vector<char*>& argv, std::vector<char*>& env,
                       const std::string& out_path, const std::string& err_path) const {
        // The capture files are made first, for the unprivileged child.
        for (const std::string& p : {out_path, err_path}) {
            int fd = ::open(p.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
            if (fd >= 0) {
                (void)fchown(fd, kNobody, kNobody);
                ::close(fd);
            }
        }
        pid_t pid = fork();
        if (pid != 0) return pid;
        int in = ::open("/dev/null", O_RDONLY);
        int out = ::open(out_path.c_str(), O_WRONLY | O_TRUNC);
        int err = ::open(err_path.c_str(), O_WRONLY | O_TRUNC);
        if (in < 0 || out < 0 || err < 0 || dup2(in, 0) < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0) _exit(126);
        if (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0) _exit(126);
        if (chdir(dir_.c_str()) != 0) _exit(126);
        execve(exe.c_str(), argv.data(), env.data());
        _exit(127);
    }

    std::string dir_;
};

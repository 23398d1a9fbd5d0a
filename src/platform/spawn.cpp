#include "platform/spawn.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "foundation/strings.h"

extern char** environ;

namespace {

int OpenPidFd(int pid) { return static_cast<int>(syscall(SYS_pidfd_open, pid, 0)); }

// Waits for the child's end without polling by sleeps: a pidfd becomes
// readable when the child ends.
bool WaitPid(int pid, int timeout_ms, int* code) {
    int status = 0;
    if (timeout_ms >= 0) {
        int fd = OpenPidFd(pid);
        if (fd >= 0) {
            pollfd p{fd, POLLIN, 0};
            int r;
            do r = poll(&p, 1, timeout_ms); while (r < 0 && errno == EINTR);
            close(fd);
            if (r == 0) return false;
        }
    }
    pid_t r;
    do r = waitpid(pid, &status, timeout_ms >= 0 ? WNOHANG : 0); while (r < 0 && errno == EINTR);
    if (r != pid) return false;
    if (code) *code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return true;
}

class RealSpawner : public Spawner {
public:
    std::unique_ptr<ProcessHandle> Start(const SpawnRequest& request) override {
        if (request.argv.empty() || request.argv[0].empty()) return nullptr;
        if (!request.folder.empty()) {
            struct stat st;
            if (stat(request.folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return nullptr;
        }
        std::vector<char*> args;
        for (const std::string& a : request.argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        if (!request.stdout_path.empty()) {
            // The file is the caller's (made beforehand, private): no
            // O_CREAT, so a name that went missing is an error, not a new
            // file with the umask's mode.
            struct stat st;
            const bool null_device = request.stdout_path == "/dev/null";
            if (!null_device && (stat(request.stdout_path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))) {
                posix_spawn_file_actions_destroy(&actions);
                return nullptr;
            }
            posix_spawn_file_actions_addopen(&actions, 1, request.stdout_path.c_str(),
                                             null_device ? O_WRONLY : O_WRONLY | O_TRUNC, 0);
        }
        if (!request.folder.empty()) posix_spawn_file_actions_addchdir_np(&actions, request.folder.c_str());
        posix_spawnattr_t attr;
        posix_spawnattr_init(&attr);
        // The child starts with the default signal mask and dispositions,
        // whatever the GUI thread blocked.
        sigset_t none, all;
        sigemptyset(&none);
        sigfillset(&all);
        posix_spawnattr_setsigmask(&attr, &none);
        posix_spawnattr_setsigdefault(&attr, &all);
        posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSID);
        pid_t pid = 0;
        int r = posix_spawnp(&pid, args[0], &actions, &attr, args.data(), environ);
        posix_spawnattr_destroy(&attr);
        posix_spawn_file_actions_destroy(&actions);
        if (r != 0) return nullptr;
        return std::make_unique<ProcessHandle>(pid);
    }
};

RealSpawner g_real;
std::atomic<Spawner*> g_spawner{&g_real};

}  // namespace

ProcessHandle::~ProcessHandle() {
    if (pid_ <= 0 || reaped_) return;
    int pid = pid_;
    std::thread([pid] { WaitPid(pid, -1, nullptr); }).detach();
}

bool ProcessHandle::Wait(int timeout_ms, int* exit_code) {
    if (pid_ <= 0 || reaped_) {
        if (exit_code) *exit_code = 0;
        return true;
    }
    if (!WaitPid(pid_, timeout_ms, exit_code)) return false;
    reaped_ = true;
    return true;
}

void ProcessHandle::KillGroup() {
    if (pid_ <= 0 || reaped_) return;
    // The child leads its group (setsid at the start), so its pid names it.
    kill(-pid_, SIGKILL);
    kill(pid_, SIGKILL);
    WaitPid(pid_, -1, nullptr);
    reaped_ = true;
}

Spawner& CurrentSpawner() { return *g_spawner.load(); }

Spawner* SetSpawner(Spawner* spawner) { return g_spawner.exchange(spawner ? spawner : &g_real); }

std::unique_ptr<ProcessHandle> Spawn(const SpawnRequest& request) { return CurrentSpawner().Start(request); }

bool RunAndCapture(const std::vector<std::string>& argv, std::string* out, int timeout_ms, size_t max_bytes) {
    out->clear();
    if (argv.empty()) return false;
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return false;
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    int r = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    if (r != 0) {
        close(fds[0]);
        return false;
    }
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    bool timed_out = false;
    char buffer[4096];
    for (;;) {
        int left = static_cast<int>(
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count());
        if (left <= 0) {
            timed_out = true;
            break;
        }
        pollfd p{fds[0], POLLIN, 0};
        int n = poll(&p, 1, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            timed_out = n == 0;
            break;
        }
        ssize_t got = read(fds[0], buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        size_t room = max_bytes - std::min(max_bytes, out->size());
        out->append(buffer, std::min(room, static_cast<size_t>(got)));
    }
    close(fds[0]);
    int code = -1;
    if (!timed_out) {
        // Its output is closed; the child still gets the rest of the time.
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        timed_out = !WaitPid(pid, std::max<int>(0, static_cast<int>(left.count())), &code);
    }
    if (timed_out) {
        kill(pid, SIGKILL);
        WaitPid(pid, -1, &code);
    }
    return !timed_out && code == 0;
}

std::vector<std::u16string> SplitCommandLine(std::u16string_view line) {
    std::vector<std::u16string> args;
    size_t i = 0, n = line.size();
    auto blank = [](char16_t c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r'; };
    for (;;) {
        while (i < n && blank(line[i])) ++i;
        if (i >= n) break;
        std::u16string arg;
        bool quoted = false;
        while (i < n && (quoted || !blank(line[i]))) {
            if (line[i] == u'\\') {
                size_t slashes = 0;
                while (i < n && line[i] == u'\\') {
                    ++slashes;
                    ++i;
                }
                if (i < n && line[i] == u'"') {
                    arg.append(slashes / 2, u'\\');
                    if (slashes % 2) {
                        arg += u'"';
                        ++i;
                    }
                } else {
                    arg.append(slashes, u'\\');
                }
            } else if (line[i] == u'"') {
                if (quoted && i + 1 < n && line[i + 1] == u'"') {
                    arg += u'"';
                    i += 2;
                } else {
                    quoted = !quoted;
                    ++i;
                }
            } else {
                arg += line[i++];
            }
        }
        args.push_back(std::move(arg));
    }
    return args;
}

std::vector<std::string> SplitCommandLineUtf8(std::u16string_view line) {
    std::vector<std::string> out;
    for (const std::u16string& a : SplitCommandLine(line)) out.push_back(U16ToUtf8(a));
    return out;
}

std::u16string QuoteCommandLineArgument(std::u16string_view arg) {
    if (!arg.empty() && arg.find_first_of(u" \t\n\r\"") == std::u16string_view::npos) return std::u16string(arg);
    std::u16string out = u"\"";
    size_t slashes = 0;
    for (char16_t c : arg) {
        if (c == u'\\') {
            ++slashes;
            continue;
        }
        // Backslashes count double before a quote, which itself is escaped.
        out.append(c == u'"' ? slashes * 2 + 1 : slashes, u'\\');
        slashes = 0;
        out += c;
    }
    out.append(slashes * 2, u'\\');  // before the closing quote
    out += u'"';
    return out;
}

std::u16string JoinCommandLine(const std::vector<std::u16string>& args) {
    std::u16string line;
    for (const std::u16string& a : args) {
        if (!line.empty()) line += u' ';
        line += QuoteCommandLineArgument(a);
    }
    return line;
}

std::unique_ptr<ProcessHandle> StartProgram(const char16_t* command_line, int show, const char16_t* folder,
                                            const char16_t* title) {
    SpawnRequest request;
    request.argv = SplitCommandLineUtf8(command_line ? command_line : u"");
    if (folder) request.folder = U16ToUtf8(folder);
    request.show = show;
    request.title = title ? U16ToUtf8(title) : std::string("<Processing...>");
    return Spawn(request);
}

std::unique_ptr<ProcessHandle> RunProgram(const char16_t* command_line, int show, const char16_t* folder) {
    return StartProgram(command_line, show, folder, u"<Processing...in QARN/W>");
}

bool IsExecutableFile(const std::string& path) {
    struct stat st;
    return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
           (st.st_mode & (S_IXUSR | S_IXGRP | S_IXOTH)) != 0;
}

std::string FindProgramInPath(const std::string& program) {
    if (program.empty()) return {};
    if (program.find('/') != std::string::npos) return IsExecutableFile(program) ? program : std::string();
    const char* path = std::getenv("PATH");
    std::string list = path ? path : "/usr/local/bin:/usr/bin:/bin";
    size_t start = 0;
    for (;;) {
        size_t end = list.find(':', start);
        std::string dir = list.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (!dir.empty()) {
            std::string candidate = dir + "/" + program;
            if (IsExecutableFile(candidate)) return candidate;
        }
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return {};
}

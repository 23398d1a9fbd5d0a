// ChildProcess: a program started by a test with posix_spawn (an argv, no
// shell), its standard output on a pipe that the test reads line by line
// with a time-out. The destructor kills and reaps a child still running.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/event_wait.h"

extern char** environ;

class ChildProcess {
public:
    ChildProcess() = default;
    ~ChildProcess() { Stop(); }
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool Start(const std::vector<std::string>& argv) {
        int pipe_fds[2];
        if (pipe2(pipe_fds, O_CLOEXEC) != 0) return false;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], 1);
        std::vector<char*> args;
        for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        int rc = posix_spawn(&pid_, args[0], &actions, nullptr, args.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        close(pipe_fds[1]);
        if (rc != 0) {
            close(pipe_fds[0]);
            pid_ = -1;
            return false;
        }
        out_ = pipe_fds[0];
        return true;
    }

    // The next line of its output without the line end; false on time-out
    // or end of output.
    bool ReadLine(std::string* line, int timeout_ms = kEventWaitMs) {
        int64_t deadline = Now() + timeout_ms;
        for (;;) {
            size_t nl = buffer_.find('\n');
            if (nl != std::string::npos) {
                *line = buffer_.substr(0, nl);
                buffer_.erase(0, nl + 1);
                return true;
            }
            int64_t left = deadline - Now();
            if (left <= 0 || out_ < 0) return false;
            pollfd pfd{out_, POLLIN, 0};
            if (poll(&pfd, 1, static_cast<int>(left)) <= 0) continue;
            char chunk[4096];
            ssize_t n = read(out_, chunk, sizeof chunk);
            if (n <= 0) return false;
            buffer_.append(chunk, static_cast<size_t>(n));
        }
    }

    // Reads lines until one starts with `prefix`; answers the rest of it.
    bool WaitFor(const std::string& prefix, std::string* rest = nullptr, int timeout_ms = kEventWaitMs) {
        std::string line;
        int64_t deadline = Now() + timeout_ms;
        while (ReadLine(&line, static_cast<int>(std::max<int64_t>(1, deadline - Now())))) {
            if (line.rfind(prefix, 0) == 0) {
                if (rest) *rest = line.substr(prefix.size());
                return true;
            }
        }
        return false;
    }

    void Signal(int sig) {
        if (pid_ > 0) kill(pid_, sig);
    }

    // Kills (SIGKILL) and reaps the child; answers its wait status.
    int Kill() {
        if (pid_ <= 0) return 0;
        kill(pid_, SIGCONT);
        kill(pid_, SIGKILL);
        return Wait();
    }

    int Wait() {
        int status = 0;
        if (pid_ > 0) waitpid(pid_, &status, 0);
        pid_ = -1;
        return status;
    }

    void Stop() {
        Kill();
        if (out_ >= 0) close(out_);
        out_ = -1;
    }

    pid_t Pid() const { return pid_; }

    static int64_t Now() {
        timespec ts;
        clock_gettime(CLOCK_MONOTONIC, &ts);
        return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
    }

private:
    pid_t pid_ = -1;
    int out_ = -1;
    std::string buffer_;
};

#ifdef QARN_BIN_DIR
// A program built beside the test programs (the bin folder of the build).
inline std::string BinProgram(const char* name) { return std::string(QARN_BIN_DIR) + "/" + name; }
#endif

// The kill tests' run of a writer: starts `argv` with its standard output on
// a pipe, waits (at most 10 s) until what it wrote holds `ready` (a slow
// start, as under a sanitizer on a busy machine, would otherwise use up the
// window), lets it run `ms` milliseconds more, kills it with SIGKILL and
// answers everything it wrote, what the pipe still holds included (that was
// written before the kill). *started tells whether `ready` came.
inline std::string RunAndKillWriter(const std::vector<std::string>& argv, const char* ready, int ms,
                                    bool* started = nullptr) {
    int out[2];
    if (pipe2(out, O_CLOEXEC) != 0) return std::string();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = -1;
    const int rc = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    std::string text;
    bool ready_seen = false;
    if (rc == 0) {
        char buffer[4096];
        int64_t until = ChildProcess::Now() + 10000;
        for (int64_t now; (now = ChildProcess::Now()) < until;) {
            pollfd p{out[0], POLLIN, 0};
            if (poll(&p, 1, static_cast<int>(until - now)) <= 0) continue;
            const ssize_t n = read(out[0], buffer, sizeof buffer);
            if (n <= 0) break;
            text.append(buffer, static_cast<size_t>(n));
            if (!ready_seen && text.find(ready) != std::string::npos) {
                ready_seen = true;
                until = ChildProcess::Now() + ms;
            }
        }
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<size_t>(n));
    }
    close(out[0]);
    if (started) *started = ready_seen;
    return text;
}

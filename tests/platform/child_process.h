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
    bool ReadLine(std::string* line, int timeout_ms = 5000) {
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
    bool WaitFor(const std::string& prefix, std::string* rest = nullptr, int timeout_ms = 5000) {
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

// A program built beside the test programs (the bin folder of the build).
inline std::string BinProgram(const char* name) { return std::string(QARN_BIN_DIR) + "/" + name; }

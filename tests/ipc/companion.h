// Helpers of the companion programs' tests: the fake main window's log,
// and a program run with a pipe on its standard input and output.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/child_process.h"
#include "platform/event_wait.h"

// Lets a test drive a separate program and watch what it does. PipedProgram starts the program and
// carries its input and output, while WaitForLog polls a log file until enough matching lines have
// appeared. Framed builds messages for programs that read a length before the text. The waits are
// bounded by a timeout and report it through their return value, so callers have to check that.
extern char** environ;

// A file that does not exist yet gives an empty list, so polling may begin before the log is
// created.
inline std::vector<std::string> ReadLogLines(const std::string& path) {
    std::vector<std::string> lines;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// Waits until the log holds at least n lines matching `prefix`.
inline std::vector<std::string> WaitForLog(const std::string& path, const std::string& prefix, size_t n,
                                           int timeout_ms = kEventWaitMs) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    for (;;) {
        std::vector<std::string> found;
        for (const std::string& l : ReadLogLines(path))
            if (l.rfind(prefix, 0) == 0) found.push_back(l);
        // The log is read before the clock is checked, so even a zero timeout gets one look. After
        // a timeout the result holds fewer than n lines.
        if (found.size() >= n || std::chrono::steady_clock::now() > until) return found;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

// A program with its standard input fed by the test and its standard
// output collected.
class PipedProgram {
public:
    ~PipedProgram() {
        CloseInput();
        if (pid_ > 0) {
            // Killing and then waiting leaves no zombie behind. After a successful WaitExit pid_
            // is -1, so a process that later gets the same number is not hit.
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        if (out_ >= 0) close(out_);
    }
    bool Start(const std::vector<std::string>& argv) {
        int in[2], out[2];
        // Close-on-exec keeps the test's pipe ends out of the program. If it inherited the write
        // end of its own input, CloseInput would never give it an end of file. The copies made on
        // 0 and 1 do not carry the flag.
        if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0) return false;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], 0);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        // posix_spawn does not search PATH, so the first argument has to be a path to the program.
        std::vector<char*> args;
        for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        int rc = posix_spawn(&pid_, args[0], &actions, nullptr, args.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        close(in[0]);
        close(out[1]);
        in_ = in[1];
        out_ = out[0];
        return rc == 0;
    }
    bool Write(const std::string& bytes) {
        size_t at = 0;
        // A pipe may take fewer bytes than offered, so the rest is sent in further rounds.
        while (at < bytes.size()) {
            ssize_t n = write(in_, bytes.data() + at, bytes.size() - at);
            if (n <= 0) return false;
            at += static_cast<size_t>(n);
        }
        return true;
    }
    void CloseInput() {
        if (in_ >= 0) close(in_);
        in_ = -1;
    }
    // Exit code, or -1 when it did not end in time.
    int WaitExit(int timeout_ms = kEventWaitMs) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
        while (std::chrono::steady_clock::now() < until) {
            int status = 0;
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                // Death by a signal is reported as 128 plus its number, so SIGKILL (9) gives 137.
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return -1;
    }
    // Everything it wrote to standard output so far.
    std::string Output() {
        std::string all;
        char buf[4096];
        pollfd p{out_, POLLIN, 0};
        // A zero timeout means that this never waits for output. Reading drains the pipe, so a
        // later call returns just what came since.
        while (poll(&p, 1, 0) > 0 && (p.revents & POLLIN)) {
            ssize_t n = read(out_, buf, sizeof buf);
            if (n <= 0) break;
            all.append(buf, static_cast<size_t>(n));
        }
        return all;
    }
    pid_t Pid() const { return pid_; }

private:
    pid_t pid_ = -1;
    int in_ = -1;
    int out_ = -1;
};

// One native-messaging frame.
inline std::string Framed(const std::string& text) {
    uint32_t n = static_cast<uint32_t>(text.size());
    std::string out;
    // The length goes first, lowest byte first: 258 bytes of text give 02 01 00 00.
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>(n >> (8 * i)));
    return out + text;
}

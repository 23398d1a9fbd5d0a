// A writer in a child process, killed (SIGKILL) at a moment of the test's
// choosing: the child runs `body`, which writes for ever and tells the
// parent the number of each change whose call had returned on `ack` (an
// int, in order); the parent waits for `wanted` of them, pauses, kills the
// child and counts every acknowledgement that came before the kill.
#pragma once

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

namespace killtest {

struct KilledWriter {
    int last = -1;          // the last change acknowledged (`first` - 1: none)
    bool killed = false;    // false: the child ended on its own (`exit_code`)
    int exit_code = 0;
    std::string fault;      // a failure of the harness itself, else empty
};

// `body` (int ack_fd) must not return; `first` is the number of its first
// change.
template <class Body>
KilledWriter KillWriterAfter(Body body, int first, int wanted, useconds_t pause) {
    KilledWriter out;
    out.last = first - 1;
    int pipe_fds[2];
    if (pipe(pipe_fds) != 0) return out.fault = "pipe", out;
    const pid_t child = fork();
    if (child < 0) return out.fault = "fork", out;
    if (child == 0) {
        close(pipe_fds[0]);
        body(pipe_fds[1]);
        _exit(127);
    }
    close(pipe_fds[1]);
    for (int got = 0; got < wanted; ++got) {
        int i;
        if (read(pipe_fds[0], &i, sizeof i) != static_cast<ssize_t>(sizeof i)) {
            out.fault = "the writer stopped acknowledging";
            break;
        }
        out.last = i;
    }
    if (pause) usleep(pause);
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    // Acknowledgements that came before the kill count too.
    for (int i; read(pipe_fds[0], &i, sizeof i) == static_cast<ssize_t>(sizeof i);) out.last = i;
    close(pipe_fds[0]);
    out.killed = WIFSIGNALED(status);
    out.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 0;
    return out;
}

}  // namespace killtest

// Spawn: the one way the program starts another program. A request is an
// argument vector, a working folder and a show state; the vector goes to
// posix_spawnp as it is, so no shell ever reads it and outside text can
// never become a second command. A one-text command line (the form settings
// and callers keep) is split by SplitCommandLine with the rules that command
// lines of this program's settings were written for: blanks separate
// arguments, double quotes group, 2n backslashes before a quote give n and
// the quote counts, 2n+1 give n and a literal quote, "" inside quotes is a
// literal quote.
//
// Spawner: the process-wide starter. The default one spawns for real; tests
// install a RecordingSpawner (spawn_recorder.h) that keeps the requests and
// starts nothing.
//
// ProcessHandle: what a start hands back, owned by the caller. Dropping it
// without waiting lets a background reaper collect the child, so no zombie
// is left.
//
// Every child reads its standard input from /dev/null and leads a process
// group (and session) of its own, so that KillGroup ends it together with
// whatever it started. A request with `stdout_path` writes its standard
// output into that file (emptied first; the file must exist, so the caller
// chooses and owns it); "/dev/null" discards it.
//
// Threads: Spawn and RunAndCapture may be called from any thread;
// SetSpawner is for start-up and tests.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

// Show states a request carries (the values callers store in settings).
enum : int {
    kShowHide = 0,
    kShowNormal = 1,
    kShowMinimized = 2,
    kShowMaximized = 3,
    kShowNoActivate = 4,
    kShow = 5,
    kShowMinNoActive = 7,
};

struct SpawnRequest {
    std::vector<std::string> argv;   // argv[0] is the program, UTF-8
    std::string folder;              // working folder; empty: the current one
    int show = kShowNormal;          // a desktop hint; programs may ignore it
    std::string title;               // console title hint ("<Processing...>")
    std::string stdout_path;         // empty: the caller's standard output
};

class ProcessHandle {
public:
    explicit ProcessHandle(int pid) : pid_(pid) {}
    ~ProcessHandle();
    ProcessHandle(const ProcessHandle&) = delete;
    ProcessHandle& operator=(const ProcessHandle&) = delete;

    int pid() const { return pid_; }
    // Waits at most timeout_ms (-1: without limit) for the child to end;
    // true with its exit code (128 + signal when killed). A handle of a
    // recorded start (pid 0) ends at once with code 0.
    bool Wait(int timeout_ms, int* exit_code);
    // Sends SIGKILL to the child's process group (the child and everything
    // it started that stayed in the group) and reaps the child.
    void KillGroup();

private:
    int pid_;
    bool reaped_ = false;
};

class Spawner {
public:
    virtual ~Spawner() = default;
    // Starts the request; null when it cannot be started (no program, no
    // such folder, empty argv).
    virtual std::unique_ptr<ProcessHandle> Start(const SpawnRequest& request) = 0;
};

// The starter in use; never null.
Spawner& CurrentSpawner();
// Installs `spawner` (null: the real one) and answers the previous one.
Spawner* SetSpawner(Spawner* spawner);

// CurrentSpawner().Start(request).
std::unique_ptr<ProcessHandle> Spawn(const SpawnRequest& request);

// Runs a query program for real (never through the installed spawner),
// with standard input from /dev/null and standard error discarded, and
// collects at most max_bytes of its standard output; false when it cannot
// start, is killed after timeout_ms, or ends with a code other than 0.
bool RunAndCapture(const std::vector<std::string>& argv, std::string* out, int timeout_ms = 5000,
                   size_t max_bytes = 65536);

// Splits a command line by the rules above. Empty or blank text gives no
// arguments.
std::vector<std::u16string> SplitCommandLine(std::u16string_view line);
std::vector<std::string> SplitCommandLineUtf8(std::u16string_view line);
// The inverse: an argument as SplitCommandLine reads it back (put in double
// quotes, with its quotes and the backslashes before them escaped, when it
// is empty or holds a blank, a tab, a line end or a double quote), and a
// vector joined with blanks.
std::u16string QuoteCommandLineArgument(std::u16string_view arg);
std::u16string JoinCommandLine(const std::vector<std::u16string>& args);

// StartProgram: the command line split into arguments, started with the
// show state in `folder` (null or empty: the current folder); the title is
// a hint for console programs, "<Processing...>" by default. Null when it
// cannot be started. RunProgram: the same with the title
// "<Processing...in QARN/W>", for the programs the user interface starts.
std::unique_ptr<ProcessHandle> StartProgram(const char16_t* command_line, int show, const char16_t* folder,
                                            const char16_t* title);
std::unique_ptr<ProcessHandle> RunProgram(const char16_t* command_line, int show, const char16_t* folder);

// Full path of `program` as posix_spawnp would find it: a name with a '/'
// as it stands when it is an executable regular file, else the first
// executable regular file of that name in PATH; empty when none.
std::string FindProgramInPath(const std::string& program);
// True for a regular file with an execute permission bit.
bool IsExecutableFile(const std::string& path);

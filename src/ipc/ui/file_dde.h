// Request files: programs that cannot hold a DDE conversation append
// command lines to "in" in the folder "qarn-dde.d" of the private
// temporary folder and read the answers of requests from the FIFO
// "QarnFileDde" there, which they make and read themselves.
//
// TIPCWaitor watches the folder (inotify) on a thread of its own and hands
// each change that left bytes in "in" to the GUI thread, waiting until it
// has been served: at once when the writer has closed "in", else after
// kSettleMs; its own reading and emptying of "in" never wake it again. It
// stops cooperatively (an eventfd wakes it), never killed. A signature
// file "sig" lets several instances share the folder: the one that wrote
// it last serves, an earlier one disables itself at the next change it
// sees and takes over again once "sig" is gone. "sig" counts as ours
// while its modification time (nanoseconds) and content are what we
// wrote.
//
// TFileDdeServer runs the lines as pokes and requests of the DDE service
// (conversation 0xFFFF0000) and queues each request's answer to one writer
// thread, which takes the answers in order, opens the FIFO without
// blocking (retrying 100 × 10 ms while it has no reader or is missing),
// checks it is a FIFO of our uid and writes with a bounded wait, so the
// GUI thread never waits on a pipe. The answers of a batch are held until
// "in" has been emptied: a client that appends its next line once it has
// its answer cannot append it while "in" is being emptied, and lose it.
//
// Lines: "p:" or "r:", topic, ',', item, ',', data (the rest, commas and
// all); CR, LF or both end them; others are ignored. "in" is read in 1 MiB
// rounds; a line longer than kMaxLine is dropped. Encoding by the file's
// first bytes: EF BB BF UTF-8, FF FE UTF-16LE, otherwise UTF-8 when valid,
// else CP932.
//
// Threads: constructed and destroyed on the GUI thread.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class QarnDDE;

class TIPCWaitor {
public:
    // Runs on the GUI thread with each decoded batch of text.
    using Callback = std::function<void(const std::u16string& text)>;
    static constexpr size_t kReadRound = 1u << 20;
    static constexpr size_t kMaxLine = 64 * 1024;
    // How long a change of "in" that its writer has not closed yet waits
    // before it is read.
    static constexpr int kSettleMs = 10;

    // folder empty: the default, GetDefaultFolder().
    explicit TIPCWaitor(std::string folder = {});
    ~TIPCWaitor();
    TIPCWaitor(const TIPCWaitor&) = delete;
    TIPCWaitor& operator=(const TIPCWaitor&) = delete;

    static std::string GetDefaultFolder();

    // Makes the folder, "in" (kept when it exists) and a new "sig".
    bool CreateSig();
    // Whether "sig" is still ours; a foreign one disables this instance.
    bool IsMySig();
    bool SigExists() const;
    bool Disabled() const { return disabled_; }
    // Starts the watcher thread; false when the folder cannot be watched.
    bool Start(Callback callback);
    // Deletes "sig" when it is ours and stops the thread.
    void Stop();
    // Reads "in" in rounds and empties it; GUI thread.
    void ReadRequest();
    // Runs on the GUI thread around each ReadRequest: true before it reads,
    // false once "in" has been emptied. Set before Start.
    using BatchHook = std::function<void(bool begin)>;
    void SetBatchHook(BatchHook hook) { batch_ = std::move(hook); }

    const std::string& Folder() const { return folder_; }

private:
    void Execute();
    bool Watch();
    // Runs ReadRequest on the GUI thread and waits for it (or the stop).
    void ReadOnGuiThread();
    bool WaitStop(int ms);
    // Reads the pending events: the folder went away, a writer closed "in".
    void ReadEvents(bool* folder_gone, bool* in_closed);
    // Whether "in" holds bytes to read.
    bool HasRequests() const;
    // Waits until a writer closes "in", at most kSettleMs; true on a stop.
    bool Settle(bool* folder_gone);
    void Decode(const std::string& bytes, int kind, std::u16string* out) const;

    std::string folder_, in_path_, sig_path_;
    std::string signature_;
    int64_t sig_sec_ = 0, sig_nsec_ = 0;
    bool sig_seen_ = false;
    bool disabled_ = false;
    int inotify_ = -1;
    int watch_ = -1;
    int wake_ = -1;
    Callback callback_;
    BatchHook batch_;
    std::thread thread_;
    struct Shared;
    std::shared_ptr<Shared> shared_;
};

// The writer of answers to the FIFO.
class TPipeWriter {
public:
    static constexpr int kOpenTries = 100;
    static constexpr int kOpenPauseMs = 10;
    static constexpr int kWriteTimeoutMs = 1000;

    explicit TPipeWriter(std::string path);
    ~TPipeWriter();
    void Write(std::vector<uint8_t> bytes);
    // While held (Hold counts), answers wait in the queue; the last Release
    // lets them go.
    void Hold();
    void Release();
    // Waits until every queued answer is written or dropped (tests, shut-down).
    void Drain();

private:
    void Run();
    bool WriteOne(const std::vector<uint8_t>& bytes);

    std::string path_;
    std::mutex lock_;
    std::condition_variable cv_;
    std::deque<std::vector<uint8_t>> queue_;
    bool busy_ = false;
    bool stop_ = false;
    int held_ = 0;
    std::thread thread_;
};

class TFileDdeServer {
public:
    static constexpr uint32_t kConversation = 0xFFFF0000u;

    explicit TFileDdeServer(QarnDDE& service, std::string folder = {});
    ~TFileDdeServer();

    void RunLines(const std::u16string& text);
    void RunCommand(const std::u16string& line);
    TIPCWaitor& Waitor() { return *waitor_; }
    TPipeWriter& Pipe() { return pipe_; }

    static std::string PipePath();

private:
    QarnDDE& service_;
    std::unique_ptr<TIPCWaitor> waitor_;
    TPipeWriter pipe_;
};

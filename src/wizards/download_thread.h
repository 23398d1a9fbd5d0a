// TDownloadThread: downloads one package file (the dictionary wizard's
// download page) on a worker thread through TSkylexDll::DownloadFile.
// TAutoDownloadThread reports to the page that owns it.
//
// Life: created suspended; the owner sets Url, LocalFile (and ExpectedSize,
// the list's filesize, when known) and calls Resume. Received and Total may
// be read at any time; once Finished is set, Succeeded and ErrorCode are
// the outcome (Finished is written after them). Every way to the end sets
// Finished, also when the HTTP library cannot be loaded.
//
// ErrorCode: 0 while running and on success; 1 LocalFile could not be
// created; an HTTP status; a network error number of the HTTP library; or
// DownloadFile's own codes (skylex_dll.h): a download stopped by Terminate
// (kDownloadStopped), a body other than the expected size
// (kDownloadSizeMismatch), a failed write, no HTTP library. Only a whole
// answer is Succeeded; the body is written to "<LocalFile>.part" and takes
// the name LocalFile only then, so a failed or stopped download leaves no
// file of its own (a file already at LocalFile stays as it was).
//
// Url must be http or https. Two threads never write the same LocalFile: a
// download waits (testing its stop flag) while an earlier one of that file,
// given up but still ending, has not let go of it.
//
// Stopping: Terminate ends the download at its next chunk. Deleting the
// object, or GiveUp, also cancels the request under way, so that it ends
// within 100 ms while the server sends nothing; the destructor waits for
// that. GiveUp hands a running thread over to itself: it deletes itself
// when it ends and no longer touches its page from then on.
//
// Threads: the worker runs Execute, OnProgress and Notify at a priority one
// step below normal; the owner uses the rest on its own thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

#include "foundation/strings.h"
#include "foundation/thread.h"
#include "inet/skylex_dll.h"

class TDownloadThread : public tnthread {
public:
    TDownloadThread() = default;
    ~TDownloadThread() override;

    // True when the thread was asked to end or has finished.
    bool IsDone() const { return Terminated() || Finished.load(); }
    // Hands a running thread over to itself (see the header comment); the
    // caller drops its pointer.
    virtual void GiveUp();

    std::string Url;   // whole address, query included
    __tnstrW LocalFile;
    int64_t ExpectedSize = 0;
    std::atomic<int32_t> Received{0};
    std::atomic<int32_t> Total{0};
    std::atomic<uint8_t> Finished{0};
    std::atomic<uint8_t> Succeeded{0};
    std::atomic<int32_t> ErrorCode{0};

    // Called by the HTTP layer after every chunk written.
    static bool OnProgress(void* self, int64_t written, int64_t announced);

protected:
    void Execute() override;
    // After every chunk and once at the end, on the worker thread.
    virtual void Notify() {}
    // Terminate, cancel the request under way and wait for the end; the
    // destructors call it before their members go.
    void StopNow();

private:
    TDownloadCancel cancel_;
};

// What a download page offers its thread.
class IDownloadPage {
public:
    virtual ~IDownloadPage() = default;
    // Switches the page's update timer on; called on the worker thread, so
    // the page passes it to its own thread (a queued call).
    virtual void StartUpdateTimer() = 0;
};

class TAutoDownloadThread : public TDownloadThread {
public:
    explicit TAutoDownloadThread(IDownloadPage* page) : page_(page) {}
    ~TAutoDownloadThread() override;

    // The page no longer holds this thread: Notify stops reaching it. Waits
    // for a Notify under way to end.
    void DetachPage();
    void GiveUp() override;

protected:
    void Notify() override;

private:
    std::mutex page_lock_;
    IDownloadPage* page_;
};

// AllSearchThread: the worker that runs the record walk of one search
// cursor on a thread of its own, so that a search over a group proceeds in
// all its dictionaries at once while the GUI thread only collects finished
// hits.
//
// Protocol: Start makes the thread (once) and starts the walk. The worker
// walks on by itself through blocks without hits and puts each hit into a
// queue of at most kQueueDepth hits (kBatchQueueDepth for a walk whose hits
// are taken in batches, without entries), counting them in runs of up to
// kHitsPerRun under one hold of its mutex, waiting while the queue is full;
// a walk that ends (-2) or fails (-1) ends the worker after the hits before
// it. Fetch, called by the GUI thread without waiting, takes the oldest
// hit; while none is there it answers -5 (or -4 while starting). So the
// walk never waits for the GUI thread's idle steps unless it is that far
// ahead of them. A batch walk's queue grows, while the taker lags, up to a
// depth that lets the walk run on through the time a busy machine keeps the
// taking thread off its core (a scheduler slice is thousands of hits). Fetch takes the queued hits, up to
// kTakeAtOnce, under one hold of the mutex, and hands them out one by one
// from its own batch (FetchWords, as many as the caller takes at once). The
// worker also decodes each hit's word, so that the thread that takes the
// hits only moves buffers and copies words. Hits that a stopped worker left
// in the queue are handed out by the next Fetch; Discard drops them when
// the cursor is set up anew.
//
// States (State()): -2 before the first start, -4 while starting, -5 while
// the walk runs with no hit waiting, 1 while a hit waits, else the walk's
// last answer (-1 error, -2 end) once the queue is empty; 0 when the worker
// was stopped before the walk's end (the next start goes on).
//
// Ownership: owned by its cursor (AllSearchParam::worker); owns the queued
// hits. The cursor and the dictionary outlive the worker.
// Threads: the worker thread alone touches the cursor while it runs (it
// reads the dictionary under its reader lock); the queue and the states are
// guarded by the worker's mutex; a queue slot is written by the worker
// before it is counted and read by Fetch only while it is counted. The
// batch belongs to the thread that calls Fetch (one thread at a time).
// Block() publishes the walk's index block for progress displays.
#pragma once

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "foundation/strings.h"

class AllSearchParam;
class HitBatch;
class IndexData;
class Japa;

class AllSearchThread {
public:
    static constexpr int kBeforeStart = -2;
    static constexpr int kStarting = -4;
    static constexpr int kStepRunning = -5;
    static constexpr int kNoMemory = -6;  // FetchWords: no room for a word
    static constexpr int kQueueDepth = 64;
    // A batch walk's hits carry only a key and a word, and the thread that
    // takes them drains the queue at once: the queue holds more of them.
    static constexpr int kBatchQueueDepth = 2048;
    // Hits Fetch takes from the queue under one hold of the mutex.
    static constexpr int kTakeAtOnce = 256;
    // Hits the worker walks to before it counts them into the queue (fewer
    // where a walk of blocks without hits or the end comes first).
    static constexpr int kHitsPerRun = 8;

    AllSearchThread(AllSearchParam* cursor, IndexData* dic);
    // Stops the worker and waits for the record it may be in.
    ~AllSearchThread();
    AllSearchThread(const AllSearchThread&) = delete;
    AllSearchThread& operator=(const AllSearchThread&) = delete;

    // Sets the direction of the walk (next hit or previous hit) and makes
    // and starts the thread unless it runs; with `entries` the worker also
    // decodes each hit's entry; with `batches` (and no entries) the hits
    // are taken by FetchWords, and the queue may grow deep. False when the
    // thread cannot be made.
    bool Start(bool forward, bool entries = true, bool batches = false);
    // 1: the oldest queued hit is moved into out_key and, when given, its
    // word into out_word and (when decoded) its entry into out_entry; the
    // buffers handed in take the hit's place. -1 / -2: the walk has ended
    // and every hit was taken (the thread is joined). Else the walk still
    // runs.
    int Fetch(__tnstrbufA* out_key, Japa* out_entry, __tnstrbufW* out_word = nullptr);
    // Appends the words of up to `most` queued hits to `out` (as from
    // `dictionary`, each held by one), the key of the last of them into
    // last_key; answers how many (at least 1), else what Fetch answers
    // without a hit. Stops early when memory fails (kNoMemory when it
    // added none).
    int FetchWords(HitBatch* out, int most, int dictionary, __tnstrbufA* last_key);
    // True when a hit or the walk's end was reported within `ms`
    // milliseconds (the report is taken).
    bool WaitReady(int ms);
    // Asks the worker to end after the record it is in; with `wait` until it
    // has.
    void Stop(bool wait);
    // Drops the queued hits (the worker must not run).
    void Discard();

    int State() const;
    // The queue's depth for the current walk.
    int Depth() const;
    bool Finished() const { return finished_.load(); }
    // The index block the walk last stood at.
    int32_t Block() const { return block_.load(); }

private:
    struct Hit {
        __tnstrbufA key;
        __tnstrbufW word;  // the key's word, decoded by the worker
        std::unique_ptr<Japa> entry;
    };

    void Run();
    void Join();
    // With the queue full: doubles its depth up to max_depth_, keeping the
    // queued hits in order (the mutex held). False when it may not grow.
    bool Grow();
    // With the batch empty: trades the queued hits into it. 1 when it holds
    // hits then, else what Fetch answers without one.
    int Refill();

    // The members fall into cache lines by who writes them, so that the
    // front end's polls do not take the lines the worker reads at every
    // record away from it (and the reverse).
    // Read by the worker at every record, written only between walks or
    // to stop one.
    AllSearchParam* cursor_;
    IndexData* dic_;
    std::atomic<bool> stop_{false};
    std::atomic<bool> forward_{true};
    std::thread thread_;
    // Written by the worker once a run of hits, read by the front end at
    // every poll. `posts_` counts the worker's reports (hits queued, the
    // walk's end, the worker's end), each made under the mutex after the
    // state it reports.
    alignas(64) std::atomic<uint32_t> posts_{0};
    std::atomic<bool> finished_{true};
    std::atomic<int32_t> block_{-1};
    // Guarded by the mutex, touched once a run of hits by each side.
    alignas(64) mutable std::mutex mutex_;
    std::condition_variable signal_;
    std::vector<Hit> queue_;  // a ring of depth_ slots
    int depth_ = kQueueDepth;  // grown by the worker, reset while the queue is empty
    int max_depth_ = kQueueDepth;
    int head_ = 0;
    int count_ = 0;
    bool ready_ = false;      // a hit or the end was reported since the last WaitReady
    bool running_ = false;
    bool waiting_ = false;    // the worker waits for room in the queue
    bool starting_ = false;
    int final_ = kBeforeStart;  // the walk's last answer once it ended
    bool entries_ = true;
    // The front end's alone: hits Fetch took from the queue and has not
    // handed out yet, slots [taken_head_, taken_end_) (the slots trade
    // places with the queue's); and, while `idle_`, the report count at
    // which the queue was last seen empty with the walk running, so that a
    // poll without a new report answers without taking the mutex.
    alignas(64) std::vector<Hit> taken_;
    size_t taken_head_ = 0;
    size_t taken_end_ = 0;
    uint32_t seen_posts_ = 0;
    bool idle_ = false;
};

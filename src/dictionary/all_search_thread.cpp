#include "dictionary/all_search_thread.h"

#include <algorithm>
#include <chrono>
#include <new>
#include <system_error>
#include <utility>

#include "dictionary/hit_batch.h"
#include "dictionary/index_data.h"
#include "dictionary/japa.h"
#include "dictionary/kstr.h"
#include "dictionary/record_cursor.h"

AllSearchThread::AllSearchThread(AllSearchParam* cursor, IndexData* dic) : cursor_(cursor), dic_(dic) {}

namespace {
// Decodes a hit's key into its word buffer, up to a NUL the bytes may
// decode to (where the word a step hands out ends). False when memory
// fails.
bool DecodeWord(const __tnstrbufA& key, const CodeContext* context, __tnstrbufW* word) {
    const size_t length = key.Length();
    // A byte never yields more than two units; keys are short, so most are
    // decoded on the stack.
    char16_t local[512];
    std::unique_ptr<char16_t[]> heap;
    char16_t* units = local;
    if (2 * length + 1 > sizeof local / sizeof local[0]) {
        heap.reset(new (std::nothrow) char16_t[2 * length + 1]);
        if (!heap) return false;
        units = heap.get();
    }
    int n = 0;
    const auto* cursor = reinterpret_cast<const uint8_t*>(key.c_str());
    Bocu1Decode(&cursor, cursor + length, static_cast<int>(2 * length), units, &n,
                context ? context->from_key : nullptr);
    return word->Set(units, static_cast<size_t>(n < 0 ? 0 : n)) != nullptr;
}

// Takes the worker's mutex, trying a while before sleeping on it. Fetch
// holds it only to trade a batch of slots, far shorter than a sleep and the
// wake-up that Fetch's unlock would then have to pay for.
void LockSoon(std::unique_lock<std::mutex>& hold) {
    for (int i = 0; i < 200; ++i) {
        if (hold.try_lock()) return;
#if defined(__x86_64__) || defined(__i386__)
        __builtin_ia32_pause();
#endif
    }
    hold.lock();
}
}  // namespace

AllSearchThread::~AllSearchThread() {
    Stop(false);
    Join();
}

void AllSearchThread::Join() {
    if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id()) thread_.join();
}

bool AllSearchThread::Start(bool forward, bool entries, bool batches) {
    // Called for every step: the worker reads the direction at each record,
    // so it is written only when it changes.
    const bool turned = forward_.load(std::memory_order_relaxed) != forward;
    if (turned) forward_.store(forward);
    if (thread_.joinable()) {
        if (!stop_.load() && !finished_.load()) return true;
        if (!stop_.load() && !turned) {
            // A walk that came to its end keeps its answer (and the hits
            // before it) for Fetch, which joins the thread then.
            std::lock_guard<std::mutex> hold(mutex_);
            if (final_ == -1 || final_ == -2) return true;
        }
        Join();  // a worker that ended or was asked to end is not reused
    }
    {
        // The worker does not run. A walk starts with kQueueDepth slots and
        // a batch walk's worker adds more only once the taker falls behind,
        // so that a taker that keeps up never pays for them. The depth
        // changes only while no hit is queued.
        std::lock_guard<std::mutex> hold(mutex_);
        max_depth_ = batches && !entries ? kBatchQueueDepth : kQueueDepth;
        if (count_ == 0) {
            try {
                if (queue_.size() < static_cast<size_t>(kQueueDepth)) queue_.resize(kQueueDepth);
                // Room for the deepest queue, so that growing it constructs
                // slots in place and never copies the queued ones.
                queue_.reserve(static_cast<size_t>(max_depth_));
            } catch (const std::bad_alloc&) {
                if (queue_.size() < static_cast<size_t>(kQueueDepth)) return false;
            }
            depth_ = kQueueDepth;
            head_ = 0;
        }
    }
    stop_.store(false);
    idle_ = false;
    block_.store(cursor_->entryIndex);
    finished_.store(false);
    {
        std::lock_guard<std::mutex> hold(mutex_);
        entries_ = entries;
        running_ = true;
        starting_ = true;
        ready_ = false;
        final_ = kBeforeStart;
    }
    try {
        thread_ = std::thread(&AllSearchThread::Run, this);
    } catch (const std::system_error&) {
        std::lock_guard<std::mutex> hold(mutex_);
        running_ = false;
        starting_ = false;
        finished_.store(true);
        return false;
    }
    return true;
}

void AllSearchThread::Run() {
    int answer = 0;
    bool ended = false;  // the walk gave its last answer (-1 or -2)
    // One hold of the mutex per run of hits: the hold that counts the hits
    // of a run also takes the free slots for the next one.
    std::unique_lock<std::mutex> hold(mutex_);
    starting_ = false;
    for (;;) {
        // A full queue is let drain to half before the walk goes on, so
        // that the two threads do not wake each other for every hit.
        if (count_ == depth_ && !Grow()) {
            waiting_ = true;
            signal_.wait(hold, [this] { return stop_.load() || count_ <= depth_ / 2; });
            waiting_ = false;
        }
        if (stop_.load()) break;
        // Fetch moves head_ and count_ together: the first free slot stays
        // where it is, and more may only come free, while the run fills.
        const int depth = depth_;
        const int first = (head_ + count_) % depth;
        const int room = std::min(depth - count_, kHitsPerRun);
        const bool entries = entries_;
        hold.unlock();
        int filled = 0;
        {
            // The run's hits, and up to a few blocks without hits, under one
            // hold of the reader side: writers wait no longer than that.
            constexpr int kBlocksPerHold = 32;
            autolock<TReadWriteLockR> reading(dic_->lock());
            while (filled < room) {
                // The slot is not counted yet: Fetch leaves it alone.
                Hit* slot = &queue_[static_cast<size_t>((first + filled) % depth)];
                if (entries && !slot->entry) slot->entry = std::make_unique<Japa>();
                Japa* entry = entries ? slot->entry.get() : nullptr;
                for (int blocks = 0;; ++blocks) {
                    answer = forward_.load() ? dic_->NextRecord(&slot->key, entry, cursor_)
                                             : dic_->PrevRecord(&slot->key, entry, cursor_);
                    if (answer != 0 || blocks + 1 >= kBlocksPerHold || stop_.load(std::memory_order_relaxed)) break;
                }
                // The word is decoded here, on the walk's thread, rather than
                // by the thread that takes the hits.
                if (answer == 1 && !DecodeWord(slot->key, dic_->code_context(), &slot->word)) {
                    dic_->set_error(kDicErrNoMemory);
                    answer = -1;
                }
                if (answer != 1) break;
                ++filled;
                if (stop_.load(std::memory_order_relaxed)) break;
            }
        }
        // Read by the front end at every poll: the line is written only
        // when the walk has reached another block.
        if (block_.load(std::memory_order_relaxed) != cursor_->entryIndex) block_.store(cursor_->entryIndex);
        LockSoon(hold);
        count_ += filled;
        const bool walk_ended = answer != 1 && answer != 0;
        if (walk_ended) {
            final_ = answer;
            ended = true;
            running_ = false;
        }
        if (filled > 0 || walk_ended) {
            ready_ = true;
            posts_.fetch_add(1, std::memory_order_release);
            signal_.notify_all();
        }
        if (walk_ended) break;
    }
    running_ = false;
    // Stopped: a new start goes on. (The end's -2 is also the answer before
    // the first start, so the walk's end is told by `ended`.)
    if (!ended) final_ = 0;
    posts_.fetch_add(1, std::memory_order_release);
    hold.unlock();
    finished_.store(true);
    signal_.notify_all();
}

int AllSearchThread::State() const {
    if (taken_head_ < taken_end_) return 1;
    std::lock_guard<std::mutex> hold(mutex_);
    if (count_ > 0) return 1;
    if (starting_) return kStarting;
    if (running_) return kStepRunning;
    return final_;
}

bool AllSearchThread::Grow() {
    const int depth = std::min(2 * depth_, max_depth_);
    // The queued hits wrap from the ring's end to its start: the wrapped
    // ones move behind the old end, which needs the ring to double.
    if (depth < depth_ + head_ || depth <= depth_) return false;
    try {
        if (queue_.size() < static_cast<size_t>(depth)) queue_.resize(static_cast<size_t>(depth));
    } catch (const std::bad_alloc&) {
        return false;
    }
    for (int k = 0; k < head_; ++k) {
        Hit& from = queue_[static_cast<size_t>(k)];
        Hit& to = queue_[static_cast<size_t>(depth_ + k)];
        from.key.Swap(to.key);
        from.word.Swap(to.word);
        from.entry.swap(to.entry);
    }
    depth_ = depth;
    return true;
}

int AllSearchThread::Depth() const {
    std::lock_guard<std::mutex> hold(mutex_);
    return depth_;
}

int AllSearchThread::Refill() {
    // Read before the mutex is taken: a report made after this load shows
    // in the next poll.
    const uint32_t posts = posts_.load(std::memory_order_acquire);
    if (idle_ && posts == seen_posts_) return kStepRunning;
    int answer;
    bool wake = false;
    {
        // The worker holds the mutex only for a moment; while it does, the
        // caller comes back later rather than sleep on it.
        std::unique_lock<std::mutex> hold(mutex_, std::try_to_lock);
        if (!hold.owns_lock()) return kStepRunning;
        if (count_ > 0) {
            // The queue's hits at once, up to kTakeAtOnce: the worker's slots
            // are swapped for the batch's handed-out ones, so no text is
            // copied here, and the worker waits for the mutex no longer than
            // a short swap.
            const int want = std::min(count_, kTakeAtOnce);
            if (taken_.size() < static_cast<size_t>(want)) {
                try {
                    taken_.resize(static_cast<size_t>(want));
                } catch (const std::bad_alloc&) {
                    taken_.clear();
                }
            }
            const int n = std::min(want, static_cast<int>(taken_.size()));
            for (int i = 0; i < n; ++i) {
                Hit& mine = taken_[static_cast<size_t>(i)];
                Hit& queued = queue_[static_cast<size_t>((head_ + i) % depth_)];
                mine.key.Swap(queued.key);
                mine.word.Swap(queued.word);
                mine.entry.swap(queued.entry);
            }
            taken_head_ = 0;
            taken_end_ = static_cast<size_t>(n);
            head_ = (head_ + n) % depth_;
            count_ -= n;
            wake = waiting_;
            answer = n > 0 ? 1 : kStepRunning;
            idle_ = count_ == 0 && running_ && !starting_;
        } else {
            answer = starting_ ? kStarting : running_ ? kStepRunning : final_;
            idle_ = answer == kStepRunning;
        }
        seen_posts_ = posts;
    }
    if (wake) signal_.notify_all();
    if (answer == -1 || answer == -2) Join();
    return answer;
}

int AllSearchThread::Fetch(__tnstrbufA* out_key, Japa* out_entry, __tnstrbufW* out_word) {
    if (taken_head_ == taken_end_) {
        if (const int answer = Refill(); answer != 1) return answer;
    }
    Hit& hit = taken_[taken_head_++];
    // The caller's buffers take the hit's place, and go back to the worker
    // with the slot.
    if (out_key) out_key->Swap(hit.key);
    if (out_word) out_word->Swap(hit.word);
    if (out_entry) {
        if (hit.entry) out_entry->Assign(*hit.entry);
        else out_entry->Clear();
    }
    return 1;
}

int AllSearchThread::FetchWords(HitBatch* out, int most, int dictionary, __tnstrbufA* last_key) {
    int added = 0;
    Hit* last = nullptr;
    // The last hit's key is taken before its slot can go back to the queue.
    auto keep_last = [&] {
        if (last && last_key) last_key->Swap(last->key);
        last = nullptr;
    };
    while (added < most) {
        if (taken_head_ == taken_end_) {
            keep_last();
            const int answer = Refill();
            if (answer != 1) return added > 0 ? added : answer;
        }
        Hit& hit = taken_[taken_head_];
        if (!out->AddWord(hit.word.c_str(), hit.word.Length(), dictionary, 1)) {
            keep_last();
            return added > 0 ? added : kNoMemory;
        }
        ++taken_head_;
        ++added;
        last = &hit;
    }
    keep_last();
    return added;
}

bool AllSearchThread::WaitReady(int ms) {
    std::unique_lock<std::mutex> hold(mutex_);
    if (!signal_.wait_for(hold, std::chrono::milliseconds(ms < 0 ? 0 : ms), [this] { return ready_; })) return false;
    ready_ = false;
    return true;
}

void AllSearchThread::Stop(bool wait) {
    if (!thread_.joinable()) return;
    {
        std::lock_guard<std::mutex> hold(mutex_);
        stop_.store(true);
    }
    signal_.notify_all();
    if (!wait) return;
    while (!finished_.load()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    Join();
}

void AllSearchThread::Discard() {
    taken_head_ = taken_end_ = 0;
    idle_ = false;
    std::lock_guard<std::mutex> hold(mutex_);
    head_ = 0;
    count_ = 0;
    ready_ = false;
    if (!running_) final_ = kBeforeStart;
}

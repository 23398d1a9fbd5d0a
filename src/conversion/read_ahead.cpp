#include "conversion/read_ahead.h"

#include <algorithm>
#include <system_error>
#include <utility>

namespace {

// Texts and bodies are read and prepared into the room their slot kept from
// the entries before; room for more than this is given back after use, as
// each slot would otherwise come to keep the room of the largest entry it
// ever held, and over a large source most slots hold one (memory that grew
// with the source).
constexpr size_t kKeptUnits = 4096;
constexpr size_t kKeptBytes = 3 * kKeptUnits;

bool Longer(const __tnstrW& text) { return text.Length() > kKeptUnits; }

// Exchanges the storage of two texts: no copy, and no temporary string to
// make and destroy, as std::swap would for each of the four texts of every
// entry handed out.
void SwapText(__tnstrW& a, __tnstrW& b) {
    char16_t* held = a.Detach();
    a.Attach(b.Detach());
    b.Attach(held);
}

// The texts change hands; what the caller held goes back to be read into.
void HandOver(__tnstrW& from_word, Japa& from, __tnstrW& word, Japa& japa) {
    SwapText(word, from_word);
    SwapText(japa.translation, from.translation);
    SwapText(japa.example, from.example);
    SwapText(japa.pronunciation, from.pronunciation);
    japa.attribute = from.attribute;
}

// The texts were written on the reader's core: asking for them one entry
// ahead hides the transfer behind the writing of the entry before.
void PrefetchText(const __tnstrW& text) {
    const char* p = reinterpret_cast<const char*>(text.data());
    if (!p) return;
    for (int line = 0; line < 10; ++line) __builtin_prefetch(p + 64 * line);
}

}  // namespace

void ReadAheadSource::Prefetch(const Entry& entry) {
    PrefetchText(entry.word);
    PrefetchText(entry.japa.translation);
}

ReadAheadSource::ReadAheadSource() : Dictionary(kFormatAuto) {}

ReadAheadSource::~ReadAheadSource() { Stop(); }

bool ReadAheadSource::Start(Dictionary* source, const Dictionary* target, bool key_order) {
    Stop();
    if (!source || !source->ReadsOnAnyThread()) return false;
    source_ = source;
    target_ = target;
    key_order_ = key_order && target;
    handed_large_ = false;
    last_prepared_ = nullptr;
    format_ = source->Format();
    path_ = source->FileName();
    size_ = source->FileSize();
    progress_ = source->GetProgress();
    error_ = source->GetErrorCode();
    defected_count_ = source->DefectedCount();
    try {
        while (batches_.size() < kBatches) batches_.push_back(std::make_unique<Batch>());
    } catch (const std::bad_alloc&) {
        // No room for the batches: the caller reads the source itself.
        source_ = nullptr;
        target_ = nullptr;
        return false;
    }
    empty_.clear();
    raw_.clear();
    filled_.clear();
    for (auto& batch : batches_) empty_.push_back(batch.get());
    current_ = nullptr;
    at_ = 0;
    stopping_ = false;
    // Settled before the threads start, read by the reader alone.
    reader_prepares_ = target_ == nullptr;
    if (target_) {
        try {
            preparer_ = std::thread(&ReadAheadSource::PrepareLoop, this);
        } catch (const std::system_error&) {
            reader_prepares_ = true;
        }
    }
    try {
        reader_ = std::thread(&ReadAheadSource::Fill, this);
    } catch (const std::system_error&) {
        // No thread: the caller reads the source itself.
        EndThreads();
        source_ = nullptr;
        target_ = nullptr;
        return false;
    }
    return true;
}

void ReadAheadSource::EndThreads() {
    {
        std::lock_guard<std::mutex> hold(lock_);
        stopping_ = true;
    }
    empty_cv_.notify_all();
    raw_cv_.notify_all();
    if (reader_.joinable()) reader_.join();
    if (preparer_.joinable()) preparer_.join();
}

void ReadAheadSource::Stop() {
    if (!reader_.joinable()) return;
    EndThreads();
    source_ = nullptr;
    target_ = nullptr;
}

int ReadAheadSource::Close() {
    Stop();
    return 0;
}

void ReadAheadSource::Fill() {
    for (;;) {
        Batch* batch = Take(&empty_, &empty_cv_);
        if (!batch) return;
        batch->count = 0;
        batch->end = false;
        while (batch->count < kBatchEntries && !stopping_.load(std::memory_order_relaxed)) {
            Entry& entry = batch->entries[batch->count];
            entry.japa.Clear();
            const int rc = source_->ReadNext(entry.word, entry.japa);
            entry.error = source_->GetErrorCode();
            entry.defected = source_->DefectedCount();
            entry.large = Longer(entry.word) || Longer(entry.japa.translation) || Longer(entry.japa.example) ||
                          Longer(entry.japa.pronunciation);
            if (rc != 0) {
                batch->end = true;
                batch->end_rc = rc;
                break;
            }
            ++batch->count;
        }
        batch->progress = source_->GetProgress();
        const bool end = batch->end;
        if (reader_prepares_) {
            PrepareBatch(batch);
            Publish(batch, &filled_, &filled_cv_);
        } else {
            Publish(batch, &raw_, &raw_cv_);
        }
        if (end) return;
    }
}

void ReadAheadSource::Publish(Batch* batch, std::deque<Batch*>* queue, std::condition_variable* cv) {
    {
        std::lock_guard<std::mutex> hold(lock_);
        queue->push_back(batch);
    }
    cv->notify_one();
}

void ReadAheadSource::PrepareBatch(Batch* batch) {
    bool all = true;
    for (size_t i = 0; i < batch->count; ++i) {
        Entry& entry = batch->entries[i];
        if (entry.made.body.bytes.capacity() > kKeptBytes) std::vector<uint8_t>().swap(entry.made.body.bytes);
        entry.prepared = target_ && !entry.word.IsEmpty() && !stopping_.load(std::memory_order_relaxed) &&
                         target_->PrepareEntry(entry.word.c_str(), entry.japa, &entry.made);
        all = all && entry.prepared;
        batch->order[i] = static_cast<uint16_t>(i);
    }
    if (key_order_ && all) SortByKey(batch);
}

void ReadAheadSource::SortByKey(Batch* batch) {
    const Entry* entries = batch->entries.get();
    // Key bytes compare as unsigned bytes, a key before every longer key
    // it begins: the order of the target's keys.
    std::stable_sort(batch->order.get(), batch->order.get() + batch->count, [entries](uint16_t a, uint16_t b) {
        return entries[a].made.bytes < entries[b].made.bytes;
    });
}

void ReadAheadSource::PrepareLoop() {
    for (;;) {
        Batch* batch = Take(&raw_, &raw_cv_);
        if (!batch) return;
        PrepareBatch(batch);
        const bool end = batch->end;
        Publish(batch, &filled_, &filled_cv_);
        if (end) return;
    }
}

ReadAheadSource::Batch* ReadAheadSource::Take(std::deque<Batch*>* queue, std::condition_variable* cv) {
    std::unique_lock<std::mutex> hold(lock_);
    cv->wait(hold, [this, queue] { return stopping_ || !queue->empty(); });
    if (stopping_) return nullptr;
    Batch* batch = queue->front();
    queue->pop_front();
    return batch;
}

ReadAheadSource::Batch* ReadAheadSource::Exchange(Batch* done) {
    if (done) Publish(done, &empty_, &empty_cv_);
    // The reader fills every batch it takes and ends on a batch that holds
    // the end, after which nobody asks for more.
    return Take(&filled_, &filled_cv_);
}

int ReadAheadSource::ReadNext(__tnstrW& word, Japa& japa) {
    if (!current_ && !reader_.joinable()) return Fail(kDicErrUnsupported);
    last_prepared_ = nullptr;
    while (!current_ || at_ == current_->count) {
        if (current_ && current_->end) {
            // The end repeats for every later read, as the source's would.
            const Entry& last = current_->entries[current_->count];
            error_ = last.error;
            defected_count_ = last.defected;
            return current_->end_rc;
        }
        if (!reader_.joinable()) return Fail(kDicErrUnsupported);
        current_ = Exchange(current_);
        at_ = 0;
        if (!current_) return Fail(kDicErrUnsupported);
        progress_ = current_->progress;
    }
    // The counts follow the entries read, whichever of them goes out.
    const Entry& read = current_->entries[at_];
    Entry& entry = current_->entries[current_->order[at_++]];
    HandOver(entry.word, entry.japa, word, japa);
    if (handed_large_) {
        // The texts the caller gave back are the large entry's before.
        entry.word = __tnstrW();
        entry.japa.translation = __tnstrW();
        entry.japa.example = __tnstrW();
        entry.japa.pronunciation = __tnstrW();
    }
    handed_large_ = entry.large;
    last_prepared_ = entry.prepared ? &entry.made : nullptr;
    if (at_ < current_->count) Prefetch(current_->entries[current_->order[at_]]);
    error_ = read.error;
    defected_count_ = read.defected;
    return 0;
}

// ReadAheadSource: reads the entries of another format object on a thread
// of its own, a bounded number of batches ahead of its user, so that
// reading and splitting a text file overlaps the writes into the target.
//
// Its user sees the source as it was: the same entries in the same order,
// then the same end (the answer of the source's last ReadNext and its error
// number then, error 5 for a failed read); DefectedCount and the error
// number follow the entry handed out last. GetProgress is the source's at
// the end of the batch being handed out, at most one batch ahead. Nothing
// the user does not take is seen: an error met past the entry the user
// stopped at is never reported.
//
// Only a source whose ReadsOnAnyThread answers true is read ahead; for any
// other, Start answers false and the caller reads the source itself.
//
// Entries are handed over by exchanging texts with the caller's word and
// entry, so neither side copies or allocates for them once the batches
// have their room. Such sources never carry attached objects.
//
// What a target makes of the entries ahead (their keys and records) is made
// on the reading thread too, so the target's PrepareEntry must be safe there
// while its user writes.
//
// With a target, a third thread prepares the batches the reader filled,
// in their order, so that reading, preparing and writing overlap.
//
// Asked for key order, the entries of each batch whose every entry the
// target prepared are handed out in the order of their keys (equal keys in
// the order read): a source whose entries come a little out of key order
// (a headword's variants after a longer headword that sorts between them)
// then reaches the target as appends, which fill its blocks as a rewrite
// in key order does, instead of inserts that split full blocks. What an
// entry merges with, and in which order, stays as read, since only entries
// of the same key merge. The error number and DefectedCount after the
// n-th entry handed out are the source's after its n-th entry read.
//
// Stop (also done by Close and the destructor) asks the threads to end
// after the entry they are on and waits for them; the source is then the
// caller's again, positioned somewhere past what was handed out.
//
// Ownership: the source is borrowed and must outlive the read; it is not
// closed here. Threads: the user calls from one thread; the source is
// touched only by the reading thread between Start and Stop, and only by
// the user's thread outside that span; a batch belongs to one thread at a
// time, handed on under the lock.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "conversion/format_dictionary.h"

class ReadAheadSource : public Dictionary {
public:
    // Entries a batch holds and batches in flight: a few megabytes of text
    // at most, and a hand-over per batch rather than per entry.
    static constexpr size_t kBatchEntries = 256;
    static constexpr size_t kBatches = 8;

    ReadAheadSource();
    ~ReadAheadSource() override;

    // Starts reading `source` (open for reading) ahead; false, with nothing
    // started, for a source that cannot be read on another thread. With a
    // `target` (open for writing, not owned), the key of every headword is
    // made ahead as well (Dictionary::PrepareEntry).
    bool Start(Dictionary* source, const Dictionary* target = nullptr, bool key_order = false);
    void Stop();
    // What the target made ahead of the entry handed out last, null when it
    // made nothing; valid until the next ReadNext.
    const PreparedEntry* LastPrepared() const { return last_prepared_; }
    // Writes the entry handed out last (word and japa as handed out) into
    // the target, with what it made of the entry ahead; a plain Write when
    // it made nothing or nothing was started.
    int WriteLast(Dictionary* target, const char16_t* word, const Japa& japa) const {
        return last_prepared_ ? target->WritePrepared(word, *last_prepared_, japa) : target->Write(word, japa);
    }

    int Open(const char16_t*, int) override { return Fail(kDicErrUnsupported); }
    int ReadNext(__tnstrW& word, Japa& japa) override;
    int Close() override;
    int GetProgress() override { return progress_; }
    int64_t FileSize() override { return size_; }

private:
    struct Entry {
        __tnstrW word;
        Japa japa;
        int error = 0;
        int defected = 0;
        bool prepared = false;
        // A text of the entry is longer than kKeptUnits (see ReadNext).
        bool large = false;
        PreparedEntry made;
    };
    struct Batch {
        std::unique_ptr<Entry[]> entries{new Entry[kBatchEntries]};
        size_t count = 0;
        // The batch that holds the source's end: its answer and error.
        bool end = false;
        int end_rc = 0;
        int end_error = 0;
        int progress = 0;
        // The entries in the order they are handed out (the order read,
        // or their keys' when the batch was put in key order).
        std::unique_ptr<uint16_t[]> order{new uint16_t[kBatchEntries]};
    };

    // The reading thread's loop.
    void Fill();
    // The preparing thread's loop: what the target makes of each entry,
    // batch by batch in the order read, beside the reading.
    void PrepareLoop();
    void PrepareBatch(Batch* batch);
    // Puts a batch whose every entry was prepared in the order of the keys.
    static void SortByKey(Batch* batch);
    void Publish(Batch* batch, std::deque<Batch*>* queue, std::condition_variable* cv);
    // Asks both threads to end and waits for them.
    void EndThreads();
    // Starts moving the texts of the entry handed out next into this core's
    // caches.
    static void Prefetch(const Entry& entry);
    // Waits for a batch in `queue` and takes the first; null once a stop
    // was asked.
    Batch* Take(std::deque<Batch*>* queue, std::condition_variable* cv);
    // Gives `done` (may be null) back to the reader and waits for the next
    // batch ready to hand out.
    Batch* Exchange(Batch* done);

    Dictionary* source_ = nullptr;
    const Dictionary* target_ = nullptr;
    const PreparedEntry* last_prepared_ = nullptr;
    // The entry handed out last was large: the room of its texts, which the
    // caller gives back with the next read, is not kept.
    bool handed_large_ = false;
    int64_t size_ = 0;
    int progress_ = 0;
    std::vector<std::unique_ptr<Batch>> batches_;

    // The user's side: the batch being handed out and the next entry in it.
    Batch* current_ = nullptr;
    size_t at_ = 0;

    std::mutex lock_;
    std::condition_variable filled_cv_;
    std::condition_variable empty_cv_;
    std::condition_variable raw_cv_;
    // Under lock_: batches read but not prepared yet, batches ready to hand
    // out (both in the order read), and those free to fill.
    std::deque<Batch*> raw_;
    std::deque<Batch*> filled_;
    std::deque<Batch*> empty_;
    // The reader prepares the entries itself (no target, or no preparing
    // thread could be had); settled before the threads start.
    bool reader_prepares_ = false;
    // Batches are handed out in key order (Start's key_order); settled
    // before the threads start.
    bool key_order_ = false;
    // Read by the reader after each entry, so a stop waits for one entry.
    std::atomic<bool> stopping_{false};
    std::thread reader_;
    std::thread preparer_;
};

// MappedRegion: a read-only shared view of the start of a file (through
// FileIo::Map) that stays safe to read when another program cuts the file
// short underneath it. Touching a page of a view past the end of its file
// raises SIGBUS; a process-wide handler, installed with the first view,
// puts a page of zeros over the faulting page when it lies in a registered
// view, marks that view damaged and lets the read go on. Readers check
// damaged() once they have used bytes of the view and then treat what they
// read as a failed read. Faults outside every view go to the handler that
// was there before (or the default action: the process dies of SIGBUS).
//
// Ownership: the object owns the view; destruction unregisters and unmaps
// it (after any handler that may be working on it has finished).
// Threads: a view may be read from any thread; Map and destruction are
// safe from any thread. The handler takes no lock and allocates nothing:
// views live in a fixed table of atomics, and when the table is full Map
// answers null (the caller reads the file instead).
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

class MappedRegion {
public:
    // Views `length` bytes of `fd` from its start; null when the view cannot
    // be had (an empty length, Map fails, the table is full, or the handler
    // could not be installed).
    static std::unique_ptr<MappedRegion> Map(int fd, size_t length);
    ~MappedRegion();
    MappedRegion(const MappedRegion&) = delete;
    MappedRegion& operator=(const MappedRegion&) = delete;

    const uint8_t* data() const { return data_; }
    size_t length() const { return length_; }
    // True once a read touched a page that the file no longer held; the
    // page reads as zeros from then on.
    bool damaged() const { return damaged_->load(std::memory_order_acquire); }

    // Whether the handler is in place (installed at the first call); Map
    // always answers null without it.
    static bool Supported();

private:
    MappedRegion(const uint8_t* data, size_t length, int slot, const std::atomic<bool>* damaged)
        : data_(data), length_(length), slot_(slot), damaged_(damaged) {}

    const uint8_t* data_;
    size_t length_;
    int slot_;
    const std::atomic<bool>* damaged_;  // the flag of the view's slot in the handler's table
};

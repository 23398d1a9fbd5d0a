// LogRing: the byte ring between the threads that write log lines and the
// log's writer thread. A record is a 16-bit length, a 32-bit time stamp (ms
// since the log started) and that many bytes of text; records may wrap
// around the end of the ring and are always read back whole and in order.
//
// Threads: not synchronised; the owning log holds its lock around every call.
// Invariants: 0 <= used <= size; read and write positions lie in [0, size).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class LogRing {
public:
    static constexpr size_t kHeaderBytes = 6;
    static constexpr size_t kMaxText = 0xFFFF;

    // size 0 gives the default of 8192 bytes.
    explicit LogRing(size_t size);

    // Queues one record; false (and nothing queued) when fewer than
    // n + kHeaderBytes bytes are free or n exceeds kMaxText.
    bool Push(uint32_t stamp_ms, const char* text, size_t n);
    // Takes the oldest record; false when the ring is empty.
    bool Pop(uint32_t* stamp_ms, std::string* text);

    size_t Size() const { return ring_.size(); }
    size_t Used() const { return used_; }
    bool Empty() const { return used_ == 0; }

private:
    void Write(const void* data, size_t n);
    void Read(void* data, size_t n);

    std::vector<uint8_t> ring_;
    size_t write_ = 0;
    size_t read_ = 0;
    size_t used_ = 0;
};

// MemoryStream: a read-only stream over a block of memory that it does not
// own, through which pictures are decoded from memory (attachment objects,
// resources, files read whole). It is a QIODevice, so the image reader
// reads it, and it keeps the rules of the picture stream interface the
// program has always had: reads copy what is left, seeks outside the block
// fail and leave the position, writes are refused, a clone is a separate
// stream over the same block at its start.
//
// Ownership: borrows the block, which must stay valid while the stream or
// any clone of it lives; a stream has one owner.
// Threads: one thread at a time.
#pragma once

#include <QIODevice>
#include <cstddef>
#include <cstdint>
#include <memory>

// Result codes of the stream operations.
inline constexpr int32_t kStreamOk = 0;
inline constexpr int32_t kStreamFalse = 1;                            // nothing was read
inline constexpr int32_t kStreamInvalidPointer = int32_t(0x80030009);  // a seek outside the block
inline constexpr int32_t kStreamAccessDenied = int32_t(0x80030005);
inline constexpr int32_t kStreamInvalidArg = int32_t(0x80070057);     // an unknown seek origin

enum StreamOrigin : int { kStreamSeekSet = 0, kStreamSeekCur = 1, kStreamSeekEnd = 2 };

struct StreamStat {
    const char16_t* name = nullptr;   // a memory block has none
    uint32_t type = 3;                // a byte array
    uint64_t size = 0;
    uint32_t mode = 0x20;             // shared for reading, no writers
    uint32_t locksSupported = 0;
    uint8_t classId[16] = {};
    uint32_t stateBits = 0;
};

class MemoryStream final : public QIODevice {
public:
    // Opened for reading at the block's start.
    MemoryStream(const void* block, size_t size);
    ~MemoryStream() override;

    // Copies the smaller of count and the bytes left and advances; *read
    // (when given) gets the number copied. kStreamFalse when nothing was.
    int32_t Read(void* buffer, uint32_t count, uint32_t* read);
    int32_t Write(const void* buffer, uint32_t count, uint32_t* written);
    // From the start the offset must lie in [0, size], from the current
    // position the new position within the block, from the end the offset
    // in [-size, 0]; otherwise kStreamInvalidPointer and the position stays.
    // *new_position (when given) gets the position from the block's start.
    int32_t Seek(int64_t offset, int origin, uint64_t* new_position);
    int32_t Stat(StreamStat* out) const;
    std::unique_ptr<MemoryStream> Clone() const;

    const uint8_t* Block() const { return begin_; }
    int64_t Position() const { return position_; }

    // QIODevice
    bool isSequential() const override { return false; }
    qint64 size() const override { return size_; }
    bool seek(qint64 pos) override;

protected:
    qint64 readData(char* data, qint64 max_length) override;
    qint64 writeData(const char* data, qint64 length) override;

private:
    const uint8_t* begin_;
    int64_t size_;
    int64_t position_ = 0;
};

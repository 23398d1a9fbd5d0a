// The decoding buffers of text input files (TIFile) and the interface of an
// optional character-code converter.
//
// A TTextFileBuffer reads raw bytes through the file's handle (Fio()) and
// delivers them one unit at a time: bytes for the ANSI and ASCII buffers,
// UTF-16 units for the others. One delivered unit can always be put back
// (UngetChar), which the line reader needs after a CR. TakeRun is the bulk
// form of GetChar used by the line reader: it hands over, in one go, the
// units up to the next one the reader must look at (0, LF, CR, 0x1A), and
// may settle those itself when what follows is already buffered.
//
// Remaining() counts the bytes read from the handle but not yet delivered,
// so that the file's position is the handle's position minus Remaining().
// A failed read ends the text like the end of the file; ReadFailed() tells
// the two apart.
//
// Ownership: a buffer is owned by its file; it does not own the handle.
// Threads: one thread at a time.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// A growable run of UTF-16 units that the decoding buffers write into
// directly (no copy through an intermediate block).
class UnitLine {
public:
    UnitLine() = default;
    ~UnitLine();
    UnitLine(const UnitLine&) = delete;
    UnitLine& operator=(const UnitLine&) = delete;

    void Clear() { size_ = 0; }
    // Makes room for `n` units in all; false when memory ran out.
    bool Reserve(size_t n) { return n <= capacity_ || Grow(n); }
    // The free room after the text; Commit(k) makes k written units part of it.
    char16_t* End() { return data_ + size_; }
    void Commit(size_t k) { size_ += k; }
    void Push(char16_t unit) {
        if (Reserve(size_ + 1)) data_[size_++] = unit;
    }
    const char16_t* Data() const { return data_ ? data_ : u""; }
    size_t Size() const { return size_; }
    std::u16string_view View() const { return std::u16string_view(Data(), size_); }

private:
    bool Grow(size_t n);
    char16_t* data_ = nullptr;
    size_t size_ = 0;
    size_t capacity_ = 0;
};

// A byte stream over a file's handle, for converters that detect a code.
class TCharCodeStreamBase {
public:
    virtual ~TCharCodeStreamBase() = default;
    virtual int Read(void* buffer, int n) = 0;
    virtual int Write(const void* bytes, int n) = 0;
    virtual int64_t Seek(int64_t offset, int origin) = 0;
    virtual int64_t Tell() = 0;
};

class TCharCodeStreamFD : public TCharCodeStreamBase {
public:
    explicit TCharCodeStreamFD(int handle) : handle_(handle) {}
    int Read(void* buffer, int n) override;
    int Write(const void* bytes, int n) override;
    // origin: 0 start, 1 current, 2 end.
    int64_t Seek(int64_t offset, int origin) override;
    int64_t Tell() override;

private:
    int handle_;
};

// A character-code converter that a caller may attach to an input file.
class CharCodeConverter {
public:
    virtual ~CharCodeConverter() = default;
    // The code page of the file, 20127 for plain ASCII, <= 0 when unknown.
    // The file's position afterwards does not matter (the file restores it).
    virtual int Detect(const char16_t* file_name, TCharCodeStreamFD& stream) = 0;
    // Converts bytes of `source_code` to UTF-16 (target_code 1200): answers
    // the units produced and sets *byte_count to the bytes consumed (an
    // incomplete character at the end stays unconsumed).
    virtual int Convert(int source_code, int target_code, const uint8_t* bytes, int* byte_count, char16_t* units,
                        int unit_capacity) = 0;
    // A code to use without detection, 0 to ask Detect.
    virtual int FixedCode() = 0;
};

class TTextFileBuffer {
public:
    explicit TTextFileBuffer(int handle) : handle_(handle) {}
    virtual ~TTextFileBuffer() = default;
    TTextFileBuffer(const TTextFileBuffer&) = delete;
    TTextFileBuffer& operator=(const TTextFileBuffer&) = delete;

    // The next unit, or -1 at the end of the text.
    int GetChar() {
        if (pending_ >= 0) {
            int c = pending_;
            pending_ = -1;
            pending_bytes_ = 0;
            return c;
        }
        return NextUnit();
    }
    // Puts the unit just delivered back before the position.
    void UngetChar(int unit) {
        pending_ = unit;
        pending_bytes_ = LastUnitBytes();
    }
    // Bytes read from the handle and not yet delivered.
    virtual int64_t Remaining() const = 0;
    // Appends to `out` the units before the next 0, LF, CR or 0x1A in what
    // is buffered; may append nothing. A buffer may also skip 0 and 0x1A and
    // consume a line end it can see whole (LF, CR LF, or CR and another
    // unit): it then answers true and the line is complete.
    virtual bool TakeRun(UnitLine& out) {
        (void)out;
        return false;
    }
    // The same for byte buffers into a byte string.
    virtual void TakeRawRun(std::string& out) { (void)out; }
    // Forgets everything buffered (after the handle moved).
    virtual void Reset() {
        pending_ = -1;
        pending_bytes_ = 0;
    }
    bool ReadFailed() const { return read_failed_; }

protected:
    virtual int NextUnit() = 0;
    // The bytes that the last delivered unit took from the handle.
    virtual int LastUnitBytes() const = 0;

    int handle_;
    int pending_ = -1;
    int pending_bytes_ = 0;
    bool read_failed_ = false;
};

// Shared storage of the byte-reading buffers: a block of raw bytes with a
// read position; Fill keeps the unread tail and reads behind it.
class TTextFileBufferRaw : public TTextFileBuffer {
public:
    static constexpr int kCapacity = 64 * 1024;

    explicit TTextFileBufferRaw(int handle);
    ~TTextFileBufferRaw() override;
    int64_t Remaining() const override { return size_ - pos_ + pending_bytes_; }
    void Reset() override;

protected:
    // Makes at least `want` bytes available when the file has them; answers
    // the bytes available (0 at the end or on a read error).
    int Fill(int want);

    uint8_t* raw_;
    int pos_ = 0;
    int size_ = 0;
};

// ANSI and ASCII text: every byte is delivered as it stands.
class TTextFileBufferAnsi : public TTextFileBufferRaw {
public:
    using TTextFileBufferRaw::TTextFileBufferRaw;
    void TakeRawRun(std::string& out) override;

protected:
    int NextUnit() override;
    int LastUnitBytes() const override { return 1; }
};

class TTextFileBufferAsc : public TTextFileBufferAnsi {
public:
    using TTextFileBufferAnsi::TTextFileBufferAnsi;
};

// UTF-8 decoded to UTF-16 units. A malformed sequence gives U+FFFD for its
// first byte; a character cut off by the end of the file ends the text.
class TTextFileBufferUTF8 : public TTextFileBufferRaw {
public:
    using TTextFileBufferRaw::TTextFileBufferRaw;
    bool TakeRun(UnitLine& out) override;
    void Reset() override;

protected:
    int NextUnit() override;
    int LastUnitBytes() const override { return last_bytes_; }

private:
    int pending_low_ = -1;  // the low surrogate of a character above U+FFFF
    int last_bytes_ = 0;
};

// UTF-16 little-endian, or big-endian with `big_endian`.
class TTextFileBufferUTF16 : public TTextFileBufferRaw {
public:
    TTextFileBufferUTF16(int handle, bool big_endian = false)
        : TTextFileBufferRaw(handle), big_endian_(big_endian) {}
    bool TakeRun(UnitLine& out) override;

protected:
    int NextUnit() override;
    int LastUnitBytes() const override { return 2; }

private:
    bool big_endian_;
};

class TTextFileBufferUTF16BE : public TTextFileBufferUTF16 {
public:
    explicit TTextFileBufferUTF16BE(int handle) : TTextFileBufferUTF16(handle, true) {}
};

// Bytes of `code` converted by an attached converter.
class TTextFileBufferCC : public TTextFileBuffer {
public:
    static constexpr int kUnits = 4096;
    static constexpr int kRawBytes = 4096;

    TTextFileBufferCC(int handle, CharCodeConverter* converter, int code);
    int64_t Remaining() const override { return raw_size_; }
    bool TakeRun(UnitLine& out) override;
    void Reset() override;

protected:
    int NextUnit() override;
    int LastUnitBytes() const override { return 0; }

private:
    bool Refill();

    CharCodeConverter* converter_;
    int code_;
    uint8_t raw_[kRawBytes];
    int raw_size_ = 0;
    bool at_end_ = false;
    char16_t units_[kUnits];
    int unit_pos_ = 0;
    int unit_size_ = 0;
};

// UTF-16 units held in memory, not tied to a handle (the clipboard).
class TTextFileBufferMemory : public TTextFileBuffer {
public:
    // Room for `units`; Valid() is false when it cannot be made.
    explicit TTextFileBufferMemory(int units);
    ~TTextFileBufferMemory() override;
    bool Valid() const { return units_ != nullptr; }
    char16_t* Data() { return units_; }
    int Capacity() const { return capacity_; }
    // The number of units of Data() that hold text.
    void SetSize(int units);
    int64_t Remaining() const override { return 0; }
    bool TakeRun(UnitLine& out) override;

protected:
    int NextUnit() override { return pos_ < size_ ? units_[pos_++] : -1; }
    int LastUnitBytes() const override { return 0; }

private:
    char16_t* units_;
    int capacity_;
    int pos_ = 0;
    int size_ = 0;
};

// The number of leading bytes below 0x80.
size_t AsciiPrefixLength(const uint8_t* bytes, size_t n);
// Widens n bytes to UTF-16 units one for one.
void WidenBytes(char16_t* dst, const uint8_t* src, size_t n);

// True when `bytes` are well-formed UTF-8; a character cut off at the very
// end counts as well-formed when `cut_allowed`.
bool IsValidUtf8(const uint8_t* bytes, size_t n, bool cut_allowed);

// Buffered text output.
//
// TOFileBase: the buffer and the open/close/seek rules shared by the text
// output files. Open appends (and writes over a final Ctrl-Z, 0x1A), Create
// empties the file. TOFile takes UTF-16 text and writes it in its code: 0
// UTF-16LE (default), 1 ANSI (CP932), 1201 UTF-16BE, 65001 UTF-8, with CR
// before LF while the line-end flag is set. TOFileA writes bytes as given.
// TCharOFile collects the text in a __tnstrW instead of a file.
//
// Errors: a failed write of the buffer (disk full, I/O error) answers -1
// from the call that caused it (WriteText, PutChar, Flush, Close...); the
// text of that buffer is dropped from the count, and errno tells why. Close
// answers -1 when its flush or the close failed; the destructor closes too
// but cannot report, so callers that care call Close.
//
// Surrogate pairs: converting output never splits a pair, neither between
// two buffers nor between two calls (a high surrogate at the end of one call
// waits for the next unit).
//
// Ownership: the file owns its buffer and handle. Threads: one at a time.
#pragma once

#include <cstdint>

#include "foundation/file.h"

class TOFileBase : public OFile {
public:
    explicit TOFileBase(int buffer_bytes);
    ~TOFileBase() override;

    using OFile::Open;
    // Appends: opens (creating when missing) and moves to the end, back over
    // a last byte 0x1A; "CON" is the standard output, "CON" and "PRN" get no
    // seek. -1 on failure.
    int Open(const char16_t* path) override;
    // Opens emptying the file.
    int Create(const char16_t* path) override;
    int Close() override;
    int Rewind() override;
    int64_t SeekEnd() override;
    int64_t Seek(int64_t position) override;
    // The handle's position plus the bytes buffered.
    int64_t Tell() override;
    int Flush() override;

    unsigned Code() const { return code; }
    // Units buffered for the UTF-16 codes, bytes otherwise.
    int BufferedCount() const { return (code == 0 || code == 1201) && unit_ == 2 ? used_ / 2 : used_; }

protected:
    // Where the buffered bytes go; the file's handle here.
    virtual int WriteOut(const uint8_t* bytes, int n);
    // Writes the buffer out; on failure drops it and answers -1.
    int FlushBuffer();
    // Units and control characters still held back (a lone high surrogate).
    virtual int FlushPending() { return 0; }

    unsigned code = 0;
    uint8_t* buf_;
    int capacity_;
    int used_ = 0;
    int unit_ = 1;  // 2 for the UTF-16 file's unit count
};

class TOFile : public TOFileBase {
public:
    TOFile() : TOFileBase(8192) { unit_ = 2; }
    ~TOFile() override;

    // Flush, then use `code` (0, 1, 1201 or 65001).
    int SetCodePage(unsigned new_code);
    // Flush, then write the byte-order mark of the code; -1 for ANSI.
    int WriteBOM();
    // Buffers n units in the file's code; -1 for an unknown code or when a
    // flush or conversion failed.
    int WriteText(const char16_t* text, int n);
    int Write(const char16_t* text);
    int WriteLine(const char16_t* text);
    // Units below U+0020 go to PutCtrl, others through WriteText.
    int PutChar(char16_t ch);
    int PutCtrl(char16_t ch);
    // Flush, then write the bytes as they are.
    int WriteBytes(const void* bytes, int n);

protected:
    int FlushPending() override;

private:
    int Convert(const char16_t* text, int n);
    int WorstCaseBytes(int units) const;
    char16_t pending_high_ = 0;
};

class TOFileA : public TOFileBase {
public:
    TOFileA() : TOFileBase(4096) {}
    ~TOFileA() override;
    int Write(const char* bytes, int n);
    int WriteLine(const char* text);
    // CR before LF while the line-end flag is set.
    int PutChar(char byte);
};

// The base of the output files whose text goes to memory instead of a file
// (a string, the clipboard): no handle, no position. The named opens answer
// -1; Seek and SeekEnd do nothing and Tell answers 0. The code stays 0, so
// WriteOut receives UTF-16LE bytes.
class TMemoryOFile : public TOFile {
public:
    using TOFile::Open;
    using TOFile::Create;
    int Open(const char16_t*) override { return -1; }
    int Create(const char16_t*) override { return -1; }
    int Open(const char16_t*, bool) override { return -1; }
    int64_t SeekEnd() override { return 0; }
    int64_t Seek(int64_t) override { return 0; }
    int64_t Tell() override { return 0; }
};

// An output file whose target is a string: Flush appends the buffered units.
class TCharOFile : public TMemoryOFile {
public:
    TCharOFile() = default;
    ~TCharOFile() override;
    // Attach a target (Create empties it first); -1 for a null target.
    int Open(__tnstrW* target);
    int Create(__tnstrW* target);
    using TMemoryOFile::Open;
    using TMemoryOFile::Create;
    int Close() override;

protected:
    int WriteOut(const uint8_t* bytes, int n) override;

private:
    __tnstrW* target_ = nullptr;
};

// Appends UTF-16LE bytes as units to a string (shared by the in-memory
// output files).
void AppendUtf16Bytes(std::u16string& out, const uint8_t* bytes, int n);

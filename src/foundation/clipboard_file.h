// The clipboard as a text file: TCBIFile reads the clipboard's Unicode text
// line by line like a TIFile; TCBOFile collects what is written, like a
// TOFile, and puts it on the clipboard at Close. Both reach the clipboard
// through ClipboardAccess (clipboard.h). Neither has a position: Seek and
// SeekEnd do nothing and Tell answers 0; the named opens answer -1.
//
// Ownership: TCBIFile owns its in-memory buffer, TCBOFile its text block.
// Threads: one thread at a time.
#pragma once

#include <string>

#include "foundation/text_ifile.h"
#include "foundation/text_ofile.h"

class TCBIFile : public TIFile {
public:
    TCBIFile() = default;
    // Takes the clipboard's text; 0, or -1 when there is none.
    virtual int Open(void* owner);
    int Open(const char16_t*) override { return -1; }
    // Replaces the decoding buffer by an empty in-memory UTF-16 buffer of n
    // units; false when it cannot be made.
    bool SetBuffer(int n);
    int Close() override;
    int Rewind() override { return 0; }
    int64_t SeekEnd() override { return 0; }
    int64_t Seek(int64_t) override { return 0; }
    int64_t Tell() override { return 0; }

protected:
    TTextFileBufferMemory* memory_ = nullptr;  // the buffer, when it is one
};

class TCBOFile : public TMemoryOFile {
public:
    TCBOFile() = default;
    ~TCBOFile() override;
    // Attach; Create also empties the clipboard.
    virtual int Open(void* owner);
    virtual int Create(void* owner);
    using TMemoryOFile::Open;
    using TMemoryOFile::Create;
    // Flushes and puts the collected text on the clipboard; -1 when nothing
    // was attached or the clipboard refused it.
    int Close() override;
    // The text collected so far (flushed part).
    const std::u16string& Collected() const { return block_; }

protected:
    int WriteOut(const uint8_t* bytes, int n) override;

private:
    bool attached_ = false;
    void* owner_ = nullptr;
    std::u16string block_;
};

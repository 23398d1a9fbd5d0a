// TIFile: line-oriented text input. Open chooses the encoding, in this
// order: a byte-order mark (UTF-16LE, UTF-16BE, UTF-8), the caller's default
// code (1200, 1201, 20127, 65001), an attached character-code converter,
// then, when the default is 0: UTF-8 when the text is well-formed UTF-8
// with a non-ASCII character, ASCII (code 20127) when every byte is below
// 0x80, else the ANSI code page (CP932); or the code page the caller named. Lines end at LF, CR or CR LF; units 0 and 0x1A
// are skipped; a last line without an end is still a line.
//
// "Converting" files deliver UTF-16 units from their buffer; the others are
// read as raw byte lines (ReadRawLine, never cut inside a double-byte
// character) converted from their code page line by line.
//
// Ownership: the file owns its decoding buffer and its handle; a converter
// is the caller's. Threads: one thread at a time.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "foundation/file.h"
#include "foundation/text_file_buffer.h"

class TIFile : public IFile {
public:
    TIFile() = default;
    ~TIFile() override;

    // Opens read-only (unless already open) and chooses the encoding; -1
    // with the error flag when the file cannot be opened.
    int Open(const char16_t* path) override { return Open(path, 0); }
    int Open(const char16_t* path, unsigned default_code);
    int Close() override;
    // Back to the start, skipping the byte-order mark again; answers the
    // mark's value (0xFEFF, 0xFFFE, 0xBF or 0), -1 on failure.
    int Rewind() override;
    int64_t SeekEnd() override;
    int64_t Seek(int64_t position) override;
    int64_t Tell() override;

    // The next UTF-16 unit (or byte, for files that are not converting);
    // -1 at the end.
    virtual int GetChar();
    // One line without its end: its length in units, or -1 at the end of
    // the file with nothing read. The std::u16string form keeps its capacity
    // between calls; the view form copies nothing and stays valid until the
    // next read (for long loops).
    int ReadLine(__tnstrW& line);
    int ReadLine(std::u16string& line);
    int ReadLineView(std::u16string_view& line);
    // A raw byte line converted with the file's code page (files that are
    // not converting); the same answers.
    int ReadLineACP(std::u16string_view& line);
    // One line of raw bytes; its length, or -1 at the end.
    int ReadRawLine(std::string& bytes);
    // The next raw byte; a converting file is first switched for good to
    // reading bytes at its current position.
    int ReadByte();
    // Skips up to and including the next line end; -1 at the end.
    int SkipLine();

    // 0 UTF-16LE, 1 ANSI, 1201 UTF-16BE, 20127 ASCII, 65001 UTF-8, or the
    // converter's or caller's code page.
    unsigned Code() const { return code; }
    bool Converting() const { return converting; }
    uint16_t Bom() const { return bom; }
    // True when a read from the handle failed (the text then ended early).
    bool ReadFailed() const { return buffer && buffer->ReadFailed(); }

protected:
    // Reads a byte-order mark at the start and leaves the handle after it.
    int DetectBOM();
    void ChooseEncoding(unsigned default_code);
    enum { kSniffAscii, kSniffUtf8, kSniffOther };
    int SniffUtf8();
    void ReplaceBuffer(TTextFileBuffer* fresh);
    int ReadUnitLine();

    TTextFileBuffer* buffer = nullptr;
    unsigned code = 0;
    bool converting = false;
    uint16_t bom = 0;

private:
    UnitLine line_;
    std::string raw_scratch_;
};

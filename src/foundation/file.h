// File: the common base of the program's file classes, over one handle of
// the file I/O seam (Fio()). IFile / OFile: the bases of input and output
// files. BIFile / BOFile: raw byte files without buffering of their own.
// The text files (text_ifile.h, text_ofile.h) derive from IFile and OFile.
//
// Names are UTF-16 paths, kept by the object (a copy of the name last given
// to an open, shown in messages). Every open clears the error flag and sets
// it on failure (answering -1 with errno from the seam); opening an object
// that is already open succeeds without reopening.
//
// Threads: an object is used by one thread at a time.
#pragma once

#include <cstdint>

#include "foundation/strings.h"

class CharCodeConverter;

class File {
public:
    File() = default;
    virtual ~File();
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    virtual int Open(const char16_t* name) = 0;
    virtual int Create(const char16_t* name) = 0;
    // Closes the handle; the close result, or -1 when nothing was open.
    virtual int Close();
    virtual int Rewind();
    // Moves to the end; the new position or -1.
    virtual int64_t SeekEnd();
    // Moves to an absolute position; the new position or -1.
    virtual int64_t Seek(int64_t position);
    virtual int64_t Tell();

    bool IsOpen() const { return handle >= 0; }
    int Handle() const { return handle; }
    // Set when the last open failed.
    bool Error() const { return error; }
    // CR LF line ends for text files (set by construction and text opens).
    bool CrLf() const { return crlf; }
    void SetCrLf(bool value) { crlf = value; }
    const char16_t* FileName() const { return name.c_str(); }
    // An optional character-code converter for text input (not owned).
    CharCodeConverter* Converter() const { return converter; }
    void SetConverter(CharCodeConverter* value) { converter = value; }

protected:
    // Stores the name, clears the error flag, and opens with the seam's
    // flags unless already open; sets the error flag and answers -1 on
    // failure.
    int OpenHandle(const char16_t* path, unsigned flags);

    int handle = -1;
    bool error = false;
    bool crlf = true;
    __tnstrW name;
    CharCodeConverter* converter = nullptr;
};

class IFile : public File {
public:
    int Create(const char16_t*) override { return -1; }
};

class OFile : public File {
public:
    using File::Open;
    // Opens for reading and writing, creating the file when missing and
    // emptying it when `truncate`; 0 when already open.
    virtual int Open(const char16_t* path, bool truncate);
    // Writes out whatever the object buffers; 0 or -1.
    virtual int Flush() { return 0; }
};

class BIFile : public IFile {
public:
    ~BIFile() override;
    // Opens read-only; clears the line-end flag.
    int Open(const char16_t* path) override;
    // Reads up to n bytes: the count read, or -1 when nothing could be read
    // (end of file or error).
    int Read(void* buffer, int n);
};

class BOFile : public OFile {
public:
    ~BOFile() override;
    using OFile::Open;
    // Opens for writing at the start, creating the file, keeping its content.
    int Open(const char16_t* path) override;
    // The same, emptying the file.
    int Create(const char16_t* path) override;
    // 0 when all n bytes were written, else -1 (errno from the seam).
    int Write(const void* bytes, int n);
};

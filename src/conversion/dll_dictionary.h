// Dictionaries of the older format generations, read through the system's
// two access libraries for the converter: QarnAnsi through libqnapiw.so
// (generations 2 to 4, CP932 texts) and QarnUni through libqnapiu.so
// (generation 5, UTF-16 texts). Each binds its library at run time
// (TDllLoader: only the program's own folder is searched), opens the file
// read-only and walks every record in the dictionary's order, turning each
// into a headword and an entry with its objects: binary data (JLUFO), OLE
// objects (JLOle, from the library's parameters and image), file links and,
// through the legacy library, EPWING references. A sound object the QN
// calls cannot read is left out and counted (SkippedObjects) with a line in
// the conversion log. At most 16 objects are read per record.
//
// ReadNext tells the end of the walk (-1 with error 0) from a failure of
// the library (-1 with the library's error number, 5 when it names none),
// so that a conversion never ends silently short.
//
// Only programs that call EnableAccessLibraries bind the libraries: the
// native format (Qarn2) then falls back on them for an older file, and the
// file-type test names such files 18 or 19. Without it (the console tool)
// these types stay unavailable.
//
// Ownership: an object owns its library use and its handle. Threads: one
// at a time; the libraries' own state is unguarded (one conversion at a
// time).
#pragma once

#include <memory>
#include <string>

#include "conversion/format_dictionary.h"

// Turns the fallback of the native format and the file-type test on (the
// application's start-up) or off. The libraries are looked for in the
// program's own folder, or in `folder` when one is given (tests).
void EnableAccessLibraries(bool on, const std::string& folder = {});
bool AccessLibrariesEnabled();

// A reader of one access library; Ch is the text unit of its calls.
template <typename Ch>
class DllDictionaryT : public Dictionary {
public:
    ~DllDictionaryT() override;
    // Read modes only (1, 17); anything else is error 28. A missing
    // library is error 16.
    int Open(const char16_t* path, int mode) override;
    int ReadNext(__tnstrW& word, Japa& japa) override;
    int Close() override;
    int GetProgress() override;
    // Objects of a kind the QN calls cannot read, left out so far.
    int SkippedObjects() const { return skipped_; }
    // Log lines go to `owner`'s conversion log (a format that reads
    // through this one), else to this object's.
    void LogInto(Dictionary* owner) { log_owner_ = owner; }

    bool HasByteTexts() const override { return sizeof(Ch) == 1; }
    void SetCodeTables(const ItemCodeTables& tables) override { tables_ = tables; }
    const std::string* LastByteTexts() const override { return sizeof(Ch) == 1 ? raw_ : nullptr; }

protected:
    explicit DllDictionaryT(int format);

private:
    struct Library;
    bool ReadObjects(Japa& japa);

    std::unique_ptr<Library> lib_;
    void* handle_ = nullptr;
    int skipped_ = 0;
    Dictionary* log_owner_ = nullptr;
    ItemCodeTables tables_;
    std::string raw_[4];  // 8-bit libraries: the last entry's texts
};

class QarnAnsi : public DllDictionaryT<char> {
public:
    QarnAnsi() : DllDictionaryT(kFormatQarnAnsi) {}
};

class QarnUni : public DllDictionaryT<char16_t> {
public:
    QarnUni() : DllDictionaryT(kFormatQarnUni) {}
};

// Whether the file begins with the 256-byte header of generation 2 to 5
// (its size at offset 150, the version's high byte at 141), the headers
// the access libraries read.
bool HasOlderHeader(const char16_t* path);
// Whether a library of the kind (18 or 19) opens the file; false when the
// libraries are not enabled or not there.
bool OpensThroughAccessLibrary(const char16_t* path, int format);

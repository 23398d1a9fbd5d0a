// Dictionary: the base of the converter's format objects, one source or
// target of a conversion (a text file in one of the text formats, an XML
// file, a native dictionary through Qarn2). A conversion opens one object
// for reading and one for writing and moves entries between them with
// ReadNext and Write.
//
// Open modes (low two bits): 1 read, 2 create (an existing file is
// emptied), 3 append (opened or created, writing goes on at the end, over a
// last byte 0x1A). 17 is a read as well (the 0x10 bit asks nothing more of
// the text formats). Formats that cannot append treat 3 as 2.
//
// Error numbers kept by an object (GetErrorCode): 0 none, 1 the file could
// not be opened, 5 a write failed, 28 the format cannot do what was asked
// (read a write-only format, write a read-only one), 29 an entry too long for
// the format; a native dictionary keeps the engine's numbers. The end of the
// input is a failed read with error number 0.
//
// TUtyDicView: the questions a format object may ask its user (which word,
// which entry, create a dictionary...). Each object gets the process's view
// at construction; programs without a user install one that refuses.
//
// Ownership: the caller owns the object; the object owns its file and its
// conversion log. Threads: an object is used by one thread at a time.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "dictionary/dic_bytes.h"
#include "dictionary/encoded_body.h"
#include "dictionary/japa.h"
#include "foundation/strings.h"

class TCCTable;

// The code tables that decode a source's 8-bit texts, one per entry item:
// [0] headword, [1] pronunciation, [2] translation, [3] example. A null
// table leaves that item to the source's own code page.
struct ItemCodeTables {
    std::shared_ptr<const TCCTable> item[4];
};

class TOFile;

// What a target makes of an entry ahead of its write, on the thread that
// reads the source (Dictionary::PrepareEntry): the key text the headword is
// filed under, the key bytes of that text and, when it could, the record
// body encoded for that key.
struct PreparedEntry {
    __tnstrW text;
    std::string bytes;
    bool has_body = false;
    EncodedBody body;
};

inline constexpr int kDicModeRead = 1;
inline constexpr int kDicModeCreate = 2;
inline constexpr int kDicModeAppend = 3;
inline constexpr int kDicModeReadView = 17;
// Target flags beside an append (3) of the text formats (OtherDictionary::
// OpenOn): a real file (byte-order mark and code page when it is empty), the
// clipboard (its owner window), an edit control (its EditControlSeam) or a
// string (its __tnstrW).
inline constexpr int kDicTargetFile = 0x100;
inline constexpr int kDicTargetClipboard = 0x200;
inline constexpr int kDicTargetEdit = 0x400;
inline constexpr int kDicTargetString = 0x800;

// Converter format codes.
enum DicFormat : int {
    kFormatQarn = 0,
    kFormatKelm12 = 1,
    kFormatCsv = 4,
    kFormatExtText = 5,
    kFormatFeng = 6,
    kFormatUser = 8,
    kFormatQarnAnsi = 18,
    kFormatQarnUni = 19,
    kFormatTsv = 20,
    kFormatXml = 21,
    kFormatExtText2 = 25,
    kFormatAuto = 9999,
};

// Error numbers of the format objects: the engine's list (dic_bytes.h),
// under the names the converter uses for the four it adds meaning to.
enum : int {
    kDicErrNone = kDicOk,
    kDicErrNotFound = kDicErrNoFile1,
    kDicErrReadWrite = kDicErrRead,
    kDicErrUnsupported = kDicErrType,
};

class TUtyDicView {
public:
    virtual ~TUtyDicView() = default;
    // -1: no dictionary made, no choice made.
    virtual int CreateNewDictionary(const char16_t* path) = 0;
    virtual int MessageDialog(const char16_t* text, int style) = 0;
    virtual void ErrorMessage(const char16_t* text) = 0;
    virtual int SelectWord(const char16_t* word) = 0;
    virtual int SelectJapa(const char16_t* word, const Japa& stored, const Japa& incoming) = 0;
    virtual __tnstrW GetFLinkCPath() = 0;
};

// The view given to every new format object (null: none). Not owned.
void SetDefaultDicView(TUtyDicView* view);
TUtyDicView* DefaultDicView();

class Dictionary {
public:
    explicit Dictionary(int format);
    virtual ~Dictionary();
    Dictionary(const Dictionary&) = delete;
    Dictionary& operator=(const Dictionary&) = delete;

    int Format() const { return format_; }
    // Checks a file for a mode before it is opened: a read of a missing file
    // fails with error 1. 0 or -1.
    virtual int Prepare(const char16_t* path, int mode);
    // 0, or -1 with the error number kept.
    virtual int Open(const char16_t* path, int mode) = 0;
    // 0 when an entry was read into word and japa; nonzero at the end
    // (error number 0) or on failure (error number set).
    virtual int ReadNext(__tnstrW& word, Japa& japa) = 0;
    // 0, or -1 when the entry was refused or the write failed.
    virtual int Write(const char16_t* word, const Japa& japa);
    // A target that files entries under keys made from the headword may
    // make the key of `word` and the record of `japa` ahead: true with *out
    // made. Safe on any thread while the target is open and being written;
    // false (nothing made) for targets that make none.
    virtual bool PrepareEntry(const char16_t* /*word*/, Japa& /*japa*/, PreparedEntry* /*out*/) const {
        return false;
    }
    // Write, for an entry PrepareEntry made ahead (unchanged since).
    virtual int WritePrepared(const char16_t* word, const PreparedEntry& /*prepared*/, const Japa& japa) {
        return Write(word, japa);
    }
    virtual int Flush() { return 0; }
    // 0, or -1 when what was buffered could not be written.
    virtual int Close();
    // Reading position in percent (0 to 100).
    virtual int GetProgress() { return 0; }
    virtual int64_t FileSize() { return 0; }
    // True when reading touches nothing but the object's own file and
    // buffers, so that its reads may run on a thread of their own while
    // other objects are written (ReadAheadSource).
    virtual bool ReadsOnAnyThread() const { return false; }

    // Sources whose texts are 8-bit (the older generations read through
    // the legacy access library) decode them with the given tables from
    // the next entry on, and keep the raw texts of the last entry read
    // ([0] headword, [1] pronunciation, [2] translation, [3] example).
    virtual bool HasByteTexts() const { return false; }
    virtual void SetCodeTables(const ItemCodeTables&) {}
    virtual const std::string* LastByteTexts() const { return nullptr; }

    int GetErrorCode() const { return error_; }
    void SetErrorCode(int error) { error_ = error; }
    const __tnstrW& FileName() const { return path_; }

    // Entries added, changed and refused by writes; only objects that
    // merge into a dictionary keep them.
    virtual bool KeepsCounters() const { return false; }
    int NewCount() const { return new_count_; }
    int ModifiedCount() const { return modified_count_; }
    int RejectedCount() const { return rejected_count_; }
    // Entries a reader met damaged and did not hand on (a native source).
    int DefectedCount() const { return defected_count_; }

    // The conversion log: one line for every entry a write refused.
    bool OpenLog(const char16_t* path);
    void CloseLog();
    void LogLine(const char16_t* text);

    // Field flags of the writers: bit 0 headword, bit 1 translation, bit 2
    // example (all set by default); the higher bits are the converter's
    // option bits.
    uint32_t options = 7;
    // Text code of a text side: 0 the format's default, 1 UTF-8, 2 UTF-16,
    // 3 Shift_JIS.
    int text_code = 0;
    // Writers: code page (0 UTF-16LE, 1 ANSI, 1201 UTF-16BE, 65001 UTF-8)
    // and whether to start with a byte-order mark; readers ignore them.
    unsigned write_code = 65001;
    bool write_bom = false;
    TUtyDicView* view = nullptr;
    // Set by a writer's caller for each record (the frequency or count a
    // template may print) and for the output (its title).
    int record_value = 0;
    __tnstrW title;

protected:
    int Fail(int error) {
        error_ = error;
        return -1;
    }

    int format_;
    int error_ = 0;
    __tnstrW path_;
    int new_count_ = 0;
    int modified_count_ = 0;
    int rejected_count_ = 0;
    int defected_count_ = 0;
    std::unique_ptr<TOFile> log_;
};

// A new format object for the code, or null for a code without one.
Dictionary* CreateFormatDictionary(int format);

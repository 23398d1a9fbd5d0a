// Qarn2 (0): the native dictionary as a converter format object, over the
// engine seam of native_engine.h. Reading walks the dictionary in key order
// (entries that do not decode whole are passed over and counted by
// DefectedCount, and the walk then ends with error 31);
// writing merges each entry (the engine counts new, changed and refused
// entries, so KeepsCounters answers true). Mode 1 and 17 open read-only,
// mode 3 read-write (the file is created when missing), mode 2 is refused.
//
// Headwords are stored under the key text that the dictionary's language
// processor forms ("key TAB word"), the form its lookups search for; reading
// gives such a headword back as the word alone, so that a text converted in
// and out again is unchanged. A key text that the processor would not have
// formed (an explicit one from the source) is kept whole both ways.
//
// A file of an older generation (the engine answers 6 or 19) is read
// through the access libraries when the program enabled them
// (dll_dictionary.h): the legacy one first, then the Unicode one; the
// object then keeps the format code of the one that answered (18 or 19).
//
// Ownership: owns the open native file, or the reader of an older one.
// Threads: one at a time.
#pragma once

#include <memory>

#include "conversion/format_dictionary.h"
#include "conversion/native_engine.h"

class Qarn2 : public Dictionary {
public:
    Qarn2() : Dictionary(kFormatQarn) {}
    ~Qarn2() override;

    void SetLangProc(uint32_t id) { lang_id_ = id; }
    int Open(const char16_t* path, int mode) override;
    int ReadNext(__tnstrW& word, Japa& japa) override;
    int Write(const char16_t* word, const Japa& japa) override;
    bool PrepareEntry(const char16_t* word, Japa& japa, PreparedEntry* out) const override;
    int WritePrepared(const char16_t* word, const PreparedEntry& prepared, const Japa& japa) override;
    int Close() override;
    int GetProgress() override { return older_ ? older_->GetProgress() : Live() ? Live()->Progress() : 0; }
    int64_t FileSize() override { return Live() ? Live()->FileSize() : 0; }
    bool KeepsCounters() const override { return true; }
    bool HasByteTexts() const override { return older_ && older_->HasByteTexts(); }
    void SetCodeTables(const ItemCodeTables& tables) override {
        if (older_) older_->SetCodeTables(tables);
    }
    const std::string* LastByteTexts() const override { return older_ ? older_->LastByteTexts() : nullptr; }

    // Works on a dictionary someone else opened (mode 1 reading, 3
    // writing); the object is not owned and stays open after Close.
    int Attach(NativeDicFile* dic, int mode);

    // The open native dictionary, null while closed.
    NativeDicFile* Native() const { return file_ ? file_.get() : attached_; }

private:
    void TakeCounters();

    NativeDicFile* Live() const { return Native(); }

    std::unique_ptr<NativeDicFile> file_;
    std::unique_ptr<Dictionary> older_;  // an older file through an access library
    NativeDicFile* attached_ = nullptr;
    uint32_t lang_id_ = 0;
};

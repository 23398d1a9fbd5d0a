// Qarn2 (0): the native dictionary as a converter format object, over the
// engine seam of native_engine.h. Reading walks the dictionary in key order;
// writing merges each entry (the engine counts new, changed and refused
// entries, so KeepsCounters answers true). Mode 1 and 17 open read-only,
// mode 3 read-write (the file is created when missing), mode 2 is refused.
//
// Ownership: owns the open native file. Threads: one at a time.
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
    int Close() override;
    int GetProgress() override { return file_ ? file_->Progress() : 0; }
    int64_t FileSize() override { return file_ ? file_->FileSize() : 0; }
    bool KeepsCounters() const override { return true; }

    // The open native dictionary, null while closed.
    NativeDicFile* Native() const { return file_.get(); }

private:
    void TakeCounters();

    std::unique_ptr<NativeDicFile> file_;
    uint32_t lang_id_ = 0;
};

// The dictionary backup service. TDicBackup is what the main window and the
// word-list view see of it: dictionaries opened into a group are handed to
// it, the main window starts it at its first idle, asks for the interval of
// its timer and runs one backup each time the timer fires, and names the
// dictionary it reported as broken to the broken-dictionary dialog.
// TDicBackupImpl is the process-wide service.
//
// One backup takes the next dictionary handed over (each once per hand-over;
// read-only dictionaries and the temporary mirrors of text dictionaries are
// not taken), copies its file, and with its journal the state of the last
// finished change, into the backup folder; with the setting Backup\DicCheck
// it checks the copy (block links and data blocks) first. A sound copy is
// kept under the dictionary's name followed by ".yymmdd_hhmmss_bak" (the
// engine's backup names); a damaged one is thrown away, the dictionary is
// remembered as broken and the owner told (ShowBrokenDicNotice), so that a
// damaged state never pushes a good backup out. A dictionary whose header
// and size equal those of its newest backup is not copied again. At most
// kKeptBackups backups of a dictionary are kept; the oldest go first.
//
// Ownership: the service keeps file names, no dictionary references; the
// owner outlives the service. Threads: GUI thread only (the main window's
// timer); the live dictionary's file is only read, never locked.
#pragma once

#include <cstdint>
#include <ctime>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "foundation/strings.h"

class Qarn;

// The main form's side of the backup service.
class TDicBackupOwner {
public:
    virtual ~TDicBackupOwner() = default;
    // A damaged dictionary was found: the warning of the status row.
    virtual void ShowBrokenDicNotice() = 0;
};

class TDicBackup {
public:
    virtual ~TDicBackup() = default;
    // A dictionary newly opened into a group.
    virtual void AddDictionary(Qarn* dictionary) = 0;
    // The first idle of the main window: backups may run from now on.
    virtual void Start() = 0;
    // Milliseconds until the next backup should run; 0 when none is due.
    virtual uint32_t Interval() const = 0;
    // Runs one backup; true when a backup file was written.
    virtual bool RunBackup() = 0;
    // The dictionary last reported as broken (empty when none).
    virtual const __tnstrW& BrokenDicPath() const = 0;
};

class TDicBackupImpl : public TDicBackup {
public:
    static constexpr uint32_t kFirstDelayMs = 30000;
    static constexpr uint32_t kNextDelayMs = 2000;
    static constexpr int kKeptBackups = 5;

    // `folder` empty: the "Backup" folder in the profile's working folder.
    explicit TDicBackupImpl(TDicBackupOwner* owner, const char16_t* folder = nullptr);

    void AddDictionary(Qarn* dictionary) override;
    // A dictionary file by name (what AddDictionary hands on).
    void AddFile(const char16_t* path);
    void Start() override;
    uint32_t Interval() const override;
    bool RunBackup() override;
    const __tnstrW& BrokenDicPath() const override { return broken_; }

    const __tnstrW& folder() const { return folder_; }
    int pending() const { return static_cast<int>(pending_.size()); }
    // The clock of the backup names (tests set one).
    void set_clock(std::function<std::time_t()> clock) { clock_ = std::move(clock); }

private:
    // Copies the dictionary (and a journal beside it) to `copy`; false when
    // it cannot be read or written.
    bool CopyDictionary(const std::string& source, const std::string& copy);
    // Opens the copy once for writing when a journal came with it, which
    // rolls it back to its last finished change; then checks it when the
    // setting asks. True when the copy can be kept.
    bool CopyIsSound(const std::string& copy, bool had_journal);
    // The backups of the file named `base`, oldest first (the names sort by
    // their time stamps).
    std::vector<std::string> BackupsOf(const std::string& base) const;
    // True when the newest backup has the same size and header.
    bool SameAsNewestBackup(const std::string& source, const std::string& base) const;
    // Removes all but the kKeptBackups newest backups.
    void Prune(const std::string& base);

    TDicBackupOwner* owner_;
    __tnstrW folder_;
    std::deque<std::u16string> pending_;
    __tnstrW broken_;
    bool started_ = false;
    bool first_done_ = false;
    std::function<std::time_t()> clock_;
};

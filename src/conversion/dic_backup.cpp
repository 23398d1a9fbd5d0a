/*
 * Works through a queue of dictionary file names, one written backup per RunBackup call. A name is
 * taken off the queue, skipped when its file is gone or matches the newest backup, and otherwise
 * copied to a ".tmp" name, checked, and renamed to its final name. Old backups are pruned only
 * after that rename. Nothing is written until Start has been called and the timer that uses
 * Interval fires, as long as the caller follows Interval.
 */
#include "conversion/dic_backup.h"

#include <memory>

#include "conversion/file_replacement.h"
#include "conversion/native_engine_qarn.h"
#include "dictionary/index_data.h"
#include "dictionary/qarn.h"
#include "dictionary/rollback_journal.h"
#include "foundation/file_io.h"
#include "foundation/folders.h"
#include "foundation/path_utils.h"
#include "foundation/string_list.h"
#include "settings/qn_profile.h"

namespace {

// ".yymmdd_hhmmss_bak"
constexpr size_t kStampLength = 18;

// The first bytes of a file (up to `n`), empty when it cannot be read.
std::string Head(const std::string& path, size_t n) {
    std::string bytes(n, '\0');
    int fd = Fio().Open(path, kFioRead);
    if (fd < 0) return std::string();
    size_t got = 0;
    // One read may deliver less than was asked for, so it repeats until `n` bytes, the end of the
    // file or an error; a shorter file gives a shorter string.
    while (got < n) {
        ssize_t r = Fio().Read(fd, &bytes[got], n - got);
        if (r <= 0) break;
        got += static_cast<size_t>(r);
    }
    Fio().Close(fd);
    bytes.resize(got);
    return bytes;
}

int64_t SizeOf(const std::string& path) {
    FileStatInfo info;
    return Fio().StatPath(path, &info) == 0 ? info.size : -1;
}

// A copy may have a journal beside it, so both names are cleared; the results are ignored because
// either may not exist.
void RemoveWithJournal(const std::string& path) {
    Fio().Remove(path);
    Fio().Remove(RollbackJournal::JournalPath(path));
}

// Overrides nothing: the checks run with the base class's hooks, and only their return values are
// used.
class QuietHooks : public DicCheckHooks {};

}  // namespace

TDicBackupImpl::TDicBackupImpl(TDicBackupOwner* owner, const char16_t* folder)
    : owner_(owner), clock_([] { return std::time(nullptr); }) {
    if (folder && folder[0]) {
        folder_ = folder;
        // The folder always ends in a slash, because backup paths are made by plain concatenation:
        // "/data/bak" becomes "/data/bak/".
        if (folder_.c_str()[folder_.Length() - 1] != u'/') folder_ = folder_ + u"/";
    } else {
        folder_ = AppProfile().GetWorkingPath(true) + u"Backup/";
    }
}

void TDicBackupImpl::AddDictionary(Qarn* dictionary) {
    // A read-only dictionary does not change: there is nothing to keep.
    if (!dictionary || dictionary->open_mode() == QarnBase::kReadOnly) return;
    AddFile(dictionary->GetFileName());
}

void TDicBackupImpl::AddFile(const char16_t* path) {
    if (!path || !path[0]) return;
    // The native mirrors of text dictionaries are made again from the text.
    __tnstrW temp = GetTempFolder();
    if (!temp.IsEmpty() && __tnstrW(path).view().substr(0, temp.Length()) == temp.view()) return;
    std::u16string name(path);
    // Exact comparison with the names still waiting; a name already taken off the queue can be
    // added again.
    for (const std::u16string& p : pending_)
        if (p == name) return;
    pending_.push_back(std::move(name));
}

void TDicBackupImpl::Start() { started_ = true; }

// 0 before Start or with an empty queue; otherwise 30000 ms until RunBackup has been called once,
// and 2000 ms from then on.
uint32_t TDicBackupImpl::Interval() const {
    if (!started_ || pending_.empty()) return 0;
    return first_done_ ? kNextDelayMs : kFirstDelayMs;
}

// False means either that the queue ran out without a copy being needed or that a step failed.
// After a failure the remaining names stay queued for the next call.
bool TDicBackupImpl::RunBackup() {
    first_done_ = true;
    InstallQarnNativeEngine();
    std::string folder = PathToNative(folder_.c_str());
    while (!pending_.empty()) {
        std::u16string path = pending_.front();
        // Removed before the work begins, so a dictionary whose backup fails is not tried again
        // until it is handed over anew.
        pending_.pop_front();
        std::string source = PathToNative(path.c_str());
        if (!FileExists(path.c_str())) continue;
        const char16_t* name = GetFileNamePtr(path.c_str());
        std::string base = PathToNative(name ? name : path.c_str());
        if (SameAsNewestBackup(source, base)) continue;
        if (!ForceDirectories(folder_.c_str())) return false;
        std::string target = DicBackupName(source, folder, clock_());
        // The ".tmp" ending keeps an unfinished copy out of BackupsOf, which wants names that end
        // in "_bak"; it can neither count as the newest backup nor push an old one out.
        std::string copy = target + ".tmp";
        bool had_journal = FileExists(PathFromNative(RollbackJournal::JournalPath(source).c_str()).c_str());
        if (!CopyDictionary(source, copy)) {
            RemoveWithJournal(copy);
            return false;
        }
        if (!CopyIsSound(copy, had_journal)) {
            RemoveWithJournal(copy);
            broken_ = path.c_str();
            // The path is stored before the owner is told, so BrokenDicPath already answers during
            // the notice.
            if (owner_) owner_->ShowBrokenDicNotice();
            return false;
        }
        if (Fio().Rename(copy, target) != 0) {
            RemoveWithJournal(copy);
            return false;
        }
        Prune(base);
        return true;
    }
    return false;
}

bool TDicBackupImpl::CopyDictionary(const std::string& source, const std::string& copy) {
    // The journal first: with it the copy goes back to the last finished
    // change, whatever the live file holds of the change in progress.
    std::string journal = RollbackJournal::JournalPath(source);
    if (FileExists(PathFromNative(journal.c_str()).c_str()) &&
        !CopyFileBytes(journal, RollbackJournal::JournalPath(copy)))
        return false;
    return CopyFileBytes(source, copy);
}

bool TDicBackupImpl::CopyIsSound(const std::string& copy, bool had_journal) {
    bool check = AppProfile().GetDicCheck();
    // With neither a journal to roll back nor the check switched on, the copy is accepted without
    // being opened.
    if (!had_journal && !check) return true;
    __tnstrW path = PathFromNative(copy.c_str());
    int error = 0;
    std::unique_ptr<NativeDicFile> dic(OpenNativeDic(path.c_str(), had_journal ? 3 : 1, 0, &error));
    if (!dic) return false;
    bool sound = true;
    if (check) {
        QuietHooks quiet;
        int links = DicCheckLinks(dic.get(), &quiet, false);
        int blocks = DicCheckBlocks(dic.get(), &quiet);
        sound = links >= 0 && blocks >= 0;
    }
    // A failed Close rejects the copy as well, since rolling back the journal writes to it.
    if (dic->Close() != 0) sound = false;
    return sound;
}

std::vector<std::string> TDicBackupImpl::BackupsOf(const std::string& base) const {
    tnstrW_vec names;
    ListFolderFiles(names, folder_.c_str(), nullptr);
    std::string folder = PathToNative(folder_.c_str());
    std::vector<std::string> out;
    for (int i = 0; i < names.Count(); ++i) {
        std::string n = PathToNative(names[i]->c_str());
        // For base "my.dic" (6 characters) a backup name has 6 + 18 = 24 characters, with a dot at
        // index 6. The exact length keeps out the backups of dictionaries whose names merely begin
        // the same way.
        if (n.size() == base.size() + kStampLength && n.compare(0, base.size(), base) == 0 && n[base.size()] == '.' &&
            n.compare(n.size() - 4, 4, "_bak") == 0)
            out.push_back(folder + n);
    }
    // The order is the one ListFolderFiles delivers; SameAsNewestBackup and Prune both take the
    // last entry as the newest.
    return out;
}

bool TDicBackupImpl::SameAsNewestBackup(const std::string& source, const std::string& base) const {
    std::vector<std::string> backups = BackupsOf(base);
    if (backups.empty()) return false;
    const std::string& newest = backups.back();
    // Compares sizes and at most the first 1024 bytes, not the whole files.
    return SizeOf(newest) == SizeOf(source) && Head(newest, 1024) == Head(source, 1024);
}

void TDicBackupImpl::Prune(const std::string& base) {
    std::vector<std::string> backups = BackupsOf(base);
    // The addition on the left avoids an unsigned subtraction that would wrap with fewer than five
    // backups: with 7, indexes 0 and 1 are removed; with 3, none.
    for (size_t i = 0; i + kKeptBackups < backups.size(); ++i) Fio().Remove(backups[i]);
}

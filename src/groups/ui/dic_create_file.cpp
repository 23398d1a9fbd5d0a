#include "groups/ui/dic_create_file.h"

#include "conversion/file_replacement.h"
#include "dictionary/dic_bytes.h"
#include "dictionary/qarn.h"
#include "dictionary/rollback_journal.h"
#include "foundation/file_io.h"
#include "foundation/path_utils.h"
#include "foundation/strings.h"

int CreateDictionaryFileWhole(const char16_t* path, const char16_t* title, uint8_t type_flags, int32_t lang_id) {
    if (!path || !*path) return kDicErrBadName;
    // A dictionary the program holds (also one closed for a while, which
    // holds no lock on its file) is not replaced under its users.
    if (Qarn* open = FindQarn(path)) {
        open->Release();
        return kDicErrSharing;
    }
    FileReplacement replacement;
    int rc = replacement.Prepare(PathToNative(path), true);
    if (rc != 0) return rc;
    if (replacement.in_place()) return kDicErrNotDictionary;  // a device or a FIFO is no dictionary
    const std::string scratch = replacement.write_path();
    const std::u16string scratch16 = Utf8ToU16(scratch);
    {
        QarnBase fresh;
        // Every commit reaches the disk before the rename can make it the
        // target.
        fresh.SetDurableCommits(true);
        if (fresh.Create(scratch16.c_str(), title ? title : u"", 0, type_flags, lang_id) != 0) return fresh.error();
        bool flushed = fresh.Flush();
        fresh.Close();
        if (!flushed || fresh.CloseFailed()) return fresh.error() ? fresh.error() : kDicErrWrite;
    }
    FileStatInfo info;
    if (Fio().StatPath(RollbackJournal::JournalPath(scratch), &info) == 0) return kDicErrWrite;
    // Held across the rename: once it names the target, no opener can roll
    // the old file's journal into the new file before that journal is gone.
    int hold = Fio().Open(scratch, kFioRead, 0);
    if (hold < 0 || Fio().Lock(hold, true, false) != 0) {
        if (hold >= 0) Fio().Close(hold);
        return kDicErrSharing;
    }
    rc = replacement.Commit();
    if (rc == 0) {
        const std::string journal = RollbackJournal::JournalPath(replacement.target());
        if (Fio().StatPath(journal, &info) == 0 && Fio().Remove(journal) != 0) rc = kDicErrWrite;
    }
    Fio().Close(hold);
    return rc;
}

/*
 * Keeps history lines in a text file that is appended to in place or replaced whole by a rename.
 * THistoryFile reads the lines and hands out append and rewrite streams; THistoryRewrite fills a
 * scratch file and puts it over the target at Commit. Import and _DeleteWords both go through
 * OpenRewrite, WriteLine and CloseRewrite, with the recursive lock held from the first to the
 * last. CheckCode compares the name, code and time last seen to decide whether to try a
 * conversion. The free functions build and split lines, complete a cut-off last line and delete
 * abandoned scratch files.
 */
#include "history/history_file.h"

#include <errno.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "foundation/debug_monitor.h"
#include "foundation/file_io.h"
#include "foundation/logs.h"
#include "foundation/path_utils.h"
#include "foundation/text_ifile.h"
#include "foundation/time_format.h"
#include "foundation/time_utils.h"
#include "settings/qn_profile.h"

namespace {

void SleepRetry() { std::this_thread::sleep_for(std::chrono::milliseconds(50)); }

// The code TOFile writes for a Common\TextFileCode value.
unsigned OutputCode(int setting) {
    // 0, 1201 and 65001 pass through unchanged; any other setting becomes 1, so 932 gives 1.
    if (setting == 0 || setting == 1201 || setting == 65001) return static_cast<unsigned>(setting);
    return 1;
}

// Whether a file read in `file_code` is already in the configured code.
bool SameCode(unsigned file_code, int setting) {
    unsigned want = OutputCode(setting);
    if (file_code == want) return true;
    return file_code == 20127 && (want == 65001 || want == 1);  // plain ASCII reads alike
}

// Copies a file's bytes to `to` through a replacement of its own.
bool CopyFileAtomically(const std::string& from, const std::string& to) {
    int in = Fio().Open(from, kFioRead | kFioRegularOnly, 0);
    // A missing source counts as success: the first save of a history has nothing to back up and
    // must not fail for that.
    if (in < 0) return errno == ENOENT;
    FileReplacement copy;
    bool ok = copy.Prepare(to, false) == 0;
    int out = ok ? Fio().Open(copy.write_path(), kFioWrite | kFioTruncate, 0) : -1;
    ok = out >= 0;
    char buffer[65536];
    while (ok) {
        ssize_t n = Fio().Read(in, buffer, sizeof buffer);
        if (n < 0) ok = false;
        // End of file (0) leaves the loop with ok still true; only a negative count marks the copy
        // as failed.
        if (n <= 0) break;
        ok = WriteFull(out, buffer, static_cast<size_t>(n)) == 0;
    }
    // A failing close also fails the copy, because a write error may be reported only at that
    // point.
    if (out >= 0 && Fio().Close(out) != 0) ok = false;
    Fio().Close(in);
    if (ok) ok = copy.Commit() == 0;
    else copy.Abandon();
    return ok;
}

}  // namespace

int HistoryTextCode() { return AppProfile().GetTextFileCode(); }
bool HistoryTextBOM() { return AppProfile().GetTextFileBOM() != 0; }

void PrepareHistoryFile(TOFile& out) {
    out.SetCodePage(OutputCode(HistoryTextCode()));
    // The BOM is written only at position 0, so appending to a file with content never puts one in
    // the middle.
    if (out.Tell() == 0 && HistoryTextBOM()) out.WriteBOM();
}

int64_t HistoryFileTime(const char16_t* path) { return GetFileLastWriteTime(path); }

// --- THistoryRewrite ---------------------------------------------------------

THistoryRewrite::~THistoryRewrite() { Abandon(); }

bool THistoryRewrite::Begin(const char16_t* path) {
    target_ = path;
    if (replacement_.Prepare(target_.ToUtf8(), false) != 0) return false;
    __tnstrW scratch(replacement_.write_path().c_str(), true);
    if (file_.Create(scratch.c_str()) != 0) {
        replacement_.Abandon();
        return false;
    }
    begun_ = true;
    file_.SetCodePage(OutputCode(HistoryTextCode()));
    // A BOM that cannot be written ends the rewrite, except in code 1, where the failure is
    // ignored and the file goes on without one.
    if (HistoryTextBOM() && file_.WriteBOM() != 0 && file_.Code() != 1) {
        Abandon();
        return false;
    }
    return true;
}

// The order matters: the scratch file is closed first so that late write errors show, then the old
// file is copied to ".bak" if wanted, and only then does the rename replace it. A failure in the
// first two steps abandons the scratch file and leaves the target as it was.
bool THistoryRewrite::Commit(bool keep_backup) {
    if (!begun_) return false;
    // Cleared before the close, so that the Abandon run by the destructor does not close the file
    // a second time.
    begun_ = false;
    if (file_.Close() != 0) {
        replacement_.Abandon();
        return false;
    }
    std::string target = target_.ToUtf8();
    if (keep_backup && !CopyFileAtomically(target, target + ".bak")) {
        DbgPrintf("DeleteFile failed: %s", target.c_str());
        replacement_.Abandon();
        return false;
    }
    if (replacement_.Commit() != 0) {
        DbgPrintf("MoveFile failed %s->%s", replacement_.write_path().c_str(), target.c_str());
        return false;
    }
    return true;
}

void THistoryRewrite::Abandon() {
    if (begun_) file_.Close();
    begun_ = false;
    replacement_.Abandon();
}

// --- THistoryFile ------------------------------------------------------------

THistoryFile::THistoryFile(const char16_t* name) : name_(name) {}

THistoryFile::~THistoryFile() = default;

void THistoryFile::SetFileName(const char16_t* name) {
    std::lock_guard<std::recursive_mutex> hold(lock_);
    name_ = name;
    // The new name may have leftovers of its own, so the next open scans for them again.
    cleaned_ = false;
}

__tnstrW THistoryFile::GetFileName() {
    std::lock_guard<std::recursive_mutex> hold(lock_);
    // A bare name is resolved on every call, while a name with a folder part is used as it stands.
    if (!HasFolderPart(name_.c_str())) return AppProfile().FindSettingFile(name_.c_str(), true);
    return name_;
}

// The callers read the result as a length: positive for text, 0 for an empty line, negative when
// no more can be read. Negative covers both the end and an error, so code that rewrites the file
// must also ask ReadFailed.
int THistoryFile::ReadLine(TIFile& in, std::u16string& line) { return in.ReadLine(line); }

int THistoryFile::WriteLine(TOFile& out, const char16_t* text) { return out.WriteLine(text) < 0 ? -1 : 0; }

// Runs once per name, and before OpenRewrite begins its own scratch file, which the scan would
// otherwise match and delete.
void THistoryFile::CleanLeftovers() {
    std::lock_guard<std::recursive_mutex> hold(lock_);
    if (cleaned_) return;
    cleaned_ = true;
    RemoveLeftoverRewrites(GetFileName().c_str());
}

// The caller owns the returned stream. Unlike OpenRewrite, this does not keep the lock, and it
// sets neither code page nor BOM; PrepareHistoryFile does that.
TOFile* THistoryFile::OpenAppend() {
    CleanLeftovers();
    auto* out = new TOFile;
    if (out->Open(GetFileName().c_str()) != 0) {
        delete out;
        return nullptr;
    }
    return out;
}

// `retries` counts the attempts after the first: 3 means up to four creates with 50 ms between
// them, about 150 ms of waiting. The caller owns the result, null when every attempt failed.
TOFile* THistoryFile::CreateRetry(const char16_t* path, int retries) {
    auto* out = new TOFile;
    for (int attempt = 0;; ++attempt) {
        if (out->Create(path) == 0) break;
        if (attempt >= retries) {
            delete out;
            return nullptr;
        }
        SleepRetry();
    }
    out->SetCodePage(OutputCode(HistoryTextCode()));
    if (HistoryTextBOM()) out->WriteBOM();
    return out;
}

THistoryRewrite* THistoryFile::OpenRewrite() {
    // On success the lock stays held after the return and CloseRewrite releases it, so each
    // non-null result must be passed there exactly once, on the same thread. A null result has
    // already released it.
    lock_.lock();
    CleanLeftovers();
    auto* rewrite = new THistoryRewrite;
    if (!rewrite->Begin(GetFileName().c_str())) {
        delete rewrite;
        lock_.unlock();
        return nullptr;
    }
    seen_code_ = HistoryTextCode();
    return rewrite;
}

bool THistoryFile::CloseRewrite(THistoryRewrite* rewrite, bool commit) {
    // Null comes from a failed OpenRewrite, which holds no lock, so nothing is unlocked here.
    if (!rewrite) return false;
    // The ".bak" copy is made only when DirectSave is 0; the default of 1 skips it.
    bool keep_backup = AppProfile().ReadInteger(u"History", u"DirectSave", 1) == 0;
    bool ok = commit && rewrite->Commit(keep_backup);
    delete rewrite;
    // Taken after the rename, so that CheckCode does not mistake this object's own write for an
    // outside change.
    seen_time_ = HistoryFileTime(GetFileName().c_str());
    lock_.unlock();
    return ok;
}

bool THistoryFile::Delete() {
    std::lock_guard<std::recursive_mutex> hold(lock_);
    return Fio().Remove(GetFileName().ToUtf8()) == 0;
}

int THistoryFile::CountLines() {
    std::lock_guard<std::recursive_mutex> hold(lock_);
    TIFile in;
    if (in.Open(GetFileName().c_str()) != 0) return 0;
    int count = 0;
    std::u16string line;
    for (int n; (n = ReadLine(in, line)) >= 0;)
        if (n > 0) ++count;
    return count;
}

bool THistoryFile::ReadAllLines(tnstrW_vec& list, std::map<std::u16string, int>* index_map,
                                std::vector<int>* duplicates) {
    std::lock_guard<std::recursive_mutex> hold(lock_);
    TIFile in;
    if (in.Open(GetFileName().c_str()) != 0) return false;
    std::u16string line;
    for (int n; (n = ReadLine(in, line)) >= 0;) {
        if (n == 0) continue;
        // The map keeps the latest position of each line, and the position it replaces goes into
        // duplicates. With an empty list, the lines a, b, a give duplicates {0} and a map of a to
        // 2 and b to 1.
        if (duplicates && index_map) {
            auto it = index_map->find(line);
            if (it != index_map->end()) duplicates->push_back(it->second);
            (*index_map)[line] = list.Count();
        }
        list.Add(line.c_str());
    }
    return true;
}

// Writes the source's lines first and the existing history after them. With convert_only the
// source alone is rewritten in the configured code, which suits only a source that is the history
// itself, as in CheckCode; false then also means that no conversion was needed.
bool THistoryFile::Import(const char16_t* source, bool convert_only) {
    std::lock_guard<std::recursive_mutex> hold(lock_);
    if (!source || !*source) return false;
    TIFile in;
    if (in.Open(source) != 0) return false;
    if (convert_only && SameCode(in.Code(), HistoryTextCode())) return false;
    THistoryRewrite* rewrite = OpenRewrite();
    if (!rewrite) return false;
    bool ok = true;
    std::u16string line;
    while (ok && ReadLine(in, line) >= 0) ok = WriteLine(rewrite->file(), line.c_str()) == 0;
    // Without this test a read error would look like the end of the source, and the shortened text
    // would replace the history.
    ok = ok && !in.ReadFailed();
    in.Close();
    if (ok && !convert_only) {
        // A missing history adds nothing; one that cannot be read stops the
        // import, which would otherwise replace it by the source alone.
        TIFile old;
        if (old.Open(GetFileName().c_str()) == 0) {
            while (ok && ReadLine(old, line) >= 0) ok = WriteLine(rewrite->file(), line.c_str()) == 0;
            ok = ok && !old.ReadFailed();
        } else {
            ok = !FileExists(GetFileName().c_str());
        }
    }
    return CloseRewrite(rewrite, ok);
}

int THistoryFile::DeleteWords(DeleteWordCallback callback, DELETEWORDPARAM* param) {
    std::lock_guard<std::recursive_mutex> hold(lock_);
    return _DeleteWords(callback, param);
}

void THistoryFile::CheckCode() {
    __tnstrW path = GetFileName();
    int code = HistoryTextCode();
    int64_t time = HistoryFileTime(path.c_str());
    if (CompareUnitsW(path.c_str(), seen_name_.c_str()) == 0 && code == seen_code_ && time == seen_time_) return;
    Import(path.c_str(), true);
    seen_name_ = path;
    seen_code_ = code;
    // Read again because a conversion replaces the file and changes its time; the old value would
    // trigger another check on the next call.
    seen_time_ = HistoryFileTime(path.c_str());
}

// The callback returns 0 to keep a line, a positive value to drop it, and a negative value to drop
// it and keep the rest unasked. For lines a, b, c, d with answers 0, 1, -1, the file keeps a and d
// and the result is 2. The result is the number of lines kept, or -1 on failure. It takes no lock
// itself; DeleteWords does.
int THistoryFile::_DeleteWords(DeleteWordCallback callback, DELETEWORDPARAM* param) {
    __tnstrW path = GetFileName();
    TIFile in;
    if (in.Open(path.c_str()) != 0) {
        DbgPrintf("open failed - _DeleteWords");
        return -1;
    }
    int length = 0;
    if (param) {
        FileStatInfo info;
        param->size = Fio().Stat(in.Handle(), &info) == 0 ? info.size : 0;
        // The callback sees the current line's length through this pointer to a local variable, so
        // it is reset to null after the loop.
        param->line_length = &length;
    }
    std::vector<__tnstrW> kept;
    bool changed = false;
    bool asking = callback != nullptr;
    std::u16string line;
    while ((length = ReadLine(in, line)) >= 0) {
        if (length == 0) continue;  // empty lines go with any rewrite
        int answer = asking ? callback(line.c_str(), param) : 0;
        if (answer == 0) {
            kept.emplace_back(line.c_str());
            continue;
        }
        changed = true;
        if (answer < 0) asking = false;
    }
    if (param) param->line_length = nullptr;
    // Rewriting from a partial read would lose the lines that were not reached, so the file is
    // left alone.
    if (in.ReadFailed()) {
        DbgPrintf("read failed");
        ShowAssertionFailure(u"%hs:%hs:%d", "histfile", "THistoryFile::_DeleteWords", __LINE__);
        return -1;
    }
    in.Close();
    // With nothing dropped the file is not rewritten, and its empty lines stay.
    if (!changed) return static_cast<int>(kept.size());
    THistoryRewrite* rewrite = nullptr;
    // Up to six attempts with a 50 ms pause before each but the first, about 250 ms in all.
    for (int attempt = 0; attempt <= 5 && !rewrite; ++attempt) {
        if (attempt) SleepRetry();
        rewrite = OpenRewrite();
    }
    if (!rewrite) {
        DbgPrintf("tof failed!! Some changes have not been taken");
        return -1;
    }
    bool ok = true;
    for (const __tnstrW& k : kept) {
        if (WriteLine(rewrite->file(), k.c_str()) != 0) {
            DbgPrintf("WriteLine failed");
            ok = false;
            break;
        }
    }
    if (!CloseRewrite(rewrite, ok)) return -1;
    // last_kept changes only after a successful rewrite that kept at least one line; otherwise the
    // caller's value stands.
    if (param && !kept.empty()) param->last_kept = kept.back();
    seen_code_ = HistoryTextCode();
    return static_cast<int>(kept.size());
}

// --- Line functions ----------------------------------------------------------

__tnstrW GetHistoryWord(const char16_t* line) {
    if (!line) return __tnstrW();
    const char16_t* tab = line;
    while (*tab && *tab != u'\t') ++tab;
    __tnstrW word;
    word.tnstrAssign(line, static_cast<size_t>(tab - line));
    return word;
}

__tnstrW MakeHistoryLine(const char16_t* word, const char16_t* source) {
    std::u16string line = word ? word : u"";
    line += u'\t';
    int64_t now = GetUnixTime64(nullptr);
    line += FormatTimeStamp(now).c_str();
    // Without a source the line ends after the time, with no trailing TAB.
    if (source && *source) {
        line += u'\t';
        line += source;
    }
    return __tnstrW(line.c_str());
}

// Empty pieces between separators are kept, so field positions hold: "a TAB TAB b" gives "a", ""
// and "b". One separator at the very end adds no piece, so "a TAB" gives just "a". Null or empty
// text adds nothing.
void SplitString(tnstrW_vec& list, const char16_t* text, const char16_t* separators) {
    if (!text || !*text) return;
    const char16_t* start = text;
    for (const char16_t* p = text;; ++p) {
        bool end = *p == 0;
        bool cut = !end && std::u16string_view(separators).find(*p) != std::u16string_view::npos;
        if (!end && !cut) continue;
        if (end && p == start && p != text) break;  // a separator at the very end
        __tnstrW piece;
        piece.tnstrAssign(start, static_cast<size_t>(p - start));
        list.Add(piece.c_str());
        if (end) break;
        start = p + 1;
    }
}

// An output whose field is absent is left untouched, so callers must set defaults first. A time
// that parses as negative becomes 0.
void ParseHistoryLine(const char16_t* line, __tnstrW* word, __tnstrW* source, int64_t* time) {
    tnstrW_vec pieces;
    SplitString(pieces, line, u"\t");
    if (pieces.Count() > 0 && word) *word = pieces.Text(0);
    if (pieces.Count() > 1 && time) {
        int64_t t = ParseTimeStamp(pieces.Text(1));
        *time = t < 0 ? 0 : t;
    }
    if (pieces.Count() > 2 && source) *source = pieces.Text(2);
}

// A null `to` removes `from` instead of renaming it. Up to 20 attempts with 50 ms after each
// failure take about a second; a missing file ends them at once, since waiting would not help.
bool MoveFileRetry(const char16_t* from, const char16_t* to) {
    std::string source = __tnstrW(from).ToUtf8();
    std::string target = to ? __tnstrW(to).ToUtf8() : std::string();
    for (int attempt = 0; attempt < 20; ++attempt) {
        int r = to ? Fio().Rename(source, target) : Fio().Remove(source);
        if (r == 0) return true;
        DbgPrintf("MoveFileRetry err: %d", errno);
        if (errno == ENOENT) return false;
        SleepRetry();
    }
    return false;
}

// Makes the file end in a line break, so that the next appended line does not join a cut-off one.
// A missing file counts as success.
bool MendTornLastLine(const char16_t* path, int code) {
    std::string name = __tnstrW(path).ToUtf8();
    int fd = Fio().Open(name, kFioRead | kFioWrite | kFioRegularOnly, 0);
    if (fd < 0) return errno == ENOENT;
    FileStatInfo info;
    bool ok = Fio().Stat(fd, &info) == 0;
    int64_t size = info.size;
    uint8_t head[3] = {};
    uint8_t tail[2] = {};
    if (ok && size > 0) ok = PReadFull(fd, head, static_cast<size_t>(std::min<int64_t>(size, 3)), 0) == 0;
    unsigned file_code = OutputCode(code);
    int64_t bom = 0;
    // A BOM in the file overrides the configured code, because the line break added below must
    // match the bytes already there.
    if (size >= 2 && head[0] == 0xFF && head[1] == 0xFE) file_code = 0, bom = 2;
    else if (size >= 2 && head[0] == 0xFE && head[1] == 0xFF) file_code = 1201, bom = 2;
    else if (size >= 3 && head[0] == 0xEF && head[1] == 0xBB && head[2] == 0xBF) file_code = 65001, bom = 3;
    bool wide = file_code == 0 || file_code == 1201;
    // A 7-byte file with a 2-byte BOM holds 5 bytes of text, so the last one is half a unit and
    // the file is cut to 6. `size` must follow, as the tail check and the write below use it as
    // the offset.
    if (ok && wide && (size - bom) % 2 == 1) {
        ok = Fio().Truncate(fd, size - 1) == 0;  // half a unit of a killed write
        --size;
    }
    // A file that is empty or holds only a BOM has no line to finish and gets no line break.
    if (ok && size > bom) {
        int unit = wide ? 2 : 1;
        ok = PReadFull(fd, tail, static_cast<size_t>(unit), size - unit) == 0;
        // Only the line feed is tested, so lines ending in a bare LF count as complete too.
        bool ends = wide ? (file_code == 0 ? tail[0] == '\n' && tail[1] == 0 : tail[0] == 0 && tail[1] == '\n')
                         : tail[0] == '\n';
        if (ok && !ends) {
            static const uint8_t le[] = {'\r', 0, '\n', 0}, be[] = {0, '\r', 0, '\n'}, narrow[] = {'\r', '\n'};
            const uint8_t* end = file_code == 0 ? le : file_code == 1201 ? be : narrow;
            ok = PWriteFull(fd, end, wide ? 4 : 2, size) == 0;
        }
    }
    Fio().Close(fd);
    return ok;
}

void RemoveLeftoverRewrites(const char16_t* path) {
    std::filesystem::path target(__tnstrW(path).ToUtf8());
    std::string prefix = "." + target.filename().string() + ".";
    std::error_code ec;
    // A name without a folder is looked for in the current directory. If the folder cannot be
    // opened, the error code makes the loop run over nothing instead of throwing.
    std::filesystem::path folder = target.parent_path().empty() ? "." : target.parent_path();
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        std::string name = entry.path().filename().string();
        // ".<name>.<8 hex digits>.tmp", the scratch name of a rewrite.
        if (name.size() != prefix.size() + 12 || name.compare(0, prefix.size(), prefix) != 0) continue;
        // For "History.txt" the prefix ".History.txt." has 13 characters, so only names of 25
        // characters ending in ".tmp" are removed; the eight in between are not compared.
        if (name.compare(name.size() - 4, 4, ".tmp") != 0) continue;
        TraceLogPrintf("removing an interrupted rewrite: %s", name.c_str());
        Fio().Remove(entry.path().string());
    }
}

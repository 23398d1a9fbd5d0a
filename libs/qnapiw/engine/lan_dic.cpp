/*
 * Keeps a local working copy of a shared dictionary file in step with it through a history file
 * beside the shared one, which logs the changed byte ranges. A reader compares the shared file's
 * time and size with those it last saw, and on a change copies the logged ranges it has not yet
 * applied, or the whole file. A writer holds both files open, works on the local copy while old
 * bytes are snapshotted, and on unlock logs and copies back what differs. The engine side nests
 * such locks by a counter and closes, refreshes and reopens the local file when it is out of date.
 */
#include "engine/lan_dic.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>

#include "dictionary/dic_bytes.h"
#include "engine/qarn.h"
#include "foundation/file_io.h"
#include "foundation/folders.h"
#include "foundation/strings.h"

namespace qnapiw {
namespace {

constexpr char kMagic[4] = {'Q', 'N', 'H', '1'};
// Header fields, little-endian: magic at 0, the shared file's size at 4 and time at 8, the number
// of records dropped so far at 16, the stamp at 20. Records of 8 bytes (offset, length) follow the
// header.
constexpr uint32_t kHistHeader = 256;
constexpr uint32_t kPiece = 256;
constexpr uint32_t kCompactBelow = 32768;
std::atomic<int> g_pause_ms{100};

// Counts 100 ns units from 1601, so a Unix time of 0 gives 116444736000000000, the constant
// SetLocalFileTime subtracts again.
uint64_t FileTimeOf(const FileStatInfo& s) {
    return static_cast<uint64_t>(s.mtime_sec + 11644473600LL) * 10000000ull + static_cast<uint64_t>(s.mtime_nsec) / 100;
}

std::u16string U16(const std::string& s) { return Utf8ToU16(s); }

}  // namespace

// The value is a divisor in OpenRetry, so it must not be 0.
void TLanDic::SetRetryPause(int max_ms) { g_pause_ms = std::max(1, max_ms); }

TLanDic::TLanDic(Qarn* owner) : owner_(owner), random_(std::random_device{}()) {}

TLanDic::~TLanDic() {
    shared_.Close();
    hist_.Close();
}

void TLanDic::SetFileName(const std::string& name) {
    name_ = name;
    hist_name_ = name + ".HST";
}

// Tries up to 20 times with a random pause; at the default of 100 each pause is 0 to 99 ms, under
// 2 seconds in all. Random pauses keep clients from retrying in step.
bool TLanDic::OpenRetry(FileBuf& f, const std::string& name, unsigned mode) {
    for (int attempt = 0; attempt < 20; ++attempt) {
        if (f.Open(U16(name).c_str(), mode) == 0) return true;
        if (error_ == kDicErrNoFile1) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(random_() % static_cast<unsigned>(g_pause_ms.load())));
    }
    return false;
}

bool TLanDic::StatShared(uint64_t* time, int64_t* size) const {
    FileStatInfo s;
    if (Fio().StatPath(name_, &s) != 0) return false;
    *time = FileTimeOf(s);
    *size = s.size;
    return true;
}

// True only when nothing changed. False has two meanings told apart by status: kNoSharedFile, or
// kOk for a changed file. The new time and size are taken over at once, so a second call returns
// true and the caller must refresh on the first false.
bool TLanDic::CheckFileTime() {
    uint64_t t;
    int64_t n;
    if (!StatShared(&t, &n)) {
        status = kNoSharedFile;
        return false;
    }
    if (t == time_ && n == size_) return true;
    time_ = t;
    size_ = n;
    status = kOk;
    return false;
}

bool TLanDic::ReadLock() { return locked() || CheckFileTime(); }

// Run after the lock is held, since another client may have written after the last read check. A
// false makes Take refresh the local copy; besides time and size, four header bytes of both files
// must agree.
bool TLanDic::WriteCheckDate(FileBuf& local) {
    if (!CheckFileTime()) return false;
    uint8_t a[kHistHeader] = {0}, b[kHistHeader] = {0};
    if (shared_.ReadAt(0, a, kHistHeader) != static_cast<int32_t>(kHistHeader)) return false;
    if (local.ReadAt(0, b, kHistHeader) != static_cast<int32_t>(kHistHeader)) return false;
    return std::memcmp(a + 208, b + 208, 4) == 0;
}

// On success both files stay open until WriteUnlock; on failure neither does.
bool TLanDic::WriteLock() {
    if (!OpenRetry(shared_, name_, FileBuf::kReadWrite)) {
        status = kNoLock;
        return false;
    }
    if (!OpenHist()) {
        shared_.Close();
        status = kNoHistory;
        return false;
    }
    snapshots_.clear();
    recording_ = true;
    return true;
}

// The history counts only while its size and time match the shared file, so a write that went
// round the history makes it invalid. The header read into h is left there even when a later test
// fails; OpenHist takes the old stamp from it.
bool TLanDic::CheckHistFile(bool stamp_test, uint8_t* h) {
    uint64_t t;
    int64_t n;
    if (!StatShared(&t, &n)) return false;
    if (hist_.ReadAt(0, h, kHistHeader) != static_cast<int32_t>(kHistHeader)) return false;
    if (std::memcmp(h, kMagic, 4) != 0) return false;
    if (stamp_test && ReadLE32(h + 20) != stamp) return false;
    uint64_t ht = ReadLE32(h + 8) | (uint64_t{ReadLE32(h + 12)} << 32);
    return ReadLE32(h + 4) == static_cast<uint32_t>(n) && ht == t;
}

bool TLanDic::OpenHist() {
    if (!OpenRetry(hist_, hist_name_, FileBuf::kReadWrite)) {
        if (error_ != kDicErrNoFile1 || hist_.Create(U16(hist_name_).c_str()) < 0) return false;
    }
    uint8_t h[kHistHeader] = {0};
    if (CheckHistFile(true, h)) {
        int64_t size = hist_.Size();
        // 0xC0000 bytes are 98304 records, so compaction starts with the 98305th.
        if (size - kHistHeader > 0xC0007 && !CompactHist()) return false;
        return true;
    }
    // A new history: whoever held a position in the old one copies the
    // whole file.
    uint32_t old_stamp = ReadLE32(h + 20);
    // The stamp ends up in 1 to 32767: 0 is what Duplicate stores when there is no usable history.
    uint32_t fresh = 0;
    while (fresh == 0 || fresh == old_stamp || fresh == stamp) fresh = random_() % 32768;
    uint8_t fresh_header[kHistHeader] = {0};
    std::memcpy(fresh_header, kMagic, 4);
    WriteLE32(fresh_header + 20, fresh);
    // Size and time stay 0 in the new header until WriteUnlock fills them in, so the history is
    // not matched to the shared file before the copy is complete.
    if (hist_.Truncate(0) < 0 || hist_.WriteAt(0, fresh_header, kHistHeader) < 0) return false;
    stamp = fresh;
    position = 0;
    return true;
}

// Drops the oldest 32768 records and adds that number to the base, so absolute positions stay
// valid. With base 0, position 40000 lies at byte 320256; afterwards it is (40000 - 32768) * 8 +
// 256 = 58112, the same record moved down by 262144. Clients still behind the new base fall back
// to a whole copy.
bool TLanDic::CompactHist() {
    int64_t size = hist_.Size();
    uint64_t from = kHistHeader + uint64_t{kCompactBelow} * 8;
    uint64_t to = kHistHeader;
    uint8_t piece[1024];
    // Copying upwards in place is sound because the target lies 262144 bytes below the source, far
    // more than one piece.
    while (static_cast<int64_t>(from) < size) {
        uint32_t n = static_cast<uint32_t>(std::min<uint64_t>(sizeof piece, static_cast<uint64_t>(size) - from));
        if (hist_.ReadAt(static_cast<int64_t>(from), piece, n) != static_cast<int32_t>(n) ||
            hist_.WriteAt(static_cast<int64_t>(to), piece, n) < 0)
            return false;
        from += n;
        to += n;
    }
    if (hist_.Truncate(static_cast<int64_t>(to)) < 0) return false;
    uint8_t base[4];
    if (hist_.ReadAt(16, base, 4) != 4) return false;
    WriteLE32(base, ReadLE32(base) + kCompactBelow);
    return hist_.WriteAt(16, base, 4) >= 0;
}

// Journal hook of the local file, run before the bytes are overwritten. Overlapping writes each
// leave a snapshot: the earliest one holds the state at lock time, later ones can only add ranges
// that need no copy.
int TLanDic::BeforeWrite(int fd, int64_t offset, uint32_t count) {
    if (!recording_ || count == 0) return 0;
    Snapshot s{offset, std::string(count, '\0')};
    ssize_t got = Fio().PRead(fd, s.old.data(), count, offset);
    // What lay past the end of the file is covered by the size rule.
    s.old.resize(got > 0 ? static_cast<size_t>(got) : 0);
    if (!s.old.empty()) snapshots_.push_back(std::move(s));
    return 0;
}

// Joins overlapping and touching ranges: {0,16}, {16,16}, {40,8} become {0,32}, {40,8}. Sums are
// taken in 64 bits because an end may pass the 32-bit range.
void TLanDic::MergeRanges(std::vector<Range>& ranges) {
    std::sort(ranges.begin(), ranges.end());
    std::vector<Range> out;
    for (const Range& r : ranges) {
        if (!out.empty() && uint64_t{out.back().first} + out.back().second >= r.first) {
            uint64_t end = std::max<uint64_t>(uint64_t{out.back().first} + out.back().second, uint64_t{r.first} + r.second);
            out.back().second = static_cast<uint32_t>(end - out.back().first);
        } else {
            out.push_back(r);
        }
    }
    ranges = std::move(out);
}

// Copies to the same offset in the target. A source that ends early counts as success, which lets
// ranges reach past a file that has shrunk.
bool TLanDic::CopyRange(FileBuf& from, FileBuf& to, uint32_t offset, uint32_t length) {
    uint8_t piece[kPiece];
    for (uint32_t done = 0; done < length;) {
        uint32_t n = std::min(kPiece, length - done);
        int32_t got = from.ReadAt(int64_t{offset} + done, piece, n);
        if (got <= 0) return got == 0;  // the source ended: nothing more to copy
        if (to.WriteAt(int64_t{offset} + done, piece, static_cast<uint32_t>(got)) < 0) return false;
        done += static_cast<uint32_t>(got);
    }
    return true;
}

// Needs the local file still open, as the current bytes are read from it. On failure the ranges
// not yet copied wait in pending_ for the next unlock.
bool TLanDic::WriteUnlock(FileBuf& local) {
    if (!shared_.IsOpen()) return true;
    recording_ = false;
    std::vector<Range> ranges;
    int64_t local_size = local.Size();
    int64_t shared_size = shared_.Size();
    // Growth has no old bytes to compare, so the whole tail is taken as changed.
    if (shared_size < local_size)
        ranges.push_back({static_cast<uint32_t>(shared_size), static_cast<uint32_t>(local_size - shared_size)});
    for (const Snapshot& s : snapshots_) {
        std::string now(s.old.size(), '\0');
        int32_t got = local.ReadAt(s.offset, now.data(), static_cast<uint32_t>(now.size()));
        if (got < 0) got = 0;
        // Compares in blocks of 16 to keep ranges small: with 40 bytes saved at offset 100 and
        // only byte 120 changed, the range is {116,16}. Bytes the local file no longer has count
        // as changed.
        for (size_t at = 0; at < s.old.size(); at += 16) {
            size_t n = std::min<size_t>(16, s.old.size() - at);
            bool differs = at + n > static_cast<size_t>(got) || std::memcmp(s.old.data() + at, now.data() + at, n) != 0;
            if (differs) ranges.push_back({static_cast<uint32_t>(s.offset + static_cast<int64_t>(at)), static_cast<uint32_t>(n)});
        }
    }
    snapshots_.clear();
    ranges.insert(ranges.end(), pending_.begin(), pending_.end());
    pending_.clear();
    MergeRanges(ranges);
    bool ok = true;
    int64_t end = hist_.Size();
    // Each range is logged before it is copied. Counting the own record in position keeps a later
    // refresh from copying it back.
    for (size_t i = 0; i < ranges.size(); ++i) {
        const Range& r = ranges[i];
        uint8_t rec[8];
        WriteLE32(rec, r.first);
        WriteLE32(rec + 4, r.second);
        bool logged = hist_.WriteAt(end, rec, 8) >= 0;
        if (logged) {
            end += 8;
            ++position;
        }
        if (!logged || !CopyRange(local, shared_, r.first, r.second)) {
            pending_.assign(ranges.begin() + static_cast<ptrdiff_t>(i), ranges.end());
            ok = false;
            break;
        }
    }
    // A local file that became shorter shortens the shared one; ranges alone cannot express that.
    if (ok && shared_.Size() != local_size && shared_.Truncate(local_size) < 0) ok = false;
    shared_.Close();
    uint64_t t;
    int64_t n;
    // Taking over the time of its own write keeps this client from seeing it as a foreign change.
    if (StatShared(&t, &n)) {
        time_ = t;
        size_ = n;
    }
    // Only a complete copy gets the shared file's time and size: after a
    // failed one every reader copies the whole file.
    if (ok) {
        uint8_t ts[12];
        WriteLE32(ts, static_cast<uint32_t>(size_));
        WriteLE32(ts + 4, static_cast<uint32_t>(time_));
        WriteLE32(ts + 8, static_cast<uint32_t>(time_ >> 32));
        if (hist_.WriteAt(4, ts, 12) < 0) ok = false;
    }
    hist_.Close();
    return ok;
}

// Inverse of FileTimeOf: 15000000 units past 1970 give 1 second and 500000000 ns. A time_ of 0
// sets nothing.
void TLanDic::SetLocalFileTime(const std::string& local) {
    struct timespec times[2];
    int64_t units = static_cast<int64_t>(time_) - 116444736000000000LL;
    times[0].tv_sec = times[1].tv_sec = units / 10000000;
    times[0].tv_nsec = times[1].tv_nsec = (units % 10000000) * 100;
    if (time_ != 0) utimensat(AT_FDCWD, local.c_str(), times, 0);
}

// Applies the records from position on; with base 0 and position 40 reading starts at byte 576.
// False sends Refresh to Duplicate, which sets position anew, so a half-done update does no harm
// there.
bool TLanDic::UpdateByHistory(const std::string& local, uint32_t base) {
    if (position < base) return false;
    FileBuf out;
    if (out.OpenReadWrite(U16(local).c_str()) < 0) return false;
    int64_t hist_size = hist_.Size();
    std::vector<Range> ranges;
    for (int64_t at = kHistHeader + int64_t{position - base} * 8; at + 8 <= hist_size; at += 8) {
        uint8_t rec[8];
        if (hist_.ReadAt(at, rec, 8) != 8) return false;
        ranges.push_back({ReadLE32(rec), ReadLE32(rec + 4)});
        ++position;
    }
    // The shared file holds only the final bytes, so a range logged several times needs one copy.
    MergeRanges(ranges);
    int64_t shared_size = shared_.Size();
    if (shared_size < 0 || out.Truncate(shared_size) < 0) return false;
    last_ranges.clear();
    for (Range r : ranges) {
        // A range may have been logged while the file was longer; what lies past the present end
        // is skipped or clipped.
        if (r.first >= shared_size) continue;
        r.second = static_cast<uint32_t>(std::min<int64_t>(r.second, shared_size - r.first));
        if (!CopyRange(shared_, out, r.first, r.second)) return false;
        last_ranges.push_back(r);
    }
    last_whole_copy = false;
    return true;
}

// Needs shared_ open. Any matching history will do here, whatever its stamp, since a whole copy
// already contains all its records.
void TLanDic::Duplicate(const std::string& local) {
    FileBuf out;
    if (out.Create(U16(local).c_str()) < 0) return;
    int64_t size = shared_.Size();
    out.Truncate(0);
    CopyRange(shared_, out, 0, static_cast<uint32_t>(std::max<int64_t>(size, 0)));
    out.Close();
    bool opened = false;
    if (!hist_.IsOpen()) opened = OpenRetry(hist_, hist_name_, FileBuf::kRead);
    uint8_t h[kHistHeader];
    if (hist_.IsOpen() && CheckHistFile(false, h)) {
        // The position after the last record: base 32768 and a history of 1056 bytes hold 100
        // records, giving 32868.
        position = ReadLE32(h + 16) + static_cast<uint32_t>((hist_.Size() - kHistHeader) / 8);
        stamp = ReadLE32(h + 20);
    } else {
        position = 0;
        stamp = 0;
    }
    if (opened) hist_.Close();
    StatShared(&time_, &size_);
    last_ranges.clear();
    last_whole_copy = true;
}

void TLanDic::InitialCopy(const std::string& local) {
    if (!OpenRetry(shared_, name_, FileBuf::kRead)) return;
    Duplicate(local);
    shared_.Close();
}

// Files that WriteLock already holds are used and left open; those opened here are closed again.
// Whatever stops the update by ranges leads to a whole copy.
void TLanDic::Refresh(const std::string& local) {
    bool opened_shared = false;
    if (!shared_.IsOpen()) {
        if (!OpenRetry(shared_, name_, FileBuf::kRead)) return;
        opened_shared = true;
    }
    bool opened_hist = false;
    if (!hist_.IsOpen()) {
        opened_hist = OpenRetry(hist_, hist_name_, FileBuf::kRead);
        if (!opened_hist) position = stamp = 0;
    }
    uint8_t h[kHistHeader];
    bool done = false;
    if (hist_.IsOpen()) {
        if (CheckHistFile(true, h)) done = UpdateByHistory(local, ReadLE32(h + 16));
        else position = 0;
    }
    if (!done) Duplicate(local);
    else StatShared(&time_, &size_);
    if (opened_hist) hist_.Close();
    if (opened_shared) shared_.Close();
}

// ---------------------------------------------------------- engine side

WriteLockObject::WriteLockObject(Qarn& q, bool take) : q_(q) {
    if (take) Take();
}

// Only the outermost lock touches the files; nested ones just raise the counter. Without lan_
// there is nothing to lock.
bool WriteLockObject::Take() {
    if (took_ || !q_.lan_) return ok_;
    if (q_.lock_count_ > 0) {
        ++q_.lock_count_;
        took_ = true;
        return ok_;
    }
    bool got = false;
    for (int attempt = 0; attempt < 3 && !got; ++attempt) got = q_.lan_->WriteLock();
    if (!got) {
        q_.error_ = kErrNetwork;
        ok_ = false;
        return false;
    }
    // Set before Reopen, which attaches the journal again only when the counter is above 0.
    q_.lock_count_ = 1;
    took_ = true;
    if (!q_.lan_->WriteCheckDate(q_.file_)) q_.Reopen();
    q_.file_.set_journal(q_.lan_.get());
    return true;
}

WriteLockObject::~WriteLockObject() { Finish(0); }

// Passes rc through unless the write-back fails, which gives -1. A second call does nothing, so
// the destructor may follow an explicit Finish.
int WriteLockObject::Finish(int rc) {
    if (!took_) return rc;
    took_ = false;
    if (--q_.lock_count_ > 0) return rc;
    q_.file_.set_journal(nullptr);
    if (!q_.lan_->WriteUnlock(q_.file_)) {
        q_.error_ = kErrNetwork;
        return -1;
    }
    return rc;
}

// Reopens only for a changed file; when the shared one cannot be found, status is not kOk and work
// goes on with the local copy.
void Qarn::LanReadCheck() {
    if (lan_ && lock_count_ == 0 && !lan_->ReadLock() && lan_->status == TLanDic::kOk) Reopen();
}

// Needs lan_ set. It is moved out, and sharing_mode_ cleared, so that Close and OpenFile run as on
// an unshared file and a lock taken inside them does nothing. Refresh has to sit between the two
// because it rewrites the local file on disk.
int Qarn::Reopen() {
    std::unique_ptr<TLanDic> lan = std::move(lan_);
    bool read_only = open_mode_ & kReadOnlyMode;
    int keep_mode = open_mode_;
    file_.set_journal(nullptr);
    sharing_mode_ = 0;
    Close();
    lan->Refresh(local_name_);
    int rc = OpenFile(local_name_, read_only);
    // The earlier mode is restored, plus the read-only bit if OpenFile had to set it.
    open_mode_ = keep_mode | (open_mode_ & kReadOnlyMode);
    sharing_mode_ = 1;
    lan_ = std::move(lan);
    if (lock_count_ > 0) file_.set_journal(lan_.get());
    return rc;
}

int Qarn::LanOpen(const std::string& shared, bool read_only) {
    shared_name_ = shared;
    if (local_name_.empty() || !local_given_) {
        std::string folder = GetTempFolder().ToUtf8();
        if (folder.empty()) {
            error_ = kErrNoTempFile;
            return -1;
        }
        std::string pattern = folder + "TDXXXXXX";
        // mkstemp creates the file, which reserves the name; the later steps open it by name.
        int fd = mkstemp(pattern.data());
        if (fd < 0) {
            error_ = kErrNoTempFile;
            return -1;
        }
        close(fd);
        local_name_ = pattern;
        local_given_ = false;
    }
    // Deletes the local file only if it was made here, never one the caller named.
    auto fail = [&](int e) {
        lan_.reset();
        if (!local_given_) Fio().Remove(local_name_);
        error_ = e;
        return -1;
    };
    lan_ = std::make_unique<TLanDic>(this);
    lan_->SetFileName(shared);
    // False with status kOk means the shared file differs from the time and size held, which
    // triggers the first copy.
    if (!lan_->ReadLock()) {
        if (lan_->status == TLanDic::kNoSharedFile) return fail(kDicErrNoFile1);
        if (lan_->status != TLanDic::kOk) return fail(kDicErrBadName);
        lan_->InitialCopy(local_name_);
    }
    if (OpenFile(local_name_, read_only) < 0) return fail(error_);
    if (!lan_->Opened(read_only)) {
        Close();
        return fail(kDicErrBadName);
    }
    return 0;
}

// CloseContent runs before the lock ends, so what it writes still reaches the shared file. Finish
// must precede file_.Close() and lan_.reset(), because WriteUnlock reads the changed bytes through
// file_.
void Qarn::LanClose() {
    WriteLockObject lock(*this);
    CloseContent();
    lan_->SetLocalFileTime(local_name_);
    lock.Finish(0);
    file_.Close();
    lan_.reset();
    if (!local_given_) Fio().Remove(local_name_);
    sharing_mode_ = 0;
    open_mode_ = 0;
}

}  // namespace qnapiw

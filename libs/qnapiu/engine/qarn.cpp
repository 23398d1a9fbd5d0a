#include "engine/qarn.h"

#include <unistd.h>

#include <cerrno>

#include <algorithm>
#include <cstring>

#include "dictionary/kstr.h"
#include "foundation/file_io.h"
#include "foundation/folders.h"
#include "foundation/strings.h"

namespace qnapiu {

namespace {

// The path the journal of a file name lies beside (as FileBuf makes it).
std::string JournalTarget(const char16_t* name) {
    std::string path = U16ToUtf8(name);
    if (!path.empty() && path[0] != '/') {
        char cwd[4096];
        if (::getcwd(cwd, sizeof cwd)) path = std::string(cwd) + "/" + path;
    }
    return path;
}

}  // namespace

Qarn::Qarn() : file_(error_field()) { file_.set_journal(&journal_); }

Qarn::~Qarn() {
    Close();
    DetachLinks(this);
}

int Qarn::Open(const char16_t* file) {
    if (OpenFile(file, false) == 0) return 0;
    if (error_ != kDicErrBadName) return -1;
    return OpenFile(file, true);
}

int Qarn::OpenReadOnly(const char16_t* file) { return OpenFile(file, true); }

int Qarn::OpenFile(const char16_t* name, bool read_only) {
    if (BeginOpen() < 0) return -1;
    // An internet dictionary opened read-only is a plain local file.
    if (read_only) shared_mode_ = 0;
    if (internet()) {
        __tnstrW temp;
        if (!MakeTempFileName(u"TD", temp)) {
            shared_mode_ = 0;
            error_ = kErrTempFile;
            return -1;
        }
        temp_name_ = temp.c_str();
        client_ = std::make_unique<Skylex>(this);
        client_->Prepare(name, temp_name_.c_str());
    }
    open_mode_ = read_only ? kReadOnly : kReadWrite;
    // A change that a killed writer left unfinished goes back before
    // anything reads the file, for a reader too when it may write the file;
    // one that cannot roll it back never reads the half-written state.
    if (name && *name) {
        const int recovered = RollbackJournal::Recover(JournalTarget(name));
        if (recovered < 0) {
            error_ = recovered == -2 ? static_cast<int>(kErrUnfinishedChange) : static_cast<int>(kDicErrDamaged);
            DropClient();
            return -1;
        }
    }
    if ((read_only ? file_.OpenReadOnly(name) : file_.OpenReadWrite(name)) < 0) return OpenFailed();
    auto fail = [&] {
        int e = error_;
        DropLayers();
        file_.Close();
        DropClient();
        error_ = e;
        return -1;
    };
    // Held now (shared or exclusive), the file has no writer: a journal
    // still beside it was left by one that died, and a reader that could
    // not roll it back above (another reader held the file) must not serve
    // what it protects.
    if (RollbackJournal::Pending(file_.path())) {
        error_ = kErrUnfinishedChange;
        return fail();
    }
    if (ReadHeader() < 0 || PrepareLayerHeader() < 0) return fail();
    if (OpenLayers(&file_, &layer_header_) < 0) return fail();
    name_ = name;
    record_options_ = (header_.bytes()[kType] & 1) | kOptWideLengths;
    object_counter_ = ReadLE32(header_.bytes() + kObjectCounter);
    write_through_ = true;
    data_->buffer()->SetCacheMode(0);
    if (!read_only) journal_.Attach(file_.path());
    error_ = 0;
    if (client_) {
        if (!client_->Opened(read_only)) {
            Close();
            error_ = kErrNetwork;
            return -1;
        }
        error_ = client_->status();
    }
    return 0;
}

int Qarn::BeginOpen() {
    if (file_.IsOpen()) {
        error_ = kDicErrAlreadyOpen;
        return -1;
    }
    changed_ = false;
    ext_loaded_ = false;
    ext_dirty_ = false;
    ext_.Clear();
    return 0;
}

int Qarn::OpenFailed() {
    // The system-error table of this engine differs from the native one in
    // one place: access denied (EACCES, EPERM) is 16, the error on which
    // Open falls back to read-only.
    if (error_ == kDicErrAccess) error_ = kDicErrBadName;
    DropClient();
    return -1;
}

void Qarn::DropClient() {
    client_.reset();
    if (!temp_name_.empty()) Fio().Remove(U16ToUtf8(temp_name_));
    temp_name_.clear();
}

int Qarn::PrepareLayerHeader() {
    const uint8_t* h = header_.bytes();
    const uint64_t unit = ReadLE16(h + kUnitSizeField);
    const uint64_t index_start = kHeaderSize + uint64_t{ReadLE32(h + kExtSize)};
    const uint64_t data_start = index_start + uint64_t{ReadLE16(h + kIndexUnits)} * unit;
    const int64_t size = file_.Size();
    // Areas that start past the end of the file: the file was cut, or the
    // sizes are damaged.
    if (size < 0 || data_start > static_cast<uint64_t>(size)) {
        error_ = kDicErrDamaged;
        return -1;
    }
    std::memcpy(layer_header_.bytes(), h, kHeaderSize);
    std::memset(layer_header_.bytes() + kHeaderSize, 0, DicHeader::kSize - kHeaderSize);
    const uint64_t held = (static_cast<uint64_t>(size) - data_start) / unit;
    if (ReadLE32(h + kDataUnits) > held) WriteLE32(layer_header_.bytes() + kDataUnits, static_cast<uint32_t>(held));
    return 0;
}

int Qarn::Create(const char16_t* name, const char16_t* title, int type, int reserved) {
    if (BeginOpen() < 0) return -1;
    if (file_.Create(name) < 0) return OpenFailed();
    // A journal left beside an earlier file of this name must never be
    // rolled into the new one.
    Fio().Remove(RollbackJournal::JournalPath(file_.path()));
    // The title's key bytes, cut before a character that would not fit.
    uint8_t title_key[kTitleBytes + 1] = {0};
    size_t title_length = title && *title ? EncodeCutAtCharacter(title, title_key, kTitleBytes) : 0;
    MakeNewHeader(header_, title_key, title_length, static_cast<uint8_t>(type), static_cast<uint8_t>(reserved));
    if (file_.WriteAt(0, header_.bytes(), kHeaderSize) != static_cast<int32_t>(kHeaderSize) ||
        PrepareLayerHeader() < 0 || OpenLayers(&file_, &layer_header_) < 0) {
        int e = error_;
        file_.Close();
        error_ = e;
        return -1;
    }
    name_ = name;
    open_mode_ = kReadWrite;
    record_options_ = (static_cast<uint8_t>(type) & 1) | kOptWideLengths;
    object_counter_ = 0;
    write_through_ = true;
    data_->buffer()->SetCacheMode(0);
    journal_.Attach(file_.path());
    error_ = 0;
    return 0;
}

void Qarn::Close() {
    if (!file_.IsOpen()) return;
    if (client_) client_->Closing();
    if (open_mode_ == kReadWrite && data_ && index_) {
        data_->buffer()->Flush();
        bool header_written = false;
        if (ext_dirty_) header_written = StoreExtHeader() == 1;
        if (!header_written && (changed_ || file_.write_count() != file_.write_count_at_open())) {
            TrimFile();
            Flush();
        }
        CloseLayers(true);
        if (journal_.active()) journal_.Commit();
    } else {
        DropLayers();
    }
    if (client_) client_->Closed(&file_);
    file_.Close();
    journal_.Detach();
    ext_loaded_ = false;
    ext_dirty_ = false;
    ext_.Clear();
    DropClient();
    shared_mode_ = 0;
}

int Qarn::ReadHeader() {
    std::memset(header_.bytes(), 0, DicHeader::kSize);
    int32_t got = file_.ReadAt(0, header_.bytes(), kHeaderSize);
    int e = CheckHeader(header_.bytes(), got < 0 ? 0 : static_cast<size_t>(got), open_mode_ == kReadOnly);
    if (e) {
        error_ = e;
        return -1;
    }
    return 0;
}

int Qarn::WriteHeader() {
    if (!index_ || !data_) return -1;
    HeaderCounts c;
    c.records = data_->record_count();
    c.index_area_bytes = index_->AreaSize();
    c.index_entries = static_cast<uint32_t>(index_->Count());
    c.data_units = data_->data_blocks();
    c.first_free = data_->first_free();
    c.wide_index = index_->NeedsWideNumbers();
    c.object_counter = object_counter_;
    PrepareHeaderWrite(header_, c);
    return file_.WriteAt(0, header_.bytes(), kHeaderSize) == static_cast<int32_t>(kHeaderSize) ? 0 : -1;
}

const uint8_t* Qarn::ReadHeaderOnly(const char16_t* file) {
    if (file_.IsOpen()) return header_.bytes();
    open_mode_ = kReadOnly;
    if (file_.OpenReadOnly(file) < 0) return nullptr;
    int r = ReadHeader();
    file_.Close();
    return r == 0 ? header_.bytes() : nullptr;
}

void Qarn::SetFastMode(bool write_through, bool defer_blocks) {
    if (!file_.IsOpen() || !data_) return;
    if (!write_through_ && write_through) Flush();
    // An internet dictionary always writes through.
    write_through_ = write_through || internet();
    data_->buffer()->SetCacheMode(defer_blocks ? 1 : 0);
}

int Qarn::Flush() {
    if (!file_.IsOpen() || open_mode_ != kReadWrite || !data_ || !index_) return 0;
    int rc = data_->buffer()->Flush() ? 0 : -1;
    data_->CoverDataArea();
    // The free list stays loaded: the trim at close needs what was freed.
    if (data_->SaveFreeList() < 0) rc = -1;
    if (index_->dirty() && index_->Write() < 0) rc = -1;
    if (WriteHeader() < 0) rc = -1;
    if (rc == 0 && journal_.active() && journal_.Commit() != 0) {
        error_ = kDicErrRead;
        rc = -1;
    }
    return rc;
}

uint32_t Qarn::NextObjectId() {
    const uint32_t id = object_counter_++;
    if (internet() && file_.IsOpen() && open_mode_ == kReadWrite) Flush();
    return id;
}

int Qarn::Search(const uint8_t* key) {
    if (client_) client_->CatchUp();
    return Position(key);
}

int Qarn::Find(const uint8_t* key, Japa* record) {
    if (client_) client_->CatchUp();
    return IndexData::Find(key, record);
}

void Qarn::InitSearchHooked(const char16_t* text, uint32_t flags) {
    if (client_) client_->CatchUp();
    InitSearch(text, flags);
}

int Qarn::ExistWord(const char16_t* word) {
    if (!word || !*word) return 0;
    kstr k(word, DefaultCodeContext());
    const uint8_t* key = k.GetKey();
    if (!key) {
        error_ = kDicErrNoMemory;
        return -1;
    }
    if (KeyLen(key) > kMaxKey) return 0;
    return Find(key, nullptr);
}

int Qarn::PeekHeader(const char16_t* file, uint8_t out[256]) {
    if (!file || !*file) return kDicErrBadName;
    const int fd = Fio().Open(U16ToUtf8(file), kFioRead);
    if (fd < 0) return errno == ENOENT ? kDicErrNoFile1 : kDicErrBadName;
    uint8_t bytes[kHeaderSize] = {0};
    size_t got = 0;
    while (got < kHeaderSize) {
        const ssize_t n = Fio().PRead(fd, bytes + got, kHeaderSize - got, static_cast<int64_t>(got));
        if (n <= 0) break;
        got += static_cast<size_t>(n);
    }
    Fio().Close(fd);
    const int e = CheckHeader(bytes, got, true);
    if (e == 0) std::memcpy(out, bytes, kHeaderSize);
    return e;
}

void Qarn::SetRecordOptions(uint32_t options) {
    if (record_options_ == 0) return;
    record_options_ = ((options | kOptCompress) | (record_options_ & kOptWideLengths)) & ~0x10u;
}

int Qarn::AbandonChange() {
    int e = error_ ? error_ : kDicErrRead;
    if (!file_.IsOpen() || open_mode_ != kReadWrite) {
        error_ = e;
        return -1;
    }
    std::u16string name = name_;
    DropLayers();
    file_.Close();
    DropClient();
    journal_.Detach();
    ext_loaded_ = false;
    ext_dirty_ = false;
    ext_.Clear();
    OpenFile(name.c_str(), false);
    error_ = e;
    return -1;
}

}  // namespace qnapiu

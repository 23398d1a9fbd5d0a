/*
 * Opening checks the header first, then builds the data and index layers from it, and only a fully
 * opened file reaches AfterOpen, which resets the search and change state. header_ holds the
 * working form for as long as the file is open; generation 4 is unpacked on reading and packed
 * again on writing. Flush and CloseContent bring that header, the index and the free chain back to
 * disk in a fixed order. The LAN paths reuse the same steps around a lock or a check of the shared
 * file.
 */
#include "engine/qarn.h"

#include <algorithm>
#include <cstring>

#include "dictionary/dic_bytes.h"
#include "engine/lan_dic.h"
#include "foundation/strings.h"

namespace qnapiw {

Qarn::Qarn() : file_(&error_) {}

Qarn::~Qarn() {
    // Close returns at once while borrow_ is not 0, so the destructor clears it to make sure the
    // file is written back and closed.
    borrow_ = 0;
    Close();
}

std::string Qarn::FileName() const { return lan_ ? shared_name_ : name_; }

int Qarn::Open(const std::string& name) {
    if (OpenFile(name, false) == 0) return 0;
    // OpenFailed has turned an access error into kDicErrBadName by now, so this one test covers
    // both. Any other error, such as a damaged file, ends the attempt without a read-only retry.
    if (error_ != kDicErrBadName) return -1;
    return OpenFile(name, true);
}

int Qarn::OpenReadOnly(const std::string& name) { return OpenFile(name, true); }

int Qarn::OpenFailed() {
    // Access denied is 16 here, the error on which Open tries read-only.
    if (error_ == kDicErrAccess) error_ = kDicErrBadName;
    return -1;
}

int Qarn::OpenFile(const std::string& name, bool read_only) {
    if (file_.IsOpen()) {
        error_ = kDicErrAlreadyOpen;
        return -1;
    }
    // Once lan_ is set this branch is passed over, and the named file is opened directly.
    if (sharing_mode_ == 1 && !lan_) return LanOpen(name, read_only);
    open_mode_ = read_only ? kReadOnlyMode : 0;
    error_ = 0;
    if (file_.Open(Utf8ToU16(name).c_str(), read_only ? FileBuf::kRead : FileBuf::kReadWrite) < 0)
        return OpenFailed();
    return FinishOpen(name, ReadHeader() == 0 && InitLayers() == 0);
}

int Qarn::FinishOpen(const std::string& name, bool ok) {
    if (!ok) {
        // The error is saved before the layers and the file go, since both share error_ and could
        // change it while closing. A step that failed without setting an error is reported as
        // kDicErrWrite.
        int e = error_ ? error_ : kDicErrWrite;
        DropLayers();
        file_.Close();
        error_ = e;
        return -1;
    }
    name_ = name;
    AfterOpen();
    return 0;
}

int Qarn::ReadHeader() {
    uint8_t disk[kHeaderSize] = {0};
    int32_t got = file_.ReadAt(0, disk, kHeaderSize);
    if (got < 0) return -1;
    if (got < static_cast<int32_t>(kHeaderSize) || ReadLE16(disk + kHeaderSizeField) != kHeaderSize) {
        error_ = kDicErrNotDictionary;
        return -1;
    }
    uint16_t version = ReadLE16(disk + kVersionField);
    // The high byte of the version is the generation: 0x0200 gives 2 and sets the limits flag,
    // 0x0300 does not.
    if ((version >> 8) <= 2) open_mode_ |= kGen2Limits;
    if ((version >> 8) > 4) {
        error_ = kDicErrVersion;
        return -1;
    }
    if ((version >> 8) == 4) UnpackHeader4(disk, header_);
    else std::memcpy(header_, disk, kHeaderSize);
    int rc = CheckHeader(header_, open_mode_ & kReadOnlyMode);
    if (rc) {
        error_ = rc;
        return -1;
    }
    return 0;
}

int Qarn::InitLayers() {
    version_ = ReadLE16(header_ + kVersionField);
    Layout l = LayoutOf(version_, ReadLE16(header_ + kUnitField));
    gen4_ = l.gen4;
    uint64_t index_at, index_bytes;
    if (gen4_) {
        index_at = kHeaderSize + uint64_t{ReadLE32(header_ + kExtSize)};
        index_bytes = uint64_t{ReadLE16(header_ + kIndexUnits)} * l.unit;
    } else {
        index_at = kHeaderSize;
        index_bytes = ReadLE16(header_ + kIndexBytes);
    }
    uint64_t data_at = index_at + index_bytes;
    int64_t size = file_.Size();
    // A negative size must be ruled out first, because the cast would turn it into a huge unsigned
    // number that passes the comparison.
    if (size < 0 || data_at > static_cast<uint64_t>(size) || index_bytes > 0xFFFFFFFFu) {
        error_ = kDicErrDamaged;
        return -1;
    }
    // The layers see only the units the file holds: a block past its end
    // is damage, never a short read taken for data.
    uint8_t layer[kHeaderSize];
    // Only this copy is clamped; header_ keeps the announced count. With a file of 10000 bytes,
    // data starting at 2000 and units of 512, 15 whole units are held, so an announced 20 becomes
    // 15 for the layer.
    std::memcpy(layer, header_, kHeaderSize);
    uint64_t held = (static_cast<uint64_t>(size) - data_at) / l.unit;
    if (gen4_) WriteLE32(layer + kDataUnits, static_cast<uint32_t>(std::min<uint64_t>(ReadLE32(layer + kDataUnits), held)));
    else WriteLE16(layer + kDataUnits16, static_cast<uint32_t>(std::min<uint64_t>(ReadLE16(layer + kDataUnits16), held)));
    data_ = gen4_ ? std::make_unique<HQarnData>(&error_, &file_) : std::make_unique<QarnData>(&error_, &file_);
    if (gen4_) index_ = std::make_unique<HQarnIndex>(&error_, &file_);
    else index_ = std::make_unique<QarnIndex>(&error_, &file_, false);
    // The data layer has to be open before the index is read, because the check below tests each
    // index value against its unit count.
    if (data_->Open(layer, data_at) < 0) return -1;
    uint32_t units = data_->data_units();
    QarnData* d = data_.get();
    bool wide = gen4_ && header_[kWideIndex] != 0;
    // In generation 4 the value must be a unit number below the count. Earlier generations pack a
    // start and a span into it, and the whole block has to fit; the sum is taken in 64 bits so
    // that it cannot wrap.
    auto valid = [&](uint32_t v) {
        return gen4_ ? v < units : uint64_t{d->UnitOf(v)} + d->SpanOf(v) <= units;
    };
    uint32_t announced = gen4_ ? ReadLE32(header_ + kIndexCount) : ReadLE16(header_ + kIndexCount16);
    if (index_->Read(index_at, static_cast<uint32_t>(index_bytes), announced, wide, valid) < 0) return -1;
    options_ = (header_[kType] & kTypeCompressed) | (gen4_ ? uint32_t{kOptWide} : 0u);
    return 0;
}

void Qarn::AfterOpen() {
    object_counter_ = ReadLE32(header_ + kObjectCounter);
    write_through_ = true;
    deferred_ = false;
    data_->SetDeferred(false);
    find_ = FindWord{};
    weights_.clear();
    StartSearchAt("", kModeAll, nullptr);
    // The baseline is taken after the open has finished, so the header that Create writes does not
    // make a new file count as modified.
    file_.set_write_count_at_open(file_.write_count());
    error_ = 0;
}

int Qarn::Create(const std::string& name, std::string_view title, uint8_t type) {
    if (file_.IsOpen()) {
        error_ = kDicErrAlreadyOpen;
        return -1;
    }
    error_ = 0;
    if (file_.Create(Utf8ToU16(name).c_str()) < 0) return OpenFailed();
    open_mode_ = 0;
    MakeNewHeader(header_, reinterpret_cast<const uint8_t*>(title.data()), title.size(), type);
    uint8_t disk[kHeaderSize];
    PackHeader4(header_, disk);
    // The chain stops at the first failure, and FinishOpen then closes the file. InitLayers comes
    // last because it measures the file, which must already hold the header.
    return FinishOpen(name, file_.Truncate(0) == 0 && file_.WriteAt(0, disk, kHeaderSize) >= 0 && InitLayers() == 0);
}

int Qarn::WriteHeader() {
    if (!data_ || !index_) return 0;
    uint8_t* h = header_;
    uint32_t entries = static_cast<uint32_t>(index_->count());
    uint32_t units = data_->data_units();
    int32_t free_head = data_->FreeHead();
    WriteLE16(h + kIndexCount16, entries);
    // The 16-bit field takes the larger of the two low halves. With 0x10005 units and 300 entries
    // the halves are 5 and 300, so 300 is stored; the full unit count of generation 4 goes into
    // kDataUnits below.
    WriteLE16(h + kDataUnits16, std::max<uint32_t>(units & 0xFFFF, entries & 0xFFFF));
    WriteLE16(h + kFreeHead16, static_cast<uint32_t>(free_head) & 0xFFFF);
    WriteLE32(h + kWords, data_->words());
    if (gen4_) {
        uint32_t unit = data_->unit();
        // The index area is counted in whole units, rounded up: 1000 bytes with units of 512 give
        // 2.
        WriteLE16(h + kIndexUnits, (index_->area_size() + unit - 1) / unit);
        WriteLE32(h + kIndexCount, entries);
        WriteLE32(h + kDataUnits, units);
        WriteLE32(h + kFreeHead, static_cast<uint32_t>(free_head));
        h[kWideIndex] = index_->NeedsWide() ? 1 : 0;
    }
    WriteLE32(h + kObjectCounter, object_counter_);
    uint8_t disk[kHeaderSize];
    if (gen4_) PackHeader4(h, disk);
    else std::memcpy(disk, h, kHeaderSize);
    return file_.WriteAt(0, disk, kHeaderSize) < 0 ? -1 : 0;
}

// A failed step is remembered in rc while the later ones still run, so as much as possible reaches
// the disk. The closing header write is left out after a failure.
int Qarn::Flush() {
    if (!data_) return 0;
    int rc = data_->Flush();
    WriteLE32(header_ + kObjectCounter, object_counter_);
    if (lan_) WriteLE32(header_ + kChangeCounter, ReadLE32(header_ + kChangeCounter) + 1);
    if (WriteHeader() < 0) rc = -1;
    if (index_->changed() && index_->Write(index_->NeedsWide()) < 0) rc = -1;
    if (data_->WriteFreeChain() < 0) rc = -1;
    if (rc == 0 && WriteHeader() < 0) rc = -1;  // the free head the chain now has
    return rc;
}

void Qarn::SetWriteThrough(bool write_through, bool deferred) {
    // A LAN-shared dictionary always writes through, whatever the caller asks for.
    if (lan_) write_through = true;
    if (write_through && !write_through_) Flush();
    write_through_ = write_through;
    if (data_) {
        // Blocks held back under the old setting are written before the data layer changes its
        // mode.
        if (deferred_) data_->Flush();
        data_->SetDeferred(deferred);
    }
    deferred_ = deferred;
}

void Qarn::SetFastMode(bool on) {
    if (on) SetWriteThrough(false, true);
    else SetWriteThrough(true, false);
}

// For a shared dictionary the id is drawn under the write lock and the raised counter is in the
// header before the lock is released at the end of the scope. Without the lock the counter does
// not advance and error_ is set.
uint32_t Qarn::NextObjectId() {
    if (!lan_) return object_counter_++;
    WriteLockObject lock(*this);
    if (!lock.ok()) {
        error_ = kErrNetwork;
        return object_counter_;
    }
    uint32_t id = object_counter_++;
    WriteLE32(header_ + kObjectCounter, object_counter_);
    WriteHeader();
    return id;
}

// With a file open, `name` is ignored and the working header is copied as it stands in memory.
// `out` needs room for kHeaderSize bytes. The temporary object closes its file when it goes out of
// scope.
bool Qarn::ReadHeaderOnly(const std::string& name, uint8_t* out) {
    if (file_.IsOpen()) {
        std::memcpy(out, header_, kHeaderSize);
        return true;
    }
    Qarn probe;
    if (probe.OpenReadOnly(name) < 0) return false;
    std::memcpy(out, probe.header_, kHeaderSize);
    return true;
}

int Qarn::Position(std::string_view word) {
    // The shared file is checked before the lookup, here and in the two search calls below.
    LanReadCheck();
    return PositionAt(word);
}

int Qarn::StartSearch(std::string_view text, uint32_t flags, SearchMatcher* matcher) {
    LanReadCheck();
    return StartSearchAt(text, flags, matcher);
}

int Qarn::MoveSearch(std::string_view word, bool to_end, bool one_before) {
    LanReadCheck();
    return Move(word, to_end, one_before);
}

void Qarn::CloseLayers(bool written) {
    if (data_) data_->Close();
    if (index_ && written && index_->changed()) index_->Write(index_->NeedsWide());
    DropLayers();
}

void Qarn::Close() {
    if (!file_.IsOpen() || borrow_ != 0) return;
    if (lan_) {
        LanClose();
        return;
    }
    CloseContent();
    file_.Close();
    open_mode_ = 0;
}

void Qarn::CloseContent() {
    if (!data_) return;
    // The flush comes before the comparison of write counts, so that what it writes is counted as
    // a change too.
    data_->Flush();
    WriteLE32(header_ + kObjectCounter, object_counter_);
    bool written = file_.write_count() != file_.write_count_at_open() || index_->changed();
    if (written) {
        // Shrinking goes first, then the free chain, then the header, which records the free head
        // and unit count those steps leave behind. CloseLayers writes the index last, and only if
        // it changed. Without any change, none of this is written.
        ShrinkAtClose();
        data_->WriteFreeChain();
        WriteHeader();
    }
    CloseLayers(written);
}

}  // namespace qnapiw

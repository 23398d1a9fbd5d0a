// The extended header of a generation-5 dictionary: named values right
// after the 256-byte header, padded to a multiple of 256 bytes. Growing it
// takes units from the start of the data area; shrinking it gives them to
// the index area, so the data area stays where it is.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/qarn.h"
#include "foundation/encodings.h"
#include "foundation/strings.h"

namespace qnapiu {

namespace {

constexpr uint32_t kExtStep = 256;

// Rounds up to a multiple of step, which must not be zero: 257 with step 256 gives 512, while 256
// and 0 stay as they are.
uint32_t RoundUp(uint32_t n, uint32_t step) { return (n + step - 1) / step * step; }

}  // namespace

// Loads the values once and serves later calls from memory; after a failure ext_loaded_ stays
// false, so the next call tries again.
bool Qarn::ReadExtHeader() {
    if (ext_loaded_) return true;
    if (!file_.IsOpen()) {
        error_ = kErrNotOpen;
        return false;
    }
    ext_dirty_ = false;
    ext_.Clear();
    int e = ext_.Load(file_, kHeaderSize, ReadLE32(header_.bytes() + kExtSize));
    if (e) {
        error_ = e;
        ext_.Clear();
        return false;
    }
    ext_loaded_ = true;
    return true;
}

uint32_t Qarn::ExtHeaderSize() const { return ext_loaded_ ? ext_.StoredSize() : 0; }

// Returns the bytes used without padding, 0 when nothing is loaded or no value is held, or -1 when
// the write fails.
int Qarn::WriteExtHeader() {
    if (!ext_loaded_) return 0;
    if (ext_.Count() == 0) {
        ext_dirty_ = false;
        return 0;
    }
    std::vector<uint8_t> image = ext_.Serialize();
    const uint32_t used = ext_.StoredSize();
    // The zero padding also overwrites what a longer earlier image left in the last step.
    image.resize(RoundUp(used, kExtStep), 0);
    if (file_.WriteAt(kHeaderSize, image.data(), static_cast<uint32_t>(image.size())) < 0) return -1;
    ext_dirty_ = false;
    return static_cast<int>(used);
}

// Returns 1 only when the area changed size and was flushed, which lets Close skip its own trim
// and flush; 0 is success without that, -1 failure.
int Qarn::StoreExtHeader() {
    if (!ext_loaded_) return 0;
    const uint32_t unit = data_ ? data_->block_size() : kUnitSize;
    const uint32_t old_size = ReadLE32(header_.bytes() + kExtSize);
    const uint32_t wanted = RoundUp(ExtHeaderSize(), kExtStep);
    int written = 0;
    if (wanted != old_size) {
        // The area moves by whole units of the data area: a unit size that
        // steps of 256 bytes cannot follow leaves the area as it is.
        if (unit % kExtStep != 0 || old_size % unit != 0) {
            error_ = kDicErrType;
            return -1;
        }
        // With 1024-byte units, an old size of 1024 and 300 bytes of values, wanted is 512 but
        // size is again 1024, so nothing moves.
        const uint32_t size = RoundUp(wanted, unit);
        if (size != old_size) {
            // The index begins right behind this area, so room is made before the values are
            // written. The casts are signed because shrinking gives a negative count.
            if (!ResizeExtArea((static_cast<int32_t>(size) - static_cast<int32_t>(old_size)) / static_cast<int32_t>(unit)))
                return -1;
            WriteLE32(header_.bytes() + kExtSize, size);
            written = 1;
        }
    }
    if (WriteExtHeader() < 0) return -1;
    if (write_through_) {
        if (written) TrimFile();
        if (Flush() < 0) return -1;
    }
    return written && write_through_ ? 1 : 0;
}

bool Qarn::ResizeExtArea(int32_t units) {
    if (!index_ || !data_) return false;
    if (units < 0) {
        index_->MoveBack(static_cast<uint32_t>(-units));
        return true;
    }
    for (int32_t taken = 0; taken < units;) {
        // One call may take fewer units than asked for, so the loop goes on until the sum is
        // reached.
        int t = TakeUnits(static_cast<uint32_t>(units - taken), true);
        if (t <= 0) return false;
        taken += t;
    }
    return true;
}

// A result of 0 can mean a stored zero, a missing or empty value, text that is no number, or an
// unreadable header.
int64_t Qarn::GetExtHeaderInt(const char* name) {
    if (!ReadExtHeader()) return 0;
    const uint8_t* v = ext_.Get(name);
    return v && *v ? std::strtoll(reinterpret_cast<const char*>(v), nullptr, 10) : 0;
}

bool Qarn::SetExtHeaderInt(const char* name, int64_t value) {
    if (!ReadExtHeader()) return false;
    // The longest 64-bit value has 20 characters with its sign, so 24 bytes hold it and the
    // terminator.
    char digits[24];
    int n = std::snprintf(digits, sizeof digits, "%lld", static_cast<long long>(value));
    if (!ext_.Set(name, reinterpret_cast<const uint8_t*>(digits), static_cast<uint32_t>(n))) {
        error_ = kDicErrNoMemory;
        return false;
    }
    // Set before storing, so that if the store fails, Close still sees values to write.
    ext_dirty_ = true;
    return StoreExtHeader() >= 0;
}

// A missing or empty value also returns true and leaves out untouched, so the caller presets it;
// GetExtHeaderRaw returns false for a missing one.
bool Qarn::GetExtHeaderStr(const char* name, std::u16string* out) {
    if (!ReadExtHeader()) return false;
    uint32_t length = 0;
    const uint8_t* v = ext_.Get(name, &length);
    if (v && length) *out = DecodeText(v, length);
    return true;
}

bool Qarn::GetExtHeaderRaw(const char* name, std::string* out) {
    if (!ReadExtHeader()) return false;
    uint32_t length = 0;
    const uint8_t* v = ext_.Get(name, &length);
    if (!v) return false;
    out->assign(reinterpret_cast<const char*>(v), length);
    return true;
}

bool Qarn::SetExtHeaderStr(const char* name, const char16_t* text) {
    if (!ReadExtHeader()) return false;
    if (!text) text = u"";
    // BOCU-1 needs at most three bytes per UTF-16 unit, as a four-byte character takes two units;
    // 10 units get 31 bytes.
    std::vector<uint8_t> bytes(3 * SafeStrLen(text) + 1);
    int n = Bocu1Encode(text, nullptr, bytes.data());
    if (!ext_.Set(name, bytes.data(), static_cast<uint32_t>(n < 0 ? 0 : n))) {
        error_ = kDicErrNoMemory;
        return false;
    }
    ext_dirty_ = true;
    return StoreExtHeader() >= 0;
}

}  // namespace qnapiu

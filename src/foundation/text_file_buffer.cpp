#include "foundation/text_file_buffer.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "foundation/file_io.h"

namespace {

// The units the line reader must see one by one.
inline bool IsLineControl(unsigned u) { return u == 0 || u == 0x0A || u == 0x0D || u == 0x1A; }

// Length of the UTF-8 sequence at p (n bytes available) and its code point:
// 0 when cut off by the end of what is available, -1 when malformed.
inline int DecodeUtf8(const uint8_t* p, int n, uint32_t* cp) {
    uint8_t b = p[0];
    if (b < 0x80) {
        *cp = b;
        return 1;
    }
    int len;
    uint32_t min;
    if (b >= 0xC2 && b <= 0xDF) {
        len = 2;
        *cp = b & 0x1F;
        min = 0x80;
    } else if (b >= 0xE0 && b <= 0xEF) {
        len = 3;
        *cp = b & 0x0F;
        min = 0x800;
    } else if (b >= 0xF0 && b <= 0xF4) {
        len = 4;
        *cp = b & 0x07;
        min = 0x10000;
    } else {
        return -1;
    }
    for (int i = 1; i < len; ++i) {
        if (i >= n) return 0;
        if ((p[i] & 0xC0) != 0x80) return -1;
        *cp = (*cp << 6) | (p[i] & 0x3F);
    }
    if (*cp < min || *cp > 0x10FFFF || (*cp >= 0xD800 && *cp <= 0xDFFF)) return -1;
    return len;
}

}  // namespace

bool IsValidUtf8(const uint8_t* bytes, size_t n, bool cut_allowed) {
    size_t i = 0;
    while (i < n) {
        if (bytes[i] < 0x80) {
            ++i;
            continue;
        }
        size_t left = n - i;
        uint32_t cp;
        int len = DecodeUtf8(bytes + i, left > 4 ? 4 : static_cast<int>(left), &cp);
        if (len < 0) return false;
        if (len == 0) return cut_allowed;
        i += static_cast<size_t>(len);
    }
    return true;
}

// ---- TCharCodeStreamFD ----

int TCharCodeStreamFD::Read(void* buffer, int n) {
    ssize_t r = Fio().Read(handle_, buffer, static_cast<size_t>(n));
    return static_cast<int>(r);
}

int TCharCodeStreamFD::Write(const void* bytes, int n) {
    return WriteFull(handle_, bytes, static_cast<size_t>(n)) == 0 ? n : -1;
}

int64_t TCharCodeStreamFD::Seek(int64_t offset, int origin) {
    FileSeekOrigin o = origin == 1 ? kFioSeekCur : origin == 2 ? kFioSeekEnd : kFioSeekSet;
    return Fio().Seek(handle_, offset, o);
}

int64_t TCharCodeStreamFD::Tell() { return Fio().Seek(handle_, 0, kFioSeekCur); }

// ---- TTextFileBufferRaw ----

TTextFileBufferRaw::TTextFileBufferRaw(int handle)
    : TTextFileBuffer(handle), raw_(static_cast<uint8_t*>(malloc(kCapacity))) {}

TTextFileBufferRaw::~TTextFileBufferRaw() { free(raw_); }

void TTextFileBufferRaw::Reset() {
    TTextFileBuffer::Reset();
    pos_ = 0;
    size_ = 0;
}

int TTextFileBufferRaw::Fill(int want) {
    int have = size_ - pos_;
    if (have >= want || !raw_ || handle_ < 0) return have;
    if (pos_ > 0) {
        memmove(raw_, raw_ + pos_, static_cast<size_t>(have));
        pos_ = 0;
        size_ = have;
    }
    while (size_ < want) {
        ssize_t r = Fio().Read(handle_, raw_ + size_, static_cast<size_t>(kCapacity - size_));
        if (r < 0) read_failed_ = true;
        if (r <= 0) break;
        size_ += static_cast<int>(r);
    }
    return size_ - pos_;
}

// ---- TTextFileBufferAnsi ----

int TTextFileBufferAnsi::NextUnit() {
    if (pos_ >= size_ && Fill(1) <= 0) return -1;
    return raw_[pos_++];
}

void TTextFileBufferAnsi::TakeRawRun(std::string& out) {
    if (pending_ >= 0) return;
    if (pos_ >= size_ && Fill(1) <= 0) return;
    const uint8_t* p = raw_ + pos_;
    const uint8_t* end = raw_ + size_;
    const uint8_t* q = p;
    while (q < end && !IsLineControl(*q)) ++q;
    out.append(reinterpret_cast<const char*>(p), static_cast<size_t>(q - p));
    pos_ += static_cast<int>(q - p);
}

// ---- TTextFileBufferUTF8 ----

void TTextFileBufferUTF8::Reset() {
    TTextFileBufferRaw::Reset();
    pending_low_ = -1;
    last_bytes_ = 0;
}

int TTextFileBufferUTF8::NextUnit() {
    if (pending_low_ >= 0) {
        int low = pending_low_;
        pending_low_ = -1;
        last_bytes_ = 0;
        return low;
    }
    // Keep a whole character ahead: up to 4 bytes.
    if (size_ - pos_ < 4 && Fill(4) <= 0) return -1;
    uint32_t cp;
    int n = DecodeUtf8(raw_ + pos_, size_ - pos_, &cp);
    if (n == 0) {
        // Cut off by the end of the file: the text ends here.
        pos_ = size_;
        return -1;
    }
    if (n < 0) {
        ++pos_;
        last_bytes_ = 1;
        return 0xFFFD;
    }
    pos_ += n;
    last_bytes_ = n;
    if (cp >= 0x10000) {
        cp -= 0x10000;
        pending_low_ = static_cast<int>(0xDC00 + (cp & 0x3FF));
        return static_cast<int>(0xD800 + (cp >> 10));
    }
    return static_cast<int>(cp);
}

void TTextFileBufferUTF8::TakeRun(std::u16string& out) {
    if (pending_ >= 0 || pending_low_ >= 0) return;
    if (size_ - pos_ < 4) Fill(4);
    const uint8_t* p = raw_ + pos_;
    const uint8_t* end = raw_ + size_;
    // Decode into a local block first so that out grows in few steps.
    char16_t block[1024];
    int k = 0;
    while (p < end) {
        if (k > 1020) {
            out.append(block, static_cast<size_t>(k));
            k = 0;
        }
        uint8_t b = *p;
        if (b < 0x80) {
            if (IsLineControl(b)) break;
            block[k++] = b;
            ++p;
            continue;
        }
        uint32_t cp;
        int n = DecodeUtf8(p, static_cast<int>(end - p), &cp);
        if (n <= 0) break;  // malformed or cut: NextUnit decides
        p += n;
        if (cp >= 0x10000) {
            cp -= 0x10000;
            block[k++] = static_cast<char16_t>(0xD800 + (cp >> 10));
            block[k++] = static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
        } else {
            block[k++] = static_cast<char16_t>(cp);
        }
    }
    out.append(block, static_cast<size_t>(k));
    pos_ = static_cast<int>(p - raw_);
    last_bytes_ = 0;
}

// ---- TTextFileBufferUTF16 ----

int TTextFileBufferUTF16::NextUnit() {
    if (size_ - pos_ < 2 && Fill(2) < 2) {
        pos_ = size_;  // an odd last byte is no unit
        return -1;
    }
    const uint8_t* p = raw_ + pos_;
    pos_ += 2;
    return big_endian_ ? (p[0] << 8 | p[1]) : (p[1] << 8 | p[0]);
}

void TTextFileBufferUTF16::TakeRun(std::u16string& out) {
    if (pending_ >= 0) return;
    if (size_ - pos_ < 2) Fill(2);
    const uint8_t* p = raw_ + pos_;
    int units = (size_ - pos_) / 2;
    int i = 0;
    size_t start = out.size();
    out.resize(start + static_cast<size_t>(units));
    char16_t* dst = out.data() + start;
    for (; i < units; ++i) {
        unsigned u = big_endian_ ? (p[2 * i] << 8 | p[2 * i + 1]) : (p[2 * i + 1] << 8 | p[2 * i]);
        if (IsLineControl(u)) break;
        dst[i] = static_cast<char16_t>(u);
    }
    out.resize(start + static_cast<size_t>(i));
    pos_ += 2 * i;
}

// ---- TTextFileBufferCC ----

TTextFileBufferCC::TTextFileBufferCC(int handle, CharCodeConverter* converter, int code)
    : TTextFileBuffer(handle), converter_(converter), code_(code) {}

void TTextFileBufferCC::Reset() {
    TTextFileBuffer::Reset();
    raw_size_ = 0;
    at_end_ = false;
    unit_pos_ = 0;
    unit_size_ = 0;
}

bool TTextFileBufferCC::Refill() {
    for (;;) {
        if (!at_end_ && raw_size_ < kRawBytes) {
            int free_space = kRawBytes - raw_size_;
            int want = free_space / 4 > 0 ? free_space / 4 : free_space;
            ssize_t r = Fio().Read(handle_, raw_ + raw_size_, static_cast<size_t>(want));
            if (r < 0) read_failed_ = true;
            if (r <= 0) {
                at_end_ = true;
            } else {
                raw_size_ += static_cast<int>(r);
            }
        }
        if (raw_size_ == 0) return false;
        int consumed = raw_size_;
        int produced = converter_->Convert(code_, 1200, raw_, &consumed, units_, kUnits);
        if (consumed < 0 || consumed > raw_size_) consumed = raw_size_;
        memmove(raw_, raw_ + consumed, static_cast<size_t>(raw_size_ - consumed));
        raw_size_ -= consumed;
        if (produced > 0) {
            unit_pos_ = 0;
            unit_size_ = produced > kUnits ? kUnits : produced;
            return true;
        }
        // Nothing came out: only more input can help.
        if (at_end_ || (consumed == 0 && raw_size_ == kRawBytes)) return false;
    }
}

int TTextFileBufferCC::NextUnit() {
    if (unit_pos_ >= unit_size_ && !Refill()) return -1;
    return units_[unit_pos_++];
}

void TTextFileBufferCC::TakeRun(std::u16string& out) {
    if (pending_ >= 0) return;
    int i = unit_pos_;
    while (i < unit_size_ && !IsLineControl(units_[i])) ++i;
    out.append(units_ + unit_pos_, static_cast<size_t>(i - unit_pos_));
    unit_pos_ = i;
}

// ---- TTextFileBufferMemory ----

TTextFileBufferMemory::TTextFileBufferMemory(int units)
    : TTextFileBuffer(-1),
      units_(units > 0 ? new (std::nothrow) char16_t[static_cast<size_t>(units)] : nullptr),
      capacity_(units_ ? units : 0) {}

TTextFileBufferMemory::~TTextFileBufferMemory() { delete[] units_; }

void TTextFileBufferMemory::SetSize(int units) {
    size_ = units < 0 ? 0 : units > capacity_ ? capacity_ : units;
    pos_ = 0;
}

void TTextFileBufferMemory::TakeRun(std::u16string& out) {
    if (pending_ >= 0) return;
    int i = pos_;
    while (i < size_ && !IsLineControl(units_[i])) ++i;
    out.append(units_ + pos_, static_cast<size_t>(i - pos_));
    pos_ = i;
}

#include "foundation/text_ofile.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "foundation/codepage.h"
#include "foundation/encodings.h"
#include "foundation/file_io.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Copies the leading units below 0x80 as bytes; answers how many.
int NarrowAscii(const char16_t* src, int n, uint8_t* dst) {
    int i = 0;
#if defined(__SSE2__)
    for (; i + 8 <= n; i += 8) {
        __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
        // Any unit >= 0x80 has a bit in 0xFF80.
        __m128i high = _mm_and_si128(v, _mm_set1_epi16(static_cast<short>(0xFF80)));
        if (_mm_movemask_epi8(_mm_cmpeq_epi16(high, _mm_setzero_si128())) != 0xFFFF) break;
        _mm_storel_epi64(reinterpret_cast<__m128i*>(dst + i), _mm_packus_epi16(v, v));
    }
#endif
    while (i < n && src[i] < 0x80) {
        dst[i] = static_cast<uint8_t>(src[i]);
        ++i;
    }
    return i;
}

inline bool IsHighSurrogate(char16_t u) { return u >= 0xD800 && u <= 0xDBFF; }
inline bool IsLowSurrogate(char16_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

bool IsName(const char16_t* path, const char16_t* device) {
    return path && std::u16string_view(path) == std::u16string_view(device);
}

}  // namespace

void AppendUtf16Bytes(std::u16string& out, const uint8_t* bytes, int n) {
    size_t at = out.size();
    out.resize(at + static_cast<size_t>(n / 2));
    for (int i = 0; i + 1 < n; i += 2) out[at + static_cast<size_t>(i / 2)] = static_cast<char16_t>(bytes[i] | bytes[i + 1] << 8);
}

// ---- TOFileBase ----

TOFileBase::TOFileBase(int buffer_bytes)
    : buf_(static_cast<uint8_t*>(malloc(static_cast<size_t>(buffer_bytes)))), capacity_(buf_ ? buffer_bytes : 0) {}

TOFileBase::~TOFileBase() {
    // Subclasses close in their own destructors (WriteOut is theirs).
    free(buf_);
}

int TOFileBase::WriteOut(const uint8_t* bytes, int n) {
    if (handle < 0) {
        errno = EBADF;
        return -1;
    }
    return WriteFull(handle, bytes, static_cast<size_t>(n));
}

int TOFileBase::FlushBuffer() {
    if (used_ == 0) return 0;
    int r = WriteOut(buf_, used_);
    used_ = 0;
    return r == 0 ? 0 : -1;
}

int TOFileBase::Flush() {
    int pending = FlushPending();
    int r = FlushBuffer();
    return pending == 0 && r == 0 ? 0 : -1;
}

int TOFileBase::Open(const char16_t* path) {
    // Reopening an open file keeps what it buffered rather than drop it.
    if (handle >= 0 && Flush() != 0) return -1;
    used_ = 0;
    crlf = true;
    bool device = IsName(path, u"CON") || IsName(path, u"PRN");
    if (IsName(path, u"CON")) {
        name = path;
        error = false;
        if (handle >= 0) return 0;
        handle = Fio().Open("/dev/stdout", kFioWrite);
        error = handle < 0;
        return error ? -1 : 0;
    }
    if (OFile::Open(path, false) != 0) return -1;
    if (!device && SeekEnd() < 0) return -1;
    return 0;
}

int TOFileBase::Create(const char16_t* path) {
    if (handle >= 0 && Flush() != 0) return -1;
    used_ = 0;
    crlf = true;
    return OFile::Open(path, true);
}

int TOFileBase::Close() {
    if (handle < 0) return -1;
    int r = Flush();
    int c = File::Close();
    return r == 0 && c == 0 ? 0 : -1;
}

int TOFileBase::Rewind() { return Seek(0) < 0 ? -1 : 0; }

int64_t TOFileBase::SeekEnd() {
    if (Flush() != 0) return -1;
    int64_t end = File::SeekEnd();
    if (end <= 0) return end;
    uint8_t last = 0;
    if (Fio().PRead(handle, &last, 1, end - 1) == 1 && last == 0x1A) return File::Seek(end - 1);
    return end;
}

int64_t TOFileBase::Seek(int64_t position) {
    if (Flush() != 0) return -1;
    return File::Seek(position);
}

int64_t TOFileBase::Tell() {
    int64_t at = File::Tell();
    return at < 0 ? at : at + used_;
}

// ---- TOFile ----

TOFile::~TOFile() {
    if (handle >= 0) Close();
}

int TOFile::FlushPending() {
    if (!pending_high_) return 0;
    // A high surrogate that no low one followed is no character.
    pending_high_ = 0;
    static const char16_t kReplacement = 0xFFFD;
    return Convert(&kReplacement, 1);
}

int TOFile::SetCodePage(unsigned new_code) {
    int r = Flush();
    code = new_code;
    return r;
}

int TOFile::WriteBOM() {
    if (Flush() != 0) return -1;
    static const uint8_t kLE[] = {0xFF, 0xFE};
    static const uint8_t kBE[] = {0xFE, 0xFF};
    static const uint8_t kUtf8[] = {0xEF, 0xBB, 0xBF};
    switch (code) {
        case 0: return WriteOut(kLE, 2);
        case 1201: return WriteOut(kBE, 2);
        case 65001: return WriteOut(kUtf8, 3);
        default: return -1;
    }
}

// Converts n units (no pair split inside) straight into the buffer, first
// making room for the worst case: 3 bytes a unit and the converter's two
// spare bytes (UTF-8), 2 bytes a unit (ANSI).
int TOFile::Convert(const char16_t* text, int n) {
    if (n <= 0) return 0;
    if (capacity_ - used_ < WorstCaseBytes(n) && FlushBuffer() != 0) return -1;
    if (code != 65001) {
        int produced = WideToMultiByte(kCpAnsi, text, n, reinterpret_cast<char*>(buf_ + used_), capacity_ - used_);
        if (produced <= 0) return -1;
        used_ += produced;
        return 0;
    }
    // ASCII (NUL included: the UTF-8 coder would stop at it) is copied as
    // it is; the coder gets the runs of other characters.
    while (n > 0) {
        int ascii = NarrowAscii(text, n, buf_ + used_);
        used_ += ascii;
        text += ascii;
        n -= ascii;
        // A run ends before a surrogate without its other half: the coder
        // would drop it together with the unit after it.
        int run = 0;
        while (run < n && text[run] >= 0x80) {
            char16_t u = text[run];
            if (IsHighSurrogate(u) && run + 1 < n && IsLowSurrogate(text[run + 1])) {
                run += 2;
            } else if (IsHighSurrogate(u) || IsLowSurrogate(u)) {
                break;
            } else {
                ++run;
            }
        }
        if (run > 0) {
            int produced = Utf16ToUtf8(text, run, reinterpret_cast<char*>(buf_ + used_), capacity_ - used_);
            if (produced < 0) return -1;
            used_ += produced;
            text += run;
            n -= run;
        }
        if (n > 0 && (IsHighSurrogate(text[0]) || IsLowSurrogate(text[0]))) {
            static const uint8_t kReplacement[] = {0xEF, 0xBF, 0xBD};  // U+FFFD
            memcpy(buf_ + used_, kReplacement, 3);
            used_ += 3;
            ++text;
            --n;
        }
    }
    return 0;
}

int TOFile::WorstCaseBytes(int units) const { return code == 65001 ? units * 3 + 2 : units * 2; }

int TOFile::WriteText(const char16_t* text, int n) {
    if (n < 0 || (n > 0 && !text)) return -1;
    if (code == 0 || code == 1201) {
        bool swap = code == 1201;
        while (n > 0) {
            if (used_ >= capacity_ && FlushBuffer() != 0) return -1;
            int take = (capacity_ - used_) / 2;
            if (take > n) take = n;
            uint8_t* dst = buf_ + used_;
            for (int i = 0; i < take; ++i) {
                char16_t u = text[i];
                dst[2 * i] = static_cast<uint8_t>(swap ? u >> 8 : u);
                dst[2 * i + 1] = static_cast<uint8_t>(swap ? u : u >> 8);
            }
            used_ += 2 * take;
            text += take;
            n -= take;
        }
        return 0;
    }
    if (code != 1 && code != 65001) return -1;
    if (pending_high_ && n > 0) {
        char16_t pair[2] = {pending_high_, text[0]};
        pending_high_ = 0;
        if (IsLowSurrogate(text[0])) {
            if (Convert(pair, 2) != 0) return -1;
            ++text;
            --n;
        } else {
            pair[0] = 0xFFFD;
            if (Convert(pair, 1) != 0) return -1;
        }
    }
    while (n > 0) {
        int room = capacity_ - used_ - (code == 65001 ? 2 : 0);
        int take = room > 0 ? room / (code == 65001 ? 3 : 2) : 0;
        if (take > n) take = n;
        if (take < n && take > 0 && IsHighSurrogate(text[take - 1])) --take;
        if (take == n && IsHighSurrogate(text[n - 1])) {
            // The low half may come with the next call.
            pending_high_ = text[n - 1];
            --take;
            --n;
            if (take == 0) break;
        }
        if (take <= 0) {
            if (FlushBuffer() != 0) return -1;
            continue;
        }
        if (Convert(text, take) != 0) return -1;
        text += take;
        n -= take;
    }
    if (used_ >= capacity_) return FlushBuffer();
    return 0;
}

int TOFile::Write(const char16_t* text) {
    return WriteText(text, text ? static_cast<int>(std::char_traits<char16_t>::length(text)) : 0);
}

int TOFile::WriteLine(const char16_t* text) {
    if (Write(text) != 0) return -1;
    return PutChar(u'\n');
}

int TOFile::PutChar(char16_t ch) {
    if (ch < 0x20) return PutCtrl(ch);
    return WriteText(&ch, 1);
}

int TOFile::PutCtrl(char16_t ch) {
    if (code != 0 && code != 1201 && code != 1 && code != 65001) return -1;
    if (FlushPending() != 0) return -1;
    auto store = [this](char16_t u) {
        int size = (code == 0 || code == 1201) ? 2 : 1;
        if (used_ + size > capacity_ && FlushBuffer() != 0) return -1;
        if (size == 1) {
            buf_[used_++] = static_cast<uint8_t>(u);
        } else if (code == 1201) {
            buf_[used_++] = static_cast<uint8_t>(u >> 8);
            buf_[used_++] = static_cast<uint8_t>(u);
        } else {
            buf_[used_++] = static_cast<uint8_t>(u);
            buf_[used_++] = static_cast<uint8_t>(u >> 8);
        }
        return 0;
    };
    if (ch == u'\n' && crlf && store(u'\r') != 0) return -1;
    if (store(ch) != 0) return -1;
    if (BufferedCount() > 4095) return FlushBuffer();
    return 0;
}

int TOFile::WriteBytes(const void* bytes, int n) {
    if (Flush() != 0) return -1;
    if (n <= 0) return 0;
    return WriteOut(static_cast<const uint8_t*>(bytes), n);
}

// ---- TOFileA ----

TOFileA::~TOFileA() {
    if (handle >= 0) Close();
}

int TOFileA::Write(const char* bytes, int n) {
    if (n < 0 || (n > 0 && !bytes)) return -1;
    while (n > 0) {
        if (used_ >= capacity_ && FlushBuffer() != 0) return -1;
        int take = capacity_ - used_;
        if (take > n) take = n;
        memcpy(buf_ + used_, bytes, static_cast<size_t>(take));
        used_ += take;
        bytes += take;
        n -= take;
    }
    if (used_ > 4095) return FlushBuffer();
    return 0;
}

int TOFileA::WriteLine(const char* text) {
    if (Write(text, text ? static_cast<int>(strlen(text)) : 0) != 0) return -1;
    return PutChar('\n');
}

int TOFileA::PutChar(char byte) {
    if (byte == '\n' && crlf) {
        char crlf_bytes[2] = {'\r', '\n'};
        return Write(crlf_bytes, 2);
    }
    return Write(&byte, 1);
}

// ---- TCharOFile ----

TCharOFile::~TCharOFile() {
    if (target_) Close();
}

int TCharOFile::Open(__tnstrW* target) {
    if (!target) return -1;
    target_ = target;
    used_ = 0;
    code = 0;
    return 0;
}

int TCharOFile::Create(__tnstrW* target) {
    if (!target) return -1;
    target->Clear();
    return Open(target);
}

int TCharOFile::WriteOut(const uint8_t* bytes, int n) {
    if (!target_) return -1;
    std::u16string units;
    AppendUtf16Bytes(units, bytes, n);
    target_->tnstrAppend(units.data(), units.size());
    return 0;
}

int TCharOFile::Close() {
    if (!target_) return -1;
    int r = Flush();
    target_ = nullptr;
    return r;
}

// Code-page conversion over glibc iconv, with the Windows rules on top:
// counted buffers, a NUL included when the length is given as -1, and the
// code page's replacement for what cannot be converted ('?' towards the
// code page; towards UTF-16 U+30FB for CP932, U+FFFD otherwise).
//
// iconv descriptors are costly to open, so each thread keeps one per code
// page and direction; a descriptor is reset before each conversion.
#include "foundation/codepage.h"

#include <iconv.h>

#include <cerrno>
#include <cstring>

namespace {

const char* IconvName(unsigned code_page) {
    switch (code_page) {
    case kCpAnsi:
    case kCp932: return "CP932";
    case kCpUtf16LE: return "UTF-16LE";
    case kCpUtf16BE: return "UTF-16BE";
    case kCpAscii: return "ASCII";
    case kCpUtf8: return "UTF-8";
    case kCpEucJp: return "EUC-JP-MS";
    case kCpIso2022Jp: return "ISO-2022-JP";
    case kCp1252: return "CP1252";
    default: return nullptr;
    }
}

unsigned Resolve(unsigned code_page) { return code_page == kCpAnsi ? AnsiCodePage() : code_page; }

const iconv_t kNoConverter = reinterpret_cast<iconv_t>(-1);

// A thread's open descriptors. Few code pages are in use at a time, so a
// short list searched in order is enough.
class ConverterCache {
public:
    ~ConverterCache() {
        for (int i = 0; i < count_; ++i) iconv_close(slots_[i].cd);
    }
    // to_wide: code page -> UTF-16LE; otherwise UTF-16LE -> code page.
    iconv_t Get(unsigned code_page, bool to_wide) {
        for (int i = 0; i < count_; ++i)
            if (slots_[i].code_page == code_page && slots_[i].to_wide == to_wide) {
                iconv(slots_[i].cd, nullptr, nullptr, nullptr, nullptr);
                return slots_[i].cd;
            }
        const char* name = IconvName(code_page);
        if (!name) return kNoConverter;
        iconv_t cd = to_wide ? iconv_open("UTF-16LE", name) : iconv_open(name, "UTF-16LE");
        if (cd == kNoConverter) return cd;
        if (count_ == kSlots) {
            iconv_close(slots_[kSlots - 1].cd);
            --count_;
        }
        slots_[count_++] = Slot{code_page, to_wide, cd};
        return cd;
    }

private:
    struct Slot {
        unsigned code_page;
        bool to_wide;
        iconv_t cd;
    };
    static constexpr int kSlots = 8;
    Slot slots_[kSlots];
    int count_ = 0;
};

thread_local ConverterCache t_converters;

// Output that counts everything and stores what fits; `overflow` records
// that something did not fit.
template <typename T>
struct Output {
    T* dst;
    size_t capacity;  // 0: count only
    size_t written = 0;
    bool overflow = false;
    void Put(T v) {
        if (capacity) {
            if (written < capacity)
                dst[written] = v;
            else
                overflow = true;
        }
        ++written;
    }
};

// Bytes that glibc's CP932 leaves undefined but Windows maps one to one.
char16_t Cp932SingleByteExtra(uint8_t b) {
    switch (b) {
    case 0x80: return 0x0080;
    case 0xA0: return 0xF8F0;
    case 0xFD: return 0xF8F1;
    case 0xFE: return 0xF8F2;
    case 0xFF: return 0xF8F3;
    default: return 0;
    }
}

int Cp932ExtraByteOf(char16_t u) {
    switch (u) {
    case 0x0080: return 0x80;
    case 0xF8F0: return 0xA0;
    case 0xF8F1: return 0xFD;
    case 0xF8F2: return 0xFE;
    case 0xF8F3: return 0xFF;
    default: return -1;
    }
}

}  // namespace

unsigned AnsiCodePage() { return kCp932; }

bool IsCodePageAvailable(unsigned code_page) {
    code_page = Resolve(code_page);
    return IconvName(code_page) && t_converters.Get(code_page, true) != kNoConverter;
}

bool IsDbcsLeadByte(unsigned code_page, uint8_t byte) {
    switch (Resolve(code_page)) {
    case kCp932: return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
    default: return false;
    }
}

int MultiByteToWide(unsigned code_page, const char* src, int n, char16_t* dst, int capacity) {
    code_page = Resolve(code_page);
    if (!src || capacity < 0 || !IconvName(code_page)) return 0;
    const size_t len = n < 0 ? std::strlen(src) + 1 : static_cast<size_t>(n);
    Output<char16_t> out{dst, dst ? static_cast<size_t>(capacity) : 0};
    const char16_t replacement = code_page == kCp932 ? char16_t{0x30FB} : char16_t{0xFFFD};

    const uint8_t* in = reinterpret_cast<const uint8_t*>(src);
    size_t i = 0;
    // ASCII passes through every code page we serve except UTF-16 and
    // ISO-2022-JP (whose escapes are ASCII bytes).
    const bool ascii_fast = code_page != kCpUtf16LE && code_page != kCpUtf16BE && code_page != kCpIso2022Jp;
    iconv_t cd = kNoConverter;
    while (i < len) {
        if (ascii_fast && in[i] < 0x80) {
            out.Put(in[i++]);
            if (out.overflow) return 0;
            continue;
        }
        if (cd == kNoConverter) {
            cd = t_converters.Get(code_page, true);
            if (cd == kNoConverter) return 0;
        }
        // Convert up to the next ASCII byte (or everything for the
        // stateful and 16-bit code pages).
        size_t run_end = i;
        if (ascii_fast) {
            while (run_end < len && in[run_end] >= 0x80) ++run_end;
            // A CP932 trail byte may be ASCII: take the byte after a lead.
            if (code_page == kCp932 && run_end < len) {
                size_t k = i;
                while (k < run_end) k += IsDbcsLeadByte(kCp932, in[k]) ? 2 : 1;
                if (k > run_end) run_end = k;
            }
        } else {
            run_end = len;
        }
        char* ip = const_cast<char*>(reinterpret_cast<const char*>(in + i));
        size_t ileft = run_end - i;
        while (ileft > 0) {
            char16_t buf[256];
            char* op = reinterpret_cast<char*>(buf);
            size_t oleft = sizeof buf;
            const size_t r = iconv(cd, &ip, &ileft, &op, &oleft);
            const int err = r == static_cast<size_t>(-1) ? errno : 0;
            const size_t units = (sizeof buf - oleft) / 2;
            for (size_t k = 0; k < units; ++k) out.Put(buf[k]);
            if (out.overflow) return 0;
            if (err == E2BIG) continue;
            if (err == EILSEQ || err == EINVAL) {
                const uint8_t bad = static_cast<uint8_t>(*ip);
                const char16_t extra = code_page == kCp932 ? Cp932SingleByteExtra(bad) : char16_t{0};
                out.Put(extra ? extra : replacement);
                if (out.overflow) return 0;
                ++ip;
                --ileft;
                iconv(cd, nullptr, nullptr, nullptr, nullptr);
                continue;
            }
            if (err) return 0;
        }
        i = run_end;
    }
    return static_cast<int>(out.written);
}

int WideToMultiByte(unsigned code_page, const char16_t* src, int n, char* dst, int capacity) {
    code_page = Resolve(code_page);
    if (!src || capacity < 0 || !IconvName(code_page)) return 0;
    size_t len;
    if (n < 0) {
        len = 0;
        while (src[len]) ++len;
        ++len;
    } else {
        len = static_cast<size_t>(n);
    }
    Output<char> out{dst, dst ? static_cast<size_t>(capacity) : 0};
    const bool ascii_fast = code_page != kCpUtf16LE && code_page != kCpUtf16BE && code_page != kCpIso2022Jp;
    iconv_t cd = kNoConverter;
    size_t i = 0;
    while (i < len) {
        if (ascii_fast && src[i] < 0x80) {
            out.Put(static_cast<char>(src[i++]));
            if (out.overflow) return 0;
            continue;
        }
        if (cd == kNoConverter) {
            cd = t_converters.Get(code_page, false);
            if (cd == kNoConverter) return 0;
        }
        size_t run_end = i;
        if (ascii_fast) {
            while (run_end < len && src[run_end] >= 0x80) ++run_end;
        } else {
            run_end = len;
        }
        char* ip = const_cast<char*>(reinterpret_cast<const char*>(src + i));
        size_t ileft = (run_end - i) * 2;
        while (ileft > 0) {
            char buf[512];
            char* op = buf;
            size_t oleft = sizeof buf;
            const size_t r = iconv(cd, &ip, &ileft, &op, &oleft);
            const int err = r == static_cast<size_t>(-1) ? errno : 0;
            for (char* p = buf; p < op; ++p) out.Put(*p);
            if (out.overflow) return 0;
            if (err == E2BIG) continue;
            if (err == EILSEQ || err == EINVAL) {
                char16_t bad;
                std::memcpy(&bad, ip, 2);
                const int extra = code_page == kCp932 ? Cp932ExtraByteOf(bad) : -1;
                out.Put(extra >= 0 ? static_cast<char>(extra) : '?');
                if (out.overflow) return 0;
                ip += 2;
                ileft -= 2;
                iconv(cd, nullptr, nullptr, nullptr, nullptr);
                continue;
            }
            if (err) return 0;
        }
        // Stateful encodings end in their initial shift state.
        if (!ascii_fast) {
            char buf[16];
            char* op = buf;
            size_t oleft = sizeof buf;
            iconv(cd, nullptr, nullptr, &op, &oleft);
            for (char* p = buf; p < op; ++p) out.Put(*p);
            if (out.overflow) return 0;
        }
        i = run_end;
    }
    return static_cast<int>(out.written);
}

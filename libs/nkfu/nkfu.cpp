// libnkfu.so: the code-conversion interface of foundation/nkf_api.h.
// Detects the input's character code from its first bytes and converts the
// whole input to UTF-16 with iconv, streaming: memory stays bounded by the
// detection window whatever the input's size.
//
// Detection, in order: a byte-order mark (UTF-8, UTF-16LE/BE); NUL bytes in
// the pattern of UTF-16 without a mark; 7-bit text with ISO-2022 escapes
// (ISO-2022-JP); plain 7-bit text and valid UTF-8 (UTF-8); then ICU's
// charset detector (shown 2 KB from the first 8-bit byte), taking its best
// guess among the Japanese and Western codes that decode the whole window
// without error; else CP932, else CP1252,
// else ISO-8859-1 (which takes every byte). Shift_JIS is read as CP932 and
// EUC-JP as its Microsoft variant, so both map vendor characters alike.
//
// The search inside linked files skips files by their bytes for exactly
// these codes (src/dictionary/linked_text_prefilter.h): a code added here
// must be added there.
//
// Only the interface's C functions are exported; nothing throws across it.
#include <iconv.h>
#include <unicode/ucsdet.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/nkf_api.h"

#define NKF_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

constexpr size_t kDetectWindow = 256 * 1024;
// The charset detector's statistics settle within a kilobyte or two of text
// and its cost grows with the input: it is shown this much, from the first
// byte that is not 7-bit on (the 7-bit part tells nothing); its guess must
// still decode the whole window cleanly.
constexpr size_t kDetectorSample = 2 * 1024;
constexpr size_t kChunk = 64 * 1024;

struct Detected {
    const char* charset;
    size_t skip;  // byte-order mark
    size_t unit;  // bytes skipped over an undecodable sequence
};

class Reader {
public:
    Reader(NkfReadProc read, void* context) : read_(read), context_(context) {}
    // Appends up to n bytes; sets Eof() once the input answered its end.
    void Fill(std::vector<unsigned char>& buffer, size_t n) {
        while (n-- > 0 && !eof_) {
            int c = read_(context_);
            if (c < 0) {
                eof_ = true;
                break;
            }
            buffer.push_back(static_cast<unsigned char>(c & 0xFF));
        }
    }
    bool Eof() const { return eof_; }

private:
    NkfReadProc read_;
    void* context_;
    bool eof_ = false;
};

class Writer {
public:
    Writer(NkfWriteProc write, void* context) : write_(write), context_(context) {}
    bool Put(char16_t unit) {
        int r = write_(unit, context_);
        if (r != 0) stop_ = r;
        return r == 0;
    }
    // Pushes UTF-16LE bytes (iconv writes whole characters, so an even count).
    bool PutBytes(const char* bytes, size_t n) {
        for (size_t i = 0; i + 1 < n; i += 2) {
            auto unit = static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                              (static_cast<unsigned char>(bytes[i + 1]) << 8));
            if (!Put(unit)) return false;
        }
        return true;
    }
    int Stop() const { return stop_; }

private:
    NkfWriteProc write_;
    void* context_;
    int stop_ = 0;
};

// True when iconv decodes the bytes without an invalid sequence (a
// sequence cut off at the end of the window counts as valid).
bool DecodesCleanly(const char* charset, const unsigned char* bytes, size_t n) {
    iconv_t cd = iconv_open("UTF-16LE", charset);
    if (cd == reinterpret_cast<iconv_t>(-1)) return false;
    char out[8192];
    auto* in = reinterpret_cast<char*>(const_cast<unsigned char*>(bytes));
    size_t left = n;
    bool clean = true;
    while (left > 0) {
        char* op = out;
        size_t room = sizeof out;
        if (iconv(cd, &in, &left, &op, &room) != static_cast<size_t>(-1)) break;
        if (errno == E2BIG) continue;
        clean = errno == EINVAL;
        break;
    }
    iconv_close(cd);
    return clean;
}

const char* IconvName(const char* detected) {
    static const struct {
        const char* detected;
        const char* iconv;
    } kNames[] = {
        {"Shift_JIS", "CP932"},       {"EUC-JP", "EUC-JP-MS"},   {"ISO-2022-JP", "ISO-2022-JP-2"},
        {"UTF-8", "UTF-8"},           {"UTF-16LE", "UTF-16LE"},  {"UTF-16BE", "UTF-16BE"},
        {"windows-1252", "CP1252"},   {"ISO-8859-1", "CP1252"},
    };
    for (const auto& n : kNames) {
        if (std::strcmp(n.detected, detected) == 0) return n.iconv;
    }
    return nullptr;
}

// The detector looks at `sample`; its guesses are checked against all of
// [bytes, bytes + n).
const char* DetectorGuess(const unsigned char* sample, size_t sample_n, const unsigned char* bytes, size_t n) {
    UErrorCode status = U_ZERO_ERROR;
    UCharsetDetector* detector = ucsdet_open(&status);
    if (U_FAILURE(status)) return nullptr;
    const char* chosen = nullptr;
    ucsdet_setText(detector, reinterpret_cast<const char*>(sample), static_cast<int32_t>(sample_n), &status);
    int32_t count = 0;
    const UCharsetMatch** matches = U_SUCCESS(status) ? ucsdet_detectAll(detector, &count, &status) : nullptr;
    for (int32_t i = 0; matches && U_SUCCESS(status) && i < count && !chosen; ++i) {
        const char* name = ucsdet_getName(matches[i], &status);
        const char* charset = name && U_SUCCESS(status) ? IconvName(name) : nullptr;
        if (charset && DecodesCleanly(charset, bytes, n)) chosen = charset;
    }
    ucsdet_close(detector);
    return chosen;
}

Detected Detect(const unsigned char* p, size_t n) {
    if (n >= 3 && p[0] == 0xEF && p[1] == 0xBB && p[2] == 0xBF) return {"UTF-8", 3, 1};
    if (n >= 2 && p[0] == 0xFF && p[1] == 0xFE) return {"UTF-16LE", 2, 2};
    if (n >= 2 && p[0] == 0xFE && p[1] == 0xFF) return {"UTF-16BE", 2, 2};
    // Text in an 8-bit code holds no NUL; UTF-16 of mostly Latin text holds
    // one in nearly every unit, on the high byte's side.
    size_t zero_even = 0;
    size_t zero_odd = 0;
    for (size_t i = 0; i + 1 < n; i += 2) {
        zero_even += p[i] == 0;
        zero_odd += p[i + 1] == 0;
    }
    size_t units = n / 2;
    if (units > 0 && zero_odd > zero_even * 4 && zero_odd * 8 >= units) return {"UTF-16LE", 0, 2};
    if (units > 0 && zero_even > zero_odd * 4 && zero_even * 8 >= units) return {"UTF-16BE", 0, 2};
    bool seven_bit = true;
    bool escapes = false;
    for (size_t i = 0; i < n; ++i) {
        if (p[i] >= 0x80) {
            seven_bit = false;
            break;
        }
        if (p[i] == 0x1B && i + 1 < n && (p[i + 1] == '$' || p[i + 1] == '(')) escapes = true;
    }
    if (seven_bit) return {escapes ? "ISO-2022-JP-2" : "UTF-8", 0, 1};
    if (DecodesCleanly("UTF-8", p, n)) return {"UTF-8", 0, 1};
    size_t from = 0;
    while (from < n && p[from] < 0x80) ++from;
    from -= std::min<size_t>(from, 64);  // some context before it
    if (const char* guess = DetectorGuess(p + from, std::min(kDetectorSample, n - from), p, n)) return {guess, 0, 1};
    if (DecodesCleanly("CP932", p, n)) return {"CP932", 0, 1};
    if (DecodesCleanly("CP1252", p, n)) return {"CP1252", 0, 1};
    return {"ISO-8859-1", 0, 1};
}

// Converts `buffer` (the detection window, from `pos` on) and the rest of
// the input; answers the writer's stop value, 0 at the end, -1 when iconv
// cannot be set up.
int Convert(const Detected& code, std::vector<unsigned char>& buffer, Reader& reader, Writer& writer) {
    iconv_t cd = iconv_open("UTF-16LE", code.charset);
    if (cd == reinterpret_cast<iconv_t>(-1)) return -1;
    char out[8192];
    size_t pos = code.skip;
    bool stopped = false;
    while (!stopped) {
        while (pos < buffer.size() && !stopped) {
            auto* in = reinterpret_cast<char*>(buffer.data() + pos);
            size_t left = buffer.size() - pos;
            char* op = out;
            size_t room = sizeof out;
            int error = iconv(cd, &in, &left, &op, &room) == static_cast<size_t>(-1) ? errno : 0;
            pos = buffer.size() - left;
            if (!writer.PutBytes(out, static_cast<size_t>(op - out))) {
                stopped = true;
            } else if (error == EINVAL) {
                break;  // a sequence continues in the next chunk
            } else if (error != 0 && error != E2BIG) {
                // EILSEQ: one replacement character, then past the bad unit.
                stopped = !writer.Put(0xFFFD);
                pos += std::min(code.unit, buffer.size() - pos);
            }
        }
        if (stopped) break;
        if (reader.Eof()) {
            if (pos < buffer.size()) stopped = !writer.Put(0xFFFD);
            break;
        }
        buffer.erase(buffer.begin(), buffer.begin() + static_cast<ptrdiff_t>(pos));
        pos = 0;
        reader.Fill(buffer, kChunk);
    }
    if (!stopped) {
        char* op = out;
        size_t room = sizeof out;
        iconv(cd, nullptr, nullptr, &op, &room);
        writer.PutBytes(out, static_cast<size_t>(op - out));
    }
    iconv_close(cd);
    return writer.Stop();
}

}  // namespace

NKF_EXPORT const char* GetNkfVersion() { return "code converter 1.0 (iconv, ICU detection)"; }

NKF_EXPORT int NkfConvertStream(NkfReadProc read, NkfWriteProc write, void* context) {
    if (!read || !write) return -1;
    try {
        Reader reader(read, context);
        Writer writer(write, context);
        std::vector<unsigned char> buffer;
        buffer.reserve(kDetectWindow);
        reader.Fill(buffer, kDetectWindow);
        Detected code = Detect(buffer.data(), buffer.size());
        return Convert(code, buffer, reader, writer);
    } catch (...) {
        return -1;
    }
}

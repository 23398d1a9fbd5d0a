// libnkfu.so: the code-conversion interface of foundation/nkf_api.h.
// Detects the input's character code from its first bytes (detect.h) and
// converts the whole input to UTF-16 with iconv, streaming: memory stays
// bounded by the detection window whatever the input's size. Shift_JIS is
// read as CP932 and EUC-JP as its Microsoft variant, so both map vendor
// characters alike.
//
// The search inside linked files skips files by their bytes for exactly
// the codes detect.h answers (src/dictionary/linked_text_prefilter.h): a
// code added there must be added to the filter.
//
// Only the interface's C functions are exported; nothing throws across it.
#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "detect.h"
#include "foundation/nkf_api.h"

#define NKF_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

constexpr size_t kDetectWindow = 256 * 1024;
constexpr size_t kChunk = 64 * 1024;
// The first conversions go out in small pieces and then larger ones, so
// that a search whose first line hits converts little more than that line.
constexpr size_t kFirstOut = 512;
constexpr size_t kOut = 8192;

using nkfu::Detected;

class Reader {
public:
    Reader(NkfReadProc read, void* context) : read_(read), context_(context) {}
    // Appends up to n bytes; sets Eof() once the input answered its end.
    // The buffer grows a chunk at a time, so a short input touches little.
    void Fill(std::vector<unsigned char>& buffer, size_t n) {
        while (n > 0 && !eof_) {
            const size_t step = std::min(n, kChunk);
            const size_t at = buffer.size();
            buffer.resize(at + step);
            unsigned char* out = buffer.data() + at;
            size_t got = 0;
            while (got < step) {
                const int c = read_(context_);
                if (c < 0) {
                    eof_ = true;
                    break;
                }
                out[got++] = static_cast<unsigned char>(c & 0xFF);
            }
            buffer.resize(at + got);
            n -= got;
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

// Converts `buffer` (the detection window, from `pos` on) and the rest of
// the input; answers the writer's stop value, 0 at the end, -1 when iconv
// cannot be set up.
int Convert(const Detected& code, std::vector<unsigned char>& buffer, Reader& reader, Writer& writer) {
    nkfu::PooledIconv iconv_in(code.charset);
    if (!iconv_in.valid()) return -1;
    iconv_t cd = iconv_in.get();
    char out[kOut];
    size_t out_size = kFirstOut;
    size_t pos = code.skip;
    bool stopped = false;
    while (!stopped) {
        while (pos < buffer.size() && !stopped) {
            auto* in = reinterpret_cast<char*>(buffer.data() + pos);
            size_t left = buffer.size() - pos;
            char* op = out;
            size_t room = out_size;
            out_size = std::min(kOut, out_size * 2);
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
        Detected code = nkfu::Detect(buffer.data(), buffer.size(), reader.Eof());
        return Convert(code, buffer, reader, writer);
    } catch (...) {
        return -1;
    }
}

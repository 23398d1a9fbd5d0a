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
#include <memory>

#include "detect.h"
#include "foundation/nkf_api.h"

#define NKF_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

constexpr size_t kDetectWindow = 256 * 1024;
constexpr size_t kChunk = 64 * 1024;
// iconv is handed the input in small pieces first and then larger ones, so
// that a reader whose first line is all it wants converts little more than
// that line (iconv's first step converts all the input it is given that
// its own buffer holds, whatever room the output has).
constexpr size_t kFirstSlice = 256;
constexpr size_t kSlice = 8192;
constexpr size_t kOut = 8192;

using nkfu::Detected;

// The bytes read and not yet converted; grows without clearing what it adds.
class ByteBuffer {
public:
    unsigned char* data() { return data_.get(); }
    size_t size() const { return size_; }
    // Makes room for n more bytes at the end and answers where they go.
    unsigned char* Extend(size_t n) {
        if (size_ + n > capacity_) {
            const size_t capacity = std::max(size_ + n, capacity_ * 2);
            auto grown = std::make_unique_for_overwrite<unsigned char[]>(capacity);
            if (size_ > 0) std::memcpy(grown.get(), data_.get(), size_);
            data_ = std::move(grown);
            capacity_ = capacity;
        }
        unsigned char* at = data_.get() + size_;
        size_ += n;
        return at;
    }
    void Truncate(size_t n) { size_ = std::min(size_, n); }
    void DropFront(size_t n) {
        n = std::min(n, size_);
        if (n == 0) return;
        std::memmove(data_.get(), data_.get() + n, size_ - n);
        size_ -= n;
    }

private:
    std::unique_ptr<unsigned char[]> data_;
    size_t size_ = 0;
    size_t capacity_ = 0;
};

class Reader {
public:
    Reader(NkfReadProc read, void* context) : read_(read), context_(context) {}
    // Appends up to n bytes; sets Eof() once the input answered its end.
    // The buffer grows a chunk at a time, so a short input touches little.
    void Fill(ByteBuffer& buffer, size_t n) {
        while (n > 0 && !eof_) {
            const size_t step = std::min(n, kChunk);
            const size_t at = buffer.size();
            unsigned char* out = buffer.Extend(step);
            // Locals: the callback could otherwise change them for all the
            // compiler knows, and they would be read again for each byte.
            const NkfReadProc read = read_;
            void* const context = context_;
            size_t got = 0;
            while (got < step) {
                const int c = read(context);
                if (c < 0) {
                    eof_ = true;
                    break;
                }
                out[got++] = static_cast<unsigned char>(c & 0xFF);
            }
            buffer.Truncate(at + got);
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
int Convert(const Detected& code, ByteBuffer& buffer, Reader& reader, Writer& writer) {
    nkfu::PooledIconv iconv_in(code.charset);
    if (!iconv_in.valid()) return -1;
    iconv_t cd = iconv_in.get();
    char out[kOut];
    size_t slice_size = kFirstSlice;
    size_t pos = code.skip;
    bool stopped = false;
    while (!stopped) {
        while (pos < buffer.size() && !stopped) {
            const size_t slice = std::min(buffer.size() - pos, slice_size);
            slice_size = std::min(kSlice, slice_size * 2);
            auto* in = reinterpret_cast<char*>(buffer.data() + pos);
            size_t left = slice;
            char* op = out;
            size_t room = sizeof out;
            int error = iconv(cd, &in, &left, &op, &room) == static_cast<size_t>(-1) ? errno : 0;
            pos += slice - left;
            if (!writer.PutBytes(out, static_cast<size_t>(op - out))) {
                stopped = true;
            } else if (error == EINVAL) {
                // A sequence cut by the slice is taken whole by the next,
                // larger one; one cut by the buffer continues in the next
                // chunk.
                if (pos + left == buffer.size()) break;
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
        buffer.DropFront(pos);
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
        ByteBuffer buffer;
        reader.Fill(buffer, kDetectWindow);
        Detected code = nkfu::Detect(buffer.data(), buffer.size(), reader.Eof());
        return Convert(code, buffer, reader, writer);
    } catch (...) {
        return -1;
    }
}

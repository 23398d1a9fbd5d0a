/*
 * Turns bytes into a tagged stream of separately coded blocks and back. Rc1Compress cuts the input
 * up and puts a two-byte length before each block; Rc1EncodeBlock sends the frequency table as
 * bits and then the data as ranges through one ByteSink. Rc1Decompress walks those lengths and
 * tells Rc1DecodeBlock how many bytes each block must yield. Both sides build the same Model and
 * repeat the same 32-bit arithmetic on low and range, so a change to the cumulative table, the
 * division or the shift loops must be made on both, and existing streams would stop decoding.
 */
#include "dictionary/rc1.h"

#include <cstring>

#include "dictionary/dic_bytes.h"

namespace {

constexpr uint32_t kTop = 1u << 24;
constexpr uint32_t kBottom = 1u << 16;
constexpr int kSymbols = 257;  // 256 byte values and the end symbol
constexpr int kEndSymbol = 256;
constexpr int kEndSymbolsPerBlock = 8;
// A coded block is longer than its frequency table (256 bits at least).
constexpr uint32_t kMinBlockRemainder = 33;

class ByteSink {
public:
    ByteSink(uint8_t* out, uint32_t capacity) : out_(out), capacity_(capacity) {}
    void Put(uint8_t b) {
        if (pos_ < capacity_)
            out_[pos_] = b;
        else
            overflow_ = true;
        // Counts dropped bytes too, so size() is what the data needs and may pass the capacity;
        // check overflow() before using it as a length.
        ++pos_;
    }
    uint32_t size() const { return pos_; }
    bool overflow() const { return overflow_; }

private:
    uint8_t* out_;
    uint32_t capacity_;
    uint32_t pos_ = 0;
    bool overflow_ = false;
};

class BitWriter {
public:
    explicit BitWriter(ByteSink& sink) : sink_(sink) {}
    void PutBit(unsigned bit) {
        current_ = static_cast<uint8_t>((current_ << 1) | (bit & 1));
        if (--free_ == 0) {
            sink_.Put(current_);
            current_ = 0;
            free_ = 8;
        }
    }
    static int BitLength(uint32_t v) {
        int n = 0;
        while (v) {
            ++n;
            v >>= 1;
        }
        return n;
    }
    void PutLowBits(uint32_t v, int n) {
        for (int i = n - 1; i >= 0; --i) PutBit((v >> i) & 1);
    }
    // One zero for each binary digit after the first, then the digits: 5 is 101 and goes out as
    // 00101. Zero has no code, so callers pass the value plus one.
    void PutGamma(uint32_t v) {
        int n = BitLength(v);
        for (int i = 1; i < n; ++i) PutBit(0);
        PutLowBits(v, n);
    }
    // Pads the last byte with zeros so that the range coder starts on a byte boundary; the decoder
    // drops the same padding by leaving its BitReader.
    void FlushBits() {
        if (free_ < 8) {
            sink_.Put(static_cast<uint8_t>(current_ << free_));
            current_ = 0;
            free_ = 8;
        }
    }

private:
    ByteSink& sink_;
    int free_ = 8;
    uint8_t current_ = 0;
};

// Reads a block's bytes; past the block's end it answers zeros and notes it.
class ByteSource {
public:
    ByteSource(const uint8_t* in, uint32_t length) : in_(in), length_(length) {}
    uint8_t Get() {
        if (pos_ < length_) return in_[pos_++];
        // Counting goes on past the end: exhausted() and the decoder's runaway check depend on it.
        ++pos_;
        return 0;
    }
    bool exhausted() const { return pos_ > length_; }
    uint32_t pos() const { return pos_; }

private:
    const uint8_t* in_;
    uint32_t length_;
    uint32_t pos_ = 0;
};

class BitReader {
public:
    explicit BitReader(ByteSource& source) : source_(source) {}
    int GetBit() {
        if (left_ == 0) {
            current_ = source_.Get();
            left_ = 8;
        }
        --left_;
        return (current_ >> left_) & 1;
    }
    // -1 for a code that no table value 1..256 can have.
    int GetGamma() {
        int zeros = 0;
        while (GetBit() == 0) {
            // 256 has nine digits and so eight leading zeros; a ninth zero can't belong to a valid
            // code.
            if (++zeros > 8 || source_.exhausted()) return -1;
        }
        uint32_t v = 1;
        for (int i = 0; i < zeros; ++i) v = (v << 1) | static_cast<uint32_t>(GetBit());
        if (source_.exhausted() || v > 256) return -1;
        return static_cast<int>(v);
    }

private:
    ByteSource& source_;
    int left_ = 0;
    uint8_t current_ = 0;
};

struct Model {
    uint32_t f[kSymbols];
    uint32_t c[kSymbols + 1];
    uint32_t total;
    void Build() {
        // The end symbol's 1 keeps the total above zero even for an empty table. Byte frequencies
        // stay within 255, so the total is at most 256 * 255 + 1 = 65281, below kBottom, and range
        // / total is never zero.
        f[kEndSymbol] = 1;
        c[0] = 0;
        for (int i = 0; i < kSymbols; ++i) c[i + 1] = (c[i] + f[i]) & 0xFFFF;
        total = c[kSymbols];
    }
};

class RangeEncoder {
public:
    explicit RangeEncoder(ByteSink& sink) : sink_(sink) {}
    void Encode(uint32_t cum, uint32_t freq, uint32_t total) {
        range_ /= total;
        low_ += cum * range_;
        range_ *= freq;
        // The two loops stay apart and in this order: the decoder mirrors them.
        while ((low_ ^ (low_ + range_)) < kTop) ShiftOut();
        while (range_ < kBottom) {
            sink_.Put(static_cast<uint8_t>(low_ >> 24));
            // Cuts the range at the next multiple of 65536 above low, so no later carry can reach
            // a byte already put out. It must use low before the shift. With low 0x12FFFFF0 the
            // first pass gives 0x10 * 256 = 0x1000, still too small; the second gives 0x100000 and
            // ends the loop.
            range_ = ((0u - low_) & 0xFFFF) * 256;
            low_ <<= 8;
        }
    }
    // The last bytes of low: with them a decoder finds every symbol from the
    // block's own bytes.
    void Finish() {
        for (int i = 0; i < 4; ++i) ShiftOut();
    }

private:
    void ShiftOut() {
        sink_.Put(static_cast<uint8_t>(low_ >> 24));
        low_ <<= 8;
        range_ <<= 8;
    }
    ByteSink& sink_;
    uint32_t low_ = 0;
    uint32_t range_ = 0xFFFFFFFFu;
};

bool HeaderOk(const uint8_t* stream, uint32_t length) {
    return stream && length >= kRc1HeaderSize && stream[0] >= kRc1HeaderSize && stream[0] <= length &&
           std::memcmp(stream + 4, "rc1", 4) == 0;
}

}  // namespace

uint32_t Rc1EncodeBlock(const uint8_t* in, uint32_t n, uint8_t* out, uint32_t capacity) {
    if (n == 0 || n > kRc1BlockSize) return 0;
    Model model;
    uint32_t counts[256] = {0};
    for (uint32_t i = 0; i < n; ++i) ++counts[in[i]];
    uint32_t m = 0;
    for (uint32_t v : counts)
        if (v > m) m = v;
    // Counts below 256 are used as they are; otherwise they are scaled to at most 255, rounding up
    // so that a byte that occurs never gets frequency zero, which could not be coded. With m =
    // 1000, a count of 1 gives 1254 / 1000 = 1 and a count of 1000 gives 255.
    for (int i = 0; i < 256; ++i) model.f[i] = m >= 256 ? (m + 255 * counts[i] - 1) / m : counts[i];

    ByteSink sink(out, capacity);
    BitWriter bits(sink);
    for (int i = 0; i < 256; ++i) bits.PutGamma(model.f[i] + 1);
    bits.FlushBits();

    model.Build();
    RangeEncoder coder(sink);
    for (uint32_t i = 0; i < n; ++i) coder.Encode(model.c[in[i]], model.f[in[i]], model.total);
    for (int i = 0; i < kEndSymbolsPerBlock; ++i) coder.Encode(model.c[kEndSymbol], 1, model.total);
    coder.Finish();
    return sink.overflow() ? 0 : sink.size();
}

int32_t Rc1DecodeBlock(const uint8_t* in, uint32_t length, uint8_t* out, uint32_t capacity) {
    ByteSource source(in, length);
    Model model;
    {
        BitReader bits(source);
        for (int i = 0; i < 256; ++i) {
            int g = bits.GetGamma();
            if (g < 1) return -1;
            model.f[i] = static_cast<uint32_t>(g - 1);
        }
    }
    model.Build();
    uint32_t code = 0;
    for (int i = 0; i < 4; ++i) code = (code << 8) | source.Get();
    uint32_t low = 0;
    uint32_t range = 0xFFFFFFFFu;
    uint32_t produced = 0;
    for (;;) {
        range /= model.total;
        uint32_t v = (code - low) / range;
        // The division leaves a small remainder of the range that belongs to no symbol; a code
        // there ends the block, as an end symbol does, and the caller judges the count.
        if (v >= model.total) break;
        // The smallest s with c[s + 1] > v.
        int lo = 0, hi = kEndSymbol;
        // A byte of frequency zero has c[s] equal to c[s + 1] and is never picked. If c starts 0,
        // 0, 3, 5, then v = 3 finds symbol 2.
        while (lo < hi) {
            int mid = (lo + hi) / 2;
            if (model.c[mid + 1] > v)
                hi = mid;
            else
                lo = mid + 1;
        }
        int s = lo;
        if (s == kEndSymbol) break;
        if (produced >= capacity) return -1;
        out[produced++] = static_cast<uint8_t>(s);
        low += range * model.c[s];
        range *= model.f[s];
        while ((low ^ (low + range)) < kTop) {
            code = (code << 8) | source.Get();
            low <<= 8;
            range <<= 8;
        }
        while (range < kBottom) {
            code = (code << 8) | source.Get();
            range = ((0u - low) & 0xFFFF) * 256;
            low <<= 8;
        }
        if (source.pos() > length + 8) return -1;  // far past the block: not a stream of ours
    }
    return static_cast<int32_t>(produced);
}

int Rc1Compress(const uint8_t* in, uint32_t n, uint8_t* out, uint32_t capacity, uint32_t* stream_length) {
    if (capacity < kRc1HeaderSize) return 0;
    std::memset(out, 0, kRc1HeaderSize);
    out[0] = kRc1HeaderSize;
    std::memcpy(out + 4, "rc1", 4);
    WriteLE32(out + 12, n);
    WriteLE32(out + 16, kRc1BlockSize);
    uint32_t total = 0;
    int64_t rest = n;
    uint32_t remaining = n;
    uint32_t pos = kRc1HeaderSize;
    while (remaining > 0) {
        uint32_t c = remaining < kRc1BlockSize ? remaining : kRc1BlockSize;
        if (capacity - pos < 2) return 0;
        uint32_t d = Rc1EncodeBlock(in, c, out + pos + 2, capacity - pos - 2);
        if (d == 0) return 0;  // the block would pass the output
        WriteLE16(out + pos, d);
        total += d + 2;
        rest -= d + 2;
        remaining -= c;
        in += c;
        pos += d + 2;
        // rest is the input length less the bytes written so far, signed because output can
        // outgrow input. For n = 20000 and a first block taking 4000 bytes, rest is 16000 with
        // 11808 bytes still to code, so it gives up. Inputs of up to two blocks never stop here.
        if (rest < 16384 && remaining > kRc1BlockSize) return 0;
    }
    WriteLE32(out + 8, total);
    *stream_length = total + kRc1HeaderSize;
    return 1;
}

bool Rc1StreamLength(const uint8_t* stream, uint32_t length, uint32_t* uncompressed) {
    if (!HeaderOk(stream, length)) return false;
    *uncompressed = ReadLE32(stream + 12);
    return true;
}

int Rc1Decompress(const uint8_t* stream, uint32_t length, uint8_t* out, uint32_t capacity, uint32_t* decoded) {
    if (!HeaderOk(stream, length)) return 0;
    uint32_t start = stream[0];
    uint32_t total = ReadLE32(stream + 8);
    uint32_t original = ReadLE32(stream + 12);
    uint32_t block_size = ReadLE32(stream + 16);
    // HeaderOk has made sure that start is within length, so the subtraction can't wrap, and end
    // stays inside the stream.
    if (total > length - start || original > capacity || block_size == 0 || block_size > (1u << 20)) return 0;
    uint32_t pos = start;
    uint32_t end = start + total;
    uint32_t sum = 0;
    uint64_t out_pos = 0;
    while (end - pos >= kMinBlockRemainder) {
        uint32_t d = ReadLE16(stream + pos);
        if (d > end - pos - 2) return 0;
        if (out_pos >= original) return 0;
        uint32_t expected = original - static_cast<uint32_t>(out_pos);
        // Each block but the last must yield exactly block_size bytes: 20000 bytes come back as
        // 8192, 8192 and 3616.
        if (expected > block_size) expected = block_size;
        int32_t got = Rc1DecodeBlock(stream + pos + 2, d, out + out_pos, expected);
        if (got < 0 || static_cast<uint32_t>(got) != expected) return 0;
        sum += static_cast<uint32_t>(got);
        out_pos += block_size;
        pos += d + 2;
    }
    // Catches a stream whose blocks run out early; out may already hold data by then, but the
    // decoded count is set only on success.
    if (sum != original) return 0;
    *decoded = sum;
    return 1;
}

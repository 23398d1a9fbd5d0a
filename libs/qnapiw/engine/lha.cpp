/*
 * Packs a buffer into one -lh6- block and unpacks blocks of the methods -lh0-, -lh4-, -lh5- and
 * -lh6-. Packing finds repeats through hash chains, gathers literals and matches as tokens and
 * hands them in batches to Encoder, which derives Huffman codes and writes them through BitWriter;
 * the header is filled in last, once the packed size is known. Unpacking checks the header, then
 * Decoder rebuilds the same codes from the lengths stored in each batch and copies matches out of
 * its own output. Both sides must number canonical codes alike, and a CRC over the plain bytes is
 * the last test.
 */
#include "engine/lha.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <numeric>
#include <queue>
#include <vector>

#include "dictionary/dic_bytes.h"

namespace qnapiw {
namespace {

constexpr int kNC = 510;  // literals and lengths: 256 + (256 - 3 + 1)
constexpr int kCBit = 9;
constexpr int kNT = 19;  // code-length codes
constexpr int kTBit = 5;
constexpr int kMaxNP = 16;
constexpr int kThreshold = 3;
constexpr int kMaxMatch = 256;
constexpr uint32_t kWindow = 1u << 15;
constexpr uint32_t kWindowMask = kWindow - 1;
// Symbol bytes of one Huffman block, counted as the method's code buffer
// counts them: a literal 1, a match 3, a flag byte per 8 symbols.
constexpr size_t kCodeBuffer = 16384;
// Bounds the candidates tried at one position, so that long runs of equal hashes cost time in
// proportion to the input; a longer match further down the chain is then missed, which costs size
// but not correctness.
constexpr int kMaxChain = 256;

const uint16_t* CrcTable() {
    static const auto table = [] {
        static uint16_t t[256];
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t r = i;
            for (int j = 0; j < 8; ++j) r = (r & 1) ? (r >> 1) ^ 0xA001 : r >> 1;
            t[i] = static_cast<uint16_t>(r);
        }
        return t;
    }();
    return table;
}

// ------------------------------------------------------------- Huffman

// Code lengths of at most 16 bits for the frequencies (a canonical code is
// assigned from them). Answers the number of used symbols; with one used
// symbol its length stays 0 (the block then names the symbol directly).
int MakeLengths(const uint32_t* freq, int n, uint8_t* len) {
    std::fill(len, len + n, 0);
    std::vector<int> used;
    for (int i = 0; i < n; ++i)
        if (freq[i]) used.push_back(i);
    if (used.size() < 2) return static_cast<int>(used.size());
    // Depths from a plain Huffman tree.
    struct Node { uint64_t weight; int index; };
    // Equal weights are ordered by index, so the same frequencies give the same tree on every run
    // and platform.
    auto cmp = [](const Node& a, const Node& b) { return a.weight > b.weight || (a.weight == b.weight && a.index > b.index); };
    std::priority_queue<Node, std::vector<Node>, decltype(cmp)> heap(cmp);
    // A tree over n leaves has n - 1 inner nodes, so 2n slots are enough. Leaves take the indexes
    // 0 to n - 1, inner nodes follow, and the root keeps -1, which ends the depth walk below.
    std::vector<int> parent(used.size() * 2, -1);
    for (size_t i = 0; i < used.size(); ++i) heap.push({freq[used[i]], static_cast<int>(i)});
    int next = static_cast<int>(used.size());
    while (heap.size() > 1) {
        Node a = heap.top(); heap.pop();
        Node b = heap.top(); heap.pop();
        parent[a.index] = next;
        parent[b.index] = next;
        heap.push({a.weight + b.weight, next++});
    }
    int counts[17] = {0};
    for (size_t i = 0; i < used.size(); ++i) {
        int depth = 0;
        for (int p = static_cast<int>(i); parent[p] >= 0; p = parent[p]) ++depth;
        ++counts[std::min(depth, 16)];
    }
    // Lengths past 16 were cut: move leaves down until the code is complete.
    uint32_t cum = 0;
    // cum adds up the share of the code space in units of 2^-16: a code of length 1 takes 32768,
    // one of length 16 takes 1. A complete code gives exactly 65536, and cutting depths to 16 can
    // only raise the sum.
    for (int i = 1; i <= 16; ++i) cum += static_cast<uint32_t>(counts[i]) << (16 - i);
    while (cum != (1u << 16)) {
        // Each round drops one leaf of length 16 and splits a shorter one into two that are one
        // bit longer. The split leaves the sum as it was, so the round lowers it by exactly 1, and
        // the number of leaves stays the same: two go, two come.
        --counts[16];
        for (int i = 15; i > 0; --i) {
            if (counts[i]) {
                --counts[i];
                counts[i + 1] += 2;
                break;
            }
        }
        --cum;
    }
    // The rarest symbols get the longest codes.
    std::stable_sort(used.begin(), used.end(), [&](int a, int b) { return freq[a] < freq[b]; });
    size_t k = 0;
    for (int l = 16; l >= 1; --l)
        for (int c = 0; c < counts[l]; ++c) len[used[k++]] = static_cast<uint8_t>(l);
    return static_cast<int>(used.size());
}

// Numbers codes by length, then by symbol, which lets the lengths alone describe the code. Lengths
// 1, 2, 2 give start[1] = 0 and start[2] = (0 + 1) << 1 = 2, so the codes are 0, 10 and 11.
// Symbols of length 0 keep whatever code they had, which does no harm because Put writes no bits
// for them.
void MakeCodes(int n, const uint8_t* len, uint16_t* code) {
    uint32_t count[18] = {0}, start[18] = {0};
    for (int i = 0; i < n; ++i) ++count[len[i]];
    count[0] = 0;
    for (int i = 1; i <= 16; ++i) start[i + 1] = (start[i] + count[i]) << 1;
    for (int i = 0; i < n; ++i)
        if (len[i]) code[i] = static_cast<uint16_t>(start[len[i]]++);
}

// ------------------------------------------------------------- encoder

class BitWriter {
public:
    BitWriter(uint8_t* out, size_t limit) : out_(out), limit_(limit) {}
    // Bits go out from the highest to the lowest, and the first one lands in the top bit of a
    // byte. With n = 0 nothing is written; blocks with a single symbol rely on that.
    void Put(int n, uint32_t bits) {
        for (int i = n - 1; i >= 0; --i) {
            acc_ = static_cast<uint8_t>((acc_ << 1) | ((bits >> i) & 1));
            if (++fill_ == 8) Emit();
        }
    }
    void Finish() {
        if (fill_) {
            acc_ = static_cast<uint8_t>(acc_ << (8 - fill_));
            Emit();
        }
    }
    bool failed() const { return failed_; }
    size_t size() const { return size_; }

private:
    void Emit() {
        // Once the limit is reached, further bytes are dropped and failed_ stays set, so callers
        // may go on writing and test once at the end.
        if (size_ >= limit_) failed_ = true;
        else out_[size_++] = acc_;
        acc_ = 0;
        fill_ = 0;
    }
    uint8_t* out_;
    size_t limit_;
    size_t size_ = 0;
    uint8_t acc_ = 0;
    int fill_ = 0;
    bool failed_ = false;
};

struct Token {
    uint16_t code;      // literal byte or 256 + length - 3
    uint16_t distance;  // for matches: position - match - 1
};

// Gives the distance class of a match: 0 for 0, 1 for 1, 3 for 5. The largest distance the search
// produces, 32766, gives 15, the last of the 16 classes.
int BitLength(uint32_t v) {
    int c = 0;
    while (v) { v >>= 1; ++c; }
    return c;
}

class Encoder {
public:
    explicit Encoder(BitWriter& w) : w_(w) {}

    // Writes one self-contained batch: token count, lengths of the code-length code, lengths of
    // the literal and length code, lengths of the distance code, then the tokens. The order is
    // fixed by the decoder, and also by pt_len_ and pt_code_, which serve the code-length code
    // until WriteCLen is done and the distance code afterwards.
    void SendBlock(const std::vector<Token>& tokens) {
        uint32_t c_freq[kNC] = {0}, p_freq[kMaxNP] = {0};
        for (const Token& t : tokens) {
            ++c_freq[t.code];
            if (t.code >= 256) ++p_freq[BitLength(t.distance)];
        }
        w_.Put(16, static_cast<uint32_t>(tokens.size()));
        int used = MakeLengths(c_freq, kNC, c_len_);
        if (used >= 2) {
            MakeCodes(kNC, c_len_, c_code_);
            uint32_t t_freq[kNT] = {0};
            CountTFreq(t_freq);
            if (MakeLengths(t_freq, kNT, pt_len_) >= 2) {
                MakeCodes(kNT, pt_len_, pt_code_);
                WritePtLen(kNT, kTBit, 3);
            } else {
                w_.Put(kTBit, 0);
                w_.Put(kTBit, static_cast<uint32_t>(Single(t_freq, kNT)));
            }
            WriteCLen();
        } else {
            // With one distinct symbol no code is needed: a count of 0 followed by the symbol
            // stands for the whole table. Its length is 0, so the tokens themselves then take no
            // bits for it.
            w_.Put(kTBit, 0);
            w_.Put(kTBit, 0);
            w_.Put(kCBit, 0);
            w_.Put(kCBit, static_cast<uint32_t>(Single(c_freq, kNC)));
        }
        if (MakeLengths(p_freq, kMaxNP, pt_len_) >= 2) {
            MakeCodes(kMaxNP, pt_len_, pt_code_);
            WritePtLen(kMaxNP, 5, -1);
        } else {
            w_.Put(5, 0);
            w_.Put(5, static_cast<uint32_t>(Single(p_freq, kMaxNP)));
        }
        for (const Token& t : tokens) {
            w_.Put(c_len_[t.code], c_code_[t.code]);
            if (t.code >= 256) {
                int c = BitLength(t.distance);
                w_.Put(pt_len_[c], pt_code_[c]);
                // The class implies the top bit, so only the bits below it follow. Distance 5
                // (binary 101) has class 3, the mask is 0xFFFF >> 14 = 3, and the two bits 01 are
                // written; DecodeP gets back 4 + 1.
                if (c > 1) w_.Put(c - 1, t.distance & (0xFFFFu >> (17 - c)));
            }
        }
    }

private:
    static int Single(const uint32_t* freq, int n) {
        for (int i = 0; i < n; ++i)
            if (freq[i]) return i;
        return 0;
    }
    int TrimmedC() const {
        int n = kNC;
        while (n > 0 && c_len_[n - 1] == 0) --n;
        return n;
    }
    // Counts the symbols WriteCLen will emit, so both must split runs of zeros in the same way. A
    // symbol counted here with a different split could end up with no code when it is written.
    void CountTFreq(uint32_t* t_freq) const {
        int n = TrimmedC();
        for (int i = 0; i < n;) {
            int k = c_len_[i++];
            if (k == 0) {
                int count = 1;
                while (i < n && c_len_[i] == 0) ++i, ++count;
                if (count <= 2) t_freq[0] += static_cast<uint32_t>(count);
                else if (count <= 18) ++t_freq[1];
                else if (count == 19) ++t_freq[0], ++t_freq[1];
                else ++t_freq[2];
            } else {
                ++t_freq[k + 2];
            }
        }
    }
    void WritePtLen(int n, int nbit, int special) {
        while (n > 0 && pt_len_[n - 1] == 0) --n;
        w_.Put(nbit, static_cast<uint32_t>(n));
        for (int i = 0; i < n;) {
            int k = pt_len_[i++];
            // Lengths up to 6 take three bits. Longer ones are 111, a further 1 for each step
            // above 7, and a closing 0: 7 becomes 1110 and 8 becomes 11110.
            if (k <= 6) w_.Put(3, static_cast<uint32_t>(k));
            else w_.Put(k - 3, (1u << (k - 3)) - 2);
            // After the third length of the code-length code, two bits tell how many of the next
            // three entries are zero and left out. The distance code passes -1, which i never
            // equals, and has no such field.
            if (i == special) {
                while (i < 6 && pt_len_[i] == 0) ++i;
                w_.Put(2, static_cast<uint32_t>((i - 3) & 3));
            }
        }
    }
    // Stores the lengths up to the last one that is not zero. A length k is sent as symbol k + 2,
    // since symbols 0 to 2 stand for runs of zeros: a single zero, 3 to 18 zeros, and 20 or more.
    void WriteCLen() {
        int n = TrimmedC();
        w_.Put(kCBit, static_cast<uint32_t>(n));
        for (int i = 0; i < n;) {
            int k = c_len_[i++];
            if (k == 0) {
                int count = 1;
                while (i < n && c_len_[i] == 0) ++i, ++count;
                if (count <= 2) {
                    for (int j = 0; j < count; ++j) w_.Put(pt_len_[0], pt_code_[0]);
                } else if (count <= 18) {
                    w_.Put(pt_len_[1], pt_code_[1]);
                    w_.Put(4, static_cast<uint32_t>(count - 3));
                } else if (count == 19) {
                    // A run of 19 falls between the two counted forms, whose ranges end at 18 and
                    // begin at 20, so it goes out as one zero plus a run of 18 (15 + 3).
                    w_.Put(pt_len_[0], pt_code_[0]);
                    w_.Put(pt_len_[1], pt_code_[1]);
                    w_.Put(4, 15);
                } else {
                    w_.Put(pt_len_[2], pt_code_[2]);
                    w_.Put(kCBit, static_cast<uint32_t>(count - 20));
                }
            } else {
                w_.Put(pt_len_[k + 2], pt_code_[k + 2]);
            }
        }
    }

    BitWriter& w_;
    uint8_t c_len_[kNC] = {0};
    uint16_t c_code_[kNC] = {0};
    uint8_t pt_len_[kNT] = {0};  // also the distance codes (16 < 19)
    uint16_t pt_code_[kNT] = {0};
};

// Needs three readable bytes at p. The result has 15 bits, the size of the head table; different
// triples can share a value, so the search still compares the bytes.
inline uint32_t Hash3(const uint8_t* p) { return ((p[0] << 10) ^ (p[1] << 5) ^ p[2]) & 0x7FFF; }

// ------------------------------------------------------------- decoder

class BitReader {
public:
    BitReader(const uint8_t* in, size_t size) : in_(in), size_(size) { Fill(16); }
    uint32_t Peek() const { return bitbuf_; }
    // Drops the top n bits of the 16-bit look-ahead and refills it from below. sub_ holds the
    // bitcount_ bits of the current byte not yet moved in. Past the end of the input it supplies
    // zero bytes and counts them, because the look-ahead runs beyond the last code even in a sound
    // stream.
    void Fill(int n) {
        bitbuf_ = (bitbuf_ << n) & 0xFFFF;
        while (n > bitcount_) {
            n -= bitcount_;
            bitbuf_ |= (sub_ << n) & 0xFFFF;
            if (pos_ < size_) {
                sub_ = in_[pos_++];
            } else {
                sub_ = 0;
                ++overrun_;
            }
            bitcount_ = 8;
        }
        bitcount_ -= n;
        bitbuf_ |= sub_ >> bitcount_;
        sub_ &= (1u << bitcount_) - 1;
    }
    uint32_t Get(int n) {
        if (n == 0) return 0;
        uint32_t x = bitbuf_ >> (16 - n);
        Fill(n);
        return x;
    }
    // The stream has been read well past its packed size: damaged.
    bool Overrun() const { return overrun_ > 4; }

private:
    const uint8_t* in_;
    size_t size_;
    size_t pos_ = 0;
    uint32_t bitbuf_ = 0;
    uint32_t sub_ = 0;
    int bitcount_ = 0;
    size_t overrun_ = 0;
};

class Decoder {
public:
    Decoder(BitReader& r, int np, int pbit) : r_(r), np_(np), pbit_(pbit) {}

    // Decodes `count` bytes into out (a 32 KiB window over the whole
    // output: the output itself); false when the stream is damaged.
    bool Run(uint8_t* out, size_t count) {
        size_t pos = 0;
        while (pos < count) {
            if (block_left_ == 0) {
                block_left_ = r_.Get(16);
                // The order of the reads matters: ReadCLen decodes with the table the first
                // ReadPtLen built, and the second ReadPtLen then replaces that table with the
                // distance code. A batch of zero tokens is refused, which also keeps block_left_
                // from wrapping below zero.
                if (block_left_ == 0 || !ReadPtLen(kNT, kTBit, 3) || !ReadCLen() || !ReadPtLen(np_, pbit_, -1))
                    return false;
            }
            --block_left_;
            int c = DecodeC();
            if (c < 0 || r_.Overrun()) return false;
            if (c < 256) {
                out[pos++] = static_cast<uint8_t>(c);
                continue;
            }
            int p = DecodeP();
            if (p < 0) return false;
            size_t length = static_cast<size_t>(c - 256 + kThreshold);
            // p = 0 means the byte just written, so p must be below pos or the copy would start
            // before the output.
            if (static_cast<size_t>(p) >= pos || static_cast<uint32_t>(p) >= kWindow) return false;
            size_t from = pos - static_cast<size_t>(p) - 1;
            // The last match may be longer than what is left to produce; cutting it keeps the
            // writes inside count bytes.
            length = std::min(length, count - pos);
            // Source and target may overlap, so the bytes are copied one at a time in rising
            // order: with p = 0 and length 5 the last byte is repeated five times. A memcpy would
            // break this.
            for (size_t i = 0; i < length; ++i) out[pos++] = out[from + i];
        }
        return true;
    }

private:
    // Canonical decoding table and tree (the method's table layout);
    // false when the lengths do not form a complete prefix code.
    bool MakeTable(int nchar, const uint8_t* bitlen, int tablebits, uint16_t* table) {
        uint32_t count[17] = {0}, weight[18] = {0}, start[18] = {0};
        for (int i = 0; i < nchar; ++i) {
            if (bitlen[i] > 16) return false;
            ++count[bitlen[i]];
        }
        for (int i = 1; i <= 16; ++i) start[i + 1] = start[i] + (count[i] << (16 - i));
        // start[] counts in units of 2^-16, as in MakeLengths. Any total but 65536 means the codes
        // overlap or leave gaps, and some bit patterns would have no symbol.
        if (start[17] != (1u << 16)) return false;
        int jut = 16 - tablebits;
        for (int i = 1; i <= tablebits; ++i) {
            start[i] >>= jut;
            weight[i] = 1u << (tablebits - i);
        }
        for (int i = tablebits + 1; i <= 16; ++i) weight[i] = 1u << (16 - i);
        // The slots behind the last short code belong to codes longer than tablebits. They start
        // at 0, which the loop below takes as a node not made yet.
        uint32_t i = start[tablebits + 1] >> jut;
        uint32_t k = 1u << tablebits;
        while (i < k) table[i++] = 0;
        uint32_t avail = static_cast<uint32_t>(nchar);
        uint32_t mask = 1u << (15 - tablebits);
        for (int ch = 0; ch < nchar; ++ch) {
            int len = bitlen[ch];
            if (len == 0) continue;
            uint32_t nextcode = start[len] + weight[len];
            if (len <= tablebits) {
                if (nextcode > (1u << tablebits)) return false;
                for (uint32_t j = start[len]; j < nextcode; ++j) table[j] = static_cast<uint16_t>(ch);
            } else {
                uint32_t kk = start[len];
                uint16_t* p = &table[kk >> jut];
                for (int n = len - tablebits; n > 0; --n) {
                    // Codes longer than the table index continue in a binary tree, one node for
                    // each extra bit. Nodes are numbered from nchar up, so a value below nchar is
                    // a symbol and anything else is a node.
                    if (*p == 0) {
                        if (avail >= 2 * kNC - 1) return false;
                        right_[avail] = left_[avail] = 0;
                        *p = static_cast<uint16_t>(avail++);
                    }
                    if (*p >= 2 * kNC - 1) return false;
                    p = (kk & mask) ? &right_[*p] : &left_[*p];
                    kk <<= 1;
                }
                *p = static_cast<uint16_t>(ch);
            }
            start[len] = nextcode;
        }
        return true;
    }

    // Follows the tree from a table slot to a symbol; mask starts at the first bit behind the
    // table index, bit 7 for 8-bit tables and bit 3 for the 12-bit one. It consumes nothing, so
    // the caller drops the code's length afterwards. The bounds on index and steps turn a bad link
    // into -1.
    int Walk(uint16_t j, int n, uint32_t mask) const {
        int steps = 0;
        while (j >= n) {
            if (j >= 2 * kNC - 1 || ++steps > 16) return -1;
            j = (r_.Peek() & mask) ? right_[j] : left_[j];
            mask >>= 1;
        }
        return j;
    }

    bool ReadPtLen(int nn, int nbit, int special) {
        int n = static_cast<int>(r_.Get(nbit));
        if (n == 0) {
            int c = static_cast<int>(r_.Get(nbit));
            if (c >= nn) return false;
            std::fill(pt_len_, pt_len_ + nn, 0);
            // Every slot names the one symbol, and its length of 0 makes decoding consume no bits.
            std::fill(pt_table_, pt_table_ + 256, static_cast<uint16_t>(c));
            return true;
        }
        if (n > nn) return false;
        int i = 0;
        while (i < n) {
            int c = static_cast<int>(r_.Peek() >> 13);
            // Three ones announce a length of 7 or more, and each further one adds 1. The bits
            // 11110 give c = 8, and Fill then drops 8 - 3 = 5 bits.
            if (c == 7) {
                uint32_t mask = 1u << 12;
                while (mask & r_.Peek()) {
                    mask >>= 1;
                    ++c;
                }
                if (c > 16) return false;
            }
            r_.Fill(c < 7 ? 3 : c - 3);
            pt_len_[i++] = static_cast<uint8_t>(c);
            if (i == special) {
                int z = static_cast<int>(r_.Get(2));
                while (--z >= 0) {
                    if (i >= nn) return false;
                    pt_len_[i++] = 0;
                }
            }
        }
        while (i < nn) pt_len_[i++] = 0;
        return MakeTable(nn, pt_len_, 8, pt_table_);
    }

    bool ReadCLen() {
        int n = static_cast<int>(r_.Get(kCBit));
        if (n == 0) {
            int c = static_cast<int>(r_.Get(kCBit));
            if (c >= kNC) return false;
            std::fill(c_len_, c_len_ + kNC, 0);
            std::fill(c_table_, c_table_ + 4096, static_cast<uint16_t>(c));
            return true;
        }
        if (n > kNC) return false;
        int i = 0;
        while (i < n) {
            int c = Walk(pt_table_[r_.Peek() >> 8], kNT, 1u << 7);
            if (c < 0) return false;
            r_.Fill(pt_len_[c]);
            if (c <= 2) {
                // Turns the three run symbols into a count of zeros: 1, 3 to 18, or 20 and up. A
                // run that would pass the end of the 510 lengths is refused before it writes
                // there.
                int z = c == 0 ? 1 : c == 1 ? static_cast<int>(r_.Get(4)) + 3 : static_cast<int>(r_.Get(kCBit)) + 20;
                while (--z >= 0) {
                    if (i >= kNC) return false;
                    c_len_[i++] = 0;
                }
            } else {
                c_len_[i++] = static_cast<uint8_t>(c - 2);
            }
        }
        while (i < kNC) c_len_[i++] = 0;
        return MakeTable(kNC, c_len_, 12, c_table_);
    }

    int DecodeC() {
        int j = Walk(c_table_[r_.Peek() >> 4], kNC, 1u << 3);
        if (j < 0) return -1;
        r_.Fill(c_len_[j]);
        return j;
    }

    int DecodeP() {
        int j = Walk(pt_table_[r_.Peek() >> 8], np_, 1u << 7);
        if (j < 0) return -1;
        r_.Fill(pt_len_[j]);
        if (j != 0) j = static_cast<int>((1u << (j - 1)) + r_.Get(j - 1));
        return j;
    }

    BitReader& r_;
    int np_;
    int pbit_;
    uint32_t block_left_ = 0;
    uint8_t c_len_[kNC] = {0};
    uint8_t pt_len_[kNT + 1] = {0};
    uint16_t c_table_[4096] = {0};
    uint16_t pt_table_[256] = {0};
    // Both tables share these nodes. The literal code numbers its nodes from 510 up. The small
    // codes start at 19 or lower and add at most 8 nodes for each symbol, so they stay below 510,
    // and building the distance table leaves the literal tree intact.
    uint16_t left_[2 * kNC - 1] = {0};
    uint16_t right_[2 * kNC - 1] = {0};
};

// Low byte of the sum of the 16 header bytes from the method to the extension length. It takes
// values rather than the block, so both header forms, with their different offsets, share it.
uint8_t HeaderSum(const uint8_t* method, uint32_t packed, uint32_t original, uint16_t crc, uint8_t ext) {
    uint8_t f[16];
    std::memcpy(f, method, 5);
    WriteLE32(f + 5, packed);
    WriteLE32(f + 9, original);
    WriteLE16(f + 13, crc);
    f[15] = ext;
    return static_cast<uint8_t>(std::accumulate(f, f + 16, 0u));
}

}  // namespace

// Passing the result of one call as crc to the next continues the sum, so data in pieces gives the
// same value as in one go.
uint16_t LhaCrc16(const uint8_t* data, size_t length, uint16_t crc) {
    const uint16_t* t = CrcTable();
    for (size_t i = 0; i < length; ++i) crc = static_cast<uint16_t>(t[(crc ^ data[i]) & 0xFF] ^ (crc >> 8));
    return crc;
}

// Answers false for empty input, for too little room and for data that does not get smaller; one
// byte can never shrink, since its limit is 0. out_size is set only on success, while out may hold
// partial data after a failure.
bool LhaCompress(const uint8_t* data, size_t length, uint8_t* out, size_t capacity, size_t* out_size) {
    if (length == 0 || length > 0xFFFFFFFFu || capacity <= kLhaHeaderSize) return false;
    // Packed data must stay below the input: stop at the first byte that
    // would reach it.
    size_t limit = std::min(capacity - kLhaHeaderSize, length - 1);
    BitWriter w(out + kLhaHeaderSize, limit);
    Encoder enc(w);
    std::vector<int32_t> head(1u << 15, -1);
    std::vector<int32_t> prev(kWindow, -1);
    std::vector<Token> tokens;
    tokens.reserve(kCodeBuffer);
    size_t code_bytes = 0;
    // Puts a position at the front of its hash chain: head has the latest position for a hash,
    // prev the one before it. The last two positions are left out because the hash would read past
    // the end.
    auto insert = [&](size_t at) {
        if (at + 2 >= length) return;
        uint32_t h = Hash3(data + at);
        prev[at & kWindowMask] = head[h];
        head[h] = static_cast<int32_t>(at);
    };
    auto push = [&](Token t, size_t bytes) {
        // The first token of each group of eight adds the flag byte. The batch is sent as soon as
        // the count reaches 16360, and a push adds at most 4, so the number of tokens fits the
        // 16-bit field in front of the batch.
        if (tokens.size() % 8 == 0) ++code_bytes;
        tokens.push_back(t);
        code_bytes += bytes;
        if (code_bytes + 24 >= kCodeBuffer) {
            enc.SendBlock(tokens);
            tokens.clear();
            code_bytes = 0;
        }
    };
    size_t pos = 0;
    while (pos < length && !w.failed()) {
        size_t best = 0, best_at = 0;
        if (pos + kThreshold <= length) {
            size_t max = std::min<size_t>(kMaxMatch, length - pos);
            int32_t cand = head[Hash3(data + pos)];
            for (int chain = 0; cand >= 0 && chain < kMaxChain; ++chain) {
                size_t c = static_cast<size_t>(cand);
                if (pos - c > kWindow - 1 || c >= pos) break;
                // Only a candidate that also agrees at offset best can beat the current match, so
                // this one test skips most full comparisons. The index stays in range because the
                // search ends once best reaches max.
                if (data[c + best] == data[pos + best]) {
                    size_t n = 0;
                    while (n < max && data[c + n] == data[pos + n]) ++n;
                    if (n > best) {
                        best = n;
                        best_at = c;
                        if (n == max) break;
                    }
                }
                int32_t nx = prev[c & kWindowMask];
                // prev is a ring of 32768 slots, so an entry may have been overwritten by a later
                // position. A chain must run strictly backwards; anything else ends the search.
                if (nx >= cand) break;
                cand = nx;
            }
        }
        if (best >= static_cast<size_t>(kThreshold)) {
            push({static_cast<uint16_t>(256 + best - kThreshold), static_cast<uint16_t>(pos - best_at - 1)}, 3);
            // Every position inside the match enters the chains, so that later matches can begin
            // in its middle.
            for (size_t i = 0; i < best; ++i) insert(pos + i);
            pos += best;
        } else {
            push({data[pos], 0}, 1);
            insert(pos);
            ++pos;
        }
    }
    // The last push may just have sent its batch; an empty one must not follow, since the decoder
    // takes a count of 0 for damage.
    if (!tokens.empty()) enc.SendBlock(tokens);
    w.Put(7, 0);
    w.Finish();
    if (w.failed()) return false;
    uint32_t packed = static_cast<uint32_t>(w.size());
    uint16_t crc = LhaCrc16(data, length);
    static const uint8_t kMethod[5] = {'-', 'l', 'h', '6', '-'};
    out[0] = static_cast<uint8_t>(kLhaHeaderSize);
    std::memcpy(out + 2, kMethod, 5);
    WriteLE32(out + 7, packed);
    WriteLE32(out + 11, static_cast<uint32_t>(length));
    WriteLE16(out + 15, crc);
    out[17] = 0;
    // The sum comes after the other fields are known and leaves out the first two bytes, the
    // header size and itself.
    out[1] = HeaderSum(kMethod, packed, static_cast<uint32_t>(length), crc, 0);
    *out_size = kLhaHeaderSize + packed;
    return true;
}

// Reads the plain size without checking the block, so a caller can size its buffer before
// LhaDecompress; 0 when the block is too short to hold the field at 11 to 14.
uint32_t LhaStoredSize(const uint8_t* block, size_t length) { return length < 15 ? 0 : ReadLE32(block + 11); }

bool LhaDecompress(const uint8_t* block, size_t length, uint8_t* out, size_t capacity, size_t* out_size) {
    if (length < kLhaHeaderSize) return false;
    const uint8_t* method = block + 2;
    uint32_t packed, original;
    uint16_t crc;
    uint8_t ext;
    size_t header;
    // A first byte of 20 selects the form whose fields from the packed size on sit one byte later;
    // any other value is read as the form LhaCompress writes.
    if (block[0] == 20) {
        if (length < 20) return false;
        packed = ReadLE32(block + 8);
        original = ReadLE32(block + 12);
        crc = ReadLE16(block + 16);
        ext = block[18];
        header = 20;
        // The record codec sizes its buffer from offset 11, this form keeps
        // the size at 12: both must say the same, and no extension may
        // come before the data.
        if (ext != 0 || ReadLE32(block + 11) != original) return false;
    } else {
        packed = ReadLE32(block + 7);
        original = ReadLE32(block + 11);
        crc = ReadLE16(block + 15);
        ext = block[17];
        header = kLhaHeaderSize;
    }
    if (HeaderSum(method, packed, original, crc, ext) != block[1]) return false;
    if (std::memcmp(method, "-lh", 3) != 0 || method[4] != '-') return false;
    int np, pbit;
    switch (method[3]) {
        case '0': np = 0, pbit = 0; break;
        case '4': case '5': np = 14, pbit = 4; break;
        case '6': np = 16, pbit = 5; break;
        default: return false;
    }
    // The sums are made in 64 bits: in 32 bits an extension of 1 and a size of 0xFFFFFFFF would
    // add up to 0 and pass.
    if (uint64_t{ext} + original > capacity || header + uint64_t{ext} > length) return false;
    if (ext) std::memcpy(out, block + header, ext);
    const uint8_t* data = block + header + ext;
    // A packed size beyond the end of the block is cut to the bytes present. A stored block must
    // still have all its bytes, and a packed one must decode and match its CRC.
    size_t avail = std::min<uint64_t>(packed, length - header - ext);
    uint8_t* dst = out + ext;
    if (np == 0) {
        if (avail < original) return false;
        if (original) std::memcpy(dst, data, original);
    } else {
        BitReader r(data, avail);
        auto dec = std::make_unique<Decoder>(r, np, pbit);
        if (!dec->Run(dst, original)) return false;
    }
    // The CRC covers the decoded bytes only, not the extension bytes copied in front of them.
    // After a mismatch out is already filled, but out_size stays unset.
    if (LhaCrc16(dst, original) != crc) return false;
    *out_size = ext + original;
    return true;
}

}  // namespace qnapiw

// The character-code detection of libnkfu.so, apart from the streaming
// conversion so that tests can call it directly.
//
// Detect answers, for the first bytes of an input (the detection window),
// the iconv name to convert from, in this order: a byte-order mark (UTF-8,
// UTF-16LE/BE); NUL bytes in the pattern of UTF-16 without a mark; 7-bit
// text with ISO-2022 escapes (ISO-2022-JP-2); plain 7-bit text and valid
// UTF-8 (UTF-8); then the charset detector's best guess among the Japanese
// and Western codes that decode the whole window without error; else CP932,
// else CP1252, else ISO-8859-1 (which takes every byte).
//
// "Decodes without error" is iconv's verdict (DecodesCleanly): no invalid
// sequence anywhere, a sequence cut off at the end of the window counting
// as valid. The checks that the common texts meet are answered by scanners
// of their own (ValidUtf8, ValidUtf16, ValidDoubleByte) that give iconv's
// verdict for every input, many times faster; the double-byte tables are
// read from iconv itself on first use, so they follow the system's tables.
// The detector (the costly step) runs only when more than one code could
// be the answer: when none of EUC-JP, ISO-2022-JP-2 and UTF-16 decodes the
// window and not both CP932 and CP1252 do, the answer follows from the
// fallbacks alone (a guess can only be taken when its code decodes the
// window).
//
// Threads: any thread; the tables are built once and then read-only.
#pragma once

#include <iconv.h>

#include <cstddef>
#include <cstdint>

namespace nkfu {

// An iconv descriptor from `charset` to UTF-16LE in its start state, lent
// from a process-wide pool and given back at the end of its scope: opening
// one costs more than a short conversion, and closing the last one of a
// code unloads the code's module. Not valid when iconv does not know the
// code. Threads: a lent descriptor is used by one thread at a time.
class PooledIconv {
public:
    explicit PooledIconv(const char* charset);
    ~PooledIconv();
    PooledIconv(const PooledIconv&) = delete;
    PooledIconv& operator=(const PooledIconv&) = delete;

    bool valid() const { return cd_ != reinterpret_cast<iconv_t>(-1); }
    iconv_t get() const { return cd_; }

private:
    const char* charset_;
    iconv_t cd_;
};

struct Detected {
    const char* charset;  // an iconv name
    size_t skip;          // bytes of the byte-order mark
    size_t unit;          // bytes skipped over an undecodable sequence
};

// `whole` tells that the window holds the whole input (it ended within the
// window): then no unit of UTF-16 can be cut at its end, and an odd length
// rules UTF-16 out; otherwise a cut last unit counts as valid, as for every
// code. Only that differs between the two.
Detected Detect(const unsigned char* bytes, size_t n, bool whole);

// iconv's verdict: true when `charset` decodes the bytes without an invalid
// sequence (a sequence cut off at the end counts as valid).
bool DecodesCleanly(const char* charset, const unsigned char* bytes, size_t n);

// The same verdicts as DecodesCleanly for "UTF-8", "UTF-16BE"/"UTF-16LE".
bool ValidUtf8(const unsigned char* bytes, size_t n);
bool ValidUtf16(const unsigned char* bytes, size_t n, bool big_endian);
// The same verdict as DecodesCleanly for a code of single bytes and byte
// pairs ("CP932", "CP1252"); a code with longer sequences, or one iconv
// does not know, is answered by DecodesCleanly itself.
bool ValidDoubleByte(const char* charset, const unsigned char* bytes, size_t n);

// The iconv name for a name the charset detector answers; null for codes
// this library does not read.
const char* IconvName(const char* detected);

// The charset detector's guesses for `sample`, best first; the first whose
// iconv name `clean(name, context)` accepts, or null.
using CleanCheck = bool (*)(const char* iconv_name, void* context);
const char* DetectorGuess(const unsigned char* sample, size_t sample_n, CleanCheck clean, void* context);

// Where the detector's sample starts in a window that is neither 7-bit nor
// UTF-8, and how long it is.
void DetectorSample(const unsigned char* bytes, size_t n, size_t* from, size_t* length);

}  // namespace nkfu

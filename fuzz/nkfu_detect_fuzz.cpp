// The code detection of libnkfu.so on arbitrary bytes: its scanners give
// iconv's verdicts, and its answers are those of the plain form (which asks
// iconv about every code and always runs the charset detector), for a
// window cut from a longer input; for a whole input they differ only where
// an odd length rules UTF-16 out.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "codeconv/plain_detect.h"
#include "detect.h"

namespace {

void Same(bool a, bool b) {
    if (a != b) std::abort();
}

bool Equal(const nkfu::Detected& a, const nkfu::Detected& b) {
    return std::strcmp(a.charset, b.charset) == 0 && a.skip == b.skip && a.unit == b.unit;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 16384) return 0;
    Same(nkfu::ValidUtf8(data, size), nkfu::DecodesCleanly("UTF-8", data, size));
    Same(nkfu::ValidUtf16(data, size, false), nkfu::DecodesCleanly("UTF-16LE", data, size));
    Same(nkfu::ValidUtf16(data, size, true), nkfu::DecodesCleanly("UTF-16BE", data, size));
    Same(nkfu::ValidDoubleByte("CP932", data, size), nkfu::DecodesCleanly("CP932", data, size));
    Same(nkfu::ValidDoubleByte("CP1252", data, size), nkfu::DecodesCleanly("CP1252", data, size));
    const nkfu::Detected plain = nkfu_plain::PlainDetect(data, size);
    if (!Equal(nkfu::Detect(data, size, false), plain)) std::abort();
    const nkfu::Detected whole = nkfu::Detect(data, size, true);
    const bool odd_utf16 = size % 2 == 1 && std::strncmp(plain.charset, "UTF-16", 6) == 0 && plain.unit == 1;
    if (Equal(whole, plain) == odd_utf16) std::abort();
    return 0;
}

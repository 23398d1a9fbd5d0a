// Text through iconv, for the tests, the benchmark and the test writer:
// whatever does not convert is dropped.
#pragma once

#include <iconv.h>

#include <string>

namespace yovu_test {

inline std::string Iconv(const char* from, const char* to, const std::string& in) {
    iconv_t cd = iconv_open(to, from);
    if (cd == iconv_t(-1)) return std::string();
    std::string out(in.size() * 4 + 8, '\0');
    char* src = const_cast<char*>(in.data());
    char* dst = out.data();
    size_t in_left = in.size(), out_left = out.size();
    iconv(cd, &src, &in_left, &dst, &out_left);
    iconv_close(cd);
    out.resize(out.size() - out_left);
    return out;
}

}  // namespace yovu_test

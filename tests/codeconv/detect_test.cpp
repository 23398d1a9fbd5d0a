// The code detection of libnkfu.so: its scanners give iconv's verdicts, and
// its answers are those of the plain form it replaced, which asked iconv
// about each code in turn and always ran the charset detector.
#include "detect.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "codeconv/plain_detect.h"

namespace {

using Bytes = std::string;

const unsigned char* U(const Bytes& b) { return reinterpret_cast<const unsigned char*>(b.data()); }

std::string Show(const nkfu::Detected& d) {
    return std::string(d.charset) + " skip " + std::to_string(d.skip) + " unit " + std::to_string(d.unit);
}

std::string Hex(const Bytes& b) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (unsigned char c : b.substr(0, 64)) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out + (b.size() > 64 ? "..." : "");
}

// Byte values at the edges of the ranges the codes care about.
const std::vector<unsigned char> kEdges = {0x00, 0x0A, 0x1B, 0x3F, 0x40, 0x7E, 0x7F, 0x80, 0x81, 0x8E, 0x8F, 0x90,
                                           0x9F, 0xA0, 0xA1, 0xBF, 0xC0, 0xC2, 0xDF, 0xE0, 0xED, 0xEF, 0xF0, 0xF4,
                                           0xF5, 0xF8, 0xFC, 0xFD, 0xFE, 0xFF};

// Each input alone (a sequence cut at the end), after a letter and before
// letters (a sequence in the middle of a text).
template <typename Check>
void ExpectSameVerdicts(const char* charset, const Bytes& bytes, Check check) {
    for (const Bytes& b : {bytes, "A" + bytes, bytes + "ABCDEFGH"}) {
        const bool expected = nkfu::DecodesCleanly(charset, U(b), b.size());
        ASSERT_EQ(check(U(b), b.size()), expected) << charset << " " << Hex(b);
    }
}

TEST(CodeScanners, Utf8GivesIconvsVerdict) {
    auto check = [](const unsigned char* p, size_t n) { return nkfu::ValidUtf8(p, n); };
    for (int a = 0; a < 256; ++a) {
        ExpectSameVerdicts("UTF-8", Bytes(1, static_cast<char>(a)), check);
        for (int b = 0; b < 256; ++b) {
            const Bytes two{static_cast<char>(a), static_cast<char>(b)};
            ExpectSameVerdicts("UTF-8", two, check);
            if (a < 0xC0) continue;
            for (unsigned char c : kEdges) {
                ExpectSameVerdicts("UTF-8", two + static_cast<char>(c), check);
                if (a >= 0xF0 && (b & 0xC0) == 0x80)
                    for (unsigned char d : kEdges) ExpectSameVerdicts("UTF-8", two + char(c) + char(d), check);
            }
        }
    }
}

TEST(CodeScanners, Utf16GivesIconvsVerdict) {
    const std::vector<char16_t> units = {0x0000, 0x0041, 0x00FF, 0x3042, 0xD7FF, 0xD800, 0xDBFF,
                                         0xDC00, 0xDFFF, 0xE000, 0xFEFF, 0xFFFE, 0xFFFF};
    for (bool big : {false, true}) {
        const char* charset = big ? "UTF-16BE" : "UTF-16LE";
        auto check = [big](const unsigned char* p, size_t n) { return nkfu::ValidUtf16(p, n, big); };
        auto put = [big](Bytes& b, char16_t u) {
            const char hi = static_cast<char>(u >> 8), lo = static_cast<char>(u & 0xFF);
            b += big ? hi : lo;
            b += big ? lo : hi;
        };
        for (char16_t a : units)
            for (char16_t b : units)
                for (char16_t c : units) {
                    Bytes s;
                    put(s, a);
                    put(s, b);
                    put(s, c);
                    for (size_t cut = 0; cut <= s.size(); ++cut) ExpectSameVerdicts(charset, s.substr(0, cut), check);
                }
    }
}

TEST(CodeScanners, DoubleByteCodesGiveIconvsVerdict) {
    for (const char* charset : {"CP932", "CP1252"}) {
        auto check = [charset](const unsigned char* p, size_t n) { return nkfu::ValidDoubleByte(charset, p, n); };
        for (int a = 0; a < 256; ++a) {
            ExpectSameVerdicts(charset, Bytes(1, static_cast<char>(a)), check);
            for (int b = 0; b < 256; ++b) {
                const Bytes two{static_cast<char>(a), static_cast<char>(b)};
                ExpectSameVerdicts(charset, two, check);
                if (a >= 0x80 && std::strcmp(charset, "CP932") == 0)
                    for (unsigned char c : kEdges) ExpectSameVerdicts(charset, two + static_cast<char>(c), check);
            }
        }
    }
    // A code iconv does not know decodes nothing, as before.
    EXPECT_FALSE(nkfu::ValidDoubleByte("NO-SUCH-CODE", U(Bytes("a")), 1));
}

const char* const kTexts[] = {
    "日本語の辞書を引く。カタカナとひらがな、漢字。\r\nｶﾞｲﾄﾞ and ASCII 123\n最後の行には改行がない",
    "ファイル",
    "辞書",
    "あ",
    "①②③ｱｲｳ髙﨑",
    "Caf\u00e9 cr\u00e8me br\u00fbl\u00e9e, na\u00efve \u00a9 \u20ac 5",
    "Stra\u00dfe, \u00e4\u00f6\u00fc \u00c4\u00d6\u00dc",
    "plain ASCII text, nothing else\n",
    "mixed 日本 and Latin caf\u00e9",
};
const char* const kCodes[] = {"UTF-8", "CP932", "EUC-JP-MS", "ISO-2022-JP-2", "UTF-16LE", "UTF-16BE", "UTF-16", "CP1252"};

// Every text in every code that can write it, whole and cut after every
// byte (short files, files cut in the middle of a character), with a
// UTF-8 mark too; long texts of each; random bytes; damaged texts.
std::vector<Bytes> Corpus() {
    std::vector<Bytes> corpus;
    std::mt19937 random(39);
    for (const char* text : kTexts) {
        for (const char* code : kCodes) {
            iconv_t cd = iconv_open(code, "UTF-8");
            char* in = const_cast<char*>(text);
            size_t in_left = std::strlen(text);
            Bytes out(in_left * 4 + 16, '\0');
            char* op = out.data();
            size_t out_left = out.size();
            const bool written = iconv(cd, &in, &in_left, &op, &out_left) != static_cast<size_t>(-1);
            iconv(cd, nullptr, nullptr, &op, &out_left);
            iconv_close(cd);
            if (!written) continue;
            out.resize(out.size() - out_left);
            for (size_t cut = 1; cut <= out.size(); ++cut) corpus.push_back(out.substr(0, cut));
            if (std::strcmp(code, "UTF-8") == 0) corpus.push_back("\xEF\xBB\xBF" + out);
            Bytes damaged = out;
            for (int k = 0; k < 3; ++k) damaged[random() % damaged.size()] = static_cast<char>(random());
            corpus.push_back(damaged);
            Bytes long_text;
            while (long_text.size() < 20000) long_text += out;
            corpus.push_back(long_text);
            corpus.push_back(long_text.substr(0, long_text.size() - 1));
        }
    }
    for (size_t n : {1, 2, 3, 5, 17, 100, 3000}) {
        for (int k = 0; k < 4; ++k) {
            Bytes b(n, '\0');
            for (char& c : b) c = static_cast<char>(random());
            corpus.push_back(b);
        }
    }
    corpus.push_back(Bytes(1000, '\0'));
    corpus.push_back(Bytes("\x1b$B$3$s\x1b(B\n"));
    return corpus;
}

TEST(CodeDetection, AnswersAsThePlainFormForEveryKindOfInput) {
    for (const Bytes& b : Corpus()) {
        const nkfu::Detected expected = nkfu_plain::PlainDetect(U(b), b.size());
        ASSERT_EQ(Show(nkfu::Detect(U(b), b.size(), false)), Show(expected)) << Hex(b);
        // A whole input differs only where an odd length rules out UTF-16.
        const nkfu::Detected whole = nkfu::Detect(U(b), b.size(), true);
        const bool utf16 = std::strncmp(expected.charset, "UTF-16", 6) == 0 && expected.unit == 1;
        if (!utf16 || b.size() % 2 == 0) ASSERT_EQ(Show(whole), Show(expected)) << Hex(b);
        else ASSERT_STRNE(whole.charset, expected.charset) << Hex(b);
    }
}

TEST(CodeDetection, OddWholeInputIsNeverUtf16) {
    // "辞書\n" in Shift_JIS: cut at the end of a longer input it may be
    // UTF-16 (the detector has nothing to tell them apart); as a whole file
    // of five bytes it cannot be, and only CP932 reads it.
    const Bytes sjis = "\x8e\xab\x8f\x91\n";
    EXPECT_STREQ(nkfu::Detect(U(sjis), sjis.size(), false).charset, "UTF-16BE");
    EXPECT_STREQ(nkfu::Detect(U(sjis), sjis.size(), true).charset, "CP932");
    // Even lengths are as before, whatever the code.
    const Bytes even = "\x8e\xab\x8f\x91";
    EXPECT_STREQ(nkfu::Detect(U(even), even.size(), true).charset, "UTF-16BE");
}

}  // namespace

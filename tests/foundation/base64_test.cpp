/*
 * Checks the Base64 functions and their two converter objects on fixed texts, on all 256 byte
 * values and on a buffer decoded onto itself. Encode and Decode size their buffers with the
 * library's own size functions and cut the result to the returned length, so a test compares whole
 * strings.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/base64.h"

namespace {

std::string Encode(const std::string& bytes) {
    // The 'X' fill proves that the NUL checked at out[n] was written by Base64Encode. The size
    // must count that NUL: "f" gives n = 4 and needs 5 characters.
    std::vector<char> out(Base64EncodedSize(bytes.size()), 'X');
    const size_t n = Base64Encode(bytes.data(), bytes.size(), out.data());
    EXPECT_EQ(out[n], '\0');
    return std::string(out.data(), n);
}

std::string Decode(const std::string& text) {
    std::vector<char> out(Base64DecodedSize(text.size()) + 1);
    return std::string(out.data(), Base64Decode(text.data(), text.size(), out.data()));
}

TEST(Base64, Rfc4648Vectors) {
    const std::pair<const char*, const char*> cases[] = {{"", ""},         {"f", "Zg=="},         {"fo", "Zm8="},
                                                         {"foo", "Zm9v"},  {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="},
                                                         {"foobar", "Zm9vYmFy"}};
    for (const auto& [plain, coded] : cases) {
        EXPECT_EQ(Encode(plain), coded);
        EXPECT_EQ(Decode(coded), plain);
    }
    const std::string all_bytes = [] {
        std::string s;
        for (int i = 0; i < 256; ++i) s += static_cast<char>(i);
        return s;
    }();
    EXPECT_EQ(Decode(Encode(all_bytes)), all_bytes);
    // FB FF splits into the values 62, 63 and 60, which reaches '+' and '/'; a round trip alone
    // would not notice other symbols there.
    EXPECT_EQ(Encode("\xFB\xFF"), "+/8=");
}

TEST(Base64, DecodingIsLenient) {
    const struct {
        const char* text;
        const char* bytes;
    } cases[] = {
        {"Zm9v\r\nYmFy", "foobar"},  // line breaks anywhere
        {" Z m 9 v ", "foo"},
        {"Zg==Zm9v", "f"},  // the first '=' ends the text
        {"Zm8", "fo"},      // unpadded last group still gives its bytes
        {"Zg", "f"},
        {"Z", ""},
        {"!!*", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(Decode(c.text), c.bytes) << c.text;
}

TEST(Base64, DecodesInPlace) {
    char buf[] = "Zm9vYmFy";
    // Input and output share buf: four characters read give three bytes, so writing can stay
    // behind reading.
    const size_t n = Base64Decode(buf, 8, buf);
    EXPECT_EQ(std::string(buf, n), "foobar");
}

TEST(Base64, ConverterObjectsOwnZeroFilledOutput) {
    TBase64Encode enc("foob", 4);
    EXPECT_EQ(enc.Size(), Base64EncodedSize(4));
    EXPECT_EQ(std::string(enc.Text()), "Zm9vYg==");
    TBase64Decode dec("Zm9vYg==", 8);
    EXPECT_EQ(dec.Size(), Base64EncodedSize(8));
    EXPECT_EQ(std::string(dec.Text()), "foob") << "NUL-terminated by the zero fill";
    TBase64Encode empty(nullptr, 0);
    EXPECT_EQ(std::string(empty.Text()), "");
}

}  // namespace

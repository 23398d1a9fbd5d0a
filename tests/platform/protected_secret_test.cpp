/*
 * Checks that SecretProtector opens what it sealed, refuses altered or foreign texts, and looks
 * after its key file. The tests build several protectors on one path to act as separate program
 * runs, and on different paths to get different keys. Protect reports failure with an empty text,
 * Unprotect with false.
 */
#include "platform/protected_secret.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "platform/temp_home.h"

namespace {

::testing::Environment* const kHome = ::testing::AddGlobalTestEnvironment(new TempHome);

// Wipes the test's folder first, so a second call with the same name would lose the key. The
// velmora folder is not made here: Protect has to create it, and its mode is checked later.
std::string KeyFile(const char* test) { return FreshFolder(test) + "/velmora/secret-key"; }

// A refusal gives <refused>, so it cannot be taken for an empty secret that opened well.
std::string Open(SecretProtector& p, const std::string& text) {
    std::vector<uint8_t> out;
    if (!p.Unprotect(text, &out)) return "<refused>";
    return std::string(out.begin(), out.end());
}

unsigned Mode(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

}  // namespace

TEST(SecretProtector, SealsUnderAPrivateKeyFileAndRefusesChangedTexts) {
    const std::string key = KeyFile("seals");
    SecretProtector p(key);
    std::vector<uint8_t> out;
    EXPECT_FALSE(p.Unprotect("{qp1}AAAA", &out)) << "no key yet";
    EXPECT_FALSE(std::filesystem::exists(key)) << "reading never makes a key";

    const std::string secret = "pass\xC3\xA9word";
    const std::string a = p.Protect(secret.data(), secret.size());
    const std::string b = p.Protect(secret.data(), secret.size());
    ASSERT_TRUE(SecretProtector::IsProtected(a));
    EXPECT_NE(a, b) << "each seal has its own nonce";
    EXPECT_EQ(a.find("pass"), std::string::npos);
    EXPECT_EQ(Open(p, a), secret);
    EXPECT_EQ(Open(p, b), secret);
    EXPECT_EQ(Mode(key), 0600u);
    EXPECT_EQ(Mode(key.substr(0, key.rfind('/'))), 0700u);
    EXPECT_EQ(std::filesystem::file_size(key), 36u);

    // A fresh protector reads the same key; another key file does not open
    // the text, nor does a changed character or a text without the marker.
    SecretProtector again(key);
    EXPECT_EQ(Open(again, a), secret);
    SecretProtector other(KeyFile("seals-other"));
    // Sealing once makes the second key file. Without it, the refusal below would come from a
    // missing key and not from a different one.
    other.Protect("x", 1);
    EXPECT_EQ(Open(other, a), "<refused>");
    std::string changed = a;
    // Index 10 lies past the five characters of the {qp1} marker, and the choice between A and B
    // makes sure that the character really changes.
    changed[10] = changed[10] == 'A' ? 'B' : 'A';
    EXPECT_EQ(Open(p, changed), "<refused>");
    EXPECT_EQ(Open(p, a.substr(5)), "<refused>");
    EXPECT_EQ(Open(p, p.Protect("", 0)), "");
}

TEST(SecretProtector, NarrowsAWideKeyFileAndNeverReplacesADamagedOne) {
    const std::string key = KeyFile("narrows");
    {
        SecretProtector p(key);
        ASSERT_FALSE(p.Protect("k", 1).empty());
    }
    ::chmod(key.c_str(), 0644);
    SecretProtector wide(key);
    const std::string text = wide.Protect("k", 1);
    EXPECT_EQ(Open(wide, text), "k");
    EXPECT_EQ(Mode(key), 0600u);

    WriteFileBytes(key, std::string("QKY1short"));
    // A new protector has to read the file again. Making a new key here would leave texts sealed
    // under the old one impossible to open.
    SecretProtector damaged(key);
    EXPECT_TRUE(damaged.Protect("k", 1).empty());
    EXPECT_EQ(ReadFileBytes(key).size(), 9u) << "the damaged file is left as it was";
}

TEST(SecretProtector, ProcessesStartingAtOnceAgreeOnOneKey) {
    const std::string key = KeyFile("agree");
    // Cuts the last two parts off the path, /velmora/secret-key, which leaves the test's own
    // folder for the sealed texts.
    const std::string dir = key.substr(0, key.rfind('/', key.rfind('/') - 1));
    ASSERT_TRUE(RunInChildren(6, [&](int i) {
        SecretProtector p(key);
        const std::string text = p.Protect("same", 4);
        WriteFileBytes(dir + "/sealed" + std::to_string(i), text);
        return text.empty() ? 1 : 0;
    }));
    // One protector opens all six texts. Had two children kept different keys, at least one text
    // would come back as <refused>.
    SecretProtector p(key);
    for (int i = 0; i < 6; ++i) {
        auto bytes = ReadFileBytes(dir + "/sealed" + std::to_string(i));
        EXPECT_EQ(Open(p, std::string(bytes.begin(), bytes.end())), "same") << i;
    }
}

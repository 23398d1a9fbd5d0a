// The internet-dictionary client inside the engine: the names of the
// information dictionaries, the stored passwords in both forms, the wait
// on the client's worker, and the change reports of an internet-mode
// dictionary.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>

#include "engine/inet_client.h"
#include "foundation/base64.h"
#include "gen5_test_util.h"
#include "platform/protected_secret.h"
#include "platform/registry.h"

using namespace gen5test;
namespace InetPasswords = qnapiu::InetPasswords;

namespace {

// Tests the client through its visible state: paths it derives, registry values before and after a
// read, the worker flags and the count of changes. Base64 and RegText build a stored value byte by
// byte, and StoredValue fetches it again without going through InetPasswords, so a rewritten value
// can be seen as it lies in the store. InetClient::Get hands out one shared object, so what a test
// sets on it stays set for the tests that follow.
std::string Base64(const std::string& bytes) {
    std::string out(Base64EncodedSize(bytes.size()), '\0');
    out.resize(Base64Encode(bytes.data(), bytes.size(), out.data()));
    return out;
}

// Widens each byte to a 16-bit unit, low byte first, and closes with a zero unit: "pw" becomes 70
// 00 77 00 00 00. That is right for ASCII, which is all Base64 text holds.
std::vector<uint8_t> RegText(const std::string& text) {
    std::vector<uint8_t> b;
    for (char c : text) b.push_back(static_cast<uint8_t>(c)), b.push_back(0);
    b.push_back(0), b.push_back(0);
    return b;
}

std::string StoredValue(const std::u16string& name) {
    std::vector<uint8_t> data;
    if (RegistryStore::CurrentUser().QueryValue(u"Software\\Velmora\\QNC640\\InetPW", name, nullptr, &data) != kRegOk)
        return "<none>";
    std::string text;
    for (size_t i = 0; i + 1 < data.size() && data[i]; i += 2) text += static_cast<char>(data[i]);
    return text;
}

}  // namespace

TEST(InetClient, InformationDictionariesLieBesideTheirFiles) {
    struct Case {
        const char16_t* file;
        const char16_t* info;
    };
    // Only the last extension is replaced, and a dot in a folder name is none: "/d.old/words"
    // gains ".nd". The failure message copies five units, exactly the length of the shortest name,
    // "a.b.c".
    for (const Case& c : {Case{u"/d/words.dic", u"/d/words.nd"}, Case{u"/d/words", u"/d/words.nd"},
                          Case{u"/d.old/words", u"/d.old/words.nd"}, Case{u"a.b.c", u"a.b.nd"}})
        EXPECT_EQ(qnapiu::InfoDictionaryPath(c.file), c.info) << std::string(c.file, c.file + 5);
}

TEST(InetClient, PasswordsOfTheOlderFormAreReadAndWrittenBackProtected) {
    TempDir home;
    setenv("XDG_CONFIG_HOME", home.File("config").c_str(), 1);
    const uint8_t id[8] = {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF};
    EXPECT_EQ(InetPasswords::ValueName(id), u"0123456789abcdef");
    std::u16string password;
    EXPECT_FALSE(InetPasswords::Read(id, &password)) << "nothing stored";

    struct Case {
        std::string filled;  // a random printable character before each one
        const char16_t* password;
    };
    // The length is given because the text holds zero bytes, at which a plain literal would end.
    // Read as 16-bit units it is x, p, #, w; without the fillers x and # it leaves "pw". The
    // second case has one byte a character.
    const std::string wide("x\0p\0#\0w\0", 8);
    for (const Case& c : {Case{wide, u"pw"}, Case{"a1b2c3", u"123"}}) {
        const std::string older = Base64(Base64(c.filled));
        auto value = RegText(older);
        RegistryStore& store = RegistryStore::CurrentUser();
        ASSERT_EQ(store.CreateKey(u"Software\\Velmora\\QNC640\\InetPW"), kRegOk);
        ASSERT_EQ(store.SetValue(u"Software\\Velmora\\QNC640\\InetPW", InetPasswords::ValueName(id), kRegSz,
                                 value.data(), value.size()),
                  kRegOk);
        ASSERT_TRUE(InetPasswords::Read(id, &password));
        EXPECT_EQ(password, c.password);
        const std::string now = StoredValue(InetPasswords::ValueName(id));
        EXPECT_TRUE(SecretProtector::IsProtected(now)) << "rewritten protected: " << now;
        // The first read found the older form and replaced it, so this one has to get the same
        // password out of the protected form.
        ASSERT_TRUE(InetPasswords::Read(id, &password));
        EXPECT_EQ(password, c.password);
    }
    ASSERT_TRUE(InetPasswords::Store(id, u"ünïcode"));
    ASSERT_TRUE(InetPasswords::Read(id, &password));
    EXPECT_EQ(password, u"ünïcode");
}

TEST(InetClient, WaitingEndsWhenTheWorkerIsIdleOrTheTimeIsOut) {
    auto& client = qnapiu::InetClient::Get();
    EXPECT_EQ(client.WaitIdle(0), 1) << "no worker";
    // No thread is started; the flags are set by hand to play the worker's states.
    client.worker_running = true;
    client.worker_waiting = false;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(client.WaitIdle(0), 0) << "busy";
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(100)) << "after one look";
    client.worker_waiting = true;
    EXPECT_EQ(client.WaitIdle(0), 1) << "waiting on an empty queue";
    // The client outlives this test, so a worker that does not exist must not stay marked as
    // running.
    client.worker_running = false;
    client.worker_waiting = false;
}

TEST(InetClient, AnInternetDictionaryReportsEveryChange) {
    TempDir dir;
    const std::u16string path = U16(dir.File("shared.dic"));
    {
        // The file is made and closed as a plain dictionary first; the internet mode is then set
        // before Open, which attaches the client.
        qnapiu::Qarn q;
        ASSERT_EQ(q.Create(path.c_str(), u"", 9, 0), 0);
    }
    qnapiu::InetClient::Get().Configure(true, nullptr, 0);
    qnapiu::Qarn q;
    q.SetInternetMode(true);
    ASSERT_EQ(q.Open(path.c_str()), 0);
    ASSERT_TRUE(q.client());
    EXPECT_TRUE(q.write_through());
    q.SetFastMode(false, true);
    EXPECT_TRUE(q.write_through()) << "an internet dictionary always writes through";
    qnapiu::Japa j;
    j.translation = u"t";
    ASSERT_EQ(q.Record(K(Key(u"a")), &j, true), 0);
    ASSERT_EQ(q.Record(K(Key(u"a")), &j, true), 0);
    // One call, two changes: the low four bits set the level to 3 and bit 0x20 sets the mark. With
    // one each for the two records, the rename and the erasure that makes 1 + 1 + 2 + 1 + 1 = 6.
    ASSERT_EQ(q.SetAttrBits(K(Key(u"a")), 0x23, 0xFF), 1);
    ASSERT_EQ(q.Rename(K(Key(u"a")), K(Key(u"b"))), 0);
    ASSERT_EQ(q.Erase(K(Key(u"b"))), 0);
    EXPECT_EQ(q.client()->changes(), 6) << "added, updated, level and mark, renamed, erased";
    EXPECT_EQ(q.ExistWord(u"b"), 0);
    q.Close();
    EXPECT_FALSE(q.client());
    EXPECT_FALSE(q.internet()) << "a plain file at the next open";
}

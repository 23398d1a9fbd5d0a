// Internet dictionaries as a program opens them through QNOpenEx: the
// information dictionary beside the local file, the protected password in
// the settings tree, the reopen when the server or the user changed, the
// plain read-only open, and the client's state in this build (no server:
// local copies only).
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "client/qn_client.h"
#include "platform/protected_secret.h"
#include "platform/registry.h"
#include "qnapiu.h"

namespace {

namespace fs = std::filesystem;

// Widens each byte to one UTF-16 unit without decoding, so it suits only ASCII text such as the
// paths and names used here.
std::u16string U16(const std::string& s) { return std::u16string(s.begin(), s.end()); }

// Each test gets its own folder with a settings tree and an ordinary dictionary "words", already
// created and closed. The handle h lives from SetUp to TearDown, so a test may open and close on
// it repeatedly.
class InternetOpen : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "qninet-XXXXXX").string();
        // mkdtemp replaces the six X's in place, which is why it needs a writable buffer; dir
        // keeps a copy of the finished name.
        dir = mkdtemp(pattern.data());
        // The library's settings tree and key file live in the test's folder.
        setenv("XDG_CONFIG_HOME", (dir + "/config").c_str(), 1);
        std::string missing;
        ASSERT_TRUE(api.Load(std::string(QARN_BIN_DIR) + "/libqnapiu.so", &missing)) << missing;
        // The cast takes its type from the member itself, so the signature is stated once, at the
        // declaration. dlsym yields null for an absent name, which the check below turns into a
        // failed setup.
        open_ex = reinterpret_cast<decltype(open_ex)>(dlsym(api.lib, "QNOpenEx"));
        wait = reinterpret_cast<decltype(wait)>(dlsym(api.lib, "QNWaitNetUpdate"));
        ASSERT_TRUE(open_ex && wait);
        h = api.CreateHandle();
        const int32_t plain = 0;
        ASSERT_EQ(api.Create(h, File("words").c_str(), &plain), 1);
        api.Close(h);
    }
    void TearDown() override {
        // Some tests end with the dictionary still open, so the handle goes before the folder is
        // removed.
        api.DeleteHandle(h);
        fs::remove_all(dir);
    }
    std::u16string File(const std::string& name) const { return U16(dir + "/" + name); }
    int32_t OpenEx(uint32_t flags, const char16_t* user, const char16_t* password = nullptr) {
        // Value-initialised, so a field not set below is zero or null. The address is the same in
        // every call; between tests only the flags, the user and the password vary.
        QNOpenOptions o{};
        o.flags = flags;
        o.url = u"https://dic.example.org/words";
        o.user = user;
        o.password = password;
        return open_ex(h, File("words").c_str(), &o);
    }
    // The information dictionary's identifier as the value name.
    std::u16string ValueName() {
        // Uses a handle of its own, opened read-only, so that h is left as the test had it.
        void* info = api.CreateHandle();
        EXPECT_EQ(api.Open(info, File("words.nd").c_str(), 1), 1);
        // The header pointer belongs to the open dictionary, so the name is built completely
        // before the handle is deleted.
        auto header = reinterpret_cast<const uint8_t* (*)(void*)>(dlsym(api.lib, "QNGetHeader"))(info);
        std::u16string name;
        // Eight header bytes become sixteen lower-case hex digits, high half first: a byte 0x3A
        // gives "3a".
        for (int i = 216; i < 224; ++i) {
            static const char kHex[] = "0123456789abcdef";
            name += static_cast<char16_t>(kHex[header[i] >> 4]);
            name += static_cast<char16_t>(kHex[header[i] & 15]);
        }
        api.DeleteHandle(info);
        return name;
    }

    qnclient::Calls<char16_t> api;
    int32_t (*open_ex)(void*, const char16_t*, const QNOpenOptions*) = nullptr;
    int32_t (*wait)(uint32_t) = nullptr;
    void* h = nullptr;
    std::string dir;
};

const std::u16string kPasswordKey = u"Software\\Velmora\\QNC640\\InetPW";

}  // namespace

TEST_F(InternetOpen, RecordsTheServerBesideTheFileAndProtectsThePassword) {
    ASSERT_EQ(OpenEx(QN_OPEN_INTERNET | QN_OPEN_LOCAL_MODE, u"reader", u"s3cret"), 1);
    EXPECT_EQ(api.GetErrorCode(h), 0);
    EXPECT_EQ(wait(0), 1) << "the client is idle";
    // The local copy works as a dictionary.
    qnclient::EntryRecord<char16_t> r;
    // The record holds bare pointers, so these strings must live until RecordEntry has returned.
    const std::u16string word = u"word", text = u"text";
    r.word = word.c_str();
    r.translation = text.c_str();
    EXPECT_EQ(api.RecordEntry(h, &r), 1);
    api.Close(h);

    // "words" has no extension: ".nd" is appended.
    ASSERT_TRUE(fs::exists(dir + "/words.nd"));
    void* info = api.CreateHandle();
    ASSERT_EQ(api.Open(info, File("words.nd").c_str(), 1), 1);
    // One string object receives both fields in turn. Each result is copied into a std::u16string
    // before the next call fills the object again.
    void* s = api.CreateString(nullptr, 0);
    api.GetExtHeaderStr(info, "qarn-inet-url", s);
    EXPECT_EQ(std::u16string(api.GetString(s)), u"https://dic.example.org/words");
    api.GetExtHeaderStr(info, "qarn-inet-userid", s);
    EXPECT_EQ(std::u16string(api.GetString(s)), u"reader");
    api.DeleteString(s);
    api.DeleteHandle(info);

    // The settings are read through a store opened directly on the test's folder, not through the
    // library's calls, so the check is on what really reached the disk.
    RegistryStore store(dir + "/config/velmora/registry");
    std::vector<uint8_t> data;
    uint32_t type = 0;
    ASSERT_EQ(store.QueryValue(kPasswordKey, ValueName(), &type, &data), kRegOk);
    EXPECT_EQ(type, kRegSz);
    std::string value;
    // The value is little-endian UTF-16: the low byte of each pair is kept and the first zero ends
    // it. That is enough for ASCII text; the i + 1 bound stops an odd last byte from being read as
    // a pair.
    for (size_t i = 0; i + 1 < data.size() && data[i]; i += 2) value += static_cast<char>(data[i]);
    EXPECT_TRUE(SecretProtector::IsProtected(value)) << value;
    EXPECT_EQ(value.find("s3cret"), std::string::npos);
    SecretProtector protector(dir + "/config/velmora/secret-key");
    std::vector<uint8_t> plain;
    ASSERT_TRUE(protector.Unprotect(value, &plain));
    // What was protected is the password's UTF-16 bytes, low byte first, six characters in twelve
    // bytes with no terminator.
    EXPECT_EQ(plain, (std::vector<uint8_t>{'s', 0, '3', 0, 'c', 0, 'r', 0, 'e', 0, 't', 0}));
    struct stat st {};
    ASSERT_EQ(stat((dir + "/config/velmora/secret-key").c_str(), &st), 0);
    // The mask drops the file type bits and leaves the permissions: the key file may be read and
    // written by its owner alone.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(InternetOpen, ReopensOnlyWhenTheServerOrTheUserChanged) {
    // Non-blocking, so that read fails once the queue is empty and the counting loop ends instead
    // of waiting for another event.
    const int watch = inotify_init1(IN_NONBLOCK);
    ASSERT_GE(watch, 0);
    // Closes are watched too: two opens in a row would be one event.
    ASSERT_GE(inotify_add_watch(watch, (dir + "/words").c_str(), IN_OPEN | IN_CLOSE), 0);
    // Drains the queue, so each call counts only the opens since the call before. Events differ in
    // length: the step is the fixed part plus the len bytes of name behind it.
    auto opens = [&] {
        int n = 0;
        alignas(inotify_event) char buffer[4096];
        for (ssize_t got; (got = read(watch, buffer, sizeof buffer)) > 0;)
            for (char* p = buffer; p < buffer + got; p += sizeof(inotify_event) + reinterpret_cast<inotify_event*>(p)->len)
                if (reinterpret_cast<inotify_event*>(p)->mask & IN_OPEN) ++n;
        return n;
    };
    ASSERT_EQ(api.Open(h, File("words").c_str(), 0), 1);
    api.Close(h);
    // One library open may open the file several times, so the cost of a plain open is measured
    // first and later counts are compared with it.
    const int plain = opens();
    ASSERT_GT(plain, 0);
    // Nothing has recorded a server or user yet, so the file is opened, closed and opened again:
    // twice the plain count.
    ASSERT_EQ(OpenEx(QN_OPEN_INTERNET | QN_OPEN_LOCAL_MODE, u"first"), 1);
    api.Close(h);
    EXPECT_EQ(opens(), 2 * plain) << "new server and user: opened again";
    ASSERT_EQ(OpenEx(QN_OPEN_INTERNET | QN_OPEN_LOCAL_MODE, u"first"), 1);
    api.Close(h);
    EXPECT_EQ(opens(), plain) << "the same: opened once";
    // The address is the same as before; the changed user alone is enough for the second open.
    ASSERT_EQ(OpenEx(QN_OPEN_INTERNET | QN_OPEN_LOCAL_MODE, u"second"), 1);
    api.Close(h);
    EXPECT_EQ(opens(), 2 * plain) << "another user";
    close(watch);
}

TEST_F(InternetOpen, ReadOnlyOpensThePlainFile) {
    ASSERT_EQ(OpenEx(QN_OPEN_INTERNET | QN_OPEN_READONLY, u"reader", u"s3cret"), 1);
    EXPECT_EQ(api.GetErrorCode(h), 0);
    api.Close(h);
    EXPECT_FALSE(fs::exists(dir + "/words.nd"));
    RegistryStore store(dir + "/config/velmora/registry");
    // KeyExists answers with a status code, kRegOk meaning that the key is there. A password was
    // passed to the open, yet not even its key may have been made.
    EXPECT_NE(store.KeyExists(kPasswordKey), kRegOk) << "no password stored";
}

TEST_F(InternetOpen, WithoutLocalModeTheCopyStillOpensAndSaysWhy) {
    // This build has no network client: the dictionary opens on its local
    // copy and the error number says 20.
    ASSERT_EQ(OpenEx(QN_OPEN_INTERNET, u"reader"), 1);
    // The open returned 1 and still left an error number, so a caller has to ask for the code
    // after a success too.
    EXPECT_EQ(api.GetErrorCode(h), 20);
    qnclient::EntryRecord<char16_t> r;
    const std::u16string word = u"offline", text = u"kept";
    r.word = word.c_str();
    r.translation = text.c_str();
    EXPECT_EQ(api.RecordEntry(h, &r), 1);
    api.Close(h);
    // Opened again read-only, so the entry found below comes from the file and not from the state
    // of the earlier open.
    ASSERT_EQ(api.Open(h, File("words").c_str(), 1), 1);
    EXPECT_EQ(api.Find(h, u"offline", &r), 1);
}

TEST_F(InternetOpen, AnInformationDictionaryThatCannotBeMadeFailsTheOpen) {
    // A folder that already has the name blocks the creation of the file even for root, which a
    // change of permissions would not.
    fs::create_directories(dir + "/words.nd");
    EXPECT_EQ(OpenEx(QN_OPEN_INTERNET | QN_OPEN_LOCAL_MODE, u"reader"), 0);
    EXPECT_NE(api.GetErrorCode(h), 0) << "the reason is kept";
    EXPECT_EQ(api.Open(h, File("words").c_str(), 1), 1) << "the local file was left alone";
}

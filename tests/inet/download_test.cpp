// Downloads and uploads through the HTTP library against a local server,
// and the library's own address building.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "inet/local_http_server.h"
#include "inet/skylex_dll.h"
#include "platform/temp_home.h"

namespace {

// Runs downloads, uploads and address building against a loopback server and checks the result
// codes together with the files left behind. SetUp starts the server over dir_ and puts a
// patterned body there, which Fetch downloads to Target() in the separate folder out_. A Progress
// passed to Fetch as its context records what the callback saw and can stop the transfer. Uploads
// go the other way: the server leaves what it received in dir_.
class DownloadTest : public ::testing::Test {
protected:
    void SetUp() override {
        TSkylexDll::SetLibraryName(u"" QARN_BIN_DIR "/skylex.dll");
        dir_ = FreshFolder("download");
        out_ = FreshFolder("download_out");
        ASSERT_TRUE(server_.Start(dir_));
        body_.resize(300000);
        // 7 and 26 share no factor, so the text runs through all 26 letters (a, h, o, v, c ...)
        // before it repeats, and a body shifted by one byte would not compare equal.
        for (size_t i = 0; i < body_.size(); ++i) body_[i] = static_cast<char>('a' + i * 7 % 26);
        server_.Serve("pkg.qni", body_);
    }
    std::string Target() const { return out_ + "/pkg.qni"; }
    int Fetch(const std::string& url, TSkylexDll::ProgressProc progress = nullptr, void* context = nullptr,
              int64_t expected = 0) {
        std::string address, query;
        SplitAddress(url.c_str(), address, query);
        return TSkylexDll::DownloadFile(address.c_str(), query.c_str(), Utf8ToU16(Target()).c_str(), nullptr, progress,
                                        context, expected);
    }
    std::string dir_, out_, body_;
    LocalHttpServer server_;
};

struct Progress {
    int64_t calls = 0;
    int64_t last = 0;
    // Stays at -1 until the callback runs, since 0 is a real value: the server gave no length.
    int64_t announced = -1;
    int64_t stop_after = -1;
    // The return value decides whether the transfer goes on. With stop_after 20000, a call at
    // 19999 bytes continues and one at 20000 stops; a negative limit never stops.
    static bool On(void* self, int64_t written, int64_t announced) {
        auto* p = static_cast<Progress*>(self);
        ++p->calls;
        p->last = written;
        p->announced = announced;
        return p->stop_after < 0 || written < p->stop_after;
    }
};

TEST_F(DownloadTest, WholeAnswersArriveUnderTheFinalNameOnly) {
    for (const char* path : {"/files/pkg.qni", "/nolength/pkg.qni"}) {
        // Without this, the file from the first path could satisfy the checks for the second.
        std::remove(Target().c_str());
        Progress p;
        ASSERT_EQ(Fetch(server_.Url(path), &Progress::On, &p), 0) << path;
        EXPECT_EQ(ReadFileBytes(Target()), std::vector<uint8_t>(body_.begin(), body_.end())) << path;
        EXPECT_FALSE(std::filesystem::exists(Target() + ".part")) << path;
        EXPECT_EQ(p.last, static_cast<int64_t>(body_.size())) << path;
        const bool unannounced = std::string(path).find("nolength") != std::string::npos;
        EXPECT_EQ(p.announced, unannounced ? 0 : static_cast<int64_t>(body_.size())) << path;
        // More than one call shows that progress is reported during the transfer, not just once at
        // its end.
        EXPECT_GT(p.calls, 1) << path;
    }
}

TEST_F(DownloadTest, EveryIncompleteAnswerLeavesNoFile) {
    struct Case { std::string url; int64_t stop_after; int64_t expected; int result; };
    // An HTTP status comes back as the result itself, here 404. The expected size 299999 is one
    // less than the 300000 bytes served, so even a complete body is refused; 0 asks for no size
    // check.
    const Case cases[] = {
        {server_.Url("/status/404"), -1, 0, 404},
        {server_.Url("/short/pkg.qni"), -1, 0, SKX_E_ABORTED},
        {server_.Url("/close/pkg.qni"), -1, 0, SKX_E_ABORTED},
        {server_.Url("/slow/pkg.qni"), 20000, 0, kDownloadStopped},
        {server_.Url("/files/pkg.qni"), -1, 299999, kDownloadSizeMismatch},
        {server_.Url("/redirect?to=file:///etc/passwd"), -1, 0, SKX_E_PROTOCOL},
    };
    for (const Case& c : cases) {
        std::remove(Target().c_str());
        Progress p;
        p.stop_after = c.stop_after;
        EXPECT_EQ(Fetch(c.url, &Progress::On, &p, c.expected), c.result) << c.url;
        EXPECT_FALSE(std::filesystem::exists(Target())) << c.url;
        EXPECT_FALSE(std::filesystem::exists(Target() + ".part")) << c.url;
    }
    // A file already there stays as it was when a new download fails.
    WriteFileBytes(Target(), std::string("old"));
    EXPECT_EQ(Fetch(server_.Url("/short/pkg.qni")), SKX_E_ABORTED);
    EXPECT_EQ(ReadFileBytes(Target()), std::vector<uint8_t>({'o', 'l', 'd'}));
    // A part file that cannot be made is refused before anything is sent.
    server_.ClearRequests();
    EXPECT_EQ(TSkylexDll::DownloadFile(server_.Url("/files/pkg.qni").c_str(), "", u"/nonexistent/dir/x.qni", nullptr,
                                       nullptr, nullptr),
              kDownloadFileError);
    // ClearRequests deleted the log, and a missing log reads as an empty list.
    EXPECT_TRUE(server_.Requests().empty());
}

TEST_F(DownloadTest, SelfSignedServersAreRefused) {
    std::string cert, key;
    if (!SelfSignedCertificate(dir_, &cert, &key)) GTEST_FAIL() << "openssl could not make a certificate";
    LocalHttpServer tls;
    ASSERT_TRUE(tls.Start(dir_, cert, key));
    EXPECT_EQ(Fetch(tls.Url("/files/pkg.qni")), SKX_E_CERT_UNTRUSTED);
    EXPECT_FALSE(std::filesystem::exists(Target()));
}

TEST_F(DownloadTest, UploadPostsTheFileWithItsType) {
    std::string file = out_ + "/settings.zip";
    // The space ends the \x04 escape, which would otherwise take the b as another hex digit.
    WriteFileBytes(file, std::string("PK\x03\x04 body", 9));
    std::u16string path = Utf8ToU16(file);
    EXPECT_EQ(TSkylexDll::UploadFile(server_.Url("/upload").c_str(), u"application/zip", path.c_str(), nullptr, 0), 0);
    EXPECT_EQ(ReadFileBytes(dir_ + "/uploaded.bin"), ReadFileBytes(file));
    EXPECT_EQ(ReadFileBytes(dir_ + "/uploaded.type"), std::vector<uint8_t>({'a', 'p', 'p', 'l', 'i', 'c', 'a', 't', 'i',
                                                                             'o', 'n', '/', 'z', 'i', 'p'}));
    EXPECT_EQ(TSkylexDll::UploadFile(server_.Url("/upload?status=500").c_str(), u"application/zip", path.c_str(), nullptr, 0),
              500);
    EXPECT_EQ(TSkylexDll::UploadFile(server_.Url("/upload").c_str(), u"x", u"/nonexistent.zip", nullptr, 0),
              kDownloadFileError);
}

TEST_F(DownloadTest, MakeUriEncodesValuesAndKeepsEveryKey) {
    ASSERT_TRUE(TSkylexDll::Load());
    TSkylexDll& dll = TSkylexDll::Instance();
    struct Case { const char* base; std::vector<const char*> pairs; const char* uri; };
    // Keys and values alternate up to a null pointer. A key followed directly by the null gets an
    // empty value, as in "k=", and a base that already has a query is extended with & instead of
    // ?.
    const Case cases[] = {
        {"https://h.example/p", {"app", "QARN2", "version", "5.0.0", nullptr}, "https://h.example/p?app=QARN2&version=5.0.0"},
        {"https://h.example/p?x=1", {"lang", "", "target", "k1,k2", nullptr}, "https://h.example/p?x=1&lang=&target=k1,k2"},
        {"http://h.example/", {"q", "a b&c=d/\xE3\x81\x82~_.-", nullptr}, "http://h.example/?q=a%20b%26c%3Dd%2F%E3%81%82~_.-"},
        {"http://h.example/", {"k", nullptr}, "http://h.example/?k="},
    };
    for (const Case& c : cases) {
        char* uri = dll.MakeURI(c.base, c.pairs.data());
        ASSERT_NE(uri, nullptr) << c.base;
        EXPECT_STREQ(uri, c.uri);
        // The string belongs to the library and goes back through its own call.
        dll.FreeURI(uri);
    }
    const char* none[] = {nullptr};
    EXPECT_EQ(dll.MakeURI("file:///etc/passwd", none), nullptr);
    TSkylexDll::Release();
}

}  // namespace

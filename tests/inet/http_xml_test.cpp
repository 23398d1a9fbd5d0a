// The XML-over-HTTP layer against a local server: the binding rules, the
// bounds on answers, cancellation and a missing library.
#include "inet/http_xml.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "inet/local_http_server.h"
#include "inet/skylex_dll.h"
#include "platform/temp_home.h"

namespace {

::testing::Environment* const kHome = ::testing::AddGlobalTestEnvironment(new TempHome);

// Gives each test its own server over a fresh folder. The tests put an answer there, bind
// variables to element names on a THttpXml, and call Request, which fills the variables while it
// parses; its result and LastError are then checked. Bindings are raw pointers, so the bound
// variables have to outlive the request.
class HttpXmlTest : public ::testing::Test {
protected:
    void SetUp() override {
        TSkylexDll::SetLibraryName(u"" QARN_BIN_DIR "/skylex.dll");
        dir_ = FreshFolder("httpxml");
        ASSERT_TRUE(server_.Start(dir_));
    }
    std::string dir_;
    LocalHttpServer server_;
};

struct Row {
    __tnstrW name;
    __tnstrW note;
    // No expected row has -1, so a count that was neither read nor cleared would show.
    int32_t count = -1;
};

// The parser has one set of bound variables for all occurrences of an element. OnEnd copies them
// into rows as each occurrence ends, before the next one overwrites them.
struct Collect {
    Row fields;
    std::vector<Row> rows;
    static void OnEnd(void* self) {
        auto* c = static_cast<Collect*>(self);
        c->rows.push_back(c->fields);
    }
};

std::string U8(const __tnstrW& s) { return s.ToUtf8(); }

TEST_F(HttpXmlTest, BindsScopesThroughWrappersAndClearsEachOccurrence) {
    // Root fields, a repeated element under an unbound wrapper, one nested
    // in a bound element's sibling, integers of every shape, and a field the
    // second occurrence leaves out.
    server_.Serve("list.xml",
                  "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
                  "<answer><title>T\xE2\x82\xAC<b>old</b></title><wrap><deeper>"
                  "<item><name>one</name><note>first</note><count>12</count></item>"
                  "<item><name>two</name><count>x</count></item>"
                  "</deeper></wrap>"
                  "<item><name>three</name><count></count><note>n<!-- c -->3</note></item>"
                  "<item><name>four</name><count> -7</count><other><note>in other</note></other></item>"
                  "<count>99</count></answer>");
    Collect c;
    TElemListMulti list(&Collect::OnEnd, &c);
    __tnstrW title;
    int32_t root_count = -1;
    THttpXml http;
    http.BindText("title", &title);
    http.BindInteger("count", &root_count);
    // Bindings made from here to CloseScope belong to item elements, which is why "count" can be
    // bound a second time without replacing the root's.
    http.OpenScope("item", &list);
    http.BindText("name", &c.fields.name);
    http.BindText("note", &c.fields.note);
    http.BindInteger("count", &c.fields.count);
    http.CloseScope();
    ASSERT_TRUE(http.Request(server_.Url("/files/list.xml?a=1").c_str())) << http.LastError();
    EXPECT_EQ(server_.LastRequest(), "GET /files/list.xml?a=1");

    struct Want { const char* name; const char* note; int32_t count; };
    // Row two has no note and a count of "x": it must give "" and 0, not the "first" and 12 left
    // by row one. In row three the comment splits the text, and the parts join to "n3". Row four
    // finds its note inside the unbound "other" and skips the space before -7.
    const Want want[] = {{"one", "first", 12}, {"two", "", 0}, {"three", "n3", 0}, {"four", "in other", -7}};
    // Fatal on a mismatch, because the loop below indexes rows by the expected count.
    ASSERT_EQ(c.rows.size(), std::size(want));
    for (size_t i = 0; i < std::size(want); ++i) {
        EXPECT_EQ(U8(c.rows[i].name), want[i].name) << i;
        EXPECT_EQ(U8(c.rows[i].note), want[i].note) << i;
        EXPECT_EQ(c.rows[i].count, want[i].count) << i;
    }
    EXPECT_EQ(U8(title), "T\xE2\x82\xAC" "old");
    EXPECT_EQ(root_count, 99);  // the scope's own "count" binding does not take the root's
}

TEST_F(HttpXmlTest, RefusesHostileOrBrokenAnswers) {
    std::string deep;
    // 65 levels must fail and the 64 built below must pass, which pins the depth limit exactly.
    for (int i = 0; i < 65; ++i) deep += "<a>";
    for (int i = 0; i < 65; ++i) deep += "</a>";
    std::string fine_deep;
    for (int i = 0; i < 64; ++i) fine_deep += "<a>";
    for (int i = 0; i < 64; ++i) fine_deep += "</a>";
    // 9u << 20 is 9437184 bytes of text, well formed but refused for its size.
    std::string huge = "<a>" + std::string(9u << 20, 'x') + "</a>";
    struct Case { const char* name; std::string body; bool ok; };
    const Case cases[] = {
        {"deep.xml", deep, false},
        {"deep64.xml", fine_deep, true},
        {"laughs.xml", "<!DOCTYPE a [<!ENTITY x \"xxxxxxxx\">]><a>&x;</a>", false},
        {"external.xml", "<!DOCTYPE a [<!ENTITY e SYSTEM \"file:///etc/passwd\">]><a>&e;</a>", false},
        {"undefined.xml", "<a>&nothing;</a>", false},
        {"broken.xml", "<a><b></a>", false},
        {"empty.xml", "", false},
        {"huge.xml", huge, false},
    };
    for (const Case& c : cases) {
        server_.Serve(c.name, c.body);
        __tnstrW field;
        THttpXml http;
        http.BindText("a", &field);
        EXPECT_EQ(http.Request(server_.Url(std::string("/files/") + c.name).c_str()), c.ok) << c.name;
        if (!c.ok) {
            EXPECT_EQ(http.LastError(), SKX_E_RESPONSE) << c.name;
        }
        // Checked after failures too: the huge answer must not leave its megabytes in the bound
        // variable.
        EXPECT_TRUE(field.Length() < 100) << c.name;
    }
}

TEST_F(HttpXmlTest, StatusesAndSchemesFail) {
    struct Case { std::string url; int error; };
    // A redirect to a file address ends in the same error as asking for one directly, so the
    // scheme rule covers redirect targets as well.
    const Case cases[] = {
        {server_.Url("/status/404"), 404},
        {server_.Url("/status/500"), 500},
        {server_.Url("/redirect?to=file:///etc/passwd"), SKX_E_PROTOCOL},
        {"file:///etc/passwd", SKX_E_PROTOCOL},
        {"ftp://127.0.0.1/x", SKX_E_PROTOCOL},
        {"http://127.0.0.1:1/nothing", SKX_E_CONNECT},
    };
    for (const Case& c : cases) {
        THttpXml http;
        EXPECT_FALSE(http.Request(c.url.c_str())) << c.url;
        EXPECT_EQ(http.LastError(), c.error) << c.url;
    }
}

TEST_F(HttpXmlTest, CancelEndsAStalledRequestQuickly) {
    server_.Serve("slow.xml", "<a>never</a>");
    THttpXml http;
    // Request blocks this thread, so the cancel has to come from another. The delay gives the
    // request time to start and stall first.
    std::thread canceller([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        http.Cancel();
    });
    auto start = std::chrono::steady_clock::now();
    // EXPECT and not ASSERT: returning before the join would destroy a running std::thread, which
    // ends the process.
    EXPECT_FALSE(http.Request(server_.Url("/stall/slow.xml").c_str()));
    auto took = std::chrono::steady_clock::now() - start;
    canceller.join();
    EXPECT_EQ(http.LastError(), SKX_E_CANCELLED);
    // The 200 ms wait is included, so the cancel itself has about 800 ms to take effect.
    EXPECT_LT(took, std::chrono::seconds(1));
    // A cancelled object fails every later request at once.
    EXPECT_FALSE(http.Request(server_.Url("/files/slow.xml").c_str()));
}

TEST_F(HttpXmlTest, WithoutTheLibraryNothingIsSentAndTheAnswerIsTrue) {
    TSkylexDll::SetLibraryName(u"/nonexistent/skylex.dll");
    {
        THttpXml http;
        EXPECT_FALSE(http.LibraryLoaded());
        // True here does not mean that an answer came; LibraryLoaded tells the two cases apart.
        // DownloadFile below reports the missing library as an error instead.
        EXPECT_TRUE(http.Request(server_.Url("/files/none.xml").c_str()));
    }
    EXPECT_TRUE(server_.Requests().empty());
    EXPECT_EQ(TSkylexDll::DownloadFile("http://127.0.0.1/", "", u"/tmp/none", nullptr, nullptr, nullptr),
              kDownloadNoLibrary);
    // The name is static and outlasts this fixture, so it is put back for later tests.
    TSkylexDll::SetLibraryName(u"" QARN_BIN_DIR "/skylex.dll");
}

// Reading stops at the first character that is not a digit, so "12ab" gives 12, and values beyond
// 32 bits are held at the nearest limit instead of wrapping.
TEST(ElemParser, IntegersReadAsDecimalPrefixes) {
    struct Case { const char* text; int32_t value; };
    for (const Case& c : {Case{"12", 12}, Case{"x", 0}, Case{"", 0}, Case{" 7 ", 7}, Case{"-3", -3}, Case{"12ab", 12},
                          Case{"+5", 5}, Case{"99999999999", INT32_MAX}, Case{"-99999999999", INT32_MIN}})
        EXPECT_EQ(TElemParser::ParseInteger(c.text), c.value) << c.text;
}

}  // namespace

// What a pause in typing starts, in the program as main() composes it: the
// web-dictionary sites that serve the group (the table plug-in of the web
// tests) and the suggestion service (a local HTTP server) are asked for
// the typed word, and the web search window shows it; emptying the input
// drops what is still pending. Only the browser's start (a recording
// spawner) stands in.
#include <QComboBox>
#include <QLineEdit>
#include <QTest>

#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <thread>

#include "app/ui/shell/main_messages.h"
#include "dictionary/find_str.h"
#include "inet/local_http_server.h"
#include "inet/skylex_dll.h"
#include "platform/spawn_recorder.h"
#include "program/ui/main_commands.h"
#include "qarnu/program_fixture.h"
#include "web/suggest.h"
#include "web/ui/web_main_form.h"
#include "web/web_dic_site.h"
#include "web/web_endpoints.h"

namespace fs = std::filesystem;

namespace {

class TypingWebSearch : public ProgramTest {
protected:
    void SetUp() override {
        ProgramTest::SetUp();
        // The table plug-in's site serves the dictionaries whose file names
        // hold its name; it answers "apple", which the dictionary lacks.
        StoreGroup(u"Fruit", {MakeDic(folder_, "tabledic-en.dic", {u"apricot", u"banana"})});
        AppProfile().WriteInteger(u"Common", u"ExtSrchTimer", 30);
        const std::string sites = folder_ + "/swd";
        fs::create_directories(sites);
        ::chmod(sites.c_str(), 0700);
        fs::copy_file(std::string(QARN_WEB_PLUGIN_DIR) + "/libqarnwd_table_basic.so", sites + "/libtable.so",
                      fs::copy_options::overwrite_existing);
        ::chmod((sites + "/libtable.so").c_str(), 0700);
        TSkylexDll::SetLibraryName(u"" QARN_BIN_DIR "/skylex.dll");
        const std::string served = folder_ + "/served";
        fs::create_directories(served);
        ASSERT_TRUE(server_.Start(served));
        server_.Serve("suggest.json", R"(["apple",["apple pie","apricot"]])");
        Start();
        SetWebDicFolder(Utf8ToU16(sites));
        DiscardWebDicSites();
        Input()->setFocus();
    }
    void TearDown() override {
        qarn::web::WaitSuggestFetches(true);
        qarn::web::SetWebEndpoint(qarn::web::WebEndpoint::kSuggest, "");
        DiscardWebDicSites();
        ProgramTest::TearDown();
    }
    QLineEdit* Input() const { return form_->WordBox()->lineEdit(); }
    bool Asked(const std::string& line) const {
        for (const std::string& request : server_.Requests())
            if (request == line) return true;
        return false;
    }
    // The entry of `word` in the list, empty without one.
    std::u16string Translation(const char16_t* word) {
        Squre* page = Page()->Engine();
        for (int i = 0; i < page->pool.Count(); ++i)
            if (std::u16string_view(GetDisplayWord(page->pool.Word(i))) == word)
                return std::u16string(static_cast<Japa*>(page->pool.Item(i)->Entry())->translation.c_str());
        return {};
    }

    LocalHttpServer server_;
    RecordingSpawner spawner_;
};

TEST_F(TypingWebSearch, APauseAsksTheSitesTheSuggestionsAndTheWebWindowForTheTypedWord) {
    qarn::web::SetWebEndpoint(qarn::web::WebEndpoint::kSuggest, server_.Url("/json/suggest.json?q=%s"));
    ASSERT_TRUE(OpenWebWindow(nullptr));
    QTest::keyClicks(Input(), "apple");
    EXPECT_FALSE(Asked("GET /json/suggest.json?q=apple")) << "nothing before the pause";
    ASSERT_TRUE(PumpUntil([&] { return Asked("GET /json/suggest.json?q=apple"); }));
    // The site's answer was kept in the dictionary the site serves, and the
    // list shows the word with it.
    ASSERT_TRUE(PumpUntil([&] { return Translation(u"apple").rfind(u"りんご", 0) == 0; }))
        << QString::fromStdU16String(Translation(u"apple")).toStdString();
    // A suggestion the group holds is offered in the status row.
    EXPECT_TRUE(PumpUntil([&] { return form_->Messages()->SuggestedWord() == u"apricot"; }));
    // The count of sites asked runs out; the page then lets it go.
    EXPECT_TRUE(PumpUntil([&] { return Page()->GetWebSearchState() == nullptr; }));
    auto* webWord = TWebMainForm::Instance()->findChild<QLineEdit*>(QStringLiteral("edWord"));
    ASSERT_NE(webWord, nullptr);
    EXPECT_EQ(webWord->text(), QStringLiteral("apple"));
    CloseWebWindow();
}

TEST_F(TypingWebSearch, EmptyingTheInputDropsThePendingWebSearchAndItsSuggestions) {
    // The server never answers: the fetch waits until the client leaves.
    qarn::web::SetWebEndpoint(qarn::web::WebEndpoint::kSuggest, server_.Url("/stall/suggest.json?q=%s"));
    QTest::keyClicks(Input(), "apple");
    ASSERT_TRUE(PumpUntil([&] { return Asked("GET /stall/suggest.json?q=apple"); }));
    ASSERT_NE(Page()->Engine()->webSearchId, -1) << "the sites' search is pending";
    Input()->selectAll();
    QTest::keyClick(Input(), Qt::Key_Backspace);
    EXPECT_EQ(Page()->Engine()->webSearchId, -1);
    EXPECT_EQ(Page()->GetWebSearchState(), nullptr);
    auto gone = std::async(std::launch::async, [] { qarn::web::WaitSuggestFetches(false); });
    const bool ended = gone.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
    if (!ended) server_.Stop();  // lets the fetch end, so that the test can
    EXPECT_TRUE(ended) << "the suggestion fetch still waits for the server";
    EXPECT_TRUE(form_->Messages()->SuggestedWord().empty());
}

}  // namespace

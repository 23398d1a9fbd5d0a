// The pop-up search through the services the composition root installs: the
// word list's searches take the pop-up options' inflections; a group with a
// web-dictionary site (the HTTP plug-in of tests/web, answered by a local
// server) shows the site's answer in a pop-up; the not-found menu takes a
// search suggestion from the suggestion service; a shown pop-up hands its
// word to the web search window.
#include <sys/stat.h>

#include <QComboBox>
#include <QLineEdit>
#include <QTest>

#include <chrono>
#include <filesystem>
#include <functional>
#include <thread>

#include "app/ui/shell/main_messages.h"
#include "dictionary/japa.h"
#include "groups/multi_qarn.h"
#include "inet/local_http_server.h"
#include "inet/skylex_dll.h"
#include "platform/spawn_recorder.h"
#include "popup/popup_options.h"
#include "popup/ui/popup_adapters.h"
#include "popup/ui/popup_base_window.h"
#include "popup/ui/popup_search.h"
#include "popup/ui/popup_services.h"
#include "program/ui/main_commands.h"
#include "qarnu/program_fixture.h"
#include "settings/qn_profile.h"
#include "web/web_dic_site.h"
#include "web/web_endpoints.h"
#include "web/web_search_thread.h"

namespace fs = std::filesystem;

namespace {

// The word list's longest-match search of a simulated input ("apples"
// typed over another program's text) finds the headword only when the
// pop-up options consider English inflections.
struct InflectionCase {
    bool suffix;
    const char* shown;
};
class PopupOptionsReachTheWordList : public ProgramTest, public ::testing::WithParamInterface<InflectionCase> {};

TEST_P(PopupOptionsReachTheWordList, SimulatedInputFindsTheInflectedHeadwordAsTheOptionsSay) {
    Start();
    PopupOptions().Suffix = GetParam().suffix;
    form_->Messages()->SimulateInputWord(u"apples", 0, true);
    EXPECT_EQ(form_->WordBox()->currentText().toStdString(), GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(Suffix, PopupOptionsReachTheWordList,
                         ::testing::Values(InflectionCase{true, "apple"}, InflectionCase{false, "apples"}),
                         [](const auto& info) { return std::string(info.param.suffix ? "On" : "Off"); });

class ProgramPopup : public ProgramTest {
protected:
    void SetUp() override {
        ProgramTest::SetUp();
        // The site's dictionary: its file name carries the site's name.
        site_ = MakeDic(folder_, "httpdic-web.dic", {});
        StoreGroup(u"Fruit", {fruit_, site_});
        AppGroups().ReadGroupDicList();
        AppGroups().SetSel(0);
        const std::string served = folder_ + "/served";
        fs::create_directories(served);
        ASSERT_TRUE(server_.Start(served));
        server_.Serve("grape", "ぶどう");
        server_.Serve("suggest.json", R"(["paer",["pear","peer"]])");
        ::setenv("QARN_TEST_WD_URL", server_.Url("/files/%s").c_str(), 1);
        qarn::web::SetWebEndpoint(qarn::web::WebEndpoint::kSuggest, server_.Url("/json/suggest.json?q=%s"));
        // The HTTP library the suggestions go through, from the build.
        TSkylexDll::SetLibraryName(u"" QARN_BIN_DIR "/skylex.dll");
        // The plug-in in the user's web-dictionary folder, as safe as the
        // loader wants it.
        const std::string swd = AppProfile().GetSwdPath(true).ToUtf8();
        ::chmod(swd.c_str(), 0700);
        const std::string plugin = swd + "/libhttpdic.so";
        fs::copy_file(std::string(QARN_WEB_PLUGIN_DIR) + "/libqarnwd_http.so", plugin,
                      fs::copy_options::overwrite_existing);
        ::chmod(plugin.c_str(), 0700);
    }
    void TearDown() override {
        CloseAllPopupSearches();
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (TWebDicSearchThread::LiveThreads() > 0 && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        qarn::web::SetWebEndpoint(qarn::web::WebEndpoint::kSuggest, "");
        ::unsetenv("QARN_TEST_WD_URL");
        ProgramTest::TearDown();
        DiscardWebDicSites();
    }
    // Starts the program and records "pear" as its word editing does, under
    // the language processor's key form.
    void StartWithPear() {
        Start();
        MultiQarn* group = Page()->GetDic();
        Japa entry;
        entry.translation = u"洋梨";
        ASSERT_EQ(group->Record(group->GetLangProc()->MakeKey(u"pear").c_str(), &entry, 0), 0);
    }
    // Launches a pop-up of `text` as the main window does (WM_COPYDATA
    // 256); `step` sees the search each time the pop-up loop waits and
    // answers false to close every pop-up.
    void Launch(const std::u16string& text, const std::function<bool(TPopupSearch*)>& step) {
        int calls = 0;
        TPopupSearch::SetLoopHook([&](TPopupSearch* current) {
            if (++calls > 10 || !step(current)) CloseAllPopupSearches();
        });
        PopupRequest request;
        request.text = text;
        request.x = request.y = 100;
        GetMainWindowServices().launch_popup(256, request, 0);
        TPopupSearch::SetLoopHook(nullptr);
        PumpUntil([] { return TPopupBaseWindow::ShownCount() == 0; }, 3000);
    }
    static std::u16string Translation(TPopupSearch* search) {
        TPopupWindowUser* result = search->ResultAdapter();
        const Japa* entry = result ? result->GetEntry() : nullptr;
        return entry ? std::u16string(entry->translation.view()) : u"";
    }

    std::u16string site_;
    LocalHttpServer server_;
};

TEST_F(ProgramPopup, AWordOnlyTheSiteKnowsShowsTheSitesAnswerAndIsKeptInTheSitesDictionary) {
    Start();
    std::u16string shown, translation;
    Launch(u"grape is sweet", [&](TPopupSearch* s) {
        if (!s->ResultAdapter()) return false;
        shown = s->ResultAdapter()->GetHeadword();
        translation = Translation(s);
        return false;
    });
    EXPECT_EQ(shown, u"grape");
    EXPECT_EQ(translation, u"ぶどう");
    EXPECT_EQ(server_.Requests(), std::vector<std::string>{"GET /files/grape"});
    MultiQarn* group = Page()->GetDic();
    ASSERT_EQ(group->Count(), 2);
    Japa kept;
    ASSERT_EQ(group->Dic(1)->FindWord(group->GetLangProc()->MakeKey(u"grape").c_str(), &kept), 1);
    EXPECT_EQ(std::u16string(kept.translation.view()), u"ぶどう");
}

// Nothing here nor on the site: the not-found menu opens, the suggestion
// service's first suggestion replaces its word, and the pop-up shows that
// word's entry.
TEST_F(ProgramPopup, TheNotFoundMenuTakesTheSuggestionAndShowsItsEntry) {
    StartWithPear();
    std::vector<std::u16string> seen;
    Launch(u"paer", [&](TPopupSearch* s) {
        if (TPopupBaseWindowUser* menu = s->MenuAdapter(); menu && menu->GetHandle()) {
            seen.push_back(u"menu " + menu->GetWord());
            // The suggestion comes while the menu waits (or never: then the
            // menu closes after a while).
            QTimer::singleShot(10000, [] { CloseAllPopupSearches(); });
            return true;
        }
        if (s->ResultAdapter()) seen.push_back(s->ResultAdapter()->GetHeadword() + u": " + Translation(s));
        return false;
    });
    EXPECT_EQ(seen, (std::vector<std::u16string>{u"menu paer", u"pear: 洋梨"}));
}

// A word on the screen reaches the open web search window half a second
// after its pop-up showed.
TEST_F(ProgramPopup, AShownPopupHandsItsWordToTheOpenWebSearchWindow) {
    StartWithPear();
    RecordingSpawner browser;  // the window's search opens the browser
    MainCommandServices().ShowWebWindow();
    ASSERT_TRUE(IsWebWindowVisible());
    QLineEdit* word = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == "WebMainForm") word = w->findChild<QLineEdit*>("edWord");
    ASSERT_NE(word, nullptr);
    Launch(u"pear", [&](TPopupSearch*) {
        PumpUntil([&] { return word->text() == "pear"; }, 3000);
        return false;
    });
    EXPECT_EQ(word->text().toStdString(), "pear");
    EXPECT_EQ(browser.Count(), 1u);
    MainCommandServices().CloseWebWindow();
}

}  // namespace

// The web services as the rest of the program reaches them once
// InstallWebServices ran: speech through the word list's, the history's
// and the pop-ups' services into the null sink, the speech notice 0x8221,
// suggestions sent to the asking window, and translation into a pop-up.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include <memory>
#include <vector>

#include "foundation/message_box.h"
#include "foundation/message_texts.h"
#include "foundation/string_list.h"
#include "history/history_main.h"
#include "platform/registry.h"
#include "platform/ui/app_message.h"
#include "popup/ui/popup_services.h"
#include "settings/qn_profile.h"
#include "web/local_speech.h"
#include "web/speech_front.h"
#include "web/suggest.h"
#include "web/ui/web_services_ui.h"
#include "wordlist/squ_entry_services.h"
#include "wordlist/squ_search_services.h"
#include "web/cloud_test_env.h"
#include "platform/event_wait.h"

using namespace qarn::web;

namespace {

// A window that keeps the private messages it receives.
class Receiver : public QObject {
public:
    // A copy of one message. The list behind lParam belongs to the sender, so its texts are copied
    // while the event is handled and not looked up later.
    struct Got {
        uint32_t code;
        uintptr_t wParam;
        std::vector<std::u16string> list;
    };
    // Takes in private messages only and leaves other events to QObject. lParam is read as a list
    // for kMsgSuggestReply alone; for another code the cast would treat an unrelated value as a
    // pointer.
    bool event(QEvent* e) override {
        if (e->type() != AppMessage::EventType()) return QObject::event(e);
        auto* m = static_cast<AppMessage*>(e);
        Got got{m->code, m->wParam, {}};
        if (m->code == kMsgSuggestReply) {
            const auto* list = reinterpret_cast<const tnstrW_vec*>(m->lParam);
            for (int i = 0; i < list->Count(); ++i) got.list.emplace_back(list->Text(i));
        }
        seen.push_back(std::move(got));
        return true;
    }
    std::vector<Got> seen;
};

// Installs the web services over a registry tree of its own, so the tests can call them through
// the same service objects as the callers named above.
class WebLinksTest : public CloudServerTest {
protected:
    void SetUp() override {
        CloudServerTest::SetUp();
        AppProfile().SetIniMode(0, nullptr);
        store_ = std::make_unique<RegistryStore>(dir_ + "/registry");
        AppProfile().SetRegistryStore(store_.get());
        InstallWebServices([] { return std::u16string(u"en-US"); });
        boxes_ = std::make_shared<std::vector<std::u16string>>();
        auto boxes = boxes_;
        SetMessageBoxHook([boxes](void*, const char16_t* text, const char16_t*, unsigned) {
            boxes->push_back(text ? text : u"");
            return kIdOk;
        });
    }
    void TearDown() override {
        // Speech is stopped first, before the hook and the settings under it are taken away.
        StopSpeaking();
        SetMessageBoxHook(nullptr);
        SetTranslationShower(nullptr);
        // The profile has only a raw pointer to store_, which is destroyed with the fixture.
        AppProfile().SetRegistryStore(nullptr);
        CloudServerTest::TearDown();
    }
    std::unique_ptr<RegistryStore> store_;
    std::shared_ptr<std::vector<std::u16string>> boxes_;
};

TEST_F(WebLinksTest, SpeechReachesTheSinkFromEveryCaller) {
    // Without voice data the failures would tell about the machine and not about the code.
    if (!LocalSpeech().Available()) GTEST_SKIP() << "espeak-ng has no voice data here";
    auto log = log_;
    // The new sinks write to the fixture's log as well, so log_ still counts the frames of every
    // caller.
    SetAudioSinkFactory([log] { return std::make_unique<NullSink>(log, false); });  // no need to wait here
    EXPECT_TRUE(EntryServices().SpeechAvailable());
    EXPECT_EQ(EntryServices().SpeakText(nullptr, u"one"), 0);
    // Waiting after each call makes the frame count final before it is read and keeps the callers
    // from overlapping.
    LocalSpeech().Wait();
    const int64_t afterEntry = log_->frames.load();
    EXPECT_GT(afterEntry, 0);
    EXPECT_EQ(HistoryServices().SpeakText(u"two", nullptr), 0);
    LocalSpeech().Wait();
    ASSERT_TRUE(PopupServices().speak);
    PopupServices().speak(u"three");
    LocalSpeech().Wait();
    // Compared with the count after the first caller, so more frames can only come from the
    // history or the pop-up call.
    EXPECT_GT(log_->frames.load(), afterEntry);
    EXPECT_TRUE(boxes_->empty());

    // The speech front end notifies the window with 0x8221 as words start
    // and at the end.
    Receiver window;
    ASSERT_EQ(SpeechSpeak(u"hello there", &window), 0);
    LocalSpeech().Wait();
    // Notices still queued for the window are delivered by the event loop, which does not run by
    // itself in a test body.
    QCoreApplication::processEvents();
    ASSERT_FALSE(window.seen.empty());
    for (const Receiver::Got& got : window.seen) EXPECT_EQ(got.code, kMsgSpeechNotify);
    // The end notice must come last; the word notices before it share its code and differ in
    // wParam.
    EXPECT_EQ(window.seen.back().wParam, static_cast<uintptr_t>(kSpeechEnd));
}

TEST_F(WebLinksTest, NoVoiceAtAllShowsTheSpeechMessage) {
    // An empty text speaks nothing: the failure shows, owned by the caller.
    EXPECT_EQ(SpeakText(u"", nullptr), kSpeechNotAvailable);
    // The caller gets the error code and the user gets one box; neither replaces the other.
    ASSERT_EQ(boxes_->size(), 1u);
    EXPECT_EQ((*boxes_)[0], GetResText(0x10000263));
}

TEST_F(WebLinksTest, SuggestionsAreSentToTheAskingWindow) {
    // The answer holds the query first and then its suggestions. The window receives the
    // suggestions in that order with the typed text at the end: apple, apply, ap.
    server_.Serve("suggest.json", R"(["ap",["apple","apply"]])");
    TSuggestService* service = SuggestService();
    EXPECT_TRUE(service->IsSuggestEnabled());
    Receiver window;
    service->StartSuggestFetch(u"ap", &window, kMsgSuggestReply);
    // The worker waits until the window has read the list.
    QTRY_COMPARE_WITH_TIMEOUT(window.seen.size(), size_t(1), kEventWaitMs);
    // Called only once the list has arrived. Waiting earlier could block this thread while the
    // worker waits for the window that lives on it.
    WaitSuggestFetches(false);
    EXPECT_EQ(window.seen[0].wParam, 1u);
    EXPECT_EQ(window.seen[0].list, (std::vector<std::u16string>{u"apple", u"apply", u"ap"}));
    AppProfile().WriteInteger(u"Search", u"GoogleSuggest", 0);
    // The setting is read at each call, so the switch works without installing the services again.
    EXPECT_FALSE(service->IsSuggestEnabled());
}

TEST_F(WebLinksTest, TranslationShowsInAPopupOrItsErrorInABox) {
    server_.Serve("translate.json", R"({"data":{"translations":[{"translatedText":"こんにちは"}]}})");
    AppProfile().SetGoogleTransKey(u"key");
    AppProfile().SetGoogleTransKeyValid(true);
    struct Shown {
        QPoint at;
        std::u16string source, text;
    };
    // Shared because the shower stays installed until TearDown, when the locals of this test are
    // already gone.
    auto shown = std::make_shared<std::vector<Shown>>();
    SetTranslationShower([shown](QObject*, QPoint at, const std::u16string& source, const std::u16string& text) {
        shown->push_back({at, source, text});
    });
    // An empty function would throw when called, so the test stops here if nothing was installed.
    ASSERT_TRUE(PopupServices().translate);
    PopupServices().translate(nullptr, 40, 50, u"hello");
    // The translation arrives later, and the macro keeps the event loop running until it does or
    // the time is up.
    QTRY_COMPARE_WITH_TIMEOUT(shown->size(), size_t(1), kEventWaitMs);
    EXPECT_EQ((*shown)[0].at, QPoint(40, 50));
    EXPECT_EQ((*shown)[0].source, u"hello");
    EXPECT_EQ((*shown)[0].text, u"こんにちは");
    EXPECT_TRUE(EntryServices().TranslationAvailable());

    // From here the same endpoint refuses with 403. The message in the body goes to a box, and the
    // count of pop-ups stays at one.
    Answer(WebEndpoint::kTranslate, "refused.json", R"({"error":{"message":"Daily limit"}})", 403);
    EntryServices().TranslateToPopup(nullptr, u"hello", 1, 2);
    QTRY_COMPARE_WITH_TIMEOUT(boxes_->size(), size_t(1), kEventWaitMs);
    EXPECT_EQ((*boxes_)[0], u"Daily limit");
    EXPECT_EQ(shown->size(), 1u);
}

}  // namespace

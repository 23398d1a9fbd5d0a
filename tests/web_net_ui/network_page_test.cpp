// The network page against a local voice catalogue: the rate choices, the
// stored voice and its "(Default)", the speech section per language, the
// gender's refill, the refused OK without a key, a wrong key's one message,
// the playback test, and the page as page 16 of the options dialog.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <memory>
#include <vector>

#include "foundation/message_box.h"
#include "foundation/message_texts.h"
#include "foundation/strings.h"
#include "options/ui/setting_dialog.h"
#include "platform/registry.h"
#include "settings/qn_profile.h"
#include "ui_support/ui_env.h"
#include "web/audio_player.h"
#include "web/cloud_voices.h"
#include "web/ui/config_network_frame.h"
#include "web/ui/web_services_ui.h"
#include "web/cloud_test_env.h"

using namespace qarn::web;

namespace {

// The order is deliberately not the one the page shows: en-US comes first here, while the page
// lists cs-CZ first. The uneven genders, two female and one male voice for en-US, let the tests
// tell a filtered name list from a full one.
const char kVoices[] = R"({"voices":[
  {"languageCodes":["en-US"],"name":"en-US-M1","ssmlGender":"MALE"},
  {"languageCodes":["en-US"],"name":"en-US-F1","ssmlGender":"FEMALE"},
  {"languageCodes":["en-US"],"name":"en-US-F2","ssmlGender":"FEMALE"},
  {"languageCodes":["cs-CZ"],"name":"cs-CZ-F1","ssmlGender":"FEMALE"},
  {"languageCodes":["cs-CZ"],"name":"cs-CZ-M1","ssmlGender":"MALE"}
]})";

// Text and caption are kept apart because the two kinds of error differ in both: the missing key
// at OK has an empty caption, a failed fetch has one of its own.
struct Box {
    std::u16string text, caption;
};

// Each test runs on a registry tree under its own directory. A test stores its settings first and
// then calls Load, since the page takes them over while loading.
class NetworkPageTest : public CloudServerTest {
protected:
    void SetUp() override {
        CloudServerTest::SetUp();
        // Served before any page exists, because loading a page with cloud speech on already
        // fetches the catalogue.
        server_.Serve("voices.json", kVoices);
        boxes_ = std::make_shared<std::vector<Box>>();
        // The hook holds its own reference to the vector, so it does not depend on the fixture
        // member.
        auto boxes = boxes_;
        SetMessageBoxHook([boxes](void*, const char16_t* text, const char16_t* caption, unsigned) {
            // Building a u16string from a null pointer is undefined, so a null text or caption is
            // stored as an empty one.
            boxes->push_back({text ? text : u"", caption ? caption : u""});
            return kIdOk;
        });
        // The lambda reads language_ at each call, so a test can switch the language between two
        // loads. It captures the fixture, which is why TearDown has to take it out again.
        SetSpeechLanguageSource([this] { return language_; });
        // A settings tree of the test's own.
        AppProfile().SetIniMode(0, nullptr);
        store_ = std::make_unique<RegistryStore>(dir_ + "/registry");
        AppProfile().SetRegistryStore(store_.get());
    }
    void TearDown() override {
        // The page goes first, while the settings store and the hooks it may use are still in
        // place.
        page_.reset();
        // The profile only has a raw pointer to store_, so it must let go before the fixture
        // destroys the store.
        AppProfile().SetRegistryStore(nullptr);
        SetMessageBoxHook(nullptr);
        SetSpeechLanguageSource(nullptr);
        CloudServerTest::TearDown();
    }
    // A page loaded as the dialog loads it.
    TConfigNetworkFrame& Load() {
        // The assignment deletes the page of an earlier Load, so a reference kept from that call
        // is dangling afterwards.
        page_ = std::make_unique<TConfigNetworkFrame>(nullptr);
        page_->InitControls();
        page_->Transfer(false);
        page_->Loaded = true;
        return *page_;
    }
    // Writes straight into the settings, with cloud speech on and a key stored, so the next Load
    // fetches the voices. Gender 0 is MALE and 1 is FEMALE; the rate is in hundredths, so 150
    // means 1.5. No language code is written, which leaves that choice to the page.
    void StoreVoice(const char16_t* section, int gender, const char16_t* name, int rate) {
        QnProfile& p = AppProfile();
        p.WriteInteger(u"Common", u"UseGoogleTTS", 1);
        p.SetGoogleTransKey(u"good-key");
        p.WriteInteger(section, u"Gender", gender);
        p.WriteString(section, u"Name", name);
        p.WriteInteger(section, u"Rate", rate);
    }
    static QStringList Items(QComboBox* box) {
        QStringList items;
        for (int i = 0; i < box->count(); ++i) items << box->itemText(i);
        return items;
    }
    std::u16string language_ = u"en-US";
    std::unique_ptr<RegistryStore> store_;
    std::unique_ptr<TConfigNetworkFrame> page_;
    std::shared_ptr<std::vector<Box>> boxes_;
};

TEST_F(NetworkPageTest, RatesShowTheirStepAndSaveTheTableValue) {
    struct Case {
        int stored;
        const char* shown;
    };
    // A stored rate is taken down to the nearest step: 124 is below 125 and shows 1, 160 lies
    // between 150 and 175 and shows 1.5, 199 shows 1.75. Values above the last step, such as 260,
    // show 2, and 0 shows 1.
    for (Case c : {Case{0, "1"}, Case{124, "1"}, Case{125, "1.25"}, Case{160, "1.5"}, Case{199, "1.75"},
                   Case{260, "2"}}) {
        StoreVoice(u"GoogleTTS", 1, u"", c.stored);
        EXPECT_EQ(Load().cbTTSRate->currentText().toStdString(), c.shown) << c.stored;
    }
    StoreVoice(u"GoogleTTS", 1, u"", 160);
    TConfigNetworkFrame& page = Load();
    page.cbTTSRate->setCurrentIndex(page.cbTTSRate->findText("1.5"));
    page.Transfer(true);
    page.SaveSettings();
    // The stored 160 is replaced by the value of the step shown, 150. The default of -1 would give
    // away a value that was never written.
    EXPECT_EQ(AppProfile().ReadInteger(u"GoogleTTS", u"Rate", -1), 150);
    page.cbTTSRate->setCurrentIndex(page.cbTTSRate->findText("1"));
    page.Transfer(true);
    page.SaveSettings();
    // Normal speed is saved as 0, not as 100.
    EXPECT_EQ(AppProfile().ReadInteger(u"GoogleTTS", u"Rate", -1), 0);
}

TEST_F(NetworkPageTest, StoredVoiceIsSelectedAndAnUnlistedOneFallsBackToDefault) {
    StoreVoice(u"GoogleTTS", 1, u"en-US-F2", 0);
    TConfigNetworkFrame& page = Load();
    EXPECT_TRUE(boxes_->empty());
    EXPECT_EQ(Items(page.cbTTSLanguage),
              QStringList({QString::fromUtf16(u"cs-CZ Czech（チェコ共和国）"),
                           QString::fromUtf16(u"en-US English（アメリカ合衆国）")}));
    // No language code was stored, so the page picked the speech language en-US, which is second
    // in the sorted list.
    EXPECT_EQ(page.cbTTSLanguage->currentIndex(), 1);
    EXPECT_EQ(page.cbTTSGender->currentText(), "FEMALE");
    // Only the names of the chosen language and gender are offered, behind the "(Default)" entry.
    EXPECT_EQ(Items(page.cbTTSName), QStringList({"(Default)", "en-US-F1", "en-US-F2"}));
    EXPECT_EQ(page.cbTTSName->currentText(), "en-US-F2");
    EXPECT_TRUE(page.btnTTSTest->isEnabled());

    StoreVoice(u"GoogleTTS", 1, u"en-US-M1", 0);  // a male voice stored with gender FEMALE
    TConfigNetworkFrame& again = Load();
    // The voice is in the catalogue but not among the FEMALE names, so it cannot be selected.
    EXPECT_EQ(again.cbTTSName->currentText(), "(Default)");
    again.Transfer(true);
    again.SaveSettings();
    // "(Default)" is saved as an empty name. The fallback "x" tells an empty value that was
    // written from a missing one.
    EXPECT_TRUE(AppProfile().ReadString(u"GoogleTTS", u"Name", u"x").IsEmpty());
    EXPECT_EQ(AppProfile().ReadString(u"GoogleTTS", u"LanguageCode", u"").ToUtf8(), "en-US");
}

TEST_F(NetworkPageTest, EachSpeechLanguageKeepsItsOwnSection) {
    language_ = u"cs-CZ";
    // Here cs-CZ has a section with its code as suffix, while en-US uses the plain GoogleTTS
    // section. Both are filled, so a page that read or saved the wrong one would be noticed.
    StoreVoice(u"GoogleTTS.cs-CZ", 0, u"cs-CZ-M1", 175);
    StoreVoice(u"GoogleTTS", 1, u"en-US-F1", 0);
    TConfigNetworkFrame& page = Load();
    // No stored language: the speech language.
    EXPECT_EQ(page.cbTTSLanguage->currentText().left(5), "cs-CZ");
    EXPECT_EQ(page.cbTTSName->currentText(), "cs-CZ-M1");
    EXPECT_EQ(page.cbTTSRate->currentText(), "1.75");
    page.cbTTSRate->setCurrentIndex(0);
    page.Transfer(true);
    page.SaveSettings();
    EXPECT_EQ(AppProfile().ReadInteger(u"GoogleTTS.cs-CZ", u"Rate", -1), 0);
    EXPECT_EQ(AppProfile().ReadString(u"GoogleTTS.cs-CZ", u"LanguageCode", u"").ToUtf8(), "cs-CZ");
    EXPECT_EQ(AppProfile().ReadString(u"GoogleTTS", u"Name", u"").ToUtf8(), "en-US-F1");  // untouched
    // The language source reads this member, so the next Load already works with the other
    // section.
    language_ = u"en-US";
    EXPECT_EQ(Load().cbTTSName->currentText(), "en-US-F1");
}

TEST_F(NetworkPageTest, GenderChangeRefillsTheNamesWithDefaultFirst) {
    StoreVoice(u"GoogleTTS", 1, u"en-US-F1", 0);
    TConfigNetworkFrame& page = Load();
    page.show();
    QTest::keyClick(page.cbTTSGender, Qt::Key_Up);  // FEMALE -> MALE, as a user picks it
    EXPECT_EQ(page.cbTTSGender->currentText(), "MALE");
    EXPECT_EQ(Items(page.cbTTSName), QStringList({"(Default)", "en-US-M1"}));
    EXPECT_EQ(page.cbTTSName->currentIndex(), 0);
    // The gender chosen before stays in force when the language changes: cs-CZ also has a female
    // voice, but only cs-CZ-M1 is listed.
    page.cbTTSLanguage->setCurrentIndex(0);  // cs-CZ
    EXPECT_EQ(Items(page.cbTTSName), QStringList({"(Default)", "cs-CZ-M1"}));
}

TEST_F(NetworkPageTest, OkWithCloudSpeechAndNoKeyIsRefused) {
    // Nothing was stored, so cloud speech is off and loading brings no box; the counts below start
    // from zero.
    TConfigNetworkFrame& page = Load();
    page.edGoogleTransApiKey->clear();
    page.cbUseGoogleTTS->click();  // on: the fetch without a key fails, shown
    ASSERT_EQ(boxes_->size(), 1u);
    EXPECT_EQ((*boxes_)[0].text, u"No api key");
    // The refusal adds a second box with a different text, so the one from the failed fetch cannot
    // be taken for it.
    EXPECT_FALSE(page.Check());
    ASSERT_EQ(boxes_->size(), 2u);
    EXPECT_EQ((*boxes_)[1].text, GetResText(0x10000267));
    EXPECT_EQ((*boxes_)[1].caption, u"");
    EXPECT_EQ(AppProfile().ReadInteger(u"Common", u"UseGoogleTTS", 0), 0);  // nothing saved
    // The second click turns cloud speech off again. A missing key is then no reason to refuse,
    // and the box count stays at two.
    page.cbUseGoogleTTS->click();
    EXPECT_TRUE(page.Check());
    EXPECT_EQ(boxes_->size(), 2u);
    // Typing a key while cloud speech is on fetches quietly.
    page.cbUseGoogleTTS->setChecked(true);
    QTest::keyClicks(page.edGoogleTransApiKey, "k");
    // Unlike click, setChecked does not emit clicked, and switching on this way without a key has
    // not brought another "No api key" box. The fetch started by the typed letter is just as
    // quiet.
    EXPECT_EQ(boxes_->size(), 2u);
    EXPECT_EQ(page.cbTTSLanguage->count(), 2);
    EXPECT_EQ(page.edGoogleTransApiKey->echoMode(), QLineEdit::Password);
}

TEST_F(NetworkPageTest, WrongKeyShowsTheFetchErrorOnce) {
    // Must be set up before Load, which sends the request for the voices.
    Answer(WebEndpoint::kTtsVoices, "refused.json",
           R"({"error":{"code":400,"message":"API key not valid. Please pass a valid API key."}})", 400);
    StoreVoice(u"GoogleTTS", 1, u"", 0);
    TConfigNetworkFrame& page = Load();
    ASSERT_EQ(boxes_->size(), 1u);
    // The user sees the service's own message, taken from the JSON body of the 400 answer.
    EXPECT_EQ((*boxes_)[0].text, u"API key not valid. Please pass a valid API key.");
    EXPECT_EQ((*boxes_)[0].caption, GetResText(0x1000026A));
    EXPECT_EQ(page.cbTTSLanguage->count(), 0);
    // Not even "(Default)" is offered when the catalogue could not be read.
    EXPECT_EQ(page.cbTTSName->count(), 0);
    EXPECT_FALSE(page.btnTTSTest->isEnabled());
    EXPECT_TRUE(page.Voices().empty());
    // One load makes one request; filling the language, gender and name boxes does not ask again.
    EXPECT_EQ(server_.Requests().size(), 1u);
}

TEST_F(NetworkPageTest, PlaybackTestSpeaksTheTextWithTheChosenVoice) {
    server_.Serve("speech.json", R"({"audioContent":"UklGRiwAAABXQVZFZm10IBAAAAABAAEAQB8AAIA+AAACABAAZGF0YQgAAAAAEAAgADAAQA=="})");
    StoreVoice(u"GoogleTTS", 0, u"en-US-M1", 150);
    TConfigNetworkFrame& page = Load();
    page.edTTSText->clear();
    page.btnTTSTest->click();  // no text: nothing
    // The one request is the voice list fetched by Load, so the click with an empty text sent
    // nothing.
    EXPECT_EQ(server_.Requests().size(), 1u);
    page.edTTSText->setText("Testing");
    page.btnTTSTest->click();
    // The sound must have been played to the end before the frames are counted.
    AudioPlayerInstance().Wait();
    EXPECT_TRUE(boxes_->empty());
    EXPECT_EQ(log_->frames.load(), 4);
    std::ifstream posted(dir_ + "/uploaded.bin");
    // The posted JSON is read back to see what was really asked for: the chosen voice by name, and
    // the stored 150 as a speaking rate of 1.5.
    const std::string body((std::istreambuf_iterator<char>(posted)), {});
    EXPECT_NE(body.find("\"name\":\"en-US-M1\""), std::string::npos) << body;
    EXPECT_NE(body.find("\"speakingRate\":1.5"), std::string::npos) << body;
    // The button goes by the key in the edit field: the stored one is still there, yet the click
    // is answered with the missing-key message.
    page.edGoogleTransApiKey->clear();
    page.btnTTSTest->click();
    ASSERT_EQ(boxes_->size(), 1u);
    EXPECT_EQ((*boxes_)[0].text, GetResText(0x10000267));
}

TEST_F(NetworkPageTest, TheDialogShowsThePageAsItsNetworkPage) {
    InstallWebServices([] { return std::u16string(u"en-US"); });
    // The selection is static and has to be set before the dialog is constructed.
    TSettingDialog::SetInitialSelection(16);
    TSettingDialog dialog(nullptr);
    dialog.show();
    auto* page = dialog.findChild<TConfigNetworkFrame*>();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->HelpContext, 848);
    EXPECT_EQ(page->findChild<QCheckBox*>("cbUseProxy")->isVisible(), false);
    EXPECT_EQ(page->edTTSText->text().toStdU16String(), TConfigNetworkFrame::kSampleText);
    dialog.grab().save(QString::fromStdString(ScreenshotPath("network_page.png")));
}

}  // namespace

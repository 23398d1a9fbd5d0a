// TConfigNetworkFrame: the options dialog's network page: search
// suggestions, the cloud services' key, the voice of cloud speech with a
// playback test, the local editing mode of shared dictionaries and the
// (hidden) proxy values. Its values live in a TRNetworkConfig that the page
// owns for its life.
//
// The voice choices come from the cloud service's voice catalogue, fetched
// with the key in the page's key edit at most once per page: when the page
// loads with cloud speech on, when cloud speech is switched on (failures
// shown in a box), or when the key changes while it is on (failures not
// shown). A failed fetch leaves the catalogue empty, so the next of these
// tries again. The fetch and the test wait for the service.
//
// OK with cloud speech on and no key is refused (message 0x10000267).
//
// Threads: GUI thread only.
#pragma once

#include "options/ui/config_dummy_frame.h"
#include "web/cloud_voices.h"
#include "web/network_config.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

class TConfigNetworkFrame : public TConfigDummyFrame {
    Q_OBJECT
public:
    static constexpr int kHelpContext = 848;
    static constexpr const char16_t* kSampleText =
        u"Movies, oh my gosh, I just just absolutely love them. They're like time machines taking you to different "
        u"worlds and landscapes, and um, and I just can't get enough of it.";

    explicit TConfigNetworkFrame(QWidget* parent);
    ~TConfigNetworkFrame() override;

    void Transfer(bool save) override;
    void SaveSettings() override;
    bool Deactivate() override;
    void InitControls() override;
    // Cloud speech without a key is refused.
    bool Check() override;

    const qarn::web::TRNetworkConfig& Record() const { return record_; }
    const qarn::web::TTSVoices& Voices() const { return voices_; }

    QCheckBox *cbGoogleSuggest, *cbUseGoogleTTS, *cbLocalMode, *cbUseProxy;
    QLabel *lbGoogleTransApiKey, *lbTTSLanguage, *lbTTSName, *lbTTSRate, *lbProxy, *lbProxyPort, *TntLabel1,
        *TntLabel2;
    QLineEdit *edGoogleTransApiKey, *edTTSText, *edProxy, *edProxyPort;
    QComboBox *cbTTSLanguage, *cbTTSGender, *cbTTSName, *cbTTSRate;
    QPushButton* btnTTSTest;

private:
    void LoadVoiceChoices(bool showFailure);
    void LoadSpeechControls();
    void SaveSpeechControls();
    void RefillNames();
    std::u16string SelectedLanguage() const;
    void UseGoogleTTSClick();
    void UseProxyClick();
    void KeyChange();
    void TestClick();

    qarn::web::TRNetworkConfig record_;
    qarn::web::TTSVoices voices_;
    bool loading_ = false;  // the controls are being filled: their events do nothing
};

/*
 * Fills the network page's controls from record_ and reads them back, and runs the voice choosers.
 * Transfer(false) loads the record, puts the key and the check box in place, and then calls
 * UseGoogleTTSClick, which fetches the voice catalogue into voices_ through LoadVoiceChoices. The
 * language and gender boxes decide which names RefillNames lists. Transfer(true) copies the
 * controls into record_, and SaveSettings stores that record, so it has to come after
 * Transfer(true). Handlers that the filling itself would set off are held back by signal blockers
 * or by loading_.
 */
#include "web/ui/config_network_frame.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <algorithm>

#include "desktop/ui/edit_keys.h"
#include "foundation/message_box.h"
#include "foundation/message_texts.h"
#include "options/ui/page_builder.h"
#include "web/audio_player.h"
#include "web/cloud_speech.h"

using namespace qarn::web;

namespace {

constexpr uint32_t kTextEnterKey = 0x10000267;
constexpr uint32_t kCaptionSpeechError = 0x1000026A;

QString Q(const std::u16string& s) { return QString::fromStdU16String(s); }
std::u16string U(const QString& s) { return s.toStdU16String(); }

QLabel* Label(QWidget* parent, const char* name, const QString& text) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    return label;
}

QComboBox* Combo(QWidget* parent, const char* name) {
    auto* box = new QComboBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setEditable(false);
    return box;
}

QLineEdit* Edit(QWidget* parent, const char* name) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    return edit;
}

}  // namespace

// The widgets are children of the page, so Qt deletes them with it. The signals are connected
// last: filling the gender and rate boxes and setting the sample text above runs no handler.
TConfigNetworkFrame::TConfigNetworkFrame(QWidget* parent) : TConfigDummyFrame(parent) {
    HelpContext = kHelpContext;
    cbGoogleSuggest = NamedCheck(this, "cbGoogleSuggest", QStringLiteral("&Googleサジェスト機能を使用する"));
    lbGoogleTransApiKey = Label(this, "lbGoogleTransApiKey", QStringLiteral("Google翻訳/GoogleTTSの&APIキー"));
    edGoogleTransApiKey = Edit(this, "edGoogleTransApiKey");
    edGoogleTransApiKey->setEchoMode(QLineEdit::Password);
    lbGoogleTransApiKey->setBuddy(edGoogleTransApiKey);
    cbUseGoogleTTS = NamedCheck(this, "cbUseGoogleTTS", QStringLiteral("人工音声再生にGoogle&TTSを使用する"));
    lbTTSLanguage = Label(this, "lbTTSLanguage", QStringLiteral("言語:"));
    cbTTSLanguage = Combo(this, "cbTTSLanguage");
    cbTTSGender = Combo(this, "cbTTSGender");
    cbTTSGender->addItems({QStringLiteral("MALE"), QStringLiteral("FEMALE")});
    lbTTSName = Label(this, "lbTTSName", QStringLiteral("名前:"));
    cbTTSName = Combo(this, "cbTTSName");
    lbTTSRate = Label(this, "lbTTSRate", QStringLiteral("再生速度:"));
    cbTTSRate = Combo(this, "cbTTSRate");
    cbTTSRate->addItems({QStringLiteral("1"), QStringLiteral("1.25"), QStringLiteral("1.5"), QStringLiteral("1.75"),
                         QStringLiteral("2")});
    edTTSText = Edit(this, "edTTSText");
    edTTSText->setText(QString::fromUtf16(kSampleText));
    edTTSText->setCursorPosition(0);
    btnTTSTest = new QPushButton(QStringLiteral("再生テスト(&P)"), this);
    btnTTSTest->setObjectName("btnTTSTest");
    cbLocalMode = NamedCheck(this, "cbLocalMode", QStringLiteral("ネット共有辞書をローカル編集モードで使用(&L)"));
    TntLabel2 = Label(this, "TntLabel2", QStringLiteral("※辞書を開きなおしたときにこのモードが使用されます"));
    TntLabel1 = Label(this, "TntLabel1", QStringLiteral("※プロキシはIEの設定を利用します"));
    cbUseProxy = NamedCheck(this, "cbUseProxy", QStringLiteral("プロキシを使用する(&X)"));
    lbProxy = Label(this, "lbProxy", QStringLiteral("プロキシ(&P):"));
    edProxy = Edit(this, "edProxy");
    lbProxy->setBuddy(edProxy);
    lbProxyPort = Label(this, "lbProxyPort", QStringLiteral("ポート(&O):"));
    edProxyPort = Edit(this, "edProxyPort");
    lbProxyPort->setBuddy(edProxyPort);
    for (QLineEdit* e : {edProxy, edProxyPort, edTTSText}) InstallEditKeys(e);
    // The proxy values are kept, but the system's proxy settings are used.
    for (QWidget* w : {static_cast<QWidget*>(cbUseProxy), static_cast<QWidget*>(lbProxy),
                       static_cast<QWidget*>(edProxy), static_cast<QWidget*>(lbProxyPort),
                       static_cast<QWidget*>(edProxyPort)}) {
        // Hidden as well as disabled, because UseProxyClick enables four of these again when the
        // stored record has the proxy switched on. They stay out of sight even then.
        w->setVisible(false);
        w->setEnabled(false);
    }

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(cbGoogleSuggest);
    layout->addWidget(lbGoogleTransApiKey);
    layout->addWidget(edGoogleTransApiKey);
    layout->addWidget(cbUseGoogleTTS);
    auto* voice = new QGridLayout;
    voice->addWidget(lbTTSLanguage, 0, 0);
    voice->addWidget(cbTTSLanguage, 0, 1);
    voice->addWidget(cbTTSGender, 0, 2);
    voice->addWidget(lbTTSName, 1, 0);
    voice->addWidget(cbTTSName, 1, 1, 1, 2);
    voice->addWidget(lbTTSRate, 2, 0);
    voice->addWidget(cbTTSRate, 2, 1);
    voice->addWidget(edTTSText, 3, 0, 1, 2);
    voice->addWidget(btnTTSTest, 3, 2);
    layout->addLayout(voice);
    layout->addWidget(cbLocalMode);
    layout->addWidget(TntLabel2);
    layout->addWidget(TntLabel1);
    auto* proxy = new QGridLayout;
    proxy->addWidget(cbUseProxy, 0, 0, 1, 2);
    proxy->addWidget(lbProxy, 1, 0);
    proxy->addWidget(edProxy, 1, 1);
    proxy->addWidget(lbProxyPort, 2, 0);
    proxy->addWidget(edProxyPort, 2, 1);
    layout->addLayout(proxy);
    layout->addStretch(1);

    // clicked comes from the user and not from setChecked, so Transfer has to call
    // UseGoogleTTSClick and UseProxyClick itself after setting the boxes.
    connect(cbUseGoogleTTS, &QCheckBox::clicked, this, [this] { UseGoogleTTSClick(); });
    connect(cbUseProxy, &QCheckBox::clicked, this, [this] { UseProxyClick(); });
    connect(edGoogleTransApiKey, &QLineEdit::textChanged, this, [this] { KeyChange(); });
    // Unlike clicked, currentIndexChanged also fires when code changes the index. Code that fills
    // or sets these two boxes therefore blocks their signals, or the names would be rebuilt
    // halfway through.
    connect(cbTTSLanguage, &QComboBox::currentIndexChanged, this, [this] { RefillNames(); });
    connect(cbTTSGender, &QComboBox::currentIndexChanged, this, [this] { RefillNames(); });
    connect(btnTTSTest, &QPushButton::clicked, this, [this] { TestClick(); });
}

TConfigNetworkFrame::~TConfigNetworkFrame() = default;

// Takes the language code back out of the item text that LoadVoiceChoices built as code, space,
// display name: "en-US English" gives "en-US". Text without a space is returned whole, and a box
// without items gives an empty string, which RefillNames takes as nothing to list.
std::u16string TConfigNetworkFrame::SelectedLanguage() const {
    const std::u16string text = U(cbTTSLanguage->currentText());
    const size_t space = text.find(u' ');
    return space == std::u16string::npos ? text : text.substr(0, space);
}

void TConfigNetworkFrame::LoadVoiceChoices(bool showFailure) {
    // A catalogue once loaded is kept even if the key changes later. After a failure voices_ is
    // still empty, so the next call fetches again.
    if (!voices_.empty()) return;
    std::u16string error;
    FetchTTSVoices(&voices_, U(edGoogleTransApiKey->text()), &error);
    if (!voices_.empty()) {
        {
            // The first item added to an empty box becomes current and would start RefillNames in
            // the middle of the fill.
            const QSignalBlocker block(cbTTSLanguage);
            cbTTSLanguage->setUpdatesEnabled(false);
            cbTTSLanguage->clear();
            for (const std::u16string& code : GetTTSVoiceLanguages(voices_))
                cbTTSLanguage->addItem(Q(code + u" " + GetLanguageDisplayName(code.c_str())));
            cbTTSLanguage->setUpdatesEnabled(true);
        }
        // The order of these three calls matters. The first sets the stored language and gender,
        // RefillNames then lists the names for that pair and falls back to "(Default)", and the
        // second call can now select the stored name in the finished list.
        LoadSpeechControls();
        RefillNames();
        LoadSpeechControls();
    } else if (showFailure) {
        ShowMessageBox(this, error.c_str(), GetResText(kCaptionSpeechError), kMbOk);
    }
}

// Sets the voice controls from record_. It selects among items already present and adds none, so
// the language and name boxes must have been filled before for the stored voice to show.
void TConfigNetworkFrame::LoadSpeechControls() {
    // Setting the choices is no user's change: the names are refilled only
    // where LoadVoiceChoices says so.
    const QSignalBlocker gender(cbTTSGender);
    const QSignalBlocker language(cbTTSLanguage);
    // The earlier value is restored at the end, not plain false, so a call made during a larger
    // fill does not end that fill's protection.
    const bool wasLoading = loading_;
    loading_ = true;
    // A stored value outside the two items is drawn to the nearest one: -1 selects MALE, 5 selects
    // FEMALE.
    cbTTSGender->setCurrentIndex(std::clamp(record_.Gender, 0, 1));
    const std::vector<std::u16string> languages = GetTTSVoiceLanguages(voices_);
    // A position in this list is also the row in cbTTSLanguage, since LoadVoiceChoices filled the
    // box from the same function over the same voices_. Changing the order or filter in one place
    // breaks the other. An unknown code falls back to row 0.
    auto lang = std::find(languages.begin(), languages.end(), record_.LanguageCode);
    if (cbTTSLanguage->count() > 0)
        cbTTSLanguage->setCurrentIndex(lang == languages.end() ? 0 : static_cast<int>(lang - languages.begin()));
    const std::vector<std::u16string> names = GetTTSVoiceNames(voices_, SelectedLanguage(), cbTTSGender->currentIndex());
    auto name = std::find(names.begin(), names.end(), record_.Name);
    // Row 0 is "(Default)", so catalogue names start at row 1. With the names A, B and C, a stored
    // B is found at offset 1 and selects row 2; a name that is not found selects row 0.
    const int nameIndex = name == names.end() ? 0 : static_cast<int>(name - names.begin()) + 1;
    // On the first call from LoadVoiceChoices the box may still be empty or shorter than the new
    // list, so a row past its end is skipped.
    if (nameIndex < cbTTSName->count()) cbTTSName->setCurrentIndex(nameIndex);
    cbTTSRate->setCurrentIndex(RateIndex(record_.Rate));
    loading_ = wasLoading;
}

void TConfigNetworkFrame::SaveSpeechControls() {
    record_.Gender = cbTTSGender->currentIndex();
    record_.LanguageCode = SelectedLanguage();
    // Row 0 and "no row" are both stored as an empty name. The label "(Default)" must not reach
    // the record, where it would be taken for a voice name.
    record_.Name = cbTTSName->currentIndex() <= 0 ? std::u16string() : U(cbTTSName->currentText());
    record_.Rate = RateOfIndex(cbTTSRate->currentIndex());
}

// Rebuilds the names for the chosen language and gender and goes back to "(Default)", since a name
// from the earlier pair need not exist in the new one.
void TConfigNetworkFrame::RefillNames() {
    const std::u16string language = SelectedLanguage();
    if (language.empty()) return;
    const QSignalBlocker block(cbTTSName);
    cbTTSName->clear();
    cbTTSName->addItem(QStringLiteral("(Default)"));
    for (const std::u16string& name : GetTTSVoiceNames(voices_, language, cbTTSGender->currentIndex()))
        cbTTSName->addItem(Q(name));
    cbTTSName->setCurrentIndex(0);
    // "(Default)" has just been selected, so here the button follows the check box.
    btnTTSTest->setEnabled(cbUseGoogleTTS->isChecked() && cbTTSName->currentIndex() >= 0);
}

// Brings the voice controls in line with the check box, fetching the catalogue first when it is
// switched on. If the fetch fails the controls are still enabled, but the name box has no row
// (index -1) and the test button stays off.
void TConfigNetworkFrame::UseGoogleTTSClick() {
    const bool on = cbUseGoogleTTS->isChecked();
    if (on) LoadVoiceChoices(true);
    for (QWidget* w : {static_cast<QWidget*>(lbTTSLanguage), static_cast<QWidget*>(cbTTSLanguage),
                       static_cast<QWidget*>(cbTTSGender), static_cast<QWidget*>(lbTTSName),
                       static_cast<QWidget*>(cbTTSName), static_cast<QWidget*>(lbTTSRate),
                       static_cast<QWidget*>(cbTTSRate), static_cast<QWidget*>(edTTSText)})
        w->setEnabled(on);
    btnTTSTest->setEnabled(on && cbTTSName->currentIndex() >= 0);
}

void TConfigNetworkFrame::UseProxyClick() {
    const bool on = cbUseProxy->isChecked();
    for (QWidget* w : {static_cast<QWidget*>(edProxy), static_cast<QWidget*>(lbProxy),
                       static_cast<QWidget*>(edProxyPort), static_cast<QWidget*>(lbProxyPort)})
        w->setEnabled(on);
}

void TConfigNetworkFrame::KeyChange() {
    // Transfer sets the key before the cloud speech box, so a fetch started here would go by the
    // box's previous state.
    if (loading_) return;
    // This runs on each change of the text, so a half-typed key may well fail; passing false keeps
    // a message box from interrupting the typing.
    if (cbUseGoogleTTS->isChecked() && !edGoogleTransApiKey->text().isEmpty()) LoadVoiceChoices(false);
}

// Plays the sample with what the controls show now, not with record_, so a voice can be heard
// before it is applied.
void TConfigNetworkFrame::TestClick() {
    const std::u16string text = U(edTTSText->text());
    if (text.empty()) return;
    const std::u16string key = U(edGoogleTransApiKey->text());
    if (key.empty()) {
        ShowMessageBox(this, GetResText(kTextEnterKey), u"", kMbOk);
        return;
    }
    // No row means that no catalogue has been loaded. Row 0 does pass, and is sent as an empty
    // name below.
    if (cbTTSName->currentIndex() < 0) return;
    ClearSpeechCache();
    const std::u16string name = cbTTSName->currentIndex() == 0 ? std::u16string() : U(cbTTSName->currentText());
    std::u16string error;
    if (!SpeakCloudTTS(text, true, key, SelectedLanguage(), cbTTSGender->currentIndex(), name,
                       RateOfIndex(cbTTSRate->currentIndex()), &error))
        ShowMessageBox(this, error.c_str(), GetResText(kCaptionSpeechError), kMbOk);
}

void TConfigNetworkFrame::Transfer(bool save) {
    if (!save) {
        record_.Load();
        loading_ = true;
        cbGoogleSuggest->setChecked(record_.GoogleSuggest);
        edGoogleTransApiKey->setText(Q(record_.GoogleTransKey));
        loading_ = false;
        cbUseGoogleTTS->setChecked(record_.UseGoogleTTS);
        // Must follow both the key and the check box: the fetch reads the key from its edit, and
        // the enabling reads the box.
        UseGoogleTTSClick();
        // Needed even after the call above, which leaves the voice controls' values alone when
        // cloud speech is off or the catalogue was already there.
        LoadSpeechControls();
        cbLocalMode->setChecked(record_.LocalMode);
        cbUseProxy->setChecked(record_.UseProxy);
        edProxy->setText(Q(record_.Proxy));
        edProxyPort->setText(QString::number(record_.ProxyPort));
        UseProxyClick();
        return;
    }
    record_.GoogleSuggest = cbGoogleSuggest->isChecked();
    record_.GoogleTransKey = U(edGoogleTransApiKey->text());
    record_.UseGoogleTTS = cbUseGoogleTTS->isChecked();
    SaveSpeechControls();
    record_.LocalMode = cbLocalMode->isChecked();
    record_.UseProxy = cbUseProxy->isChecked();
    record_.Proxy = U(edProxy->text());
    bool ok = false;
    // Spaces around the number are accepted: " 8080 " gives 8080. Empty text or "abc" fails to
    // convert and is stored as 0.
    const int port = edProxyPort->text().trimmed().toInt(&ok);
    record_.ProxyPort = ok ? port : 0;
}

void TConfigNetworkFrame::SaveSettings() { record_.Save(); }

// With the catalogue present this just sets the enabled states again; with cloud speech on and the
// catalogue empty it makes another fetch.
void TConfigNetworkFrame::InitControls() { UseGoogleTTSClick(); }

// Ends a playback test that is still running, so it does not go on after the page is left.
bool TConfigNetworkFrame::Deactivate() {
    StopAudio();
    return TConfigDummyFrame::Deactivate();
}

// Playback stops whether or not the page is accepted. The key is tested for being present, not for
// being valid.
bool TConfigNetworkFrame::Check() {
    StopAudio();
    if (cbUseGoogleTTS->isChecked() && edGoogleTransApiKey->text().isEmpty()) {
        ShowMessageBox(this, GetResText(kTextEnterKey), u"", kMbOk);
        return false;
    }
    return true;
}

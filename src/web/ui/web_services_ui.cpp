/*
 * Connects speech, translation, word suggestions and the network options page to the program's
 * windows. InstallWebServices registers the callbacks and wraps the word-list and history
 * services, replacing their speech and, for the word list, translation calls while forwarding the
 * others. Translation runs on a worker thread and its result is queued back to the application's
 * thread before any window is shown. Suggestions come back through a lasting relay object, so a
 * menu may close while its fetch runs. When the application is about to quit, fetches and sound
 * are stopped and the speech cache is cleared.
 */
#include "web/ui/web_services_ui.h"

#include <QApplication>
#include <QInputDialog>
#include <QLineEdit>
#include <QPointer>

#include <memory>
#include <thread>

#include "foundation/message_box.h"
#include "foundation/seams.h"
#include "foundation/string_list.h"
#include "foundation/ui/screens.h"
#include "history/history_main.h"
#include "options/ui/setting_dialog.h"
#include "platform/ui/app_message.h"
#include "popup/ui/popup_base_window.h"
#include "popup/ui/popup_services.h"
#include "settings/qn_profile.h"
#include "web/audio_player.h"
#include "web/cloud_speech.h"
#include "web/cloud_translate.h"
#include "web/cloud_voices.h"
#include "web/local_speech.h"
#include "web/speech_front.h"
#include "web/suggest.h"
#include "web/ui/config_network_frame.h"
#include "wordlist/squ_entry_services.h"
#include "wordlist/squ_search_services.h"

using namespace qarn::web;

namespace {

constexpr int kNetworkPage = 16;

// Empty until SetTranslationShower is called; ShowTranslation then uses it in place of the message
// box.
TranslationShower g_shower;

class TWebSuggestService : public TSuggestService {
public:
    bool IsSuggestEnabled() override { return IsGoogleSuggestEnabled(); }
    void StartSuggestFetch(const char16_t* text, QObject* reply, uint32_t message) override {
        qarn::web::StartSuggestFetch(text ? text : u"", reply, message);
    }
    void CancelSuggestFetch() override { qarn::web::CancelSuggestFetches(); }
};

// Hands the suggestion fetch's answer on to the pop-up menu that asked, if
// it is still open (a menu closes and goes while the fetch runs).
class TSuggestRelay : public QObject {
public:
    // Becomes null by itself when the menu is deleted, so a late answer finds no target rather
    // than a dead pointer.
    QPointer<QObject> target;

protected:
    bool event(QEvent* e) override {
        if (e->type() != AppMessage::EventType()) return QObject::event(e);
        auto* m = static_cast<AppMessage*>(e);
        // Sent on within the handling of the incoming message, because lParam may point to a list
        // that lives only until the original sender gets control back. The menu's result is
        // returned to that sender.
        if (target) m->result = SendAppMessage(target.data(), m->code, m->wParam, m->lParam);
        // Counts as handled even when the menu is gone; the answer is then dropped.
        return true;
    }
};

// The word list's entry services with speech and translation; the rest is
// the services installed before.
class TWebEntryServices : public SquEntryServices {
public:
    // Holds a reference only: `next` must live as long as this object.
    explicit TWebEntryServices(SquEntryServices& next) : next_(next) {}
    JLink* MakeObject(QObject* owner, int source, bool link, DicOwner* dictionary) override {
        return next_.MakeObject(owner, source, link, dictionary);
    }
    bool CanPaste(bool link) override { return next_.CanPaste(link); }
    int ChooseDictionary(QObject* owner, MultiQarn* group, const char16_t* key, int preset) override {
        return next_.ChooseDictionary(owner, group, key, preset);
    }
    int RememberedDictionary() override { return next_.RememberedDictionary(); }
    void SetPendingObjectKind(int kind) override { next_.SetPendingObjectKind(kind); }
    bool EditObjects(QObject* owner, JLinks* objects, DicOwner* dictionary, int selected) override {
        return next_.EditObjects(owner, objects, dictionary, selected);
    }
    bool EditObjectTitle(QObject* owner, __tnstrW& title) override { return next_.EditObjectTitle(owner, title); }
    bool SpeechAvailable() override { return qarn::web::SpeechAvailable(); }
    int SpeakText(QObject* owner, const char16_t* text) override { return qarn::web::SpeakText(text, owner); }
    // Does not depend on a stored key, because TranslateToPopup obtains the key when a translation
    // is asked for.
    bool TranslationAvailable() override { return true; }
    void TranslateToPopup(Squre*, const char16_t* text, int x, int y) override {
        ::TranslateToPopup(nullptr, QPoint(x, y), text ? text : u"");
    }
    SquEntryServices* Wrapped() override { return &next_; }

private:
    SquEntryServices& next_;
};

// Takes over speech alone and forwards the site calls, while the web search's own wrapper does the
// opposite. The two can therefore be stacked in either order, and each call still reaches the one
// that handles it.
class TWebHistoryServices : public THistoryServices {
public:
    explicit TWebHistoryServices(THistoryServices& next) : next_(next) {}
    bool EditWordDialog(void* owner, const char16_t* word, int dictionary, Japa* entry, bool choose, int flag) override {
        return next_.EditWordDialog(owner, word, dictionary, entry, choose, flag);
    }
    bool OpenTextInPSWindow(const char16_t* path, int position, int length, int line) override {
        return next_.OpenTextInPSWindow(path, position, length, line);
    }
    int SpeakText(const char16_t* text, void* owner) override { return qarn::web::SpeakText(text, owner); }
    std::vector<std::u16string> WebSearchSites() override { return next_.WebSearchSites(); }
    bool RunWebSearch(void* owner, int site, const char16_t* word) override {
        return next_.RunWebSearch(owner, site, word);
    }
    bool PlaySoundLink(void* owner, JLink* link) override { return next_.PlaySoundLink(owner, link); }
    THistoryServices* Wrapped() override { return &next_; }

private:
    THistoryServices& next_;
};

void ShowTranslation(QObject* owner, QPoint at, const std::u16string& source, const std::u16string& translated) {
    // An installed shower gets the position as well; the message box below has no use for it.
    if (g_shower) {
        g_shower(owner, at, source, translated);
        return;
    }
    ShowMessageBox(owner, translated.c_str(), source.c_str(), kMbOk | kMbIconInformation);
}

}  // namespace

// The condition is true as long as no shower has been set.
QARN_SEAM("SetTranslationShower", [] { return !g_shower; });

void SetTranslationShower(TranslationShower shower) { g_shower = std::move(shower); }

// `key` must not be null: its value is the text first offered, and it is replaced only on OK.
// Surrounding blanks are cut, so " abc " gives "abc"; OK on an empty field returns true with an
// empty key.
bool AskTransKey(QWidget* owner, std::u16string* key) {
    bool ok = false;
    const QString given = QInputDialog::getText(owner, QStringLiteral("Google翻訳"),
                                                QStringLiteral("Google翻訳/GoogleTTSのAPIキー"), QLineEdit::Password,
                                                QString::fromStdU16String(*key), &ok);
    if (!ok) return false;
    *key = given.trimmed().toStdU16String();
    return true;
}

// Returns at once; the translation or the error message appears later. Call it on the GUI thread,
// since the key may have to be asked for in a dialog.
void TranslateToPopup(QObject* owner, QPoint at, const std::u16string& text) {
    if (text.empty()) return;
    std::u16string key;
    // The key is settled before the worker starts, because the asker opens a dialog and dialogs
    // belong to the GUI thread.
    if (!EnsureGoogleTransKey(&key)) return;
    QPointer<QObject> guard(owner);
    // Remembered separately because a null guard is ambiguous: either no owner was given, and the
    // result is still shown, or the owner has been deleted, and the result is dropped.
    const bool hadOwner = owner != nullptr;
    // Everything is captured by value, since the detached thread goes on after this function has
    // returned.
    std::thread([guard, hadOwner, at, text, key] {
        // Shared ownership keeps both strings alive from the worker's end until the queued call
        // has read them.
        auto result = std::make_shared<std::u16string>();
        auto error = std::make_shared<std::u16string>();
        const bool ok = TranslateText(text, key, result.get(), error.get());
        QCoreApplication* app = QCoreApplication::instance();
        // If the application object is already gone, there is nowhere to deliver the result and
        // the thread just ends.
        if (!app) return;
        QMetaObject::invokeMethod(
            app,
            [guard, hadOwner, at, text, ok, result, error] {
                if (hadOwner && !guard) return;  // the asking window is gone
                if (ok)
                    ShowTranslation(guard.data(), at, text, *result);
                else
                    ShowMessageBox(guard.data(), error->c_str(), u"Google翻訳", kMbOk | kMbIconWarning);
            },
            Qt::QueuedConnection);
    }).detach();
}

void InstallWebServices(std::function<std::u16string()> speechLanguage) {
    InstallAudioPlayer();
    SetSpeechLanguageSource(std::move(speechLanguage));
    SetSpeechNotifier([](void* window, int event) {
        // Posted, so the speech code does not wait for the window. `window` is the pointer given
        // when the speech was started, for instance `notify` in speakLine below, and must be a
        // QObject.
        if (window) PostAppMessage(static_cast<QObject*>(window), kMsgSpeechNotify, static_cast<uintptr_t>(event), 0);
    });
    SetSuggestReply([](void* window, uint32_t message, bool ok, const std::vector<std::u16string>& list) {
        if (!window) return;
        tnstrW_vec texts;
        for (const std::u16string& s : list) texts.Add(s.c_str());
        // Sent, not posted: the list lives until the window has read it.
        SendAppMessage(static_cast<QObject*>(window), message, ok ? 1 : 0, reinterpret_cast<intptr_t>(&texts));
    });
    // The main window is looked up each time a key is asked for, so this may be installed before
    // that window exists.
    SetTransKeyAsker([](std::u16string* key) { return AskTransKey(MainWindowHandle(), key); });
    static TWebSuggestService suggest;
    SetSuggestService(&suggest);
    // EntryServices is read before the new object is installed; otherwise the wrapper would
    // forward to itself. The history wrapper below depends on the same order.
    static TWebEntryServices entry(EntryServices());
    SetEntryServices(&entry);
    static TWebHistoryServices history(HistoryServices());
    SetHistoryServices(&history);
    TPopupServices& popup = PopupServices();
    popup.speak = [](const std::u16string& text) { qarn::web::SpeakText(text.c_str(), MainWindowHandle()); };
    popup.speechAvailable = [] { return SpeechAvailable(); };
    popup.showSpeechUnavailable = [](QWidget* owner) { ShowSpeechMessage(owner, kSpeechNotAvailable); };
    popup.speakLine = [](const std::u16string& line, QObject* notify) { return SpeechSpeak(line.c_str(), notify); };
    popup.speechPosition = [](int* offset) { return GetSpeechPosition(offset, nullptr); };
    popup.cloudSpeechPlaying = [] { return IsCloudSpeechPlaying(); };
    popup.stopSpeaking = [] { SpeechReset(); };
    // Read from the profile at each call, so a key changed in the settings is seen without
    // installing again.
    popup.translationKey = [] { return std::u16string(AppProfile().GetGoogleTransKey().view()); };
    popup.translate = [](QObject* owner, int x, int y, const std::u16string& text) {
        TranslateToPopup(owner, QPoint(x, y), text);
    };
    popup.suggest = [](const std::u16string& text, QObject* reply) {
        if (!IsGoogleSuggestEnabled()) return;
        // The fetch answers a window that lives to the end; it hands the
        // list on to the menu while that is open.
        static auto* relay = new TSuggestRelay;
        // Set before the fetch starts, so that the answer cannot arrive while the relay still
        // points to an earlier menu.
        relay->target = reply;
        qarn::web::StartSuggestFetch(text, relay, kMsgPopupSuggest);
    };
    // Nothing of the web services outlives the loop: no sound, no fetch.
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, [] {
        // Fetches are cancelled first and playing is stopped next; the cache is cleared last, when
        // no sound is being played from it.
        CancelSuggestFetches();
        StopSpeaking();
        StopAudio();
        ClearSpeechCache();  // the kept sound goes with the program
    });
    // The dialog calls this maker when it needs the page; `sheet` is passed to the frame it is
    // built on.
    TSettingDialog::SetPageMaker(kNetworkPage, [](QWidget* sheet) -> TConfigDummyFrame* {
        return new TConfigNetworkFrame(sheet);
    });
}

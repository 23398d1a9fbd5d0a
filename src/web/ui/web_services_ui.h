// The web services' links into the rest of the program, made once at
// start-up (InstallWebServices, from the program's links):
//   - the audio player (TQarnAudioPlayer) as the program's TAudioFile;
//   - local speech's notice: message 0x8221 posted to the window that asked;
//   - suggestions: the word list's suggestion service, whose answers are
//     sent to the asking window with its reply message (wParam 1 when the
//     fetch succeeded, lParam the list, the word asked for last);
//   - the key question of EnsureGoogleTransKey (an input dialog);
//   - speech (word-list command 2001, history dialogs, vocabulary test,
//     pop-ups) and translation (word-list command 257, pop-ups) through
//     the entry, history and pop-up services, each wrapping the services
//     installed before it and forwarding everything else;
//   - the options dialog's network page (page 16).
// The speech language comes from `speechLanguage` (the active group's
// language processor).
//
// TranslateToPopup translates on a worker thread and shows the result at
// the screen point through the installed shower (a pop-up of the pop-up
// search, set by the program), else in a message box; a failure shows its
// error text in a box.
//
// Threads: GUI thread.
#pragma once

#include <QPoint>

#include <functional>
#include <string>

class QObject;
class QWidget;

void InstallWebServices(std::function<std::u16string()> speechLanguage);

using TranslationShower =
    std::function<void(QObject* owner, QPoint at, const std::u16string& source, const std::u16string& translated)>;
void SetTranslationShower(TranslationShower shower);
void TranslateToPopup(QObject* owner, QPoint at, const std::u16string& text);

// The key question: an input dialog preset with `key`.
bool AskTransKey(QWidget* owner, std::u16string* key);

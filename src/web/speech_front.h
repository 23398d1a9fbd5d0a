// The speech front end that the word list, the pop-ups, the history
// dialogs and the vocabulary test speak through.
//
// SpeakText speaks through cloud speech when Common\UseGoogleTTS is on and
// a key is set; when that is off or fails, through the local speech
// library. When neither speaks, it shows the failure's message (type 16:
// "speech not available") in a box owned by the given window and answers
// 16; 0 when speaking started.
//
// SpeechSpeak (text, notify window) answers 0 when accepted: with cloud
// speech on it speaks through the cloud service (falling back to local
// speech on failure), else through local speech, which notifies the window
// with message 0x8221 (kMsgSpeechNotify) as words start and at the end.
// StopSpeaking stops cloud playback and local speech. GetSpeechPosition
// answers -1 when the spoken line is finished, 1 with the offset and length
// of the word being spoken, 0 while speaking between words.
//
// Threads: GUI thread (the message box); the speech runs on its own thread.
#pragma once

#include <string>

namespace qarn::web {

inline constexpr int kSpeechNotAvailable = 16;

bool SpeechAvailable();
void SpeechReset();
int SpeechSpeak(const char16_t* text, void* notifyWindow);
void StopSpeaking();
int GetSpeechPosition(int* offset, int* length);
// Type 16: text 0x10000263 with caption 0x10000313.
void ShowSpeechMessage(void* owner, int type);
int SpeakText(const char16_t* text, void* owner);
// Whether cloud speech would be used now (switched on and a key set).
bool CloudSpeechEnabled();

}  // namespace qarn::web

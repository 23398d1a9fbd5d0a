// Media panels of the result window: a panel holding a video widget and the
// player of one attached audio or video file; and the program's audio player
// (TAudioFile) over a media player of its own, through which linked and
// embedded sound files play in place. A file that cannot be read
// gives no panel (the caller logs "MCIWndCreate error"); a file the player
// later fails to decode hides its panel and logs the same.
//
// Threads: GUI thread only.
#pragma once

#include <string>

class QMediaPlayer;
class QWidget;

// A panel of height 32 (then the video's size) in `parent`, or null.
QWidget* CreateMediaPanel(QWidget* parent, const std::u16string& path, QMediaPlayer** player);
void PlayMediaPanel(QMediaPlayer* player);

// Installs the audio player for the whole program; once, at start-up.
void InstallMediaAudioPlayer();
// The media player behind it; null before the first file played.
QMediaPlayer* MediaAudioPlayer();

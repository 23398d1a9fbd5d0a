/*
 * Builds a widget that shows one video or audio file, and plays sound files in place through one
 * shared player. A panel's widgets, player and audio output are all its children, so deleting the
 * panel frees everything. The shared player is made by the first readable file played and reused
 * afterwards; installing only registers the object that will hold it.
 */
#include "popup/ui/media_panel.h"

#include <QAudioOutput>
#include <QCoreApplication>
#include <QFileInfo>
#include <QLabel>
#include <QMediaPlayer>
#include <QUrl>
#include <QVBoxLayout>
#include <QVideoWidget>

#include "dictionary/file_link_view.h"
#include "foundation/debug_monitor.h"

// Clears *player first, so each null return also leaves the caller with a null player. The caller
// gets a loaded but silent player; playback starts with PlayMediaPanel. `parent` must not be null,
// since its width is read; a width of 0 gives a panel 240 wide.
QWidget* CreateMediaPanel(QWidget* parent, const std::u16string& path, QMediaPlayer** player) {
    *player = nullptr;
    const QString file = QString::fromStdU16String(path);
    const QFileInfo info(file);
    if (!info.isFile() || !info.isReadable()) return nullptr;
    auto* panel = new QWidget(parent);
    panel->setObjectName("MCIPanel");
    panel->resize(parent->width() > 0 ? parent->width() : 240, 32);
    auto* caption = new QLabel(QStringLiteral("Loading..."), panel);
    caption->setObjectName("lbMCICaption");
    auto* video = new QVideoWidget(panel);
    video->setObjectName("MCIVideo");
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(caption);
    layout->addWidget(video);
    auto* p = new QMediaPlayer(panel);
    auto* out = new QAudioOutput(panel);
    p->setAudioOutput(out);
    p->setVideoOutput(video);
    // Loading goes on after this function returns, so a file that fails to decode is reported here
    // later. The panel is only hidden, which keeps the caller's pointers to it and its player
    // valid.
    QObject::connect(p, &QMediaPlayer::errorOccurred, panel, [panel](QMediaPlayer::Error, const QString&) {
        DbgPrintf("MCIWndCreate error");
        panel->hide();
    });
    p->setSource(QUrl::fromLocalFile(info.absoluteFilePath()));
    // An error already known at this point takes the whole panel down, before *player is set.
    if (p->error() != QMediaPlayer::NoError) {
        DbgPrintf("MCIWndCreate error");
        delete panel;
        return nullptr;
    }
    caption->clear();
    caption->hide();
    *player = p;
    panel->show();
    return panel;
}

// Accepts the null player that a failed CreateMediaPanel leaves.
void PlayMediaPanel(QMediaPlayer* player) {
    if (player) player->play();
}

namespace {

class TMediaAudioFile final : public TAudioFile {
public:
    // Answers 1 once playback has been requested and 0 if the file is missing, unreadable or
    // refused at once. A null path is treated as an empty one and gives 0. Later decoding errors
    // only reach the log.
    int Play(const char16_t* path, bool stopFirst, int) override {
        const QFileInfo info(QString::fromUtf16(path ? path : u""));
        if (!info.isFile() || !info.isReadable()) return 0;
        if (!player_) {
            player_ = new QMediaPlayer(QCoreApplication::instance());
            player_->setAudioOutput(new QAudioOutput(player_));
            QObject::connect(player_, &QMediaPlayer::errorOccurred, player_,
                             [](QMediaPlayer::Error, const QString& text) { DbgPrintf("audio: %s", qPrintable(text)); });
        }
        if (stopFirst) player_->stop();
        player_->setSource(QUrl::fromLocalFile(info.absoluteFilePath()));
        if (player_->error() != QMediaPlayer::NoError) return 0;
        player_->play();
        return 1;
    }
    void Stop() override {
        if (player_) player_->stop();
    }
    QMediaPlayer* Player() const { return player_; }

private:
    QMediaPlayer* player_ = nullptr;  // a child of the application
};

// Built on first use and kept until the program ends, so the pointer handed to SetAudioPlayer
// stays valid.
TMediaAudioFile& MediaAudio() {
    static TMediaAudioFile audio;
    return audio;
}

}  // namespace

void InstallMediaAudioPlayer() { SetAudioPlayer(&MediaAudio()); }

QMediaPlayer* MediaAudioPlayer() { return MediaAudio().Player(); }

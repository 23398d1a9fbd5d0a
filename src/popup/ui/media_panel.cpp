#include "popup/ui/media_panel.h"

#include <QAudioOutput>
#include <QFileInfo>
#include <QLabel>
#include <QMediaPlayer>
#include <QUrl>
#include <QVBoxLayout>
#include <QVideoWidget>

#include "foundation/debug_monitor.h"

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
    QObject::connect(p, &QMediaPlayer::errorOccurred, panel, [panel](QMediaPlayer::Error, const QString&) {
        DbgPrintf("MCIWndCreate error");
        panel->hide();
    });
    p->setSource(QUrl::fromLocalFile(info.absoluteFilePath()));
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

void PlayMediaPanel(QMediaPlayer* player) {
    if (player) player->play();
}

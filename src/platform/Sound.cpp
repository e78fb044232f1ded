#include "Sound.h"

#include "Seams.h"

#include <QAudioOutput>
#include <QCoreApplication>
#include <QFileInfo>
#include <QMediaPlayer>
#include <QUrl>

namespace platform {

std::shared_ptr<Sound> Sound::Open(const QString &path) {
    const QFileInfo info(path);
    if (!info.isFile() || !info.isReadable() || info.size() == 0)
        return nullptr;
    return std::shared_ptr<Sound>(new Sound(path));
}

Sound::Sound(const QString &path) : m_file(path) {}

Sound::~Sound() {
    delete m_player;
}

void Sound::Play() {
    if (seams().playSound) {
        seams().playSound(m_file);
        return;
    }
    // The player is made when needed, so that a run that never logs in never loads the backend, and
    // let go when the sound has ended or cannot play, or when the program quits.
    if (!m_player) {
        auto *player = new QMediaPlayer;
        player->setAudioOutput(new QAudioOutput(player));
        player->setSource(QUrl::fromLocalFile(m_file));
        QObject::connect(player, &QMediaPlayer::mediaStatusChanged, player, [player](QMediaPlayer::MediaStatus status) {
            if (status == QMediaPlayer::EndOfMedia || status == QMediaPlayer::InvalidMedia)
                player->deleteLater();
        });
        QObject::connect(player, &QMediaPlayer::errorOccurred, player, &QObject::deleteLater);
        if (QCoreApplication *app = QCoreApplication::instance())
            QObject::connect(app, &QCoreApplication::aboutToQuit, player, &QObject::deleteLater);
        m_player = player;
    }
    m_player->stop();
    m_player->play();
}

} // namespace platform

#include "Sound.h"

#include "Seams.h"

#include <QAudioOutput>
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

Sound::~Sound() = default;

void Sound::Play() {
    if (seams().playSound) {
        seams().playSound(m_file);
        return;
    }
    // The player is made at the first play so that a run that never logs in never loads the backend.
    if (!m_player) {
        m_player = std::make_unique<QMediaPlayer>();
        m_output = std::make_unique<QAudioOutput>();
        m_player->setAudioOutput(m_output.get());
        m_player->setSource(QUrl::fromLocalFile(m_file));
    }
    m_player->stop();
    m_player->play();
}

} // namespace platform

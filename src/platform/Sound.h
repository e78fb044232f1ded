#pragma once

#include <QPointer>
#include <QString>

#include <memory>

class QMediaPlayer;

namespace platform {

// A sound file, played without waiting. Without a sound device it plays nothing, quietly.
class Sound {
public:
    // No sound when the file cannot be read.
    static std::shared_ptr<Sound> Open(const QString &path);
    ~Sound();

    void Play();
    QString File() const { return m_file; }

private:
    explicit Sound(const QString &path);

    QString m_file;
    // Lives while the sound plays: a media pipeline still standing when the program ends is torn
    // down after the application, and keeps the ended program waiting.
    QPointer<QMediaPlayer> m_player;
};

} // namespace platform

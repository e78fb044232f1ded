#pragma once

#include <QString>

#include <memory>

class QAudioOutput;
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
    std::unique_ptr<QMediaPlayer> m_player;
    std::unique_ptr<QAudioOutput> m_output;
};

} // namespace platform

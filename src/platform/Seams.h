#pragma once

#include <QDateTime>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <optional>

namespace platform {

enum class MessageKind { Ok, YesNo };
enum class Answer { Yes, No };

struct MessageRequest {
    MessageKind kind = MessageKind::Ok;
    QString title;
    QString text;
    Answer defaultAnswer = Answer::Yes; // what Return gives a Yes/No question; Escape is always No
};

struct FileRequest {
    enum class Kind { Open, Save };
    Kind kind = Kind::Open;
    QString title;
    QString initialFolder;
    QString filter;
    QString proposedName;
};

// Everything that waits for the user or reaches outside the process passes through here, so a
// test can answer it. An empty hook means the real thing.
struct Seams {
    std::function<bool(const MessageRequest &)> messageBox; // true: Yes (or OK)
    std::function<std::optional<QString>(const FileRequest &)> fileDialog;
    std::function<bool(const QUrl &)> openUrl; // true: the desktop took the address
    std::function<QDateTime()> now;
    std::function<QSize()> screenSize;
    std::function<QRect()> screenArea; // unset: the whole screenSize
    std::function<void(const QString &)> playSound;
    std::function<void(int)> quit;
    std::function<QString()> clipboardText;
    std::function<void(const QString &)> setClipboardText;
    std::function<QString()> executableFile;
    int httpTimeoutMs = 0;                     // 0: the caller's timeout
    std::function<QUrl(const QUrl &)> webSite; // where a built-in web site really is
};

Seams &seams();

} // namespace platform

#pragma once

#include <QDateTime>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <optional>

namespace platform {

enum class MessageKind { Ok, YesNo };

struct MessageRequest {
    MessageKind kind = MessageKind::Ok;
    QString title;
    QString text;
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
    std::function<void(const QString &)> playSound;
    std::function<void(int)> quit;
    std::function<QString()> clipboardText;
    std::function<void(const QString &)> setClipboardText;
    std::function<QString()> executableFile;
    int httpTimeoutMs = 0;                          // 0: the caller's timeout
    std::function<QUrl(const QUrl &)> redirectHttp; // the address HttpGet really asks
    // The addresses of a host name, as text; runs on a thread of its own and may be left behind.
    std::function<QStringList(const QString &)> lookupHost;
};

Seams &seams();

} // namespace platform

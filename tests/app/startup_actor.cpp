// Starts the program as its own process entry does, in a process of its own, with every message
// box answered OK and recorded. When start-up ends by itself it prints what the user was shown
// and start-up's result as JSON on standard output, and ends with that result.
#include "app/Startup.h"
#include "platform/Seams.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdio>

int main(int argc, char **argv) {
    QJsonArray messages;
    platform::seams().messageBox = [&messages](const platform::MessageRequest &request) {
        messages.append(request.text);
        return true;
    };
    const int code = _Main(argc, argv);
    const QJsonObject report{{QStringLiteral("messages"), messages}, {QStringLiteral("exitCode"), code}};
    std::fputs(QJsonDocument(report).toJson(QJsonDocument::Compact).constData(), stdout);
    return code;
}

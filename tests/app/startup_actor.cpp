// Starts the program as its own process entry does, in a process of its own, with every message
// box answered OK and recorded. When start-up ends by itself it prints what the user was shown
// and start-up's result as JSON on standard output, and ends with that result.
//
//   startup_actor              start-up runs on as the program does
//   startup_actor untillogin   start-up ends as soon as its event loop runs, reporting whether the
//                              login window is showing then ("loginShown")
#include "app/Startup.h"
#include "platform/Seams.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

bool loginShown = false;

// Runs as the application object is made: the zero timer fires once start-up is in its event loop,
// after the first window has been opened.
void endAtTheEventLoop() {
    QTimer::singleShot(0, QCoreApplication::instance(), [] {
        const QWidgetList windows = QApplication::topLevelWidgets();
        loginShown = std::any_of(windows.begin(), windows.end(), [](const QWidget *window) {
            return window->isVisible() && window->windowTitle() == u"Tessary Login Screen";
        });
        QCoreApplication::exit(0);
    });
}

} // namespace

int main(int argc, char **argv) {
    const bool untilLogin = argc > 1 && std::strcmp(argv[1], "untillogin") == 0;
    if (untilLogin)
        qAddPreRoutine(endAtTheEventLoop);
    QJsonArray messages;
    platform::seams().messageBox = [&messages](const platform::MessageRequest &request) {
        messages.append(request.text);
        return true;
    };
    const int code = _Main(argc, argv);
    QJsonObject report{{QStringLiteral("messages"), messages}, {QStringLiteral("exitCode"), code}};
    if (untilLogin)
        report.insert(QStringLiteral("loginShown"), loginShown);
    std::fputs(QJsonDocument(report).toJson(QJsonDocument::Compact).constData(), stdout);
    return code;
}

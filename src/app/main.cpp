#include "app/App.h"
#include "app/Startup.h"
#include "app/SystemQuit.h"
#include "platform/Folders.h"
#include "platform/Http.h"
#include "platform/PrivateModes.h"
#include "platform/Signals.h"
#include "platform/System.h"

#include <QByteArray>
#include <QtGlobal>

#include <cstdio>
#include <cstdlib>

int main() {
    // Before any entry is in memory: a crash must not leave them on disk in a core file, and no
    // other process of the user may read them out of a running copy.
    platform::KeepProcessPrivate();
    // A relative XDG folder would put the database wherever the program happened to be started.
    platform::IgnoreRelativeBaseFolders();
    // A logout, a closed terminal or Ctrl+C ends the program as the user's own Quit does.
    platform::CatchEndSignals(SystemQuit);
    // Qt needs an argument vector; the program reads no command line of its own.
    static char name[] = "tessary";
    static char *argv[] = {name, nullptr};
    int argc = 1;
    // The ffmpeg media backend crashes without an audio device; GStreamer plays the lock sound.
    if (qEnvironmentVariableIsEmpty("QT_MEDIA_BACKEND"))
        qputenv("QT_MEDIA_BACKEND", "gstreamer");
    std::unique_ptr<App> app;
    const int code = _Main(argc, argv, &app);
    // The program's own teardown is over: its windows are closed, the preferences written, the
    // database closed. A transfer given up on may still have the system working for it: a name lookup,
    // which Qt's teardown would wait for until the system gives up (seconds without a network), or a
    // proxy question, which the static destructors would pull the proxy library from under. Such a
    // run ends here, with nothing of it left to write.
    if ((app && app->TransferAbandoned()) || platform::ProxyQueriesLeft() > 0) {
        std::fflush(nullptr);
        std::_Exit(code);
    }
    app.reset();
    return code;
}

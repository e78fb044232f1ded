#include "app/App.h"
#include "app/Startup.h"
#include "platform/Folders.h"
#include "platform/PrivateModes.h"
#include "platform/System.h"

#include <QByteArray>
#include <QtGlobal>

#include <cstdio>

int main() {
    // Before any entry is in memory: a crash must not leave them on disk in a core file, and no
    // other process of the user may read them out of a running copy.
    platform::KeepProcessPrivate();
    // A relative XDG folder would put the database wherever the program happened to be started.
    platform::IgnoreRelativeBaseFolders();
    // Qt needs an argument vector; the program reads no command line of its own.
    static char name[] = "tessary";
    static char *argv[] = {name, nullptr};
    int argc = 1;
    // The ffmpeg media backend crashes without an audio device; GStreamer plays the lock sound.
    if (qEnvironmentVariableIsEmpty("QT_MEDIA_BACKEND"))
        qputenv("QT_MEDIA_BACKEND", "gstreamer");
    std::unique_ptr<App> app;
    const int code = _Main(argc, argv, &app);
    // Everything is written and closed by now. Qt's teardown, which follows, waits for the name
    // lookup of a transfer given up on until the system gives up too, which takes seconds without
    // a network: then it gets a moment to finish, not that long.
    if (app && app->TransferAbandoned()) {
        std::fflush(nullptr);
        platform::EndWithin(250, code);
    }
    app.reset();
    return code;
}

#include "app/App.h"
#include "app/Startup.h"
#include "platform/System.h"

#include <QByteArray>
#include <QtGlobal>

#include <cstdio>

int main() {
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

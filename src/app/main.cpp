#include "app/Startup.h"

#include <QByteArray>
#include <QtGlobal>

int main() {
    // Qt needs an argument vector; the program reads no command line of its own.
    static char name[] = "tessary";
    static char *argv[] = {name, nullptr};
    int argc = 1;
    // The ffmpeg media backend crashes without an audio device; GStreamer plays the lock sound.
    if (qEnvironmentVariableIsEmpty("QT_MEDIA_BACKEND"))
        qputenv("QT_MEDIA_BACKEND", "gstreamer");
    return _Main(argc, argv);
}

#include "app/Startup.h"
#include "platform/Folders.h"
#include "platform/PrivateModes.h"

#include <QByteArray>
#include <QtGlobal>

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
    return _Main(argc, argv);
}

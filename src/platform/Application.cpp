#include "Application.h"

#include "Seams.h"
#include "Signals.h"

#include <QNetworkAccessManager>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace platform {

Application::Application(int &argc, char **argv) : QApplication(argc, argv) {
    // Windows come and go (Lock Screen closes the main window before the login window shows);
    // the program ends only when it asks to.
    setQuitOnLastWindowClosed(false);
    WatchEndSignals(this);
#ifdef __GLIBC__
    // Blocks of megabytes (a window's picture, a long list's texts) would each be taken fresh from the
    // system and given back when freed, so that every window made again pays a fault for each of its
    // pages anew, dear on some virtual machines (measured: a third of an unlock of 10,000 entries).
    // Kept in the heap, they are used again. What a long list leaves behind is still handed back.
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, 64 << 20);
#endif
}

Application::~Application() {
    // Before the application object's own teardown, which the manager's thread may still call on.
    delete m_network;
}

QNetworkAccessManager &Application::Network() {
    if (!m_network)
        m_network = new QNetworkAccessManager;
    return *m_network;
}

Application *Application::Instance() {
    return qobject_cast<Application *>(QCoreApplication::instance());
}

QString Application::ExecutableFile() const {
    return seams().executableFile ? seams().executableFile() : QCoreApplication::applicationFilePath();
}

} // namespace platform

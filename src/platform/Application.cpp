#include "Application.h"

#include "Seams.h"
#include "Signals.h"

#include <QNetworkAccessManager>

namespace platform {

Application::Application(int &argc, char **argv) : QApplication(argc, argv) {
    // Windows come and go (Lock Screen closes the main window before the login window shows);
    // the program ends only when it asks to.
    setQuitOnLastWindowClosed(false);
    WatchEndSignals(this);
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

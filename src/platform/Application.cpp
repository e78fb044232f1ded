#include "Application.h"

#include "Seams.h"

namespace platform {

Application::Application(int &argc, char **argv) : QApplication(argc, argv) {
    // Windows come and go (Lock Screen closes the main window before the login window shows);
    // the program ends only when it asks to.
    setQuitOnLastWindowClosed(false);
}

Application *Application::Instance() {
    return qobject_cast<Application *>(QCoreApplication::instance());
}

QString Application::ExecutableFile() const {
    return seams().executableFile ? seams().executableFile() : QCoreApplication::applicationFilePath();
}

} // namespace platform

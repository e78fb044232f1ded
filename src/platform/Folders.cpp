#include "Folders.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace platform {

QString ApplicationDataFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
}

QString DesktopFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
}

QString HomeFolder() {
    return QDir::homePath();
}

QString DesktopOrHomeFolder() {
    const QString desktop = DesktopFolder();
    return QFileInfo(desktop).isDir() ? desktop : HomeFolder();
}

} // namespace platform

#include "Folders.h"

#include <QDir>
#include <QFile>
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

bool CreatePrivateFolder(const QString &path) {
    QDir dir;
    if (!dir.exists(path) && !dir.mkpath(path))
        return false;
    return QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

} // namespace platform
